#include "logic/scouting/SetEndRule.h"

#include "models/MatchScore.h"
#include "models/Match.h"

#include <algorithm>

int SetEndRule::target(const Match& match, int setNumber)
{
    return setTarget(match, setNumber);
}

bool SetEndRule::reached(const SetScore& score, int target)
{
    return setEndReached(score, target);
}

bool SetEndRule::reached(const Match& match, int setNumber)
{
    return reached(derivedSetScore(match, setNumber), target(match, setNumber));
}

SetWins SetWins::of(const Match& match)
{
    const auto [ours, theirs] = MatchScore::of(match).wonFromMySide(match.myTeamIsAway());
    return SetWins{ours, theirs};
}

bool SetEndQuestions::shouldAsk(const Match& match, int setNumber)
{
    if (!match.liveScouting)
        return false;
    if (!SetEndRule::reached(match, setNumber)) {
        asked_.remove(setNumber);
        return false;
    }
    if (asked_.contains(setNumber))
        return false;
    asked_.insert(setNumber);
    return true;
}
