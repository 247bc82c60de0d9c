#pragma once

#include <QString>
#include <stdexcept>

// A backup file that cannot be read: not UTF-8, not JSON, too large or too deep, or
// not a document of the expected shape; or a file that cannot be opened or read at
// all (`fileUnavailable`); or one whose teams, calendar and settings are more than
// the preference file can hold (`tooLargeForStore`). Nothing was imported.
class BackupUnreadable : public std::runtime_error {
public:
    enum class Reason { content, fileUnavailable, tooLargeForStore };
    explicit BackupUnreadable(const QString& cause, bool fileUnavailable = false);
    BackupUnreadable(const QString& cause, Reason reason);
    const QString& cause() const { return cause_; }
    QString text() const;  // "Backup illeggibile: " + cause
    bool fileUnavailable() const { return reason_ == Reason::fileUnavailable; }
    Reason reason() const { return reason_; }

private:
    QString cause_;
    Reason reason_ = Reason::content;
};
