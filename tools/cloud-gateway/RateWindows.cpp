/*
 * Keeps a list of event times per key and admits a new event only when every limiting rule has
 * room. take() works under one mutex in two passes, first measuring the wait under all rules and
 * only then recording, so a refused event uses up no place.
 */
#include "RateWindows.h"

#include <QMutexLocker>
#include <algorithm>

namespace gateway {

namespace {

// Above this many keys those whose window has passed are forgotten, so that a crowd of addresses
// or recipients does not pile up.
constexpr int kSweepAbove = 4096;

} // namespace

void RateWindows::dropOld(Times& times, qint64 now)
{
    const qint64 since = now - times.windowSecs;
    while (!times.at.isEmpty() && times.at.constFirst() <= since)
        times.at.removeFirst();
}

qint64 RateWindows::take(const QList<Rule>& rules, qint64 now)
{
    QMutexLocker lock(&mutex_);
    if (times_.size() > kSweepAbove) {
        for (auto it = times_.begin(); it != times_.end();) {
            dropOld(*it, now);
            it = it->at.isEmpty() ? times_.erase(it) : std::next(it);
        }
    }
    qint64 wait = 0;
    for (const Rule& rule : rules) {
        if (rule.allowance <= 0)
            continue;
        const auto it = times_.find(rule.key);
        if (it == times_.end())
            continue;
        it->windowSecs = rule.windowSecs;
        dropOld(*it, now);
        // The oldest time that still fills the allowance must pass first: with allowance 3, a
        // 60-second window, times 100, 110 and 120 and now 130, the wait is 100 + 60 - 130 = 30.
        if (it->at.size() >= rule.allowance)
            wait = std::max(wait, std::max<qint64>(1, it->at.at(it->at.size() - rule.allowance) + rule.windowSecs - now));
    }
    if (wait > 0)
        return wait;
    for (const Rule& rule : rules) {
        if (rule.allowance <= 0)
            continue;
        Times& times = times_[rule.key];
        times.windowSecs = rule.windowSecs;
        times.at.append(now);
    }
    return 0;
}

} // namespace gateway
