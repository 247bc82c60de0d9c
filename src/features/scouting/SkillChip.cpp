/*
 * Paints a pill-shaped toggle button by hand: outline and fill, focus ring, optional key cap, then
 * the label. sizeHint() and paintEvent() share the same constants and fonts, so a change to a
 * padding, the gap or the cap must be made to agree in both. The key is only shown here; nothing
 * in this code reacts to it being pressed.
 */
#include "features/scouting/SkillChip.h"

#include "widgets/FocusRing.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const QColor kInk(0x26, 0x32, 0x38);
const QColor kBorder(0xB0, 0xBE, 0xC5);
const QColor kHover(0xEC, 0xEF, 0xF1);
const QColor kFocus(0x15, 0x65, 0xC0);
constexpr int kHeight = 36;
constexpr int kPadding = 14;
constexpr int kGap = 8;
constexpr int kCap = 18;

}  // namespace

SkillChip::SkillChip(QWidget* parent) : QPushButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::markOwnRing(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// A first key widens the size hint by 26 pixels (gap 8 and cap 18), so the layout is told as well
// as the painter.
void SkillChip::setKeyHint(const QString& key)
{
    if (key_ == key)
        return;
    key_ = key;
    setAccessibleDescription(key);
    updateGeometry();
    update();
}

QFont SkillChip::labelFont() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    return f;
}

QFont SkillChip::keyFont() const
{
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

QSize SkillChip::sizeHint() const
{
    const int label = QFontMetrics(labelFont()).horizontalAdvance(text());
    const int cap = key_.isEmpty() ? 0 : kGap + kCap;
    // A few pixels to spare: the label is never cut where there is room.
    return {kPadding + label + cap + kPadding, kHeight};
}

QSize SkillChip::minimumSizeHint() const
{
    return sizeHint();
}

void SkillChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal radius = body.height() / 2;
    const bool on = isChecked();

    p.setPen(QPen(on ? kInk : (isDown() ? kInk : kBorder), 1));
    p.setBrush(on ? kInk : (underMouse() ? kHover : QColor(Qt::white)));
    p.drawRoundedRect(body, radius, radius);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kFocus, 2.5));
        p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        // On the dark fill a thin white line inside the blue ring keeps the focus visible. Taking
        // 3 from both inset and radius keeps the curves parallel.
        if (on) {
            p.setPen(QPen(Qt::white, 1.2));
            p.drawRoundedRect(body.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
        }
    }

    const QColor ink = on ? QColor(Qt::white) : kInk;
    // At width label + 54 with a key, the text runs from 14.5 to width - 36.5, which is label + 3
    // pixels.
    QRectF textRect = body.adjusted(kPadding - 1, 0, -(kPadding - 5), 0);
    if (!key_.isEmpty()) {
        const QRectF cap(textRect.right() - kCap, body.center().y() - kCap / 2.0, kCap, kCap);
        p.setPen(QPen(on ? QColor(255, 255, 255, 170) : kBorder, 1));
        p.setBrush(on ? QColor(255, 255, 255, 40) : QColor(0xF5, 0xF7, 0xF8));
        p.drawRoundedRect(cap, 4, 4);
        p.setFont(keyFont());
        p.setPen(on ? QColor(Qt::white) : QColor(0x54, 0x6E, 0x7A));
        p.drawText(cap, Qt::AlignCenter, key_);
        textRect.setRight(cap.left() - kGap);
    }
    p.setFont(labelFont());
    p.setPen(ink);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, int(textRect.width()) + 1));
}
