/*
 * Runs posted jobs one at a time on a single thread, which the first post starts and which a post
 * after stop starts again. The queue is shared under mutex_, but the worker lets go of the lock
 * while it opens the connection and runs a job, so posting does not wait for a write. An awaited
 * job leaves inFlight_ only after it has run, and waitIfPostedHere sleeps until that count is
 * zero.
 */
#include "logic/persistence/MatchWriter.h"

#include <QDebug>

MatchWriter::~MatchWriter() { stop(); }

void MatchWriter::post(const QString& path, SetUp setUp, Job job, Awaited awaited)
{
    std::lock_guard lock(mutex_);
    poster_ = std::this_thread::get_id();
    queue_.push_back({ path, std::move(setUp), std::move(job), awaited });
    if (awaited == Awaited::yes)
        ++inFlight_;
    if (!worker_.joinable())
        worker_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void MatchWriter::waitIfPostedHere()
{
    if (inFlight_.load(std::memory_order_acquire) == 0)
        return;
    std::unique_lock lock(mutex_);
    if (poster_ != std::this_thread::get_id())
        return;
    idle_.wait(lock, [this] { return inFlight_.load() == 0; });
}

void MatchWriter::stop()
{
    {
        std::unique_lock lock(mutex_);
        if (!worker_.joinable())
            return;
        stopping_ = true;
        wake_.notify_one();
    }
    worker_.join();
    std::lock_guard lock(mutex_);
    // Left true, this would make a worker started by a later post end as soon as its queue ran
    // empty.
    stopping_ = false;
}

void MatchWriter::run()
{
    SqliteDatabase db;
    QString openPath;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Tests the queue and not stopping_, so jobs queued before a stop still run.
        if (queue_.empty())
            break;
        Posted posted = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        if (db.isOpen() && openPath != posted.path)
            db.close();
        // The connection stays open between jobs: paths A, A, B open twice. After a failed open it
        // is closed, so the next job tries again.
        if (!db.isOpen()) {
            openPath = posted.path;
            if (!db.open(posted.path) || !posted.setUp(db)) {
                qWarning().noquote() << "SQLite: the writer could not open the file: " + db.errorMessage();
                db.close();
            }
        }
        posted.job(db);
        const bool awaited = posted.awaited == Awaited::yes;
        // The job's own captures (the match's text) are freed here, not on the window.
        posted = {};
        lock.lock();
        if (awaited && --inFlight_ == 0)
            idle_.notify_all();
    }
    lock.unlock();
    // Closed before the store's checkpointer stops: the last connection to close folds
    // the log in.
    db.close();
}
