#include "platform/DataFolderLock.h"

#include "platform/AppPaths.h"

#include <QDebug>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

DataFolderLock::DataFolderLock(QString dataFolder, QString configFolder)
    : dataFolder_(std::move(dataFolder)), configFolder_(std::move(configFolder))
{
}

DataFolderLock::~DataFolderLock() { release(); }

void DataFolderLock::release()
{
    for (const int fd : held_)
        ::close(fd);
    held_.clear();
}

DataFolderLock::Claim DataFolderLock::claim()
{
    if (!held_.empty())
        return Claim::held;
    blocked_.clear();
    for (const QString& folder : {dataFolder_, configFolder_}) {
        const Claim claim = claimFolder(folder);
        if (claim != Claim::held) {
            // Half a claim protects nothing and would keep the other run's
            // counterpart locked out: let go of all of it.
            release();
            blocked_ = folder;
            return claim;
        }
    }
    return Claim::held;
}

DataFolderLock::Claim DataFolderLock::claimFolder(const QString& folder)
{
    AppPaths::makePrivateFolder(folder);
    // Read-only is enough to lock a folder; the descriptor must not reach the
    // programs this run starts, which would otherwise keep the lock after it ends.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        qWarning().noquote() << "Blocco dei dati: cartella non apribile" << folder;
        return Claim::unavailable;
    }
    // Both names may lead to one folder: it is locked once.
    struct stat opened {};
    if (::fstat(fd, &opened) == 0) {
        for (const int other : held_) {
            struct stat seen {};
            if (::fstat(other, &seen) == 0 && seen.st_dev == opened.st_dev && seen.st_ino == opened.st_ino) {
                ::close(fd);
                return Claim::held;
            }
        }
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        held_.push_back(fd);
        return Claim::held;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return Claim::inUse;
    qWarning().noquote() << "Blocco dei dati non riuscito" << folder << error;
    return Claim::unavailable;
}
