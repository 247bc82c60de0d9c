#pragma once

#include "logic/stats/analysis/AnalysisCard.h"
#include "logic/stats/analysis/ScoreCard.h"

#include <QString>

// The score card: the set scores of both teams with their totals and, under each
// set, whether the user's team won it. The grid scrolls sideways when it does not fit.
class ScoreCardRenderer : public AnalysisCard {
public:
    // The name column is 120 wide and gives way to the set columns down to 96
    // before the grid scrolls.
    static constexpr qreal kLabelWidth = 120;
    static constexpr qreal kMinLabelWidth = 96;
    static constexpr qreal kColumnWidth = 48;
    static constexpr qreal kHeaderHeight = 30;
    static constexpr qreal kWinnerRowHeight = 24;
    static constexpr qreal kArrowSize = 14;

    explicit ScoreCardRenderer(ScoreCardFigures figures, QString fontFamily = QStringLiteral("Roboto"));

    qreal layout(qreal width) override;
    void paint(QPainter& painter) const override;
    qreal overflow() const override;
    QRectF scrollRect() const override;
    void setScrollOffset(qreal offset) override;
    qreal scrollOffset() const override { return offset_; }

    const ScoreCardFigures& figures() const { return figures_; }
    qreal gridWidth() const;
    qreal labelWidth() const;

private:
    ScoreCardFigures figures_;
    QString fontFamily_;
    qreal offset_ = 0;
};
