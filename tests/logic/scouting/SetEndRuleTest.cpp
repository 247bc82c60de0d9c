#include "logic/scouting/SetEndRule.h"

#include "logic/rules/MatchScoreRules.h"
#include "logic/scouting/ScoutingMatchBuilder.h"
#include "logic/setup/SetupSetRules.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// The set rules live once, in MatchScore.h: the live question, the set-up's check
// of an official score and the closing of a set all read the same targets.
TEST(SetEndRule, TargetAndCondition)
{
    ScoutingMatchBuilder b;
    EXPECT_EQ(setTarget(b.match, 1), 25);
    EXPECT_EQ(setTarget(b.match, 4), 25);
    EXPECT_EQ(setTarget(b.match, 5), 15);
    EXPECT_EQ(setTarget(b.match, 6), 15);
    b.match.isFriendly = true;
    EXPECT_EQ(setTarget(b.match, 5), 25);
    EXPECT_EQ(kDecidingSet, 5);
    EXPECT_EQ(kOfficialMatchSets, 5);

    struct Case {
        SetScore score;
        int target;
        bool reached;
    };
    const std::vector<Case> cases = {
        {{25, 23}, 25, true},  {{23, 25}, 25, true},  {{25, 24}, 25, false}, {{26, 24}, 25, true},
        {{24, 20}, 25, false}, {{15, 13}, 15, true},  {{14, 12}, 15, false}, {{15, 14}, 15, false},
        {{30, 28}, 25, true},  {{0, 0}, 25, false},
        // Absurd stored numbers do not overflow the lead.
        {{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}, 25, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setEndReached(c.score, c.target), c.reached) << c.score.us << "-" << c.score.them;
        // The set-up's test of an official set at that position agrees.
        const int position = c.target == 15 ? 5 : 1;
        EXPECT_EQ(SetupSetRules::hasEnded(MatchSet{position, c.score.us, c.score.them, std::nullopt}, position),
                  c.reached)
            << c.score.us << "-" << c.score.them;
    }
    // The official check finds the same targets: 15-13 is a fifth set, not a first.
    const std::vector<MatchSet> fifth = {{1, 25, 20, std::nullopt}, {2, 20, 25, std::nullopt},
                                         {3, 25, 20, std::nullopt}, {4, 20, 25, std::nullopt},
                                         {5, 15, 13, std::nullopt}};
    EXPECT_EQ(MatchScoreRules::check(fifth), std::nullopt);
    EXPECT_EQ(MatchScoreRules::check({{1, 15, 13, std::nullopt}}), (ScoreCheck{ScoreProblem::minScore, 1, 25}));
}

TEST(SetEndQuestions, AskedOnceAndReArmedOnlyWhenTheConditionFails)
{
    ScoutingMatchBuilder b;
    b.lineup(1);
    SetEndQuestions questions;
    b.won(1, 24);
    b.lost(1, 20);
    EXPECT_FALSE(questions.shouldAsk(b.match, 1)) << "24-20";
    b.won(1);
    EXPECT_TRUE(questions.shouldAsk(b.match, 1)) << "25-20 asks";
    EXPECT_TRUE(questions.wasAsked(1));
    b.won(1);
    questions.forgetSetsBelowTheirEnd(b.match);
    EXPECT_FALSE(questions.shouldAsk(b.match, 1)) << "26-20 after a no: not again";

    // A change that leaves the set at its end (undo to 25-20) keeps the answer; one
    // that takes it below (undo to 24-20) makes the next 25-20 ask again.
    b.match.undoLastEventOfSet(1);
    questions.forgetSetsBelowTheirEnd(b.match);
    EXPECT_TRUE(questions.wasAsked(1)) << "25-20";
    b.match.undoLastEventOfSet(1);
    questions.forgetSetsBelowTheirEnd(b.match);
    EXPECT_FALSE(questions.wasAsked(1)) << "24-20";
    b.won(1);
    questions.forgetSetsBelowTheirEnd(b.match);
    EXPECT_TRUE(questions.shouldAsk(b.match, 1)) << "25-20 after undo asks again";

    // Sets other than the one checked are forgotten too (a touch deleted in the action
    // list of an earlier set).
    b.won(2, 25);
    EXPECT_TRUE(questions.shouldAsk(b.match, 2));
    b.match.undoLastEventOfSet(2);
    questions.forgetSetsBelowTheirEnd(b.match);
    EXPECT_FALSE(questions.wasAsked(2));
    EXPECT_TRUE(questions.wasAsked(1));

    // From 24-20 a point for the opponents (24-21) fails the condition and re-arms.
    b.match.undoLastEventOfSet(1);
    b.lost(1);
    EXPECT_FALSE(questions.shouldAsk(b.match, 1));
    EXPECT_FALSE(questions.wasAsked(1));
    b.won(1);
    EXPECT_TRUE(questions.shouldAsk(b.match, 1)) << "25-21 asks again";

    // Removing a point event re-arms the set even though the condition still holds.
    questions.rearm(1);
    EXPECT_TRUE(questions.shouldAsk(b.match, 1));
}

TEST(SetEndQuestions, TargetsOfOfficialAndFriendlyMatchesAndNothingWhenNotLive)
{
    struct Case {
        const char* name;
        bool friendly;
        int set;
        int won;
        int lost;
        bool asks;
    };
    const std::vector<Case> cases = {
        {"official set 5 at 15-13", false, 5, 15, 13, true},
        {"official set 4 at 25-24", false, 4, 25, 24, false},
        {"official set 4 at 26-24", false, 4, 26, 24, true},
        {"friendly set 5 at 15-13", true, 5, 15, 13, false},
        {"friendly set 5 at 25-13", true, 5, 25, 13, true},
        {"lost set 1 at 18-25", false, 1, 18, 25, true},
    };
    for (const auto& c : cases) {
        ScoutingMatchBuilder b;
        b.match.isFriendly = c.friendly;
        b.lineup(c.set);
        b.won(c.set, c.won);
        b.lost(c.set, c.lost);
        SetEndQuestions questions;
        EXPECT_EQ(questions.shouldAsk(b.match, c.set), c.asks) << c.name;

        b.match.liveScouting = false;
        SetEndQuestions afterwards;
        EXPECT_FALSE(afterwards.shouldAsk(b.match, c.set)) << c.name << " scouted afterwards";
    }
}

TEST(SetWins, CountedFromTheUsersSideOfTheStoredScores)
{
    ScoutingMatchBuilder b;
    b.match.sets = {MatchSet{1, 25, 20, std::nullopt}, MatchSet{2, 20, 25, std::nullopt},
                    MatchSet{3, 25, 23, std::nullopt}, MatchSet{4, 0, 0, std::nullopt},
                    MatchSet{5, 25, 25, std::nullopt}};
    EXPECT_EQ(SetWins::of(b.match), (SetWins{2, 1}));
    b.match.myTeamIsHome = true;
    EXPECT_EQ(SetWins::of(b.match), (SetWins{2, 1}));
    b.match.myTeamIsHome = false;  // the user's team is the Away side: the second score is ours
    EXPECT_EQ(SetWins::of(b.match), (SetWins{1, 2}));
    EXPECT_FALSE(SetWins::of(b.match).decidesOfficialMatch());
    b.match.sets[3] = MatchSet{4, 25, 18, std::nullopt};  // a third set for the Home side
    EXPECT_TRUE(SetWins::of(b.match).decidesOfficialMatch());
}

}  // namespace
