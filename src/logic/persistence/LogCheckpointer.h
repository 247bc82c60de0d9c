#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

// Moves the match file's write-ahead log into the file on a thread of its own, with a
// connection of its own, so that no save waits for it. SQLite would otherwise do it on
// the commit that finds the log past 1,000 pages: at thousands of actions, one touch
// in three, on the interface's thread, after the touch itself was already durable.
//
// The writing connections leave the log alone and tell this of each commit; from
// kPagesToFold pages in the log the worker runs passive checkpoints, which never wait
// for a reader or a writer and never block one, one at a time, and then has the log
// started over, so that it stays about that long. A commit is durable in the log
// before it is reported, whether or not it has been folded in yet.
class LogCheckpointer {
public:
    // SQLite's own threshold for the checkpoint it makes after a commit.
    static constexpr int kPagesToFold = 1000;

    LogCheckpointer() = default;
    ~LogCheckpointer();
    LogCheckpointer(const LogCheckpointer&) = delete;
    LogCheckpointer& operator=(const LogCheckpointer&) = delete;

    // Starts the worker for the file at `path`; a worker for another file is stopped first.
    void start(const QString& path);
    // A connection committed and the log now holds `pages` pages (any thread).
    void committed(int pages);
    // No checkpoint starts until release() (one already running ends on its own time,
    // away from the interface); release() folds in what came meanwhile.
    void hold();
    void release();
    // Lets a running checkpoint end, ends the worker and closes its connection: the
    // file may then be closed, moved or deleted.
    void stop();

private:
    void run(const QString& path);

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    bool wanted_ = false;
    bool held_ = false;
    bool stopping_ = false;
};
