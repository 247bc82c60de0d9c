#pragma once

#include "core/Json.h"

// Efficiency targets in percent: a band for the serve and lower bounds for the
// reception and the attack.
struct MatchObjectives {
    double serveEffMin = -10.0;
    double serveEffMax = 10.0;
    double receptionEffMin = 50.0;
    double attackEffMin = 35.0;

    // A missing or null key takes its default; any other non-number, or a number
    // too large for a double, throws JsonFormatError.
    static MatchObjectives fromJson(const Json& obj);
    // All four keys in order, as floating-point numbers (-10.0). Throws
    // JsonFormatError for a non-finite value rather than storing null.
    Json toJson() const;

    bool operator==(const MatchObjectives&) const = default;
};
