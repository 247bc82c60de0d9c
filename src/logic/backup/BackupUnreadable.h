#pragma once

#include <QString>
#include <stdexcept>

// A backup file that cannot be read: not UTF-8, not JSON, too large or too deep, or
// not a document of the expected shape; or a file that cannot be opened or read at
// all (`fileUnavailable`). Nothing was imported.
class BackupUnreadable : public std::runtime_error {
public:
    explicit BackupUnreadable(const QString& cause, bool fileUnavailable = false);
    const QString& cause() const { return cause_; }
    QString text() const;  // "Backup illeggibile: " + cause
    bool fileUnavailable() const { return fileUnavailable_; }

private:
    QString cause_;
    bool fileUnavailable_ = false;
};
