#include "platform/DataFolderLock.h"

#include <QDebug>
#include <QDir>
#include <QLockFile>

DataFolderLock::DataFolderLock(QString dataFolder, QString fallbackFolder)
    : dataFolder_(std::move(dataFolder)), fallbackFolder_(std::move(fallbackFolder))
{
}

DataFolderLock::~DataFolderLock() = default;

DataFolderLock::Claim DataFolderLock::claim()
{
    if (lock_ && lock_->isLocked())
        return Claim::held;
    const Claim claim = claimIn(dataFolder_);
    if (claim != Claim::unavailable || fallbackFolder_.isEmpty())
        return claim;
    return claimIn(fallbackFolder_);
}

DataFolderLock::Claim DataFolderLock::claimIn(const QString& folder)
{
    QDir().mkpath(folder);
    path_ = QDir(folder).filePath(QLatin1String(kFileName));
    lock_ = std::make_unique<QLockFile>(path_);
    // Only a lock whose process is gone is stale: a run may hold its lock for weeks.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return Claim::held;
    switch (lock_->error()) {
    case QLockFile::LockFailedError:
        return Claim::inUse;
    case QLockFile::PermissionError:
        qWarning().noquote() << "Blocco dei dati: cartella non scrivibile" << folder;
        return Claim::unavailable;
    default:
        qWarning().noquote() << "Blocco dei dati non riuscito" << path_;
        return Claim::unavailable;
    }
}
