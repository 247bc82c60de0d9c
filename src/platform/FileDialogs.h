#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// What became of a save request.
struct FileSaveOutcome {
    enum class Status { saved, dismissed, failed };
    Status status = Status::dismissed;
    QString path;  // where the file was written, when saved
    QString error; // why writing failed, when it did
    bool saved() const { return status == Status::saved; }
};

// Picking and saving files. Screens call the static facade; the application
// installs the desktop's dialogs and tests install scripted answers.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // The path of one picked file, or nothing when the dialog was dismissed.
    // `filter` is a name filter such as "Video (*.mp4 *.mov)".
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& filter) = 0;
    // Writes the bytes under a name the user confirms, atomically.
    virtual FileSaveOutcome saveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                                     const QString& filter, const QByteArray& bytes) = 0;
    // The path the user confirms for a file the caller writes itself (one too large to
    // hold in memory first); nothing when the dialog was dismissed.
    virtual std::optional<QString> pickSavePath(QWidget* parent, const QString& title, const QString& suggestedName,
                                                const QString& filter) = 0;

    static FileDialogs* instance();  // nullptr until one is installed
    // Offers a document built in memory through the installed dialogs. A document
    // that failed to build (no bytes, with the reason in `buildError`), or no dialogs
    // to write through, opens nothing and comes back as failed.
    static FileSaveOutcome saveBuilt(QWidget* parent, const QString& title, const QString& suggestedName,
                                     const QString& filter, const std::optional<QByteArray>& bytes,
                                     const QString& buildError);
    static void setInstance(std::unique_ptr<FileDialogs> dialogs);
};

// Answers with prepared values (tests).
class ScriptedFileDialogs : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget*, const QString&, const QString& filter) override
    {
        lastFilter = filter;
        return nextOpen;
    }
    FileSaveOutcome saveFile(QWidget*, const QString&, const QString& suggestedName, const QString&,
                             const QByteArray& bytes) override
    {
        lastSuggestedName = suggestedName;
        lastBytes = bytes;
        return nextSave;
    }
    std::optional<QString> pickSavePath(QWidget*, const QString&, const QString& suggestedName, const QString&) override
    {
        lastSuggestedName = suggestedName;
        return nextSave.saved() ? std::optional<QString>(nextSave.path) : std::nullopt;
    }
    std::optional<QString> nextOpen;
    FileSaveOutcome nextSave;
    QString lastFilter;
    QString lastSuggestedName;
    QByteArray lastBytes;
};
