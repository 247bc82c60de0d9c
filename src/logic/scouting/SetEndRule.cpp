/*
 * Counts the sets won from the user's side and decides when to ask whether a set is over. The set
 * numbers already asked about are remembered, and an entry is dropped again once its score no
 * longer reaches the end.
 */
#include "logic/scouting/SetEndRule.h"

#include "models/MatchScore.h"
#include "models/Match.h"

#include <algorithm>

SetWins SetWins::of(const Match& match)
{
    const auto [ours, theirs] = MatchScore::of(match).wonFromMySide(match.myTeamIsAway());
    return SetWins{ours, theirs};
}

bool SetEndQuestions::endReached(const Match& match, int setNumber)
{
    return setEndReached(derivedSetScore(match, setNumber), setTarget(match, setNumber));
}

bool SetEndQuestions::shouldAsk(const Match& match, int setNumber)
{
    if (!match.liveScouting)
        return false;
    if (!endReached(match, setNumber)) {
        asked_.remove(setNumber);
        return false;
    }
    if (asked_.contains(setNumber))
        return false;
    // Recorded before the answer is known, so the next touch at an ended score does not ask again.
    asked_.insert(setNumber);
    return true;
}

void SetEndQuestions::forgetSetsBelowTheirEnd(const Match& match)
{
    asked_.removeIf([&match](int setNumber) { return !endReached(match, setNumber); });
}
