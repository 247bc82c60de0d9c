#pragma once

#include <QString>
#include <QtGlobal>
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
// started over, so that it stays about that long. It writes the restarted log's first
// page itself: the sync of the log's header that SQLite makes before that page is
// then no writer's.
//
// The worker also has every commit's pages written to the disk. The interface's
// connection commits without waiting for the disk (PRAGMA synchronous=NORMAL): once
// a commit returns its pages are the system's, so a crash of the application right
// after loses nothing; the wait for the disk itself (from a few milliseconds to
// hundreds while other programs write) was most of a touch's time and its slowest
// rounds. Right after each commit the worker syncs the log, one sync for every commit
// that came meanwhile, so what a power cut can take is the last moment's commits.
class LogCheckpointer {
public:
    // SQLite's own threshold for the checkpoint it makes after a commit.
    static constexpr int kPagesToFold = 1000;
    // A log this long is started over even while writers wait for it: writes that
    // never pause long enough for a checkpoint must not grow it without end.
    static constexpr int kPagesToForce = 8 * kPagesToFold;

    LogCheckpointer() = default;
    ~LogCheckpointer();
    LogCheckpointer(const LogCheckpointer&) = delete;
    LogCheckpointer& operator=(const LogCheckpointer&) = delete;

    // Starts the worker for the file at `path`; a worker for another file is stopped first.
    void start(const QString& path);
    // A connection committed and the log now holds `pages` pages (any thread): the
    // log is synced, and folded in from kPagesToFold pages.
    void committed(int pages);
    // Waits until every commit told so far is on the disk (at once when the worker is
    // not running). False when a sync failed since the last call of takeSyncFailure.
    bool waitSynced();
    // Whether a sync of the log failed since the last call; the failure is forgotten.
    bool takeSyncFailure();
    // No checkpoint starts until release() (one already running ends on its own time,
    // away from the interface); release() folds in what came meanwhile.
    void hold();
    void release();
    // Syncs what was committed, lets a running checkpoint end, ends the worker and
    // closes its connection: the file may then be closed, moved or deleted.
    void stop();

private:
    void run(const QString& path);

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable synced_;
    // Commits told and commits known to be on the disk, counted since start().
    quint64 commits_ = 0;
    quint64 syncedCommits_ = 0;
    bool syncFailed_ = false;
    bool running_ = false;
    bool wanted_ = false;
    bool held_ = false;
    bool stopping_ = false;
};
