#pragma once

#include "core/DateTime.h"
#include "models/GenericEvent.h"

#include <optional>

struct Match;

// Rally points recorded without a player action (the score bar's "+" buttons).
class GenericPoints {
public:
    // Appends a point for the user's team (ourPoint) or for the opponents
    // (oppPoint) to the set, stamped `now`, and returns it.
    static GenericEvent add(Match& match, int setNumber, bool forUs, const DateTime& now);

    // Removes the newest point event of the set, in list order, that gave that side
    // a point (ourPoint or oppError for the user's team, oppPoint or ourError for
    // the opponents) and returns it. Points that come from actions are never
    // touched: nothing when the side has no point event in the set.
    static std::optional<GenericEvent> removeLast(Match& match, int setNumber, bool forUs);
};
