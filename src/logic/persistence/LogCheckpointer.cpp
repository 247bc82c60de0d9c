#include "logic/persistence/LogCheckpointer.h"

#include "logic/persistence/SqliteDatabase.h"

#include <QDebug>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Never waits for a lock: a checkpoint that meets a writer does what it can without it.
constexpr int kBusyTimeoutMs = 0;
// Tries to have the log started over, a moment apart, while writers are at work.
constexpr int kRestartTries = 20;
constexpr auto kRestartPause = std::chrono::milliseconds(2);
constexpr int kForcedWaitMs = 200;

// Runs the checkpoint `sql`; whether the log was then wholly in the file. `logPages`,
// when given, receives the pages the log held.
bool checkpointed(SqliteDatabase& db, const char* sql, qint64* logPages = nullptr)
{
    SqliteStatement stmt = db.prepare(sql);
    if (!stmt.isValid() || !stmt.step()) {
        qWarning().noquote() << "SQLite: log not folded in: " + db.errorMessage();
        return false;
    }
    if (logPages)
        *logPages = stmt.columnInt64(1);
    // busy, pages in the log, pages folded in
    return stmt.columnInt64(0) == 0 && stmt.columnInt64(1) == stmt.columnInt64(2);
}

// Writes the first page of a log just started over, so that no writer does: SQLite
// syncs a log's header before the first page written after a restart, and on a
// writer that sync is a touch waiting for the disk, tens of milliseconds while the
// pages just folded in are still going out. The page is the file's own header with
// its version number written back unchanged. A writer already at work has started
// the log itself.
void startLog(SqliteDatabase& db)
{
    if (!db.exec("BEGIN IMMEDIATE"))
        return;
    const std::optional<qint64> version = db.pragmaInt("user_version");
    const QByteArray same = "PRAGMA user_version = " + QByteArray::number(version.value_or(0));
    if (!version || !db.exec(same.constData()) || !db.exec("COMMIT"))
        db.exec("ROLLBACK");
}

// Folds the log in without holding up a writer, then has it started over: a writer
// only does that itself when it finds the log wholly folded in, which a log written
// to all the time never is, and the log would grow without end. The restart holds
// off writers for as long as it takes to see that nothing is left to copy, and gives
// up at once when one is writing; it is tried again a moment later, a few times.
//
// A passive pass tells of the log as it found it at its start: a restart after a
// commit (counted by `commits`) came beside the pass would copy that commit's pages
// and sync the file while every writer waits, a touch on the interface's thread then
// for tens or hundreds of milliseconds. So the restart follows only a pass that no
// commit came beside, unless the log has grown past kPagesToForce.
void fold(SqliteDatabase& db, const std::function<quint64()>& commits)
{
    for (int attempt = 0; attempt < kRestartTries; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(kRestartPause);
        const quint64 before = commits();
        qint64 pages = 0;
        if (!checkpointed(db, "PRAGMA wal_checkpoint(PASSIVE)", &pages))
            continue;
        const bool forced = pages >= LogCheckpointer::kPagesToForce;
        if (commits() != before && !forced)
            continue;
        // Forced, it waits for the gap between two writes, which may be too short to be
        // met by chance.
        if (forced)
            db.setBusyTimeout(kForcedWaitMs);
        const bool restarted = checkpointed(db, "PRAGMA wal_checkpoint(RESTART)");
        if (forced)
            db.setBusyTimeout(kBusyTimeoutMs);
        if (restarted) {
            startLog(db);
            return;
        }
    }
}

#ifdef Q_OS_UNIX
int syncFd(int fd, bool dataOnly)
{
    int rc = 0;
    do {
#ifdef Q_OS_LINUX
        rc = dataOnly ? ::fdatasync(fd) : ::fsync(fd);
#else
        Q_UNUSED(dataOnly);
        rc = ::fsync(fd);
#endif
    } while (rc != 0 && errno == EINTR);
    return rc;
}
#endif

// Writes the log's pages to the disk. SQLite syncs the folder when it makes a log, but
// only on a commit that waits for the disk: the first sync of a log file syncs the
// folder too, so that the log's name survives a power cut as well. `knownLog` is the
// log file last synced. False when the system refused; no log at all is nothing to do
// (the last connection folded it in and removed it).
bool syncLog(const QString& path, quint64& knownLog)
{
#ifdef Q_OS_UNIX
    const QByteArray log = (path + QStringLiteral("-wal")).toLocal8Bit();
    const int fd = ::open(log.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        qWarning().noquote() << "SQLite: log not synced: " + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info {};
    const quint64 file = ::fstat(fd, &info) == 0 ? quint64(info.st_ino) : 0;
    bool ok = syncFd(fd, true) == 0;
    int error = ok ? 0 : errno;
    ::close(fd);
    if (ok && file != knownLog) {
        const int folder = ::open(QFileInfo(path).absolutePath().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        ok = folder >= 0 && syncFd(folder, false) == 0;
        error = ok ? 0 : errno;
        if (folder >= 0)
            ::close(folder);
        if (ok)
            knownLog = file;
    }
    if (!ok)
        qWarning().noquote() << "SQLite: log not synced: " + QString::fromLocal8Bit(std::strerror(error));
    return ok;
#else
    Q_UNUSED(path);
    Q_UNUSED(knownLog);
    return true;
#endif
}

} // namespace

LogCheckpointer::~LogCheckpointer() { stop(); }

void LogCheckpointer::start(const QString& path)
{
    stop();
    std::lock_guard lock(mutex_);
    wanted_ = false;
    stopping_ = false;
    commits_ = 0;
    syncedCommits_ = 0;
    running_ = true;
    worker_ = std::thread([this, path] { run(path); });
}

void LogCheckpointer::committed(int pages)
{
    std::lock_guard lock(mutex_);
    if (!running_)
        return;
    ++commits_;
    if (pages >= kPagesToFold)
        wanted_ = true;
    wake_.notify_one();
}

bool LogCheckpointer::waitSynced()
{
    std::unique_lock lock(mutex_);
    const quint64 told = commits_;
    synced_.wait(lock, [&] { return !running_ || syncedCommits_ >= told; });
    return !syncFailed_;
}

bool LogCheckpointer::takeSyncFailure()
{
    std::lock_guard lock(mutex_);
    return std::exchange(syncFailed_, false);
}

void LogCheckpointer::hold()
{
    std::lock_guard lock(mutex_);
    held_ = true;
}

void LogCheckpointer::release()
{
    std::lock_guard lock(mutex_);
    if (!held_)
        return;
    held_ = false;
    wanted_ = true;
    wake_.notify_one();
}

void LogCheckpointer::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        running_ = false;
        stopping_ = true;
        wake_.notify_one();
    }
    worker_.join();
    std::lock_guard lock(mutex_);
    stopping_ = false;
    wanted_ = false;
    synced_.notify_all();
}

void LogCheckpointer::run(const QString& path)
{
    SqliteDatabase db;
    quint64 knownLog = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || commits_ > syncedCommits_ || (wanted_ && !held_); });
        // Durability first: a checkpoint may take a while, a sync covers every commit so far.
        if (commits_ > syncedCommits_) {
            const quint64 upTo = commits_;
            lock.unlock();
            const bool ok = syncLog(path, knownLog);
            lock.lock();
            syncedCommits_ = upTo;
            syncFailed_ = syncFailed_ || !ok;
            synced_.notify_all();
        }
        if (stopping_) {
            if (commits_ > syncedCommits_)
                continue;
            break;
        }
        if (!wanted_ || held_)
            continue;
        wanted_ = false;
        lock.unlock();
        // Opened at the first checkpoint: a run that never fills the log opens nothing.
        // Its one kind of commit, a restarted log's first page, holds off the writers:
        // it waits for the disk no longer than the log's header takes.
        if (!db.isOpen() && !(db.open(path, kBusyTimeoutMs) && db.exec("PRAGMA synchronous=NORMAL"))) {
            qWarning().noquote() << "SQLite: log not folded in: " + db.errorMessage();
            db.close();
        } else {
            fold(db, [this] {
                std::lock_guard lock(mutex_);
                return commits_;
            });
        }
        lock.lock();
    }
    lock.unlock();
    db.close();
}
