#pragma once

#include "core/MatchEnums.h"
#include "logic/players/PlayerStatsData.h"

#include <QPointF>
#include <QString>
#include <vector>

// What the side-by-side comparison of two players derives from their seasons.
namespace playercompare {

// Which side a row marks as better; equal values and unmarked rows mark neither.
enum class Side { none, left, right };
enum class Better { notMarked, higher, lower };

Side better(double left, double right, Better rule);

// Points per error: without errors infinite when there are points, 0 otherwise.
double pointsPerError(int points, int errors);
// "∞" for an infinite ratio, "–" for 0, else one decimal.
QString pointsPerErrorText(double ratio);

// A count per match (0 without matches).
double perMatch(int count, int matches);
double rate(int part, int total); // 0 without a total

// The skills the radar compares: those with at least one action of either player,
// in the order serve, reception, attack, block. The radar is drawn with three or more.
std::vector<Skill> radarSkills(const PlayerStatsData& left, const PlayerStatsData& right);
inline constexpr int kRadarMinimum = 3;

// Where value v (clamped to 0 .. 1) of axis i of n lies: the first axis points up,
// the others follow clockwise.
QPointF radarPoint(QPointF centre, double radius, int axis, int axes, double value);

// A bar row's two lengths as fractions of their half: each value's size over the
// larger of the two sizes (at least 0.001), at most 1.
std::pair<double, double> barLengths(double left, double right);

} // namespace playercompare
