/*
 * Pins how OpenSets works out, from the stored scores and recorded actions of a match, which sets
 * count as played, which may be opened next and where scouting resumes. Each test builds a match,
 * takes an OpenSets from it with OpenSets::of, and puts the follow-up questions to that object.
 * Only appendMissingSets changes the match, so a test that wants to see the effect of added sets
 * derives a new OpenSets afterwards.
 */
#include "logic/scouting/OpenSets.h"

#include "logic/scouting/ScoutingMatchBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Sets = std::vector<int>;

// Replaces the whole set list, numbering the sets from 1 in the order given. Recorded actions and
// point events stay in the match, so a test can change the scores under touches it has already
// recorded.
void setScores(Match& match, const std::vector<std::pair<int, int>>& scores)
{
    match.sets.clear();
    int number = 0;
    for (const auto& [a, b] : scores)
        match.sets.push_back(MatchSet{++number, a, b, std::nullopt});
}

TEST(OpenSets, ANewMatchOffersTheFirstSetOnly)
{
    ScoutingMatchBuilder b;
    setScores(b.match, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    const OpenSets open = OpenSets::of(b.match);
    // 0 stands for no played set, and the open set is the one after it: 0 + 1 = 1.
    EXPECT_EQ(open.lastPlayedSet, 0);
    EXPECT_EQ(open.lastOpenSet, 1);
    EXPECT_EQ(open.selectorSets(b.match, 1), Sets{1});
    EXPECT_FALSE(open.appendMissingSets(b.match)) << "official sets come from the set-up";
    EXPECT_EQ(b.match.sets.size(), 5u);
}

TEST(OpenSets, PlayedMeansAStoredScoreOrAnActionButNotPointEventsAlone)
{
    ScoutingMatchBuilder b;
    // Each set isolates one kind of evidence: set 1 gets only a point event, set 2 an action at
    // 0-0, set 3 a score without actions, and set 4 nothing. The highest played set is therefore
    // 3, even though set 1 below it is unplayed, and set 4 is the open one.
    setScores(b.match, {{0, 0}, {0, 0}, {3, 0}, {0, 0}});
    b.point(1, GenericKind::ourPoint);
    b.act(2, Skill::reception, Evaluation::plus);
    EXPECT_FALSE(OpenSets::played(b.match, 1));
    EXPECT_TRUE(OpenSets::played(b.match, 2));
    EXPECT_TRUE(OpenSets::played(b.match, 3));
    EXPECT_FALSE(OpenSets::played(b.match, 4));
    EXPECT_EQ(OpenSets::of(b.match).lastPlayedSet, 3);
    EXPECT_EQ(OpenSets::of(b.match).lastOpenSet, 4);
}

TEST(OpenSets, ADecidedOfficialMatchOpensNoFurtherSetAFriendlyOneDoes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> scores;
        bool friendly;
        int lastOpen;
        Sets selector;
        size_t setsAfterAppend;
    };
    // Three sets won by either side decide an official match, so the last played set is also the
    // last open one. In the tie case 25-25 gives neither side a set, which leaves it at 2-0 and
    // opens set 4. A friendly match has no such end: after three sets it opens a fourth, and
    // appending makes the list four long.
    const std::vector<Case> cases = {
        {"official 3-0", {{25, 20}, {25, 18}, {25, 23}, {0, 0}, {0, 0}}, false, 3, {1, 2, 3}, 5},
        {"official 0-3, Away order", {{20, 25}, {18, 25}, {23, 25}, {0, 0}, {0, 0}}, false, 3, {1, 2, 3}, 5},
        {"official 2-1 goes on", {{25, 20}, {18, 25}, {25, 23}, {0, 0}, {0, 0}}, false, 4, {1, 2, 3, 4}, 5},
        {"a tie counts for nobody", {{25, 20}, {25, 25}, {25, 23}, {0, 0}, {0, 0}}, false, 4, {1, 2, 3, 4}, 5},
        {"friendly 3-0 goes on", {{25, 20}, {25, 18}, {25, 23}}, true, 4, {1, 2, 3, 4}, 4},
        {"friendly without sets", {}, true, 1, {1}, 1},
    };
    for (const auto& c : cases) {
        ScoutingMatchBuilder b;
        b.match.isFriendly = c.friendly;
        setScores(b.match, c.scores);
        const OpenSets open = OpenSets::of(b.match);
        EXPECT_EQ(open.lastOpenSet, c.lastOpen) << c.name;
        open.appendMissingSets(b.match);
        EXPECT_EQ(b.match.sets.size(), c.setsAfterAppend) << c.name;
        // The current set passed here is 1, which is open in each case, so it adds nothing to the
        // selector beyond the open sets.
        EXPECT_EQ(open.selectorSets(b.match, 1), c.selector) << c.name;
    }
}

TEST(OpenSets, AFriendlyMatchGetsEveryMissingSetUpToTheOpenOne)
{
    ScoutingMatchBuilder b;
    b.match.isFriendly = true;
    // The list holds set 2 alone, so there is a gap before it as well as the open set 3 after it.
    // Both have to be filled in.
    b.match.sets = {MatchSet{2, 25, 20, std::nullopt}};
    b.act(3, Skill::serve, Evaluation::perfect);  // actions in set 3, which the list lacks
    const OpenSets open = OpenSets::of(b.match);
    EXPECT_EQ(open.lastPlayedSet, 2) << "set 3 is not among the match's sets";
    EXPECT_TRUE(open.appendMissingSets(b.match));
    ASSERT_EQ(b.match.sets.size(), 3u);
    // Missing sets go to the end of the list, leaving the order 2, 1, 3. Here a position in the
    // list does not tell the set number.
    EXPECT_EQ(b.match.sets[1], (MatchSet{1, 0, 0, std::nullopt}));
    EXPECT_EQ(b.match.sets[2], (MatchSet{3, 0, 0, std::nullopt}));
    EXPECT_FALSE(open.appendMissingSets(b.match)) << "nothing left to add";
    // Now set 3 exists and holds actions: it is played.
    EXPECT_EQ(OpenSets::of(b.match).lastOpenSet, 4);
}

TEST(OpenSets, AnEmptyCurrentSetBeyondTheOpenOnesMovesBack)
{
    ScoutingMatchBuilder b;
    setScores(b.match, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    b.act(1, Skill::attack, Evaluation::perfect);
    const OpenSets open = OpenSets::of(b.match);
    EXPECT_EQ(open.lastOpenSet, 2);
    // Set 3 is still offered while it is the current one, and the screen moves to set 2.
    EXPECT_EQ(open.selectorSets(b.match, 3), (Sets{1, 2, 3}));
    // Set 3 is empty and lies past open set 2, so the answer is 2. No value means the current set
    // may stay, as for sets 1 and 2.
    EXPECT_EQ(open.correctedCurrentSet(b.match, 3), 2);
    EXPECT_EQ(open.correctedCurrentSet(b.match, 2), std::nullopt);
    EXPECT_EQ(open.correctedCurrentSet(b.match, 1), std::nullopt);

    // A played set beyond the open ones (actions recorded after the match was
    // decided) stays where it is and stays offered.
    setScores(b.match, {{25, 20}, {25, 18}, {25, 23}, {0, 0}, {0, 0}});
    // With 3-0 alone the last open set would be 3. The action in set 5 makes that the last played
    // set and carries the open range up to it.
    b.act(5, Skill::serve, Evaluation::plus);
    const OpenSets decided = OpenSets::of(b.match);
    EXPECT_EQ(decided.lastOpenSet, 5);
    EXPECT_EQ(decided.correctedCurrentSet(b.match, 5), std::nullopt);
    EXPECT_EQ(decided.selectorSets(b.match, 5), (Sets{1, 2, 3, 4, 5}));

    // Nothing played at all: back to set 1.
    ScoutingMatchBuilder empty;
    EXPECT_EQ(OpenSets::of(empty.match).correctedCurrentSet(empty.match, 4), 1);
}

TEST(OpenSets, AReopenedMatchGoesOnInTheFirstSetThatIsNotFinished)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> scores;
        std::vector<int> setsWithActions;
        bool friendly;
        int expected;
    };
    // Here a stored score closes a set, while 0-0 with actions is still in progress. The search
    // runs from the front, so an open set 2 is chosen even with set 3 closed behind it. When
    // nothing is unfinished the decided match stays in its last set, 3, while the friendly one
    // moves on to set 4, which its list does not hold yet.
    const std::vector<Case> cases = {
        {"nothing played", {{0, 0}, {0, 0}, {0, 0}}, {}, false, 1},
        {"set 1 in progress", {{0, 0}, {0, 0}, {0, 0}}, {1}, false, 1},
        {"two sets closed, the third not begun", {{25, 20}, {18, 25}, {0, 0}, {0, 0}, {0, 0}}, {1, 2}, false, 3},
        {"two sets closed, the third in progress", {{25, 20}, {18, 25}, {0, 0}, {0, 0}, {0, 0}}, {1, 2, 3}, false, 3},
        {"a set left open behind a closed one", {{25, 20}, {0, 0}, {25, 22}, {0, 0}, {0, 0}}, {1, 2, 3}, false, 2},
        {"decided 3-0", {{25, 20}, {25, 18}, {25, 23}, {0, 0}, {0, 0}}, {1, 2, 3}, false, 3},
        {"friendly with three closed sets", {{25, 20}, {25, 18}, {25, 23}}, {1, 2, 3}, true, 4},
    };
    for (const Case& c : cases) {
        ScoutingMatchBuilder b;
        setScores(b.match, c.scores);
        b.match.isFriendly = c.friendly;
        for (int set : c.setsWithActions)
            b.act(set, Skill::serve, Evaluation::plus);
        const OpenSets open = OpenSets::of(b.match);
        EXPECT_EQ(open.firstUnfinishedSet(b.match), c.expected) << c.what;
        // The set chosen for resuming must also pass the correction, or the two rules would
        // disagree about where the scout belongs.
        EXPECT_EQ(open.correctedCurrentSet(b.match, c.expected), std::nullopt) << c.what;
    }
}

TEST(OpenSets, ALiveMatchGoesOnInTheSetItsRulesDoNotEndYet)
{
    struct Case {
        const char* what;
        std::function<void(ScoutingMatchBuilder&)> play;
        int expected;
    };
    // Writes a score without recording touches. The set number is used as an index less one, so
    // the match must already hold its sets in order from 1.
    const auto store = [](Match& m, int set, int a, int b) {
        m.sets[size_t(set - 1)].ourScore = a;
        m.sets[size_t(set - 1)].opponentScore = b;
    };
    // In a live match a stored score may be a running one, so the set's rules decide whether it is
    // over: 25-23 ends set 1, 25-24 lacks the two-point lead, and 25-10 ends it from touches
    // alone.
    const std::vector<Case> cases = {
        {"2-0 in set 1, stored when the screen was left", [&](ScoutingMatchBuilder& b) {
             b.won(1, 2);
             store(b.match, 1, 2, 0);
         }, 1},
        {"set 1 closed, set 2 at 8-6 stored on leaving", [&](ScoutingMatchBuilder& b) {
             b.won(1, 25), b.lost(1, 23), store(b.match, 1, 25, 23);
             b.won(2, 8), b.lost(2, 6), store(b.match, 2, 8, 6);
         }, 2},
        {"set 1 ended by its touches, never closed", [&](ScoutingMatchBuilder& b) { b.won(1, 25), b.lost(1, 10); }, 2},
        {"25-24 is not over", [&](ScoutingMatchBuilder& b) { b.won(1, 25), b.lost(1, 24), store(b.match, 1, 25, 24); }, 1},
        {"the fifth set ends at 15", [&](ScoutingMatchBuilder& b) {
             // Odd sets go 25-20 and even ones 20-25, making it 2-2 so that a fifth set is due.
             for (int set = 1; set <= 4; ++set)
                 store(b.match, set, set % 2 ? 25 : 20, set % 2 ? 20 : 25);
             // 14-12 has the two-point lead but not the 15 points, so set 5 goes on.
             b.won(5, 14), b.lost(5, 12);
         }, 5},
    };
    for (const Case& c : cases) {
        ScoutingMatchBuilder b;
        b.match.liveScouting = true;
        c.play(b);
        EXPECT_EQ(OpenSets::of(b.match).firstUnfinishedSet(b.match), c.expected) << c.what;
    }

    // A running score stored in two sets does not decide an official match.
    ScoutingMatchBuilder b;
    b.match.liveScouting = true;
    b.won(1, 25), b.lost(1, 20), store(b.match, 1, 25, 20);
    b.won(2, 25), b.lost(2, 20), store(b.match, 2, 25, 20);
    // If 3-0 counted as a won set, this would be the third win and set 3 the last open one. Only
    // two sets are won, so set 4 opens after it.
    b.won(3, 3), store(b.match, 3, 3, 0);
    EXPECT_EQ(OpenSets::of(b.match).lastOpenSet, 4);
    EXPECT_EQ(OpenSets::of(b.match).firstUnfinishedSet(b.match), 3);
}

}  // namespace
