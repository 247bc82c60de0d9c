/*
 * Works out the numbers behind a comparison of two players: which side of a row wins, ratios that
 * survive a zero divisor, the skills that get a radar axis, and where radar points and bar ends
 * fall. The functions keep no state and draw nothing; geometry goes back to the caller as points
 * and fractions.
 */
#include "logic/players/PlayerComparison.h"

#include "core/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace playercompare {

Side better(double left, double right, Better rule)
{
    if (rule == Better::notMarked || left == right)
        return Side::none;
    const bool leftHigher = left > right;
    if (rule == Better::higher)
        return leftHigher ? Side::left : Side::right;
    return leftHigher ? Side::right : Side::left;
}

double pointsPerError(int points, int errors)
{
    if (errors > 0)
        return double(points) / errors;
    return points > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

QString pointsPerErrorText(double ratio)
{
    if (std::isinf(ratio))
        return QStringLiteral("∞");
    if (ratio == 0)
        return QStringLiteral("–");
    return numbers::formatFixed(ratio, 1);
}

double perMatch(int count, int matches)
{
    return matches > 0 ? double(count) / matches : 0.0;
}

double rate(int part, int total)
{
    return total > 0 ? double(part) / total : 0.0;
}

std::vector<Skill> radarSkills(const PlayerStatsData& left, const PlayerStatsData& right)
{
    std::vector<Skill> skills;
    for (Skill skill : kAllSkills) {
        if (left.skillTotal(skill) > 0 || right.skillTotal(skill) > 0)
            skills.push_back(skill);
    }
    return skills;
}

QPointF radarPoint(QPointF centre, double radius, int axis, int axes, double value)
{
    // Taking off a quarter turn puts axis 0 at the top, and since y grows downwards, larger angles
    // run clockwise: with 4 axes, axis 1 gets angle 0 and lies right of the centre.
    const double angle = axis * 2 * std::numbers::pi / axes - std::numbers::pi / 2;
    const double r = radius * std::clamp(value, 0.0, 1.0);
    return centre + QPointF(r * std::cos(angle), r * std::sin(angle));
}

std::pair<double, double> barLengths(double left, double right)
{
    // The floor of 0.001 prevents 0 / 0 when both values are zero; -2 against 4 gives 0.5 and 1.
    const double scale = std::max({ std::fabs(left), std::fabs(right), 0.001 });
    return { std::clamp(std::fabs(left) / scale, 0.0, 1.0), std::clamp(std::fabs(right) / scale, 0.0, 1.0) };
}

} // namespace playercompare
