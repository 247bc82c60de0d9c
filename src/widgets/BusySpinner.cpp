/*
 * A repeating timer advances a phase counter and requests a repaint, and the paint handler derives
 * the whole arc from that counter. The timer runs between a show and a hide event, so a hidden
 * spinner causes no wakeups and later resumes from the phase it had.
 */
#include "widgets/BusySpinner.h"

#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
constexpr int kFrameMs = 16;
constexpr int kFramesPerTurn = 80;  // about 1.3 s per turn
} // namespace

BusySpinner::BusySpinner(int diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent), stroke_(strokeWidth), timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("busy-spinner"));
    setFixedSize(diameter, diameter);
    timer_->setInterval(kFrameMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        // The sweep takes three turns to repeat, so the counter wraps after 240 frames, where
        // start and sweep both match frame 0 and no jump shows.
        phase_ = (phase_ + 1) % (kFramesPerTurn * 3);
        update();
    });
}

void BusySpinner::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void BusySpinner::showEvent(QShowEvent*)
{
    timer_->start();
}

void BusySpinner::hideEvent(QHideEvent*)
{
    timer_->stop();
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color_, stroke_, Qt::SolidLine, Qt::FlatCap));
    const qreal inset = stroke_ / 2 + 0.5;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // The arc turns and breathes between a short and a long sweep.
    const qreal t = phase_ / qreal(kFramesPerTurn);
    const qreal start = -t * 360.0;
    // Gives 40 degrees at t = 0, 270 at t = 1.5 and 40 again at t = 3.
    const qreal sweep = 40.0 + 230.0 * (0.5 - 0.5 * std::cos(t * 2 * M_PI / 3));
    // drawArc takes sixteenths of a degree, and negative values run clockwise.
    painter.drawArc(box, int(start * 16), int(-sweep * 16));
}
