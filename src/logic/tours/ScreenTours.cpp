/*
 * Keeps one table of tour routines for the whole process and runs them by key. Every stored
 * routine gets a new serial, which a Registration remembers with the key, so that on clearing it
 * removes just the entries that are still its own.
 */
#include "logic/tours/ScreenTours.h"

#include <QCoro/QCoroTimer>
#include <QHash>

namespace {

struct Entry {
    quint64 serial = 0;
    TourRoutine routine;
};

struct Registry {
    QHash<QString, Entry> handlers;
    quint64 nextSerial = 1;
    std::chrono::milliseconds waitStep = ScreenTours::kWaitStep;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

quint64 ScreenTours::store(const QString& key, TourRoutine routine)
{
    Registry& r = registry();
    const quint64 serial = r.nextSerial++;
    // Replaces an earlier entry together with its serial. If one screen stored serial 1 and a
    // later one serial 2 under the same key, removeIfOwned with 1 leaves the later entry alone.
    r.handlers.insert(key, Entry { serial, std::move(routine) });
    return serial;
}

void ScreenTours::removeIfOwned(const QString& key, quint64 serial)
{
    Registry& r = registry();
    const auto it = r.handlers.find(key);
    if (it != r.handlers.end() && it->serial == serial)
        r.handlers.erase(it);
}

TourRoutine ScreenTours::registerTour(const QString& key, TourRoutine routine)
{
    store(key, routine);
    return routine;
}

void ScreenTours::unregisterTour(const QString& key)
{
    registry().handlers.remove(key);
}

bool ScreenTours::has(const QString& key)
{
    return registry().handlers.contains(key);
}

QCoro::Task<bool> ScreenTours::run(QString key)
{
    // With the default step this waits up to 40 times 25 ms, one second; a key already present
    // runs without waiting.
    for (int attempt = 0; attempt < kWaitAttempts && !has(key); ++attempt)
        co_await QCoro::sleepFor(registry().waitStep);
    // Looked up after the last wait, since the table may change during a suspension and invalidate
    // an iterator.
    const auto it = registry().handlers.constFind(key);
    if (it == registry().handlers.constEnd())
        co_return true;
    // A copy: the screen may unregister (and so destroy the stored routine) while
    // its tour is still running.
    const TourRoutine routine = it->routine;
    co_return co_await routine();
}

ScreenTours::Registration::~Registration()
{
    clear();
}

void ScreenTours::Registration::add(const QString& key, TourRoutine routine)
{
    entries_.append({ key, ScreenTours::store(key, std::move(routine)) });
}

void ScreenTours::Registration::clear()
{
    for (const auto& [key, serial] : std::as_const(entries_))
        ScreenTours::removeIfOwned(key, serial);
    // Emptied so that a second call, such as the destructor's, finds nothing to remove.
    entries_.clear();
}

void ScreenTours::setWaitStep(std::chrono::milliseconds step)
{
    registry().waitStep = step;
}

void ScreenTours::resetForTests()
{
    // The serial counter is not reset, so a Registration that outlives this call cannot match an
    // entry stored later.
    registry().handlers.clear();
    registry().waitStep = kWaitStep;
}
