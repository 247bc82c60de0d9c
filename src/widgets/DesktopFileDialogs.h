#pragma once

#include "platform/FileDialogs.h"

// The desktop's own open and save dialogs.
class DesktopFileDialogs : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& filter) override;
    FileSaveOutcome saveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                             const QString& filter, const QByteArray& bytes) override;
    std::optional<QString> pickSavePath(QWidget* parent, const QString& title, const QString& suggestedName,
                                        const QString& filter) override;
};
