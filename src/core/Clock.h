#pragma once

#include <QtGlobal>
#include <memory>

class DateTime;

// The one source of "now" for the whole application. Tests install a fixed or
// stepping clock so nothing depends on the real time or sleeps for real.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Microseconds since the Unix epoch (UTC).
    virtual qint64 nowMicros() const = 0;
};

class Clock {
public:
    static DateTime now();      // local time
    static DateTime nowUtc();
    static qint64 nowMicros();  // since the epoch
    static qint64 nowMillis();

    // Replaces the clock; passing nullptr restores the system clock.
    static void setSource(std::unique_ptr<ClockSource> source);
};

// A clock that only moves when told to.
class ManualClock : public ClockSource {
public:
    explicit ManualClock(qint64 micros) : micros_(micros) {}
    qint64 nowMicros() const override { return micros_; }
    void setMicros(qint64 micros) { micros_ = micros; }
    void advanceMicros(qint64 delta) { micros_ += delta; }
    void advanceSeconds(qint64 seconds) { micros_ += seconds * 1000000; }

private:
    qint64 micros_;
};
