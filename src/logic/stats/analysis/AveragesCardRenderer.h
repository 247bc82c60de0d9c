/*
 * Declares a card of six equally high tiles, whose paint() relies on the size and tile height left
 * by the last layout().
 */
#pragma once

#include "logic/stats/analysis/AggregateCards.h"
#include "logic/stats/analysis/AnalysisCard.h"

#include <QString>
#include <array>

// The averages of combined statistics: six tiles in three rows of two.
class AveragesCardRenderer : public AnalysisCard {
public:
    static constexpr qreal kGap = 8;
    static constexpr qreal kTileRadius = 10;

    explicit AveragesCardRenderer(std::array<AverageTile, 6> tiles, QString fontFamily = QStringLiteral("Roboto"));

    qreal layout(qreal width) override;
    void paint(QPainter& painter) const override;

    const std::array<AverageTile, 6>& tiles() const { return tiles_; }

private:
    qreal tileWidth() const;
    qreal tileHeight() const;

    std::array<AverageTile, 6> tiles_;
    QString fontFamily_;
    // Zero until layout() sets it; one value serves all the tiles, so both columns stay aligned
    // even when their labels wrap differently.
    qreal tileHeight_ = 0;
};
