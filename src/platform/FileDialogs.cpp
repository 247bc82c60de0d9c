/*
 * Owns the installed dialogs and routes documents built in memory to them.
 */
#include "platform/FileDialogs.h"

namespace {

std::unique_ptr<FileDialogs>& current()
{
    static std::unique_ptr<FileDialogs> dialogs;
    return dialogs;
}

} // namespace

FileDialogs* FileDialogs::instance() { return current().get(); }

void FileDialogs::setInstance(std::unique_ptr<FileDialogs> dialogs) { current() = std::move(dialogs); }

FileSaveOutcome FileDialogs::saveBuilt(QWidget* parent, const QString& title, const QString& suggestedName,
                                       const QString& filter, const std::optional<QByteArray>& bytes,
                                       const QString& buildError)
{
    FileSaveOutcome outcome;
    // The default status is dismissed, which would make both early returns below look like the
    // user's own choice.
    outcome.status = FileSaveOutcome::Status::failed;
    // Only an absent value is a failed build: an empty byte array still goes to the dialog.
    if (!bytes) {
        outcome.error = buildError;
        return outcome;
    }
    FileDialogs* dialogs = instance();
    if (!dialogs) {
        outcome.error = QStringLiteral("no file dialog is available");
        return outcome;
    }
    return dialogs->saveFile(parent, title, suggestedName, filter, *bytes);
}
