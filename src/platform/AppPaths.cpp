#include "platform/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString& dataOverride()
{
    static QString dir;
    return dir;
}

QString& configOverride()
{
    static QString dir;
    return dir;
}

} // namespace

QString AppPaths::dataDir()
{
    if (!dataOverride().isEmpty())
        return dataOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + QLatin1String(kAppFolder);
}

QString AppPaths::configDir()
{
    if (!configOverride().isEmpty())
        return configOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + QLatin1String(kAppFolder);
}

QString AppPaths::databasesDir() { return dataDir() + QStringLiteral("/databases"); }

void AppPaths::setDataDirOverride(const QString& dir) { dataOverride() = dir; }

void AppPaths::setConfigDirOverride(const QString& dir) { configOverride() = dir; }
