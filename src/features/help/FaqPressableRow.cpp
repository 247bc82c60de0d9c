/*
 * Turns mouse and key input into one activated() signal: a left press sets pressed_ and a release
 * inside the row emits, while Return, Enter and Space emit at once without changing the tint.
 */
#include "features/help/FaqPressableRow.h"

#include "widgets/AppColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

FaqPressableRow::FaqPressableRow(QWidget* parent)
    : QWidget(parent)
{
    // Without a focus policy the row could not be reached by Tab and would get no keys.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void FaqPressableRow::paintEvent(QPaintEvent*)
{
    if (!hovered_ && !pressed_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A press outranks hover: 0.08 opacity while held, 0.04 under the pointer alone.
    painter.setBrush(AppColors::color(AppColors::seed, pressed_ ? 0.08 : 0.04));
    painter.drawRoundedRect(QRectF(rect()), tintRadius_, tintRadius_);
}

void FaqPressableRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    update();
}

void FaqPressableRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    update();
    // The pressed widget gets the release even outside its bounds, so dragging off the row cancels
    // the click.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT activated();
}

void FaqPressableRow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT activated();
        return;
    default:
        // The base class ignores other keys, which lets them reach the parent.
        QWidget::keyPressEvent(event);
    }
}

void FaqPressableRow::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void FaqPressableRow::leaveEvent(QEvent* event)
{
    hovered_ = false;
    pressed_ = false;
    update();
    QWidget::leaveEvent(event);
}
