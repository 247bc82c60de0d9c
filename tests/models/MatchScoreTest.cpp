/*
 * Checks how a set score is derived from a match's touches and its typed scores, and who has won
 * the match as a result. A builder plays points into a match, storeScore types a result beside
 * them, and MatchScore::of turns both into per-set results, which are flattened to Shown for
 * comparison. A match scouted live takes its score from touches, one scouted afterwards from the
 * typed numbers. Where summaries are involved, the tests also require the score rebuilt from shown
 * sets, or held by MatchSummary, to agree.
 */
#include "models/MatchScore.h"

#include "logic/scouting/ScoutingMatchBuilder.h"
#include "models/MatchSummary.h"

#include <gtest/gtest.h>

#include <functional>

// Beside the type, where the test framework's printer finds it.
static std::ostream& operator<<(std::ostream& out, MatchOutcome outcome)
{
    switch (outcome) {
    case MatchOutcome::undecided: return out << "undecided";
    case MatchOutcome::won: return out << "won";
    case MatchOutcome::lost: return out << "lost";
    }
    // Reached only by a value outside the enumerators. The stream then comes back unchanged and
    // the failure message shows nothing for it.
    return out;
}

namespace {

// The part of a set result the tests compare. The defaulted equality compares member by member, so
// whole vectors of Shown can be checked with one EXPECT_EQ.
struct Shown {
    int first;
    int second;
    bool finished;
    bool operator==(const Shown&) const = default;
};

// Makes a failed comparison readable: {25, 20, true} prints as "25-20 finished", {8, 6, false} as
// "8-6 open".
std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << s.first << "-" << s.second << (s.finished ? " finished" : " open");
}

// Keeps stored order: first is ourScore as the result holds it, which in an away match is the
// other team's score, not that of the user's team.
std::vector<Shown> shown(const MatchScore& score)
{
    std::vector<Shown> out;
    for (const SetResult& r : score.sets)
        out.push_back({r.set.ourScore, r.set.opponentScore, r.finished});
    return out;
}

// Types a score into a set, counting sets from 1. The entry is overwritten, not added, so the
// match must already have that set.
void storeScore(Match& match, int set, int first, int second)
{
    match.sets[size_t(set - 1)].ourScore = first;
    match.sets[size_t(set - 1)].opponentScore = second;
}

// The match is not marked live here, so the typed numbers are used and the three points played in
// set 4 leave it at 0-0 and open.
TEST(MatchScore, AMatchScoutedAfterwardsShowsAndCountsItsTypedScores)
{
    ScoutingMatchBuilder b;
    storeScore(b.match, 1, 25, 20);
    storeScore(b.match, 2, 18, 25);
    storeScore(b.match, 3, 10, 10);
    b.won(4, 3);  // touches do not make the score of a match scouted afterwards
    const MatchScore score = MatchScore::of(b.match);
    EXPECT_EQ(shown(score), (std::vector<Shown>{{25, 20, true}, {18, 25, true}, {10, 10, true}, {0, 0, false}, {0, 0, false}}));
    // Set 3 at 10-10 counts as finished, yet neither side leads in it, so three finished sets give
    // only 1-1.
    EXPECT_EQ(score.firstWon, 1);
    EXPECT_EQ(score.secondWon, 1);
    EXPECT_TRUE(score.hasPoints());
}

// In a live match the touches give the numbers, and a stored score mainly tells whether a set was
// closed. With 24-20 in touches and 25-20 stored, the set shows 24-20 but is finished and counts
// as won. A stored 0-2 closes nothing.
TEST(MatchScore, ALiveMatchShowsItsTouchesAndCountsOnlyFinishedSets)
{
    struct Case {
        const char* what;
        std::function<void(ScoutingMatchBuilder&)> play;
        std::vector<Shown> expected;
        std::pair<int, int> won;
    };
    // Without a stored result a set is finished by its touches: 25-24 stays open for want of a
    // two-point lead, while 15-13 in the fifth set of an official match is finished. Five results
    // are expected in each case, unplayed sets being 0-0 and open.
    const std::vector<Case> cases = {
        {"set 1 in progress, never stored",
         [](ScoutingMatchBuilder& b) { b.won(1, 2); },
         {{2, 0, false}, {0, 0, false}, {0, 0, false}, {0, 0, false}, {0, 0, false}}, {0, 0}},
        {"set 1 closed, set 2 at 8-6 with a stale 0-0 stored",
         [](ScoutingMatchBuilder& b) {
             b.won(1, 25), b.lost(1, 20), storeScore(b.match, 1, 25, 20);
             b.won(2, 8), b.lost(2, 6);
         },
         {{25, 20, true}, {8, 6, false}, {0, 0, false}, {0, 0, false}, {0, 0, false}}, {1, 0}},
        {"the running score stored on leaving is still not finished",
         [](ScoutingMatchBuilder& b) { b.lost(1, 2), storeScore(b.match, 1, 0, 2); },
         {{0, 2, false}, {0, 0, false}, {0, 0, false}, {0, 0, false}, {0, 0, false}}, {0, 0}},
        {"a set closed with the question stays finished after a later undo",
         [](ScoutingMatchBuilder& b) { b.won(1, 24), b.lost(1, 20), storeScore(b.match, 1, 25, 20); },
         {{24, 20, true}, {0, 0, false}, {0, 0, false}, {0, 0, false}, {0, 0, false}}, {1, 0}},
        {"a typed score without touches is kept",
         [](ScoutingMatchBuilder& b) { storeScore(b.match, 1, 25, 23); },
         {{25, 23, true}, {0, 0, false}, {0, 0, false}, {0, 0, false}, {0, 0, false}}, {1, 0}},
        {"two points of lead are needed",
         [](ScoutingMatchBuilder& b) { b.won(1, 25), b.lost(1, 24); },
         {{25, 24, false}, {0, 0, false}, {0, 0, false}, {0, 0, false}, {0, 0, false}}, {0, 0}},
        {"the fifth set of an official match goes to 15",
         [](ScoutingMatchBuilder& b) { b.won(5, 15), b.lost(5, 13); },
         {{0, 0, false}, {0, 0, false}, {0, 0, false}, {0, 0, false}, {15, 13, true}}, {1, 0}},
    };
    for (const Case& c : cases) {
        ScoutingMatchBuilder b;
        // Set before the points are played, on a fresh builder, so no case inherits touches or
        // typed scores from the one before.
        b.match.liveScouting = true;
        c.play(b);
        const MatchScore score = MatchScore::of(b.match);
        EXPECT_EQ(shown(score), c.expected) << c.what;
        EXPECT_EQ(std::pair(score.firstWon, score.secondWon), c.won) << c.what;
        // Shown numbers alone cannot tell an open 25-24 from a closed one, so the list of
        // unfinished sets goes with them. Rebuilding from both must give an equal score.
        EXPECT_EQ(MatchScore::ofShown(score.shownSets(), score.unfinishedSets()), score)
            << c.what << ": a list summary counts the same";
    }
}

// Points won by the user's team go to the second place when it plays away: 25 won and 22 lost in
// set 1 read 22-25.
TEST(MatchScore, TheUsersTeamAwayIsShownInStoredOrder)
{
    ScoutingMatchBuilder b;
    b.match.liveScouting = true;
    b.match.isFriendly = true;
    b.match.myTeamIsHome = false;
    b.won(1, 25), b.lost(1, 22);
    b.won(5, 15), b.lost(5, 13);  // a friendly's sets all go to 25
    const MatchScore score = MatchScore::of(b.match);
    EXPECT_EQ(shown(score), (std::vector<Shown>{{22, 25, true}, {0, 0, false}, {0, 0, false}, {0, 0, false}, {13, 15, false}}));
    EXPECT_EQ(std::pair(score.firstWon, score.secondWon), std::pair(0, 1));
    // Turns the stored pair to the user's side: with the team stored second, (0, 1) becomes (1,
    // 0).
    EXPECT_EQ(score.wonFromMySide(true), std::pair(1, 0));
    // Sets 2 to 4 are also not finished, but they have no points and are left out. Only set 5, at
    // 13-15 and short of 25, is listed.
    EXPECT_EQ(score.unfinishedSets(), (std::vector<int>{5}));
}

// Runs the same finished sets through both rules. At 2-1 an official match is still undecided
// because nobody has three sets, whereas a friendly is already won by having more sets.
TEST(MatchScore, AnOfficialMatchIsWonOrLostOnlyOnceASideHasThreeSetsAFriendlyByTheSetsWon)
{
    using O = MatchOutcome;
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> sets;  // finished sets, stored order
        O official;
        O friendly;
    };
    const std::vector<Case> cases = {
        {"nothing played", {}, O::undecided, O::undecided},
        {"1-0", {{25, 20}}, O::undecided, O::won},
        {"2-1 typed in", {{25, 20}, {20, 25}, {25, 10}}, O::undecided, O::won},
        {"1-1", {{25, 20}, {20, 25}}, O::undecided, O::undecided},
        {"0-2", {{20, 25}, {20, 25}}, O::undecided, O::lost},
        {"3-1", {{25, 20}, {20, 25}, {25, 10}, {25, 23}}, O::won, O::won},
        {"2-3", {{25, 20}, {20, 25}, {25, 10}, {23, 25}, {13, 15}}, O::lost, O::lost},
        {"0-3", {{20, 25}, {20, 25}, {20, 25}}, O::lost, O::lost},
    };
    for (const Case& c : cases) {
        std::vector<MatchSet> shown;
        for (auto [first, second] : c.sets)
            shown.push_back(MatchSet{int(shown.size()) + 1, first, second, std::nullopt});
        // No list of unfinished sets is passed, so the sets given here count as finished.
        const MatchScore score = MatchScore::ofShown(shown);
        EXPECT_EQ(score.outcome(false, false), c.official) << c.what;
        EXPECT_EQ(score.outcome(false, true), c.friendly) << c.what << " friendly";
        // Seen from the side stored second, a win is a loss and the undecided stay so.
        const auto turned = [](O o) { return o == O::won ? O::lost : o == O::lost ? O::won : o; };
        EXPECT_EQ(score.outcome(true, false), turned(c.official)) << c.what << " away";
        EXPECT_EQ(score.outcome(true, true), turned(c.friendly)) << c.what << " friendly away";
    }
}

// Set 2 at 3-1 is still running, so the match stands at 1-0 and neither side has the three sets it
// needs.
TEST(MatchScore, ALiveOfficialMatchAtOneSetToNilWithTheSecondRunningIsUndecided)
{
    ScoutingMatchBuilder b;
    b.match.liveScouting = true;
    b.won(1, 25), b.lost(1, 20), storeScore(b.match, 1, 25, 20);
    b.won(2, 3), b.lost(2, 1);
    EXPECT_EQ(MatchScore::of(b.match).outcome(false, b.match.isFriendly), MatchOutcome::undecided);
    EXPECT_EQ(MatchSummary::of(b.match).outcome(false), MatchOutcome::undecided) << "a list summary decides the same";

    // Sets 2 and 3 won: three sets, the match is won.
    b.won(2, 22), storeScore(b.match, 2, 25, 1);
    // Set 2 now has 3 + 22 = 25 touches won against 1, and set 3 ends 25-0 on touches alone
    // without a typed score, which brings the third set.
    b.won(3, 25);
    EXPECT_EQ(MatchSummary::of(b.match).outcome(false), MatchOutcome::won);
    EXPECT_EQ(MatchSummary::of(b.match).outcome(true), MatchOutcome::lost);
}

} // namespace
