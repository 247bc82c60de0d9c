#pragma once

#include "core/MatchEnums.h"

#include <QColor>
#include <optional>

// The colour of each rating wherever a rating is shown as a colour (rating badges,
// trajectory arrows). Opaque RGB.
class RatingColors {
public:
    static QColor of(Evaluation evaluation);
    // The colour of a trajectory arrow: its rating's, or blue #1565C0 without one.
    static QColor arrow(std::optional<Evaluation> evaluation);
};
