#include "logic/lineup/ScoreBarSides.h"

#include "models/Match.h"

ScoreBarSides ScoreBarSides::of(const Match& match, int setNumber)
{
    return of(match, derivedSetScore(match, setNumber));
}

ScoreBarSides ScoreBarSides::of(const Match& match, const SetScore& score)
{
    // Home is the left half; the user's team is Home unless the match says it played away.
    const bool leftIsUs = !match.myTeamIsAway();
    const ScoreHalf us { true, score.us };
    const ScoreHalf them { false, score.them };
    return leftIsUs ? ScoreBarSides { us, them } : ScoreBarSides { them, us };
}
