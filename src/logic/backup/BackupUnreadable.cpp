/*
 * Gives std::runtime_error the prefixed message as UTF-8 and keeps the bare cause apart, so text()
 * can compose the same wording as a QString.
 */
#include "logic/backup/BackupUnreadable.h"

BackupUnreadable::BackupUnreadable(const QString& cause, bool fileUnavailable)
    : BackupUnreadable(cause, fileUnavailable ? Reason::fileUnavailable : Reason::content)
{
}

BackupUnreadable::BackupUnreadable(const QString& cause, Reason reason)
    : std::runtime_error(("Backup illeggibile: " + cause).toStdString()), cause_(cause), reason_(reason)
{
}

QString BackupUnreadable::text() const { return QStringLiteral("Backup illeggibile: ") + cause_; }
