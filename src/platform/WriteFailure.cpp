/*
 * Keeps the cause and the folder of the last failed write in process-wide variables, an atomic and
 * a string behind a mutex, which note() and noteIn() set, clear() resets, and last() and folder()
 * read.
 */
#include "platform/WriteFailure.h"

#include <QFileInfo>
#include <atomic>
#include <mutex>

namespace {

std::atomic<WriteFailure::Cause>& lastCause()
{
    static std::atomic<WriteFailure::Cause> cause = WriteFailure::Cause::unknown;
    return cause;
}

std::mutex& folderLock()
{
    static std::mutex lock;
    return lock;
}

QString& lastFolder()
{
    static QString folder;
    return folder;
}

void setFolder(const QString& folder)
{
    const std::lock_guard lock(folderLock());
    lastFolder() = folder;
}

} // namespace

void WriteFailure::note(Cause cause)
{
    // Emptied so that a folder named by an earlier failure is not paired with this cause.
    setFolder(QString());
    lastCause() = cause;
}

void WriteFailure::noteIn(Cause cause, const QString& folder)
{
    setFolder(folder);
    lastCause() = cause;
}

WriteFailure::Cause WriteFailure::last() { return lastCause(); }

QString WriteFailure::folder()
{
    const std::lock_guard lock(folderLock());
    return lastFolder();
}

void WriteFailure::clear()
{
    setFolder(QString());
    lastCause() = Cause::unknown;
}

// Lack of space is decided first; a folder that does not exist, or can be written, gives
// `unknown`.
WriteFailure::Cause WriteFailure::ofFolder(const QString& folder, bool outOfSpace)
{
    if (outOfSpace)
        return Cause::diskFull;
    const QFileInfo info(folder);
    return info.isDir() && !info.isWritable() ? Cause::readOnly : Cause::unknown;
}
