#pragma once

#include "logic/rules/MatchScoreRules.h"
#include "logic/setup/SetupMessage.h"
#include "logic/setup/SetupRow.h"
#include "models/MatchSet.h"

#include <optional>
#include <vector>

// From the set rows of the set-up form to the sets of the saved match, and the
// checks an official match must pass before it is saved.
class SetupSetRules {
public:
    // Rows kept whatever they hold; later rows are kept only with points or a note.
    static constexpr int kAlwaysKeptRows = 5;
    static constexpr int kMaxOfficialSets = kOfficialMatchSets;

    // One set per kept row, numbered by its row (a kept row keeps its number even
    // when an earlier row was dropped); notes trimmed, absent when empty.
    static std::vector<MatchSet> buildSets(const std::vector<SetupRow>& rows);

    // Nothing when the sets may be saved. A friendly match passes without checks.
    // An official match must pass the score check and have at most five sets. For a
    // live-scouted match the scores come from the scouting and the set being played
    // has not ended, so the last played set is left out of the check while it has
    // not reached its end.
    static std::optional<SetupMessage> validate(const std::vector<MatchSet>& sets, bool isFriendly, bool liveScouting);

    // The message of one score problem.
    static SetupMessage messageOf(const ScoreCheck& check);

    // Whether a set at this position (from 1) of an official match has ended: the
    // winner reached the target (15 in the fifth set, else 25) with two points of lead.
    static bool hasEnded(const MatchSet& set, int position);

    // The sets the score check looks at: for a live-scouted match the running set
    // (the last one with points, unless it has ended) counts as not played yet.
    static std::vector<MatchSet> setsToCheck(const std::vector<MatchSet>& sets, bool liveScouting);
};
