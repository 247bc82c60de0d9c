#pragma once

#include "core/MatchEnums.h"

#include <QColor>

// The rating colours of a player's own pages (shot map, rating bars, per-match
// rows). They are deliberately not the match maps' colours: on a player's page a
// plus reads as a lighter green and a neutral as blue.
class PlayerRatingColors {
public:
    static QColor of(Evaluation rating);
};
