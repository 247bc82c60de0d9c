#pragma once

#include "logic/stats/StatsSectionRenderer.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A scrolling stack of statistics table sections, each drawn by its renderer, with
// the column header of the section under the top edge pinned there while its rows
// scroll beneath it. Dragging with the mouse (or a pen or touch) scrolls both ways;
// a press released without a drag is a tap on a cell.
class StatsTableView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Empty space after the last section.
    static constexpr int kTrailingSpace = 40;
    // A press that moves less than this is a tap, not a drag.
    static constexpr int kDragThreshold = 6;

    explicit StatsTableView(QWidget* parent = nullptr);

    void setSections(std::vector<std::unique_ptr<StatsSectionRenderer>> sections);
    const std::vector<std::unique_ptr<StatsSectionRenderer>>& sections() const { return sections_; }
    // Lays every section out again for a new width (the frozen name column).
    void relayout(qreal width);

    // Which sections' counts can be corrected right now: the pointer turns into a
    // hand over them. Taps are reported for every count cell either way.
    void setEditableSections(std::function<bool(const StatsSectionFigures&)> editable);

    // Space under the viewport, so a view without a sideways scroll bar lines up
    // with a neighbour that has one.
    void setBottomMargin(int margin) { setViewportMargins(0, 0, 0, margin); }

    // Centre the content when the viewport is wider than it.
    void setCentred(bool centred);
    int contentWidth() const;
    int contentHeight() const;
    // Where the section starts in content coordinates.
    int sectionTop(int index) const;
    // The viewport point of a content point, taking scrolling and centring into account.
    QPoint viewportPointOf(int sectionIndex, const QPointF& inSection) const;

Q_SIGNALS:
    void countCellTapped(int sectionIndex, const StatsSectionRenderer::CountCell& cell);
    void nameCellDoubleClicked(int sectionIndex, int playerIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Hit {
        int section = -1;
        QPointF inSection;
    };
    std::optional<Hit> hitAt(const QPoint& viewportPoint) const;
    int centringOffset() const;
    void updateScrollRanges();

    std::vector<std::unique_ptr<StatsSectionRenderer>> sections_;
    std::vector<int> tops_;
    bool centred_ = false;
    std::optional<QPoint> pressAt_;
    QPoint pressScroll_;
    bool dragging_ = false;
    std::function<bool(const StatsSectionFigures&)> editable_;
};
