#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <memory>

namespace {

QTemporaryDir* folder()
{
    // Made on first use; QTemporaryDir creates it for the owner only (0700) and
    // removes it when the process ends.
    static std::unique_ptr<QTemporaryDir> dir = [] {
        auto made = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/volleykelm-XXXXXX"));
        return made;
    }();
    return dir->isValid() ? dir.get() : nullptr;
}

} // namespace

QString PrivateTempFolder::path()
{
    QTemporaryDir* dir = folder();
    return dir ? dir->path() : QString();
}

std::optional<QString> PrivateTempFolder::write(const QString& fileName, const QByteArray& bytes, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\') || fileName == QStringLiteral(".")
        || fileName == QStringLiteral(".."))
        return fail(QStringLiteral("not a plain file name: ") + fileName);
    QTemporaryDir* dir = folder();
    if (!dir)
        return fail(QStringLiteral("no private temporary folder"));
    const QString target = dir->filePath(fileName);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return target;
}
