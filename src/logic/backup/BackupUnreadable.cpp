#include "logic/backup/BackupUnreadable.h"

BackupUnreadable::BackupUnreadable(const QString& cause, bool fileUnavailable)
    : std::runtime_error(("Backup illeggibile: " + cause).toStdString()), cause_(cause), fileUnavailable_(fileUnavailable)
{
}

QString BackupUnreadable::text() const { return QStringLiteral("Backup illeggibile: ") + cause_; }
