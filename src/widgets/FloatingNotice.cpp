/*
 * Shows one notice, either as a widget built by the notice's content function or as a plain text
 * label, with an optional action button beside it. Clicking the action or dragging the notice far
 * enough sideways emits dismissed(); removing the notice is left to the receiver. The mouse
 * handlers share dragging_, pressX_ and restX_, which a press sets.
 */
#include "widgets/FloatingNotice.h"

#include "widgets/NoticeHost.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
// Share of the width a swipe must travel before the notice goes away.
constexpr qreal kSwipeDismissFraction = 0.35;
} // namespace

FloatingNotice::FloatingNotice(const Notice& notice, QWidget* parent)
    : QWidget(parent), background_(notice.background), margin_(notice.margin)
{
    setObjectName(QStringLiteral("floating-notice"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    if (notice.content) {
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(notice.content(this));
    } else {
        // The action button brings 10 px of padding of its own, so the margin beside it is
        // smaller.
        row->setContentsMargins(16, 14, notice.actionLabel.isEmpty() ? 16 : 8, 14);
        label_ = new QLabel(notice.text, this);
        label_->setObjectName(QStringLiteral("floating-notice-text"));
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        QFont font = label_->font();
        font.setPixelSize(14);  // 13.5 px rounds up; Qt fonts take whole pixels
        label_->setFont(font);
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, notice.textColor);
        label_->setPalette(palette);
        row->addWidget(label_, 1);
    }
    if (!notice.actionLabel.isEmpty()) {
        auto* action = new QPushButton(notice.actionLabel, this);
        action->setObjectName(QStringLiteral("floating-notice-action"));
        action->setFlat(true);
        action->setCursor(Qt::PointingHandCursor);
        action->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; font-weight: bold; border: none; padding: 6px 10px; }")
                .arg(notice.actionColor.name()));
        // Copied because the lambda outlives this call, while the notice is only a reference that
        // may not.
        auto onAction = notice.onAction;
        connect(action, &QPushButton::clicked, this, [this, onAction] {
            // The action runs before dismissed(), whose receiver may take the notice away. Without
            // a callback the button just dismisses.
            if (onAction)
                onAction();
            Q_EMIT dismissed();
        });
        row->addWidget(action, 0, Qt::AlignVCenter);
    }
    // Comes last, when the text and the button are in place to be read out.
    announce();
}

// Takes over the colour and margin only; the text, content and action stay as the constructor
// built them.
void FloatingNotice::takeSurface(const Notice& notice)
{
    background_ = notice.background;
    margin_ = notice.margin;
    update();
}

void FloatingNotice::announce()
{
    // Asking for the notice's accessible interface builds one: only when someone listens.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void FloatingNotice::hideEvent(QHideEvent* event)
{
    dragging_ = false;  // a notice shown again starts at rest
    QWidget::hideEvent(event);
}

QString FloatingNotice::text() const
{
    return label_ ? label_->text() : QString();
}

void FloatingNotice::paintEvent(QPaintEvent*)
{
    // With a fully transparent background nothing is painted, which leaves the surface to the
    // content.
    if (background_.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, background_);
}

void FloatingNotice::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    // Global coordinates, because the notice moves under the pointer: positions relative to it
    // would shift with each move.
    pressX_ = event->globalPosition().x();
    restX_ = x();
}

void FloatingNotice::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    // Measured from the resting place rather than the last event, so rounding to whole pixels does
    // not add up.
    move(restX_ + int(event->globalPosition().x() - pressX_), y());
}

void FloatingNotice::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    const qreal travelled = qAbs(event->globalPosition().x() - pressX_);
    // A notice 400 px wide must travel more than 140 px, to either side; after less it returns to
    // restX_. A dismissed one stays where it was dropped.
    if (travelled > width() * kSwipeDismissFraction)
        Q_EMIT dismissed();
    else
        move(restX_, y());
}
