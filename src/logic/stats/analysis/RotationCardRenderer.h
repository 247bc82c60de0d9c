#pragma once

#include "logic/stats/analysis/AnalysisCard.h"
#include "logic/stats/analysis/MatchRotationCard.h"

#include <QString>
#include <vector>

class AppLocalizations;

// The points-by-rotation card: the set selector, then one row per rotation with
// the rallies lost (red, to the left) and won (green, to the right) as bars from a
// centre line, and the balance; a note says how to read it.
class RotationCardRenderer : public AnalysisCard {
public:
    // The label column is 44 wide, wider when a label needs it ("Rotation 6").
    static constexpr qreal kLabelWidth = 44;
    static constexpr qreal kCountWidth = 20;
    static constexpr qreal kBalanceWidth = 34;
    static constexpr qreal kBarHeight = 14;
    static constexpr qreal kCentreHeight = 18;
    static constexpr qreal kRowSpacing = 4;  // above and below each row
    static constexpr QRgb kLost = 0xFFEF5350;
    static constexpr QRgb kWon = 0xFF4CAF50;
    static constexpr QRgb kWonCount = 0xFF43A047;
    static constexpr QRgb kCentre = 0xFFB0BEC5;

    // `texts`: the screen's language (selector); the figures' labels and `noteTexts`
    // are in the effective language.
    RotationCardRenderer(RotationCardFigures figures, const AppLocalizations& texts,
                         const AppLocalizations& noteTexts, QString fontFamily = QStringLiteral("Roboto"));

    qreal layout(qreal width) override;
    void paint(QPainter& painter) const override;
    std::vector<AnalysisHit> hits() const override;

    const RotationCardFigures& figures() const { return figures_; }
    // The selector's entries: the match total, then each set with rallies.
    std::vector<SelectorEntry> entries() const;
    // The entry shown in the selector, empty when the view is not among them.
    QString currentEntryLabel() const;
    QString note() const;
    // A row's bars in card coordinates: lost (left) and won (right).
    std::pair<QRectF, QRectF> barRects(size_t row) const;

    qreal labelWidth() const;

private:
    qreal rowHeight() const { return kCentreHeight + 2 * kRowSpacing; }
    qreal rowsTop() const;
    QRectF selectorRect() const;

    RotationCardFigures figures_;
    const AppLocalizations& texts_;
    const AppLocalizations& noteTexts_;
    QString fontFamily_;
};
