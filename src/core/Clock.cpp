/*
 * Reads the current time through one replaceable source, the system clock until setSource swaps
 * it; the local, UTC and millisecond readings all derive from its microsecond count.
 */
#include "core/Clock.h"

#include "core/DateTime.h"

#include <chrono>

namespace {

class SystemClock : public ClockSource {
public:
    qint64 nowMicros() const override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
};

std::unique_ptr<ClockSource>& source()
{
    static std::unique_ptr<ClockSource> instance = std::make_unique<SystemClock>();
    return instance;
}

} // namespace

qint64 Clock::nowMicros() { return source()->nowMicros(); }

qint64 Clock::nowMillis()
{
    const qint64 micros = nowMicros();
    // Rounds down before 1970 as well: -1 microsecond gives -(1000 / 1000) = -1 millisecond, not
    // 0.
    return micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
}

DateTime Clock::now() { return DateTime::fromMicrosSinceEpoch(nowMicros(), false); }

DateTime Clock::nowUtc() { return DateTime::fromMicrosSinceEpoch(nowMicros(), true); }

void Clock::setSource(std::unique_ptr<ClockSource> newSource)
{
    source() = newSource ? std::move(newSource) : std::make_unique<SystemClock>();
}
