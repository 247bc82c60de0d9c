#pragma once

#include <QObject>
#include <QTimer>

// A per-frame callback for views that animate by elapsed time: while running it
// reports, about every display frame, the time passed since it was started, measured
// on the application clock (Clock). Time passes for it also while no frame is
// produced (a minimised window): the next frame reports all of it. Under a test's
// manual clock, tests move the clock and call tick() for a frame.
class FrameTicker : public QObject {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;

    explicit FrameTicker(QObject* parent = nullptr);

    // Starts from zero elapsed time; does nothing while running.
    void start();
    void stop();
    bool isActive() const { return active_; }

    // One frame now.
    void tick();

Q_SIGNALS:
    // Microseconds since start(); never less than the previous frame's.
    void frame(qint64 elapsedMicros);

private:
    QTimer timer_;
    qint64 startMicros_ = 0;
    qint64 lastElapsed_ = 0;
    bool active_ = false;
};
