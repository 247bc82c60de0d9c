/*
 * Keeps held-back jobs in one process-wide list, in the order their keys first came. The first job
 * held connects a listener to the demo mode's change signal; when the mode ends, the listener
 * queues one run of the list on the application's event loop.
 */
#include "logic/persistence/TourPause.h"

#include "logic/persistence/DemoMode.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QPair>

namespace {

struct Held {
    QList<QPair<QString, std::function<void()>>> jobs;
    bool listening = false;
};

Held& held()
{
    static Held h;
    return h;
}

void runHeldJobs()
{
    // A tour started again before the jobs came to run keeps them waiting.
    if (DemoMode::active())
        return;
    // The list is emptied before the jobs run, so a job that holds back another one adds to a
    // fresh list and not to the one being walked.
    const auto jobs = std::exchange(held().jobs, {});
    for (const auto& [key, job] : jobs) {
        if (job)
            job();
    }
}

void listenToDemoMode()
{
    if (held().listening)
        return;
    // Connected once only; a second connection would queue a second run for each change.
    held().listening = true;
    QObject::connect(DemoMode::instance(), &DemoMode::changed, DemoMode::instance(), [] {
        if (DemoMode::active() || held().jobs.isEmpty())
            return;
        // After the tour has finished unwinding, not inside the code that ended it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &runHeldJobs, Qt::QueuedConnection);
    });
}

} // namespace

bool TourPause::holdBack(const QString& key, std::function<void()> job)
{
    if (!DemoMode::active())
        return false;
    listenToDemoMode();
    for (auto& entry : held().jobs) {
        if (entry.first == key) {
            // The newer job takes the old place: after A, B and A again, the new A still runs
            // before B.
            entry.second = std::move(job);
            return true;
        }
    }
    held().jobs.append({ key, std::move(job) });
    return true;
}

bool TourPause::runOrDefer(const QString& key, std::function<void()> job)
{
    // Passed as a copy, not moved, because the job is still needed below when it was not held
    // back.
    if (holdBack(key, job))
        return false;
    if (job)
        job();
    return true;
}

bool TourPause::isDeferred(const QString& key)
{
    for (const auto& entry : std::as_const(held().jobs)) {
        if (entry.first == key)
            return true;
    }
    return false;
}

int TourPause::deferredCount()
{
    return int(held().jobs.size());
}

void TourPause::resetForTests()
{
    held().jobs.clear();
}
