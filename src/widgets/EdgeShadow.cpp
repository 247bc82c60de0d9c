/*
 * Paints a gradient strip directly above a bar, as the bar's sibling. The strip filters the bar's
 * events, and a move, resize, show or hide runs follow(), which takes over the bar's position,
 * width and visibility.
 */
#include "widgets/EdgeShadow.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

EdgeShadow* EdgeShadow::above(QWidget* bar, int depth, const QColor& color)
{
    if (!bar || !bar->parentWidget())
        return nullptr;
    return new EdgeShadow(bar, depth, color);
}

EdgeShadow::EdgeShadow(QWidget* bar, int depth, const QColor& color)
    : QWidget(bar->parentWidget()), bar_(bar), depth_(depth), color_(color)
{
    setObjectName(bar->objectName() + QStringLiteral("-shadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    bar->installEventFilter(this);
    // The strip belongs to the bar's parent, so deleting the bar alone would leave it behind.
    connect(bar, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

bool EdgeShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bar_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EdgeShadow::follow()
{
    if (!bar_)
        return;
    const QRect bar = bar_->geometry();
    setGeometry(bar.x(), bar.y() - depth_, bar.width(), depth_);
    // isHidden() is false for a bar whose window has not been shown yet, so the strip then appears
    // together with the bar.
    setVisible(!bar_->isHidden());
    // Right under the bar: over the content it falls on, under anything laid over both.
    stackUnder(bar_);
}

void EdgeShadow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Runs from the bottom edge upwards: position 0 lies against the bar.
    QLinearGradient gradient(0, height(), 0, 0);
    gradient.setColorAt(0, color_);
    QColor clear = color_;
    clear.setAlpha(0);
    gradient.setColorAt(1, clear);
    painter.fillRect(rect(), gradient);
}
