/*
 * Asks for paths through QFileDialog and writes chosen files to disk. Both pickers start in
 * startFolder() and hand a picked path to remember(), so the next dialog, open or save, starts in
 * that path's folder; a cancelled one changes nothing. saveFile() builds on pickSavePath() and
 * adds the writing.
 */
#include "widgets/DesktopFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

std::optional<QString> DesktopFileDialogs::openFile(QWidget* parent, const QString& title, const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(parent, title, startFolder(), filter);
    if (path.isEmpty())
        return std::nullopt;
    remember(path);
    return path;
}

FileSaveOutcome DesktopFileDialogs::saveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                                             const QString& filter, const QByteArray& bytes)
{
    const std::optional<QString> path = pickSavePath(parent, title, suggestedName, filter);
    if (!path)
        return {};
    // QSaveFile writes to a temporary file that commit() puts in the target's place, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(*path);
    // A short write counts as a failure too, and commit() is reached only once all bytes are
    // written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {FileSaveOutcome::Status::failed, *path, file.errorString()};
    return {FileSaveOutcome::Status::saved, *path};
}

std::optional<QString> DesktopFileDialogs::pickSavePath(QWidget* parent, const QString& title,
                                                        const QString& suggestedName, const QString& filter)
{
    const QString path = QFileDialog::getSaveFileName(parent, title, QDir(startFolder()).filePath(suggestedName), filter);
    if (path.isEmpty())
        return std::nullopt;
    remember(path);
    return path;
}

QString DesktopFileDialogs::startFolder() const
{
    if (!lastFolder_.isEmpty() && QFileInfo(lastFolder_).isDir())
        return lastFolder_;
    // The platform names a Documents folder whether or not the user has one.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void DesktopFileDialogs::remember(const QString& pickedPath)
{
    lastFolder_ = QFileInfo(pickedPath).absolutePath();
}
