#include "logic/persistence/LogCheckpointer.h"

#include "logic/persistence/SqliteDatabase.h"

#include <QDebug>

namespace {

// A checkpoint waits for no lock; this only covers opening the file beside a writer.
constexpr int kBusyTimeoutMs = 2000;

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
        // Opened at the first checkpoint: a session that never fills the log opens nothing.
        // When another connection is folding the log in at this moment, this one does
        // nothing, and the next commit past the threshold asks again.
        if (!db.isOpen() && !db.open(path, kBusyTimeoutMs)) {
            qWarning().noquote() << "SQLite: log not folded in: " + db.errorMessage();
            db.close();
        } else if (!db.exec("PRAGMA wal_checkpoint(PASSIVE)")) {
            qWarning().noquote() << "SQLite: log not folded in: " + db.errorMessage();
        }
        lock.lock();
    }
    lock.unlock();
    db.close();
}
