#pragma once

#include "logic/stats/analysis/AnalysisCard.h"
#include "logic/stats/analysis/MatchObjectivesRules.h"

#include <QRgb>
#include <QString>
#include <vector>

class AppLocalizations;

// The targets card: per skill the team's efficiency, its target and whether it was
// met. Where targets may be edited (not in read-only mode, not in an image), each
// target chip and the edit button under the rows open the editor.
class ObjectivesCardRenderer : public AnalysisCard {
public:
    static constexpr QRgb kMet = 0xFF009688;
    static constexpr QRgb kMetValue = 0xFF00796B;
    static constexpr QRgb kMissed = 0xFFD32F2F;
    static constexpr QRgb kMissedTint = 0xFFF44336;
    static constexpr qreal kRowHeight = 48;
    static constexpr qreal kRowGap = 6;
    static constexpr qreal kButtonHeight = 32;

    ObjectivesCardRenderer(std::vector<ObjectiveRow> rows, bool editable, const AppLocalizations& texts,
                           QString fontFamily = QStringLiteral("Roboto"));

    qreal layout(qreal width) override;
    void paint(QPainter& painter) const override;
    std::vector<AnalysisHit> hits() const override;

    const std::vector<ObjectiveRow>& rows() const { return rows_; }
    bool editable() const { return editable_; }

private:
    struct RowGeometry {
        QRectF row;
        QRectF value;
        QRectF chip;
        QRectF icon;
        QRectF text;
    };
    RowGeometry geometryOf(size_t index) const;
    QRectF buttonRect() const;

    std::vector<ObjectiveRow> rows_;
    bool editable_;
    const AppLocalizations& texts_;
    QString fontFamily_;
};
