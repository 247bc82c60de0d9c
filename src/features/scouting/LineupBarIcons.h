#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

// The line icons of the lineup bar, the score bar and their sheets, painted so that
// they stay sharp at any size and take the colour of where they sit.
enum class LineupBarIcon {
    court, // the six zones of a half court
    ball, // a volleyball
    swap, // two opposite arrows (substitution, change of libero)
    rotateBack, // an anticlockwise arrow
    rotateForward, // a clockwise arrow
    shield, // the libero
    chevron, // pointing right
    plus,
    close,
};

class LineupBarIcons {
public:
    static void paint(QPainter& painter, const QRectF& box, LineupBarIcon icon, const QColor& color);
    static QIcon icon(LineupBarIcon icon, const QColor& color, int size = 24);
    static QPixmap pixmap(LineupBarIcon icon, const QColor& color, int size = 24);
};
