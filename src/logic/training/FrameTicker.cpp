/*
 * Reports the time elapsed since start() on each timer timeout, read from the clock rather than
 * counted in frames, so late or dropped timeouts lose no time.
 */
#include "logic/training/FrameTicker.h"

#include "core/Clock.h"

#include <algorithm>

FrameTicker::FrameTicker(QObject* parent)
    : QObject(parent)
{
    timer_.setInterval(kFrameMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FrameTicker::tick);
}

void FrameTicker::start()
{
    if (active_)
        return;
    active_ = true;
    startMicros_ = Clock::nowMicros();
    lastElapsed_ = 0;
    timer_.start();
}

void FrameTicker::stop()
{
    active_ = false;
    timer_.stop();
}

void FrameTicker::tick()
{
    // tick() is public, so a direct call after stop() must stay silent too.
    if (!active_)
        return;
    // A clock set back must not give time back to a countdown.
    lastElapsed_ = std::max(lastElapsed_, Clock::nowMicros() - startMicros_);
    Q_EMIT frame(lastElapsed_);
}
