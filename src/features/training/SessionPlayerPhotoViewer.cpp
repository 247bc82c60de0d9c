/*
 * Shows a list of decoded pictures one at a time in a graphics view, with zooming, panning and
 * paging. showPage swaps the pixmap of a single scene item and resets the zoom; fit computes the
 * scale that shows the whole picture and multiplies it by zoom_. Wheel and mouse events reach the
 * viewport rather than this widget, so an event filter picks them up there, while keys come to the
 * widget itself. Closing is left to the owner, who is told by closeRequested.
 */
#include "features/training/SessionPlayerPhotoViewer.h"

#include "core/AppIcon.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int kSwipe = 60;
}

SessionPlayerPhotoViewer::SessionPlayerPhotoViewer(QList<QImage> images, int initialIndex, QWidget* parent)
    : QWidget(parent)
    , images_(std::move(images))
{
    setObjectName(QStringLiteral("player-photo-viewer"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setFocusPolicy(Qt::StrongFocus);

    scene_ = new QGraphicsScene(this);
    item_ = scene_->addPixmap(QPixmap());
    item_->setTransformationMode(Qt::SmoothTransformation);
    view_ = new QGraphicsView(scene_, this);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setBackgroundBrush(Qt::black);
    // Scroll bars would take room from the viewport and so change the fitted scale.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setDragMode(QGraphicsView::ScrollHandDrag);
    view_->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    view_->setRenderHint(QPainter::SmoothPixmapTransform);
    // The view must not take the focus, or the arrow and zoom keys would go to it instead of
    // keyPressEvent.
    view_->setFocusPolicy(Qt::NoFocus);
    view_->viewport()->installEventFilter(this);

    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("player-photo-viewer-close"));
    close_->setIcon(AppIcon::icon(AppIconKind::close, Qt::white, 28));
    close_->setIconSize(QSize(28, 28));
    close_->setFixedSize(44, 44);
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setFocusPolicy(Qt::NoFocus);
    connect(close_, &QToolButton::clicked, this, &SessionPlayerPhotoViewer::closeRequested);

    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("player-photo-viewer-counter"));
    counter_->setAlignment(Qt::AlignCenter);
    counter_->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0,0,0,140); border-radius: 13px; padding: 4px 12px; }"));
    counter_->setVisible(images_.size() >= 2);

    // Comes last because showPage writes to the counter and places both overlays. The inner max
    // keeps the clamp's range valid for an empty list, where showPage then returns early.
    showPage(std::clamp(initialIndex, 0, std::max(0, int(images_.size()) - 1)));
}

void SessionPlayerPhotoViewer::showPage(int page)
{
    if (images_.isEmpty())
        return;
    // Pages stop at the ends instead of wrapping: going back from the first photo shows it again,
    // fitted anew.
    page_ = std::clamp(page, 0, int(images_.size()) - 1);
    item_->setPixmap(QPixmap::fromImage(images_[page_]));
    // Set for each picture, since a scene left to size itself grows with a large picture and does
    // not shrink for a smaller one.
    scene_->setSceneRect(item_->boundingRect());
    counter_->setText(QStringLiteral("%1/%2").arg(page_ + 1).arg(images_.size()));
    counter_->adjustSize();
    zoom_ = 1.0;
    fit();
    place();
}

void SessionPlayerPhotoViewer::fit()
{
    // Starting from the identity keeps repeated calls from multiplying their scales.
    view_->resetTransform();
    const QRectF bounds = item_->boundingRect();
    if (bounds.isEmpty() || view_->viewport()->width() <= 0)
        return;
    // The smaller ratio lets the whole picture fit: 1600 x 900 in a viewport of 800 x 600 gives
    // min(0.5, 0.67) = 0.5, and a zoom_ of 2 then draws it at scale 1.
    const qreal base = std::min(view_->viewport()->width() / bounds.width(), view_->viewport()->height() / bounds.height());
    view_->scale(base * zoom_, base * zoom_);
    view_->centerOn(item_);
}

void SessionPlayerPhotoViewer::zoomBy(qreal factor)
{
    const qreal next = std::clamp(zoom_ * factor, kMinScale, kMaxScale);
    if (qFuzzyCompare(next, zoom_))
        return;
    // The view already carries the old zoom, so it gets just the ratio. From 4.5, a factor of 1.25
    // is cut from 5.625 to 5, and about 1.11 is applied.
    const qreal applied = next / zoom_;
    zoom_ = next;
    view_->scale(applied, applied);
}

void SessionPlayerPhotoViewer::place()
{
    view_->setGeometry(rect());
    close_->move(width() - close_->width() - 12, 12);
    close_->raise();
    counter_->move((width() - counter_->width()) / 2, height() - counter_->height() - 28);
    counter_->raise();
}

void SessionPlayerPhotoViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The view takes its new size first, because fit measures the viewport.
    place();
    fit();
}

void SessionPlayerPhotoViewer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: showPage(page_ - 1); return;
    case Qt::Key_Right: showPage(page_ + 1); return;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomBy(1.25); return;
    // 0.8 is the inverse of 1.25, so one step out undoes one step in, away from the limits.
    case Qt::Key_Minus: zoomBy(0.8); return;
    default: QWidget::keyPressEvent(event);
    }
}

bool SessionPlayerPhotoViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport()) {
        if (event->type() == QEvent::Wheel) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            zoomBy(wheel->angleDelta().y() > 0 ? 1.15 : 1 / 1.15);
            // Consumed here, or the view would scroll as well as zoom.
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            pressAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Not zoomed in, a horizontal drag turns the page; zoomed in, it moves the photo.
        if (event->type() == QEvent::MouseButtonRelease && zoom_ <= 1.0) {
            const int dx = static_cast<QMouseEvent*>(event)->position().toPoint().x() - pressAt_.x();
            if (std::abs(dx) > kSwipe)
                showPage(page_ + (dx < 0 ? 1 : -1));
        }
    }
    // Mouse events are passed on, so the view's own hand drag keeps working.
    return QWidget::eventFilter(watched, event);
}
