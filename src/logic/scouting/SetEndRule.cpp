#include "logic/scouting/SetEndRule.h"

#include "models/MatchScore.h"
#include "models/Match.h"

#include <algorithm>

SetWins SetWins::of(const Match& match)
{
    const auto [ours, theirs] = MatchScore::of(match).wonFromMySide(match.myTeamIsAway());
    return SetWins{ours, theirs};
}

bool SetEndQuestions::shouldAsk(const Match& match, int setNumber)
{
    if (!match.liveScouting)
        return false;
    if (!setEndReached(derivedSetScore(match, setNumber), setTarget(match, setNumber))) {
        asked_.remove(setNumber);
        return false;
    }
    if (asked_.contains(setNumber))
        return false;
    asked_.insert(setNumber);
    return true;
}
