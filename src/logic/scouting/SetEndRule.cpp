#include "logic/scouting/SetEndRule.h"

#include "logic/rules/MatchScore.h"
#include "models/Match.h"

#include <algorithm>

int SetEndRule::target(const Match& match, int setNumber)
{
    return match.isFriendly || setNumber < 5 ? 25 : 15;
}

bool SetEndRule::reached(const SetScore& score, int target)
{
    const int high = std::max(score.us, score.them);
    const int low = std::min(score.us, score.them);
    return high >= target && high - low >= 2;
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
