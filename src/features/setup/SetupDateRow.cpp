/*
 * Draws only the highlight behind a clickable row, leaving the content to the child widgets laid
 * out on it. Entering and leaving set a flag and request a repaint, and painting combines that
 * flag with the button's pressed and focus states.
 */
#include "features/setup/SetupDateRow.h"

#include "features/setup/SetupLook.h"

#include <QPainter>

SetupDateRow::SetupDateRow(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void SetupDateRow::paintEvent(QPaintEvent*)
{
    // At rest nothing is painted, so the parent's background shows through.
    if (!hovered_ && !isDown() && !hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(QColor(SetupLook::kInk), 1.2, Qt::DotLine) : Qt::NoPen);
    p.setBrush(QColor(SetupLook::kPage));
    // The half-pixel inset keeps the widget's edge from cutting off half of the outline.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void SetupDateRow::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SetupDateRow::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
