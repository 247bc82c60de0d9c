#pragma once

#include "core/MatchEnums.h"
#include "models/VolleyballAction.h"

class DateTime;
struct Match;

// Turns the scout's taps into the action that is recorded: who, what, how, in which
// set and when, plus where the player stood. The zone comes from the set's lineup
// (live-scouted matches only) and the rotation index goes with it: an action
// without a zone never carries a rotation, so the statistics by position and by
// rotation count the same actions.
class ActionBuilder {
public:
    static VolleyballAction build(const Match& match, int setNumber, qint64 playerId, Skill skill,
                                  Evaluation evaluation, const DateTime& timestamp);
};
