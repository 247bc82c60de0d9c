#pragma once

#include "logic/persistence/SqliteDatabase.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Writes the open match on a thread of its own, with a connection of its own, so that
// the window goes on answering while a touch is written: at thousands of actions a
// save writes hundreds of pages, and each write may wait on the system (its page
// cache, other programs' writes to the disk) for far longer than a touch may hold
// the window.
//
// Jobs run one after the other in the order they were posted. The thread that posts
// them sees the store as if it had written them itself: before any other use of the
// store it waits for the jobs in flight (waitIfPostedHere).
class MatchWriter {
public:
    // Runs on the writer with its connection, opened on `path` by the writer.
    using Job = std::function<void(SqliteDatabase& db)>;
    // Sets up a connection the writer has just opened (busy time-out, log hook, pragmas).
    using SetUp = std::function<bool(SqliteDatabase& db)>;

    MatchWriter() = default;
    ~MatchWriter();
    MatchWriter(const MatchWriter&) = delete;
    MatchWriter& operator=(const MatchWriter&) = delete;

    // Queues `job` on the connection to `path` (opened, or opened again for another
    // path, before it runs; a job whose connection cannot be opened gets a closed one).
    // A job that writes nothing may be left out of what waitIfPostedHere waits for.
    enum class Awaited { yes, no };
    void post(const QString& path, SetUp setUp, Job job, Awaited awaited = Awaited::yes);
    // Waits until every job posted so far has run, when called on the thread that
    // posted them; at once otherwise, and when none is in flight.
    void waitIfPostedHere();
    // Waits for the jobs in flight, ends the thread and closes its connection.
    void stop();

private:
    void run();

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    struct Posted {
        QString path;
        SetUp setUp;
        Job job;
        Awaited awaited;
    };
    std::deque<Posted> queue_;
    // Awaited jobs posted and not yet run; read without the lock on every use of the store.
    std::atomic<int> inFlight_ = 0;
    std::thread::id poster_;
    bool stopping_ = false;
};
