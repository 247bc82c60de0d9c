#pragma once

#include "core/MatchEnums.h"
#include "logic/stats/analysis/TrajectoryView.h"
#include "models/Trajectory.h"

#include <QColor>
#include <array>
#include <optional>
#include <vector>

struct Match;

// One recorded serve or attack path of a match.
struct MapShot {
    Trajectory main;
    std::optional<Trajectory> second;  // drawn in the arrows view only, never counted
    Evaluation rating = Evaluation::perfect;
    int setId = 1;

    bool operator==(const MapShot&) const = default;
};

// Left, centre and right as percentages of the shots (they add up to 100).
using BandSplit = std::array<double, 3>;

struct DominantZone {
    int zone = 0;         // 1..6
    double percent = 0;   // of all shots of the card

    bool operator==(const DominantZone&) const = default;
};

// The summaries under the match maps: where the shots came from (bands of the
// court's width, seen by a player facing the net in that half) and which court
// zone they hit most. Pure functions of the shots; nothing is cached.
class MatchTrajectoryMaps {
public:
    // Arrows and dots shrink from this many shots on.
    static constexpr int kCrowdedShots = 21;

    // The match records trajectories and some serve or attack carries one.
    static bool hasData(const Match& match);
    // The match's serves or attacks with a trajectory, in stored (time) order,
    // of one set when given.
    static std::vector<MapShot> shotsOf(const Match& match, Skill skill, std::optional<int> setId);
    // The sets holding a serve or attack with a trajectory, ascending.
    static std::vector<int> setsWithData(const Match& match);

    // x as a fraction of the field's width, clamped to 0..0.999 so that three
    // bands of it are always 0, 1 or 2.
    static double courtX(double x);
    // Shares of the bands, from start points (arrows view) or end points (dots
    // view); nothing without shots. A point in the upper half (y < 0.5) is seen
    // from the other side of the net, so its left and right swap.
    static std::optional<BandSplit> bandSplit(const std::vector<MapShot>& shots, bool startPoints);
    // The largest band, 0 left to 2 right; a tie goes to the earlier band.
    static int largestBand(const BandSplit& split);
    // The volleyball zone (1..6) of the side owning the half that the point lies in.
    static int zoneOfEnd(double x, double y);
    // The zone most end points fall in; a tie goes to the zone met first.
    static std::optional<DominantZone> dominantZone(const std::vector<MapShot>& shots);

    // Percentages are shown as whole numbers, halves away from zero.
    static int roundedPercent(double percent);
    static double arrowScale(int shotCount);
    static double dotRadius(int shotCount);

    // The maps' own rating palette (the scouting screen uses another).
    static QColor ratingColor(Evaluation rating);
    // The symbol colour on a dot or legend mark of that rating.
    static QColor symbolColor(Evaluation rating);
    // The legend's entries in order; neutral is not used by serves and attacks.
    static const std::array<Evaluation, 5>& legendRatings();
};
