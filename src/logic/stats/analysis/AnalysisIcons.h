#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The small line and solid icons of the analysis panel, painted so that they stay
// sharp in images of any pixel ratio and take any colour.
enum class AnalysisIcon {
    warning,        // triangle with an exclamation mark
    scoreboard,
    target,
    rotateRight,
    calculator,
    percent,
    timeline,
    volleyball,
    shield,
    lightning,
    checkCircle,
    cancel,         // cross in a filled circle
    edit,           // pencil
    filter,         // funnel
    eventNote,      // calendar page
    layers,
    trendUp,
    trendDown,
    arrowUpward,
    arrowDownward,
    dropDown,       // small downward triangle of a drop-down
};

void paintAnalysisIcon(QPainter& painter, const QRectF& box, AnalysisIcon icon, const QColor& color);
