#pragma once

#include "logic/stats/analysis/TrajectoryView.h"
#include "models/VolleyballAction.h"

#include <QWidget>
#include <vector>

// A court of a player's shot map showing the given actions as arrows or as dots,
// upright at the court drawing's 9 : 16. It repaints when it is given another list
// or view. With a maximum width it prefers that width, and is never taller than the
// court at that width.
class PlayerShotMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kAspect = 9.0 / 16.0;   // width : height
    static constexpr int kNaturalWidth = 225;

    explicit PlayerShotMapView(QWidget* parent = nullptr);

    void setActions(std::vector<ActionPtr> actions);
    void setView(TrajectoryView view);
    const std::vector<ActionPtr>& actions() const { return actions_; }
    TrajectoryView view() const { return view_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ActionPtr> actions_;
    TrajectoryView view_ = TrajectoryView::dots;
};
