/*
 * Draws a checkable button as a sliding switch, at a fixed size, from its checked and enabled
 * state.
 */
#include "features/settings/SettingsSwitch.h"

#include "widgets/AppColors.h"

#include <QPainter>

SettingsSwitch::SettingsSwitch(const QColor& accent, QWidget* parent) : QAbstractButton(parent), accent_(accent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At 46 by 28 the track is 42 by 20 with a corner radius of 10. The thumb is 16 wide and
    // starts at x 4 when off and at 44 - 2 - 16 = 26 when on.
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const bool on = isChecked();
    QColor fill = on ? accent_ : AppColors::color(AppColors::handle);
    if (!isEnabled())
        fill.setAlphaF(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal diameter = track.height() - 4;
    const qreal x = on ? track.right() - 2 - diameter : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, diameter, diameter));
}
