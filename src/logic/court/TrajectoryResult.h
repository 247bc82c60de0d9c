#pragma once

#include "core/MatchEnums.h"
#include "models/Trajectory.h"

#include <optional>

struct VolleyballAction;

// What the trajectory sheet hands back: the drawn flight of a serve or attack, the
// flight after a touch of the net or block, the serve type and whether the touch
// was the net's. The empty result (nothing drawn, nothing chosen) is the default.
// A block touch shows only as a second trajectory with netTouch false.
struct TrajectoryResult {
    std::optional<Trajectory> trajectory;
    std::optional<Trajectory> trajectory2;
    std::optional<ServeType> serveType;
    bool netTouch = false;

    bool isEmpty() const { return !trajectory && !trajectory2 && !serveType && !netTouch; }
    bool operator==(const TrajectoryResult&) const = default;
};

// Copies the four fields onto the action, replacing what it held (an absent value
// clears the action's). A result holding a non-finite coordinate could never be
// saved, so it is refused whole: the action stays unchanged and false is returned.
bool applyTrajectoryResult(VolleyballAction& action, const TrajectoryResult& result);
