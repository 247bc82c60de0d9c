#pragma once

#include "platform/FileDialogs.h"

// The desktop's own open and save dialogs. Each opens in the folder the user last
// picked or saved a file in (for as long as the application runs and that folder is
// there), else in the Documents folder when the user has one, else in the home folder;
// never in the process's working folder, which means nothing to the user.
class DesktopFileDialogs : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& filter) override;
    FileSaveOutcome saveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                             const QString& filter, const QByteArray& bytes) override;
    std::optional<QString> pickSavePath(QWidget* parent, const QString& title, const QString& suggestedName,
                                        const QString& filter) override;

    // The folder the next dialog opens in.
    QString startFolder() const;

private:
    void remember(const QString& pickedPath);

    QString lastFolder_;
};
