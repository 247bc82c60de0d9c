/*
 * Waits in short polls: start fixes the due moment, arm sets a one-shot QTimer, and check either
 * arms it again or emits timeout.
 */
#include "core/ClockTimer.h"

#include "core/Clock.h"

#include <algorithm>

ClockTimer::ClockTimer(QObject* parent)
    : QObject(parent)
{
    poll_.setSingleShot(true);
    connect(&poll_, &QTimer::timeout, this, &ClockTimer::check);
}

void ClockTimer::start(std::chrono::milliseconds delay)
{
    dueMicros_ = Clock::nowMicros() + std::max<qint64>(0, delay.count()) * 1000;
    active_ = true;
    arm();
}

void ClockTimer::stop()
{
    active_ = false;
    poll_.stop();
}

void ClockTimer::arm()
{
    // Rounded up, so 1 microsecond left waits 1 ms, not 0.
    const qint64 leftMillis = (dueMicros_ - Clock::nowMicros() + 999) / 1000;
    poll_.start(int(std::clamp<qint64>(leftMillis, 0, kRecheck.count())));
}

void ClockTimer::check()
{
    if (!active_)
        return;
    if (Clock::nowMicros() < dueMicros_) {
        arm();
        return;
    }
    // Cleared before the signal, so a slot may call start again.
    active_ = false;
    Q_EMIT timeout();
}
