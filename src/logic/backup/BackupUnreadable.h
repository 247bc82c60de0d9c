#pragma once

#include <QString>
#include <stdexcept>

// A backup file that cannot be read: not UTF-8, not JSON, too large or too deep, or
// not a document of the expected shape. Nothing was imported.
class BackupUnreadable : public std::runtime_error {
public:
    explicit BackupUnreadable(const QString& cause);
    const QString& cause() const { return cause_; }
    QString text() const;  // "Backup illeggibile: " + cause

private:
    QString cause_;
};
