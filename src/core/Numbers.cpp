/*
 * Reads typed numbers and writes rounded ones. formatFixed rounds through roundHalfAwayFromZero
 * first, so the final text conversion only prints digits already decided.
 */
#include "core/Numbers.h"

#include <cmath>
#include <cstdio>

namespace numbers {

std::optional<double> parseDecimal(const QString& text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // Both separators count together, so "1,234.5" is refused rather than guessed at.
    if (s.count(u',') + s.count(u'.') > 1)
        return std::nullopt;
    s.replace(u',', u'.');
    for (QChar c : s) {
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'+')
            return std::nullopt;
    }
    bool ok = false;
    const double value = s.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double roundHalfAwayFromZero(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Work from the shortest decimal text of the value, so 1.005 rounds as the
    // user reads it (1.01) instead of as its binary neighbour (1.00499...).
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    const double clean = std::strtod(buffer, nullptr);
    const double scale = std::pow(10.0, decimals);
    const double scaled = clean * scale;
    double rounded = std::floor(std::fabs(scaled) + 0.5);
    // Guard against representation error just below .5 after scaling.
    const double frac = std::fabs(scaled) - std::floor(std::fabs(scaled));
    // For 1.005 at two places, scaled is just under 100.5 and the plain floor gives 100; this
    // makes it 101, hence 1.01.
    if (std::fabs(frac - 0.5) < 1e-9)
        rounded = std::floor(std::fabs(scaled)) + 1;
    return std::copysign(rounded / scale, value);
}

QString formatFixed(double value, int decimals)
{
    const double rounded = roundHalfAwayFromZero(value, decimals);
    QString text = QString::number(rounded, 'f', decimals);
    bool allZero = true;
    for (QChar c : text) {
        if (c.isDigit() && c != u'0')
            allZero = false;
    }
    // -0.4 at no places rounds to negative zero, whose sign is dropped here.
    if (allZero && text.startsWith(u'-'))
        text.remove(0, 1);
    return text;
}

} // namespace numbers
