#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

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

// Takes the group's and others' rights away and leaves the owner's as they are: a
// folder the user made read-only stays read-only.
void ownerOnly(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // A shared folder (sticky, as the temporary one) or someone else's is left alone.
    if (::stat(native.constData(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0
        && (info.st_mode & S_ISVTX) == 0 && info.st_uid == ::geteuid())
        (void)::chmod(native.constData(), info.st_mode & S_IRWXU);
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

bool AppPaths::makePrivateFolder(const QString& folder, QStringList* made)
{
    if (!makeFolder(folder, made))
        return false;
    ownerOnly(folder);
    return true;
}

bool AppPaths::makeFolder(const QString& folder, QStringList* made)
{
    if (folder.isEmpty())
        return false;
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    for (QString at = path; !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    // Made with the mode at once: a folder made first and narrowed after could be
    // opened by someone else in between.
    for (const QString& at : missing) {
        if (::mkdir(QFile::encodeName(at).constData(), S_IRWXU) == 0 && made)
            made->append(at);
    }
    return QFileInfo(path).isDir();
}

void AppPaths::makePrivateFile(const QString& file) { ownerOnly(file); }

void AppPaths::setDataDirOverride(const QString& dir) { dataOverride() = dir; }

void AppPaths::setConfigDirOverride(const QString& dir) { configOverride() = dir; }
