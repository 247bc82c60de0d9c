#pragma once

#include "models/VolleyballAction.h"

#include <QSizeF>
#include <vector>

class QPainter;

// The two court pictures of a player's shot map, over the shared court drawing.
// Actions without a trajectory are skipped (they still count for the dot size).
// Sizes are fixed: unlike the match maps they do not shrink with many shots.
class PlayerShotMapPainter {
public:
    static constexpr qreal kLargeDot = 9;
    static constexpr qreal kSmallDot = 7;
    static constexpr int kLargeDotLimit = 20;   // lists longer than this get the small dots

    // Arrows from start to end in the rating's colour, a dot at the start, a head
    // at the end, and the second flight dashed without a head.
    static void paintArrows(QPainter& painter, const QSizeF& size, const std::vector<ActionPtr>& actions);
    // A disc with the rating's symbol where each ball ended.
    static void paintDots(QPainter& painter, const QSizeF& size, const std::vector<ActionPtr>& actions);

    static qreal dotRadius(size_t actionCount);
};
