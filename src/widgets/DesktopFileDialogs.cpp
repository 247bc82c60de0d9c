#include "widgets/DesktopFileDialogs.h"

#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

std::optional<QString> DesktopFileDialogs::openFile(QWidget* parent, const QString& title, const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(parent, title, QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

FileSaveOutcome DesktopFileDialogs::saveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                                             const QString& filter, const QByteArray& bytes)
{
    const std::optional<QString> path = pickSavePath(parent, title, suggestedName, filter);
    if (!path)
        return {};
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {FileSaveOutcome::Status::failed, *path, file.errorString()};
    return {FileSaveOutcome::Status::saved, *path};
}

std::optional<QString> DesktopFileDialogs::pickSavePath(QWidget* parent, const QString& title,
                                                        const QString& suggestedName, const QString& filter)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(parent, title, folder + u'/' + suggestedName, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
