#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

// A single-shot timer measured on the application clock (Clock), not on the wall:
// it times out once Clock::nowMicros() has reached the moment it was started for.
// With the system clock that is an ordinary timer; under a test's manual clock it
// times out once the test has moved the clock past the moment, so tests never wait
// for real time to pass. The clock is looked at again at least every kRecheck.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRecheck { 40 };

    explicit ClockTimer(QObject* parent = nullptr);

    // Starts anew: a running timer forgets its previous moment.
    void start(std::chrono::milliseconds delay);
    void stop();
    bool isActive() const { return active_; }

Q_SIGNALS:
    void timeout();

private:
    void check();
    void arm();

    QTimer poll_;
    qint64 dueMicros_ = 0;
    bool active_ = false;
};
