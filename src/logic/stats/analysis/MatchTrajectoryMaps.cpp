/*
 * Selects the serves and attacks of a match that carry a trajectory and summarises where they
 * start or land. shotsOf() copies them into plain shots, and bandSplit() and dominantZone() work
 * on that list alone. Both find their column through courtX(), whose clamping keeps the array
 * indexes in range. The remaining functions give the sizes and colours for drawing the shots.
 */
#include "logic/stats/analysis/MatchTrajectoryMaps.h"

#include "core/Numbers.h"
#include "models/Match.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

bool isMapped(const VolleyballAction& action)
{
    return (action.skill == Skill::serve || action.skill == Skill::attack) && action.trajectory.has_value();
}

} // namespace

bool MatchTrajectoryMaps::hasData(const Match& match)
{
    // The match's flag decides first: trajectories already stored do not count while it is off.
    // shotsOf() and setsWithData() do not look at the flag.
    if (!match.trackTrajectories)
        return false;
    return std::any_of(match.allActions.begin(), match.allActions.end(),
                       [](const ActionPtr& action) { return isMapped(*action); });
}

std::vector<MapShot> MatchTrajectoryMaps::shotsOf(const Match& match, Skill skill, std::optional<int> setId)
{
    std::vector<MapShot> shots;
    for (const ActionPtr& action : match.allActions) {
        if (action->skill != skill || !action->trajectory)
            continue;
        if (setId && action->setId != *setId)
            continue;
        shots.push_back(MapShot{*action->trajectory, action->trajectory2, action->evaluation, action->setId});
    }
    return shots;
}

std::vector<int> MatchTrajectoryMaps::setsWithData(const Match& match)
{
    std::set<int> sets;
    for (const ActionPtr& action : match.allActions) {
        if (isMapped(*action))
            sets.insert(action->setId);
    }
    return {sets.begin(), sets.end()};
}

double MatchTrajectoryMaps::courtX(double x)
{
    // The field spans x from 0.14 to 0.86, a width of 0.72, so x = 0.32 gives 0.18 / 0.72 = 0.25.
    const double relative = (x - 0.14) / 0.72;
    // The test is negated because every comparison with NaN is false. This way NaN ends at 0
    // instead of reaching the conversion to int in the callers, where it would be undefined.
    if (!(relative > 0))  // also NaN
        return 0.0;
    // Staying below 1 matters: 3 * 0.999 floors to 2, while 3 * 1.0 would give 3, one past the
    // last band or column.
    return std::min(relative, 0.999);
}

std::optional<BandSplit> MatchTrajectoryMaps::bandSplit(const std::vector<MapShot>& shots, bool startPoints)
{
    if (shots.empty())
        return std::nullopt;
    std::array<int, 3> counts{};
    for (const MapShot& shot : shots) {
        const double x = startPoints ? shot.main.sx : shot.main.ex;
        const double y = startPoints ? shot.main.sy : shot.main.ey;
        // Example: x = 0.7 gives 0.56 / 0.72 = 0.78, times 3 is 2.33, so band 2. With y = 0.3 the
        // point is in the upper half and becomes band 0.
        int band = int(std::floor(3 * courtX(x)));
        if (y < 0.5)
            band = 2 - band;
        ++counts[size_t(band)];
    }
    BandSplit split{};
    // The shares stay unrounded. Three shots in three different bands give 33.33 each, which would
    // show as 33 and add up to 99.
    for (size_t i = 0; i < 3; ++i)
        split[i] = double(counts[i]) / double(shots.size()) * 100.0;
    return split;
}

int MatchTrajectoryMaps::largestBand(const BandSplit& split)
{
    int best = 0;
    for (int band = 1; band < 3; ++band) {
        if (split[size_t(band)] > split[size_t(best)])
            best = band;
    }
    return best;
}

int MatchTrajectoryMaps::zoneOfEnd(double x, double y)
{
    static constexpr int kUpperFront[3] = {2, 3, 4};
    static constexpr int kUpperBack[3] = {1, 6, 5};
    static constexpr int kLowerFront[3] = {4, 3, 2};
    static constexpr int kLowerBack[3] = {5, 6, 1};
    // The tables are indexed by column from left to right. The net is at y = 0.5, so the front row
    // is the quarter next to it. Example: x = 0.2 is column 0; y = 0.3 gives zone 2, y = 0.1 zone
    // 1 and y = 0.8 zone 5. Exactly 0.5 belongs to the lower half, and exactly 0.25 or 0.75 to the
    // back row.
    const int column = int(std::floor(3 * courtX(x)));
    if (y < 0.5)
        return y > 0.25 ? kUpperFront[column] : kUpperBack[column];
    return y < 0.75 ? kLowerFront[column] : kLowerBack[column];
}

std::optional<DominantZone> MatchTrajectoryMaps::dominantZone(const std::vector<MapShot>& shots)
{
    if (shots.empty())
        return std::nullopt;
    // A list rather than a map, because its order settles ties: end zones 5, 1, 1, 5 count two
    // each, and the strict comparison below keeps zone 5 with 50 percent.
    std::vector<std::pair<int, int>> counts;  // zone, count, in order of first occurrence
    for (const MapShot& shot : shots) {
        const int zone = zoneOfEnd(shot.main.ex, shot.main.ey);
        auto it = std::find_if(counts.begin(), counts.end(), [zone](const auto& entry) { return entry.first == zone; });
        if (it == counts.end())
            counts.emplace_back(zone, 1);
        else
            ++it->second;
    }
    // There is at least one shot here, so counts has an entry and best can be dereferenced.
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it->second > best->second)
            best = it;
    }
    return DominantZone{best->first, double(best->second) / double(shots.size()) * 100.0};
}

int MatchTrajectoryMaps::roundedPercent(double percent)
{
    return int(numbers::roundHalfAwayFromZero(percent, 0));
}

double MatchTrajectoryMaps::arrowScale(int shotCount) { return shotCount >= kCrowdedShots ? 0.7 : 1.0; }

double MatchTrajectoryMaps::dotRadius(int shotCount) { return shotCount >= kCrowdedShots ? 7.0 : 9.0; }

QColor MatchTrajectoryMaps::ratingColor(Evaluation rating)
{
    switch (rating) {
    case Evaluation::perfect: return QColor(0x2E, 0x7D, 0x32);
    case Evaluation::plus: return QColor(0x66, 0xBB, 0x6A);
    case Evaluation::neutral: return QColor(0x42, 0xA5, 0xF5);
    case Evaluation::slash: return QColor(0x9E, 0x9E, 0x9E);
    case Evaluation::minus: return QColor(0xFF, 0xC1, 0x07);
    case Evaluation::error: return QColor(0xC6, 0x28, 0x28);
    }
    return QColor(0x9E, 0x9E, 0x9E);
}

QColor MatchTrajectoryMaps::symbolColor(Evaluation rating)
{
    // The minus colour is a light amber on which white would be hard to read, hence the dark
    // symbol.
    return rating == Evaluation::minus ? QColor(0x3E, 0x27, 0x23) : QColor(Qt::white);
}

const std::array<Evaluation, 5>& MatchTrajectoryMaps::legendRatings()
{
    // Static, so the returned reference stays valid after the call.
    static const std::array<Evaluation, 5> ratings{Evaluation::perfect, Evaluation::plus, Evaluation::slash,
                                                   Evaluation::minus, Evaluation::error};
    return ratings;
}
