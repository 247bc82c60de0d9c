/*
 * Fits a court of fixed proportions into the widget and hands the drawing to the arrow or dot
 * painter. Setters store the new state and ask for a repaint, and the size functions derive height
 * from width by the same ratio.
 */
#include "widgets/PlayerShotMapView.h"

#include "logic/players/PlayerShotMapPainter.h"

#include <QPainter>
#include <cmath>

PlayerShotMapView::PlayerShotMapView(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PlayerShotMapView::setActions(std::vector<ActionPtr> actions)
{
    actions_ = std::move(actions);
    update();
}

void PlayerShotMapView::setView(TrajectoryView view)
{
    if (view_ == view)
        return;
    view_ = view;
    update();
}

int PlayerShotMapView::heightForWidth(int width) const
{
    // A layout offers its whole width; the court takes no more than it may.
    return int(std::lround(std::min(width, maximumWidth()) / kAspect));
}

QSize PlayerShotMapView::sizeHint() const
{
    // QWIDGETSIZE_MAX is Qt's default maximum, meaning no limit was set. A limit of 180 gives a
    // hint of 180 by 320.
    const int width = maximumWidth() < QWIDGETSIZE_MAX ? maximumWidth() : kNaturalWidth;
    return QSize(width, heightForWidth(width));
}

void PlayerShotMapView::paintEvent(QPaintEvent*)
{
    // The court keeps its proportions inside whatever room the layout gives.
    const qreal w = std::min<qreal>(width(), height() * kAspect);
    // In a 300 by 400 widget the court is 225 by 400 and is shifted right by 37.5.
    const qreal h = w / kAspect;
    QPainter painter(this);
    painter.translate((width() - w) / 2, (height() - h) / 2);
    if (view_ == TrajectoryView::arrows)
        PlayerShotMapPainter::paintArrows(painter, QSizeF(w, h), actions_);
    else
        PlayerShotMapPainter::paintDots(painter, QSizeF(w, h), actions_);
}
