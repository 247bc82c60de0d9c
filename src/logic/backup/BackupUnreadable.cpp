#include "logic/backup/BackupUnreadable.h"

BackupUnreadable::BackupUnreadable(const QString& cause)
    : std::runtime_error(("Backup illeggibile: " + cause).toStdString()), cause_(cause)
{
}

QString BackupUnreadable::text() const { return QStringLiteral("Backup illeggibile: ") + cause_; }
