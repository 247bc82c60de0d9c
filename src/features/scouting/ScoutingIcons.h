#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

// The scouting screen's line icons, painted so that they stay sharp at any size
// and take the colour of where they sit.
enum class ScoutingIcon {
    actionList,  // three lines with bullets
    matrix,      // a 3x3 grid
    rows,        // three stacked bars (the three-tap input)
    trajectory,  // a curved arrow
    edit,        // a pencil
    undo,        // a hooked arrow pointing back
    info,        // "i" in a circle
    touch,       // a finger tapping
    close,       // a cross
    tip,         // a light bulb
    check,       // a check mark
};

class ScoutingIcons {
public:
    static void paint(QPainter& painter, const QRectF& box, ScoutingIcon icon, const QColor& color);
    static QIcon icon(ScoutingIcon icon, const QColor& color, int size = 24);
};
