/*
 * Asks the inner widget afresh on each size query and records what it answered. When a layout
 * request arrives, hintsChanged compares those records with the inner widget's present answers,
 * and a difference makes the fence ask its own parent for a new layout.
 */
#include "features/scouting/LayoutFence.h"

#include <QEvent>

LayoutFence::LayoutFence(QWidget* parent) : QWidget(parent), inner_(new QWidget(this))
{
    givenHeights_.fill(QPoint(-1, -1));
}

QSize LayoutFence::sizeHint() const
{
    givenHint_ = inner_->sizeHint();
    return givenHint_;
}

QSize LayoutFence::minimumSizeHint() const
{
    givenMinimum_ = inner_->minimumSizeHint();
    return givenMinimum_;
}

bool LayoutFence::hasHeightForWidth() const
{
    givenHeightForWidth_ = inner_->hasHeightForWidth();
    return givenHeightForWidth_;
}

int LayoutFence::heightForWidth(int width) const
{
    const int height = inner_->heightForWidth(width);
    for (QPoint& given : givenHeights_) {
        if (given.x() == width) {
            given.setY(height);
            return height;
        }
    }
    // A new width takes the slots in turn: after 300, 400 and 500, asking for 600 overwrites the
    // entry of 300.
    givenHeights_[nextHeight_] = QPoint(width, height);
    nextHeight_ = (nextHeight_ + 1) % givenHeights_.size();
    return height;
}

bool LayoutFence::hintsChanged() const
{
    if (inner_->sizeHint() != givenHint_ || inner_->minimumSizeHint() != givenMinimum_
        || inner_->hasHeightForWidth() != givenHeightForWidth_)
        return true;
    for (const QPoint& given : givenHeights_) {
        if (given.x() >= 0 && inner_->heightForWidth(given.x()) != given.y())
            return true;
    }
    return false;
}

bool LayoutFence::event(QEvent* event)
{
    // The inner widget has been laid out anew by now (its own request comes first);
    // it asks its parent, this fence, to be laid out in turn.
    if (event->type() == QEvent::LayoutRequest && hintsChanged()) {
        // Answers from before the change are dropped, so later checks compare only heights the
        // parent has asked for since.
        givenHeights_.fill(QPoint(-1, -1));
        updateGeometry();
    }
    return QWidget::event(event);
}

void LayoutFence::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    inner_->setGeometry(rect());
}
