#pragma once

#include "logic/stats/analysis/AnalysisCard.h"
#include "logic/stats/analysis/EtnCard.h"

#include <QString>

class AppLocalizations;

// The ETN card: serve, reception and attack errors per set and in total, their
// sum, and the note that says what ETN counts. The grid scrolls sideways when it
// does not fit; the note stays below it.
class EtnCardRenderer : public AnalysisCard {
public:
    // The label column is 160 wide and gives way to the set columns down to 100
    // (labels then wrap) before the grid scrolls.
    static constexpr qreal kLabelWidth = 160;
    static constexpr qreal kMinLabelWidth = 100;
    static constexpr qreal kColumnWidth = 48;
    static constexpr qreal kHeaderHeight = 30;
    static constexpr qreal kRowHeight = 42;
    static constexpr qreal kIconSize = 15;

    EtnCardRenderer(EtnCardFigures figures, const AppLocalizations& texts,
                    QString fontFamily = QStringLiteral("Roboto"));

    qreal layout(qreal width) override;
    void paint(QPainter& painter) const override;
    qreal overflow() const override;
    QRectF scrollRect() const override;
    void setScrollOffset(qreal offset) override;
    qreal scrollOffset() const override { return offset_; }

    const EtnCardFigures& figures() const { return figures_; }
    qreal gridWidth() const;
    qreal labelWidth() const;
    qreal gridHeight() const;

private:
    EtnCardFigures figures_;
    const AppLocalizations& texts_;
    QString fontFamily_;
    qreal offset_ = 0;
};
