#pragma once

#include "core/Json.h"

// A ball path on the court drawing: start point (sx, sy) and end point (ex, ey),
// each a fraction 0..1 of the drawing's width and height.
struct Trajectory {
    double sx = 0.0;
    double sy = 0.0;
    double ex = 0.0;
    double ey = 0.0;

    // False when a coordinate is NaN or infinite (a drawing area of size 0 gives
    // such values); those can never be stored.
    bool isFinite() const;

    // Reads {"sx","sy","ex","ey"}: all four required, any JSON number. A number too
    // large for a double (read as infinity) is refused.
    static Trajectory fromJson(const Json& obj);
    // Writes the four keys in order as floating-point numbers. Throws
    // JsonFormatError for a non-finite coordinate instead of writing null, which
    // would make the whole match unreadable afterwards.
    Json toJson() const;

    bool operator==(const Trajectory&) const = default;
};
