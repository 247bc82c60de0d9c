// Work behind the window runs below the window's thread: every thread of a lowered
// pool, for the pool's whole life, and never the thread that lowered it.
#include "platform/BackgroundWork.h"

#include <gtest/gtest.h>

#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct Seen {
    std::mutex mutex;
    std::condition_variable ran;
    std::set<int> nices;
    std::set<std::thread::id> threads;
    int runs = 0;
};

// Runs `count` short tasks on `pool` and waits for them, noting each one's thread and
// nice value.
bool runTasks(QThreadPool& pool, Seen& seen, int count)
{
    const int until = seen.runs + count;
    for (int i = 0; i < count; ++i) {
        pool.start([&seen] {
            std::this_thread::sleep_for(2ms);
            const int nice = BackgroundWork::niceOfThisThread();
            const std::lock_guard lock(seen.mutex);
            seen.nices.insert(nice);
            seen.threads.insert(std::this_thread::get_id());
            ++seen.runs;
            seen.ran.notify_all();
        });
    }
    std::unique_lock lock(seen.mutex);
    return seen.ran.wait_for(lock, 20s, [&] { return seen.runs == until; });
}

#ifdef Q_OS_LINUX

// Idle spells longer than the pool's own expiry between rounds: threads ended and
// started again by the test's thread would run at its priority.
TEST(BackgroundWorkTest, EveryThreadOfALoweredPoolRunsBelowTheWindowForItsWholeLife)
{
    const int window = BackgroundWork::niceOfThisThread();
    ASSERT_LT(window, BackgroundWork::kBelowWindow) << "the tests run niced already";
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    pool.setExpiryTimeout(1);
    BackgroundWork::lowerPool(pool);
    EXPECT_EQ(pool.expiryTimeout(), -1);
    Seen seen;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(runTasks(pool, seen, 12));
        std::this_thread::sleep_for(30ms);
    }
    EXPECT_EQ(seen.nices, std::set<int>{BackgroundWork::kBelowWindow});
    EXPECT_LE(seen.threads.size(), 3u);
    EXPECT_EQ(BackgroundWork::niceOfThisThread(), window);
}

// A lowered thread's own new threads start as low, and a thread lower already is never
// raised.
TEST(BackgroundWorkTest, ALoweredThreadsNewThreadsStartLowAndALowerThreadStaysSo)
{
    constexpr int lower = BackgroundWork::kBelowWindow + 5;
    int lowered = 0, ofItsThread = 0, niced = 0, afterwards = 0;
    std::thread([&] {
        BackgroundWork::lowerThisThread();
        lowered = BackgroundWork::niceOfThisThread();
        std::thread([&] { ofItsThread = BackgroundWork::niceOfThisThread(); }).join();
        niced = nice(lower - lowered);
        BackgroundWork::lowerThisThread();
        afterwards = BackgroundWork::niceOfThisThread();
    }).join();
    EXPECT_EQ(lowered, BackgroundWork::kBelowWindow);
    EXPECT_EQ(ofItsThread, BackgroundWork::kBelowWindow);
    EXPECT_EQ(niced, lower);
    EXPECT_EQ(afterwards, lower);
}

#endif

} // namespace
