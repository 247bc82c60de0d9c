#pragma once

#include "models/TeamPlayer.h"

#include <QColor>
#include <optional>

// Weight over the square of height, for roster players that have both (never stored).
class BodyMassIndex {
public:
    enum class Category { underweight, normal, overweight, obesity1, obesity2, obesity3 };

    // Nothing without a weight, without a height or with a height of 0 or less.
    static std::optional<double> of(const TeamPlayer& player);
    // Each bound belongs to the class above it: 18.5 is normal, 25 overweight.
    static Category categoryOf(double index);
    static QColor colorOf(Category category);
};
