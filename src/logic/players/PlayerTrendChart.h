#pragma once

#include "logic/players/PlayerStatsData.h"

#include <QColor>
#include <QSizeF>
#include <optional>
#include <vector>

class QPainter;

// The geometry and drawing of a player's trend chart: one slot per counted match
// (earliest first) holding a bar of the match's actions, with the points and the
// errors as two lines. The three series share one scale, the largest action count,
// so points and errors (never more than the actions) stay inside the chart.
class PlayerTrendChart {
public:
    static constexpr qreal kHeight = 130;
    static constexpr qreal kDateGap = 2;
    static constexpr qreal kDateRowHeight = 22;
    static constexpr qreal kTagLift = 18;          // a value tag stands this far above its value
    static constexpr qreal kTagMaxTop = 114;

    static constexpr QRgb kBarColor = 0xFFCFD8DC;
    static constexpr QRgb kBarLegendColor = 0xFFB0BEC5;
    static constexpr QRgb kPointsColor = 0xFF43A047;
    static constexpr QRgb kErrorsColor = 0xFFF44336;
    static constexpr QRgb kSelectionColor = 0xFF607D8B;   // at 10 % opacity
    // The value tags of the selected match, and their left edges from the slot centre.
    static constexpr QRgb kActionsTagColor = 0xFF455A64;
    static constexpr QRgb kPointsTagColor = 0xFF388E3C;
    static constexpr QRgb kErrorsTagColor = 0xFFE53935;
    static constexpr qreal kActionsTagOffset = -12;
    static constexpr qreal kLineTagOffset = -10;

    static qreal slotWidth(qreal width, int rows);
    // The largest action count of the rows; 1 without rows.
    static int scaleMax(const std::vector<PlayerMatchStat>& rows);
    // The top edge of a value tag for value v on a scale of max.
    static qreal tagTop(int value, int max);
    // The slot under a press at x: the selection it leaves (a press on the selected
    // slot clears it). Without rows nothing changes.
    static std::optional<int> selectionAfterPress(
        qreal x, qreal width, int rows, std::optional<int> selected);

    // Nothing without rows or when every match has 0 actions.
    static void paint(QPainter& painter, const QSizeF& size, const std::vector<PlayerMatchStat>& rows,
        std::optional<int> selected);
};
