/*
 * Walks the set scores in list order with a running count of won sets and returns at the first
 * score that cannot occur.
 */
#include "logic/rules/MatchScoreRules.h"

#include <algorithm>

std::optional<ScoreCheck> MatchScoreRules::check(const std::vector<MatchSet>& sets)
{
    int winsFirst = 0;
    int winsSecond = 0;
    bool decided = false;
    const size_t examined = std::min(sets.size(), size_t(kOfficialMatchSets));
    for (size_t i = 0; i < examined; ++i) {
        const MatchSet& set = sets[i];
        if (set.isZeroZero())
            continue;
        if (decided)
            return ScoreCheck{ScoreProblem::afterEnd, 0, 0};
        // Skipped 0-0 entries still take up a position, so the fifth entry is played to 15 even
        // after a gap.
        const int position = int(i) + 1;
        const int high = std::max(set.ourScore, set.opponentScore);
        const int low = std::min(set.ourScore, set.opponentScore);
        const int target = setTarget(false, position);
        if (high < target)
            return ScoreCheck{ScoreProblem::minScore, position, target};
        // Written as differences so that absurd stored numbers cannot overflow.
        if (high == target && low > target - 2)
            return ScoreCheck{ScoreProblem::lead2, position, target};
        if (high > target && qint64(high) - qint64(low) != 2)
            return ScoreCheck{ScoreProblem::leadBeyond, position, target};
        // A tie never gets here: with target 25, 25-25 fails as lead2 and 26-26 as leadBeyond.
        ++(set.ourScore > set.opponentScore ? winsFirst : winsSecond);
        decided = winsOfficialMatch(winsFirst) || winsOfficialMatch(winsSecond);
    }
    return std::nullopt;
}
