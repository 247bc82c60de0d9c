/*
 * Paints an on/off switch from the checked state that QAbstractButton keeps; clicks, keys and
 * signals come from that base class.
 */
#include "features/setup/SetupToggle.h"

#include "features/setup/SetupLook.h"

#include <QPainter>

SetupToggle::SetupToggle(QWidget* parent)
    : QAbstractButton(parent)
{
    // Without this, setChecked() and toggle() would do nothing.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize SetupToggle::sizeHint() const
{
    return QSize(46, 26);
}

void SetupToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At the hinted 46 x 26 the track is 44 x 20 with radius 10, so the knob centre sits at x = 11
    // when off and x = 35 when on, with a diameter of 10 or 14.
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    p.setPen(on ? Qt::NoPen : QPen(QColor(SetupLook::kMuted), 1.5));
    p.setBrush(on ? QColor(SetupLook::kAccentOrange) : QColor(0xECEFF1));
    p.drawRoundedRect(track, radius, radius);

    const qreal knob = on ? track.height() - 6 : track.height() - 10;
    const qreal cx = on ? track.right() - radius : track.left() + radius;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(Qt::white) : QColor(SetupLook::kMuted));
    p.drawEllipse(QPointF(cx, track.center().y()), knob / 2, knob / 2);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(SetupLook::kInk), 1.2, Qt::DotLine));
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}
