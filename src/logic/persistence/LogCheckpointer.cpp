#include "logic/persistence/LogCheckpointer.h"

#include "logic/persistence/SqliteDatabase.h"

#include <QDebug>
#include <chrono>

namespace {

// Never waits for a lock: a checkpoint that meets a writer does what it can without it.
constexpr int kBusyTimeoutMs = 0;
// Tries to have the log started over, a moment apart, while writers are at work.
constexpr int kRestartTries = 20;
constexpr auto kRestartPause = std::chrono::milliseconds(2);

// Runs the checkpoint `sql`; whether the log was then wholly in the file.
bool checkpointed(SqliteDatabase& db, const char* sql)
{
    SqliteStatement stmt = db.prepare(sql);
    if (!stmt.isValid() || !stmt.step()) {
        qWarning().noquote() << "SQLite: log not folded in: " + db.errorMessage();
        return false;
    }
    // busy, pages in the log, pages folded in
    return stmt.columnInt64(0) == 0 && stmt.columnInt64(1) == stmt.columnInt64(2);
}

// Folds the log in without holding up a writer, then has it started over: a writer
// only does that itself when it finds the log wholly folded in, which a log written
// to all the time never is, and the log would grow without end. The restart holds
// off writers for as long as it takes to see that nothing is left to copy (or to copy
// what a commit added in between), and gives up at once when one is writing; it is
// tried again a moment later, a few times.
void fold(SqliteDatabase& db)
{
    for (int attempt = 0; attempt < kRestartTries; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(kRestartPause);
        if (checkpointed(db, "PRAGMA wal_checkpoint(PASSIVE)") && checkpointed(db, "PRAGMA wal_checkpoint(RESTART)"))
            return;
    }
}

} // namespace

LogCheckpointer::~LogCheckpointer() { stop(); }

void LogCheckpointer::start(const QString& path)
{
    stop();
    std::lock_guard lock(mutex_);
    wanted_ = false;
    stopping_ = false;
    running_ = true;
    worker_ = std::thread([this, path] { run(path); });
}

void LogCheckpointer::committed(int pages)
{
    if (pages < kPagesToFold)
        return;
    std::lock_guard lock(mutex_);
    if (!running_ || wanted_)
        return;
    wanted_ = true;
    if (!held_)
        wake_.notify_one();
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
}

void LogCheckpointer::run(const QString& path)
{
    SqliteDatabase db;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (wanted_ && !held_); });
        if (stopping_)
            break;
        wanted_ = false;
        lock.unlock();
        // Opened at the first checkpoint: a run that never fills the log opens nothing.
        if (!db.isOpen() && !db.open(path, kBusyTimeoutMs)) {
            qWarning().noquote() << "SQLite: log not folded in: " + db.errorMessage();
            db.close();
        } else {
            fold(db);
        }
        lock.lock();
    }
    lock.unlock();
    db.close();
}
