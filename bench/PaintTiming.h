#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

// Input to painted result: counts the paint events of a part of a window (the part
// and everything inside it), so that a benchmark can wait from the input event
// until that part is painted with its result.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* part);
    ~PaintWatch() override;

    int paints() const { return paints_; }
    // Processes events until the part was painted more often than `before`; false
    // when that did not happen within `timeoutMs`.
    bool waitPainted(int before, int timeoutMs = 10000) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> part_;
    int paints_ = 0;
};

// The median of a run's figures (the lower middle one of an even count).
double medianOf(std::vector<double> values);

// Milliseconds since `timer` started, with the resolution it has.
inline double elapsedMs(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }
