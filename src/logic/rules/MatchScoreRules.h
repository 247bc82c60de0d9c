#pragma once

#include "models/MatchScore.h"
#include "models/MatchSet.h"

#include <optional>
#include <vector>

// What makes a list of set scores impossible for an official match.
enum class ScoreProblem {
    afterEnd,    // a set with points follows the set that decided the match
    minScore,    // the set's winner has fewer points than the target
    lead2,       // the winner has exactly the target and the loser more than target - 2
    leadBeyond,  // the winner has more than the target and the lead is not exactly 2
};

struct ScoreCheck {
    ScoreProblem problem = ScoreProblem::minScore;
    int set = 0;     // 1-based position of the offending set in the list; 0 for afterEnd
    int target = 0;  // 25 or 15; 0 for afterEnd

    bool operator==(const ScoreCheck&) const = default;
};

// Whether set scores can be the result of an official match under the set rules
// of MatchScore.h (sets to 25, the deciding fifth to 15, two points of lead, the
// match over after three won sets).
class MatchScoreRules {
public:
    // The first problem of the first five sets in list order, or nothing when they
    // are valid. Later sets are not examined. A 0-0 set is an unplayed set and is
    // skipped without ending the count, and only the higher and the lower score of
    // a set matter, so own-first and home-first pairs check alike.
    static std::optional<ScoreCheck> check(const std::vector<MatchSet>& sets);
};
