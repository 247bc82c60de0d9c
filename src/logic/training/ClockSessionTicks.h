#pragma once

#include "core/ClockTimer.h"
#include "logic/training/SessionTicks.h"

#include <QObject>

// The session's beat on the application clock (Clock). The seconds are counted from
// the moment the beat started, not from the previous tick, so a tick that comes late
// under load does not push the following ones back. After a longer stall (a suspended
// laptop) the missed seconds are not replayed: the next tick comes on the next whole
// second, so a session never races through cues and steps at once.
class ClockSessionTicks : public QObject, public SessionTicks {
    Q_OBJECT
public:
    explicit ClockSessionTicks(QObject* parent = nullptr);

    void start(std::function<void()> onTick) override;
    void stop() override;
    bool isRunning() const override { return running_; }

private:
    void armNext();
    void fired();

    ClockTimer timer_;
    std::function<void()> onTick_;
    qint64 anchorMicros_ = 0;
    qint64 seconds_ = 0;
    bool running_ = false;
};
