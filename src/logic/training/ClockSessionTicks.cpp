/*
 * Beats once a second on the application clock until stopped. start() sets the anchor, armNext()
 * aims the timer at a whole second after it, and fired() arms the next second before running the
 * callback.
 */
#include "logic/training/ClockSessionTicks.h"

#include "core/Clock.h"

#include <algorithm>

namespace {
constexpr qint64 kSecondMicros = 1000000;
}

ClockSessionTicks::ClockSessionTicks(QObject* parent)
    : QObject(parent)
{
    connect(&timer_, &ClockTimer::timeout, this, &ClockSessionTicks::fired);
}

void ClockSessionTicks::start(std::function<void()> onTick)
{
    onTick_ = std::move(onTick);
    anchorMicros_ = Clock::nowMicros();
    seconds_ = 0;
    running_ = true;
    armNext();
}

void ClockSessionTicks::stop()
{
    running_ = false;
    timer_.stop();
}

void ClockSessionTicks::armNext()
{
    const qint64 now = Clock::nowMicros();
    // With seconds_ at 3, a timeout 3.02 s after the anchor gives max(4, 4) = 4; one at 7.3 s
    // gives max(4, 8) = 8.
    seconds_ = std::max(seconds_ + 1, (now - anchorMicros_) / kSecondMicros + 1);
    const qint64 due = anchorMicros_ + seconds_ * kSecondMicros;
    timer_.start(std::chrono::milliseconds((due - now + 999) / 1000));
}

void ClockSessionTicks::fired()
{
    if (!running_)
        return;
    // The next second is armed first: the tick may stop or restart the beat.
    armNext();
    // The tick runs from a copy, because it may call start(), which replaces onTick_.
    const std::function<void()> tick = onTick_;
    if (tick)
        tick();
}
