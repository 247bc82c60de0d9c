#pragma once

#include "logic/stats/analysis/AggregateCards.h"
#include "logic/stats/analysis/AnalysisCard.h"

#include <QString>
#include <array>

// Serve and attack side by side: the share of aces or kills and of errors.
class ServeAttackCardRenderer : public AnalysisCard {
public:
    static constexpr qreal kGap = 8;
    static constexpr QRgb kFirstColor = 0xFF00796B;
    static constexpr QRgb kErrorColor = 0xFFD32F2F;

    explicit ServeAttackCardRenderer(std::array<ServeAttackBlock, 2> blocks,
                                     QString fontFamily = QStringLiteral("Roboto"));

    qreal layout(qreal width) override;
    void paint(QPainter& painter) const override;

    const std::array<ServeAttackBlock, 2>& blocks() const { return blocks_; }

private:
    std::array<ServeAttackBlock, 2> blocks_;
    QString fontFamily_;
};
