#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The action list's own line icons, painted on a 24 x 24 grid so they stay sharp
// at any size and take any colour.
enum class ActionListIcon { bin, clock, play, chatBubble, filterOff, tips, close };

class ActionListIcons {
public:
    static QPixmap pixmap(ActionListIcon kind, const QColor& color, int size, qreal devicePixelRatio = 2.0);
    static QIcon icon(ActionListIcon kind, const QColor& color, int size = 24);
};
