#include "platform/DataFolderLock.h"

#include "platform/AppPaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

DataFolderLock::DataFolderLock(QString dataFolder, QString configFolder, QStringList files)
    : dataFolder_(std::move(dataFolder)), configFolder_(std::move(configFolder)), files_(std::move(files))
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
    readOnlyParent_.clear();
    QStringList made;
    QStringList folders{dataFolder_, configFolder_};
    for (const QString& folder : folders)
        AppPaths::makePrivateFolder(folder, &made);
    // A file's folder made later by the store that writes it would not be locked.
    for (const QString& file : files_)
        AppPaths::makePrivateFolder(QFileInfo(file).absolutePath(), &made);
    // Resolved once the two folders exist, so a file's folder that is one of them
    // is found to be the same folder.
    for (const QString& file : files_) {
        const QString real = realFolderOf(file);
        if (!real.isEmpty())
            folders.append(real);
    }
    for (const QString& folder : folders) {
        const Claim claim = claimFolder(folder);
        if (claim != Claim::held) {
            // Half a claim protects nothing and would keep the other run's
            // counterpart locked out: let go of all of it, and of the folders this
            // run made for nothing.
            release();
            for (auto it = made.crbegin(); it != made.crend(); ++it)
                QDir().rmdir(*it);
            blocked_ = folder;
            return claim;
        }
    }
    return Claim::held;
}

QString DataFolderLock::realFolderOf(const QString& file)
{
    // A write through a link lands in its target, even one not made yet.
    QFileInfo info(QDir(file).absolutePath());
    for (int hops = 0; info.isSymLink() && !info.exists() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    if (info.exists())
        return QFileInfo(info.canonicalFilePath()).path();
    for (QString at = info.absolutePath();; at = QFileInfo(at).path()) {
        const QString real = QFileInfo(at).canonicalFilePath();
        if (!real.isEmpty())
            return real;
        if (QFileInfo(at).path() == at)
            return {};
    }
}

QString DataFolderLock::unwritableAncestor(const QString& missing)
{
    // The folder that would have to take the first missing one; the folders were
    // made before the claim, so one that is still missing could not be made there.
    for (QString at = QFileInfo(missing).absolutePath();; at = QFileInfo(at).path()) {
        if (QFileInfo(at).isDir())
            return ::access(QFile::encodeName(at).constData(), W_OK | X_OK) == 0 ? QString() : at;
        if (QFileInfo(at).path() == at)
            return {};
    }
}

DataFolderLock::Claim DataFolderLock::claimFolder(const QString& folder)
{
    // Read-only is enough to lock a folder; the descriptor must not reach the
    // programs this run starts, which would otherwise keep the lock after it ends.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        qWarning().noquote() << "Blocco dei dati: cartella non apribile" << folder << std::strerror(error);
        if (error == ENOENT)
            readOnlyParent_ = unwritableAncestor(folder);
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
