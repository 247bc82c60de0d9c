#include "platform/BackgroundWork.h"

#include <QDebug>
#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace BackgroundWork {

#ifdef Q_OS_LINUX
namespace {

// On Linux the nice value belongs to each thread, named by its own id.
id_t thisThread() { return id_t(syscall(SYS_gettid)); }

} // namespace
#endif

void setUp()
{
#if defined(__GLIBC__)
    // Refused only where another allocator stands in (a sanitizer's), which keeps its own ways.
    (void)mallopt(M_MMAP_THRESHOLD, int(kGivenBackBytes));
    // Fixing that bound also fixes the one for giving back the free end of the window's
    // heap, at 128 kB: a great list freed and built again then went back to the system
    // and was taken again page by page, on the window's thread. Twice the bound, as the
    // allocator itself would set it.
    (void)mallopt(M_TRIM_THRESHOLD, int(2 * kGivenBackBytes));
#endif
    (void)pool();
}

QThreadPool& pool()
{
    static QThreadPool background;
    static const bool lowered = [] {
        background.setObjectName(QStringLiteral("background"));
        lowerPool(background);
        return true;
    }();
    Q_UNUSED(lowered);
    return background;
}

int niceOfThisThread()
{
#ifdef Q_OS_LINUX
    // -1 is a nice value too: only errno tells a failure.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thisThread());
    return errno == 0 ? nice : 0;
#else
    return 0;
#endif
}

void lowerThisThread()
{
#ifdef Q_OS_LINUX
    if (niceOfThisThread() >= kBelowWindow)
        return;
    if (setpriority(PRIO_PROCESS, thisThread(), kBelowWindow) != 0)
        qWarning().noquote() << "Thread: priorità non abbassata:" << std::strerror(errno);
#endif
}

void lowerPool(QThreadPool& pool)
{
#ifdef Q_OS_LINUX
    const int threads = pool.maxThreadCount();
    if (threads < 1)
        return;
    pool.setExpiryTimeout(-1);
    // One task per thread, each holding its thread until all of them run: the pool
    // starts a thread for each, and each thread lowers itself once. Only the pool's own
    // threads wait here, until its last thread has started, and a thread that could not
    // be started holds the others no longer than a moment.
    struct Started {
        std::mutex mutex;
        std::condition_variable all;
        int left;
    };
    auto started = std::make_shared<Started>();
    started->left = threads;
    for (int i = 0; i < threads; ++i) {
        pool.start([started] {
            lowerThisThread();
            std::unique_lock lock(started->mutex);
            if (--started->left == 0)
                started->all.notify_all();
            else
                started->all.wait_for(lock, std::chrono::seconds(2), [&] { return started->left == 0; });
        });
    }
#else
    Q_UNUSED(pool);
#endif
}

} // namespace BackgroundWork
