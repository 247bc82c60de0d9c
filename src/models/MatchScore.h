#pragma once

#include "core/MatchEnums.h"
#include "models/MatchSet.h"

#include <utility>
#include <vector>

struct Match;

// Whether a touch ends the rally, and for whom.
enum class PointOutcome { us, them, none };

struct SetScore {
    int us = 0;    // the user's team
    int them = 0;  // the opponent

    bool operator==(const SetScore&) const = default;
};

// A perfect serve, attack or block wins the rally (ace, kill, block point); an error
// in any skill loses it; everything else, a perfect reception included, decides nothing.
PointOutcome outcomeOf(Skill skill, Evaluation evaluation);

// The set's score from its actions and point events (the stored MatchSet numbers are
// not read). Needs no lineup.
SetScore derivedSetScore(const Match& match, int setNumber);

// The set rules of indoor volleyball, kept here once: the live screen's set-end
// question, the closing of a set, the official score check of the set-up and every
// count of won sets call these.
//
// An official match is played for three won sets (best of five); its fifth set, the
// deciding one, goes to 15 points, every other set to 25. A friendly match has no
// fixed length and all its sets go to 25. A set is over when the leading side has
// reached the set's target and leads by at least two.
inline constexpr int kSetTarget = 25;
inline constexpr int kDecidingSetTarget = 15;
inline constexpr int kSetsToWinOfficialMatch = 3;
inline constexpr int kOfficialMatchSets = 2 * kSetsToWinOfficialMatch - 1;
inline constexpr int kDecidingSet = kOfficialMatchSets;

// The target of a set: 15 from the deciding set of an official match on, else 25.
int setTarget(bool friendly, int setNumber);
int setTarget(const Match& match, int setNumber);
bool setEndReached(const SetScore& score, int target);
// A side with this many finished sets has won an official match.
inline constexpr bool winsOfficialMatch(int setsWon) { return setsWon >= kSetsToWinOfficialMatch; }

// How a match stands for the user's team.
enum class MatchOutcome { undecided, won, lost };

// One set as every view of a match shows and counts it.
struct SetResult {
    MatchSet set;           // its number and notes, and the score shown, in stored order
    bool finished = false;  // only a finished set is won or lost

    // 1 when the side stored first (ourTeamName) won it, 2 for the other side, 0 when
    // nobody has (not finished, or level).
    int winner() const;
    bool operator==(const SetResult&) const = default;
};

// The score of a match wherever it is shown or counted: the archive card and its
// filters, the season report, the workbook, the statistics and their exports, and
// the live screen's test whether a set or the match is over. Nothing here is stored;
// the stored set scores stay as they are.
//
// A match scouted afterwards shows its typed set scores, and every set with points
// is finished. A live-scouted match shows, for each set, the score derived from its
// touches and point events (a set without any keeps its typed score, as closing it
// would). Its set is finished when the set-end rule says so, on the score shown or
// on the stored one (closing a set with the set-end question stores the score that
// met the rule); a set in progress is neither won nor lost.
struct MatchScore {
    std::vector<SetResult> sets;  // in the match's order
    int firstWon = 0;             // finished sets won by the side stored first
    int secondWon = 0;            // finished sets won by the other side

    static MatchScore of(const Match& match);
    // Sets already as shown (a list summary): each set with points is finished unless
    // its number is among `unfinished`.
    static MatchScore ofShown(const std::vector<MatchSet>& shown, const std::vector<int>& unfinished = {});

    // The sets with the scores shown, for views that take sets.
    std::vector<MatchSet> shownSets() const;
    // The numbers of the sets in progress: with points, not finished.
    std::vector<int> unfinishedSets() const;
    // Some set has a point (the match has a result to show).
    bool hasPoints() const;
    // (sets won by the user's team, sets won by the opponents).
    std::pair<int, int> wonFromMySide(bool myTeamIsAway) const;
    // A side has won the sets an official match is played for.
    bool officialMatchOver() const;
    // The one rule of who won a match, for every view that counts wins and losses.
    // An official match is won or lost only once a side has three sets: until then
    // a lead (1-0 with set 2 running, a 2-1 typed in) decides nothing. A friendly
    // has no fixed length: it goes to the side with more sets. Level counts, and a
    // match without a finished set, are undecided.
    MatchOutcome outcome(bool myTeamIsAway, bool friendly) const;
    // The first set of that number; null when the match has none.
    const SetResult* find(int setNumber) const;

    bool operator==(const MatchScore&) const = default;

private:
    static MatchScore counted(std::vector<SetResult> sets);
};
