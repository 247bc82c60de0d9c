#pragma once

#include "logic/rules/MatchRules.h"

struct Match;

// One half of the score bar: the score it shows and whose points its "+" records.
struct ScoreHalf {
    bool forUs = true; // the half records for the user's team
    int value = 0;

    bool operator==(const ScoreHalf&) const = default;
};

// The two halves of the score bar for a set, from its derived score. Without a
// known side the user's team is on the left; with one, Home is always on the left
// and Away on the right, whichever of them the user's team is.
struct ScoreBarSides {
    ScoreHalf left;
    ScoreHalf right;

    static ScoreBarSides of(const Match& match, int setNumber);
    static ScoreBarSides of(const Match& match, const SetScore& score);

    bool operator==(const ScoreBarSides&) const = default;
};
