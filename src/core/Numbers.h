#pragma once

#include <QString>
#include <optional>

namespace numbers {

// Reads a number typed by a user: surrounding spaces are ignored and either ","
// or "." is the decimal separator. Nothing for text that is not a finite number.
std::optional<double> parseDecimal(const QString& text);

// Rounds to `decimals` places with ties away from zero (2.5 -> 3, -2.5 -> -3).
double roundHalfAwayFromZero(double value, int decimals);

// Writes the value with exactly `decimals` places, ties rounded away from zero,
// always with a "." separator ("-0" is written as "0").
QString formatFixed(double value, int decimals);

} // namespace numbers
