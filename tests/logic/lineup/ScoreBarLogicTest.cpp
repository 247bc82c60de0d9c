/*
 * Checks the logic around the score of a set: which team stands on the left, points added or
 * removed without an action, the score and notes written when a set closes, and where the scout
 * goes next. Points are derived from the match's actions and generic events as seen by the user's
 * team, while a MatchSet stores them home side first. Tables therefore run the same score with
 * myTeamIsHome unset, true and false, and unset behaves like home.
 */
#include "logic/lineup/GenericPoints.h"
#include "logic/lineup/ScoreBarSides.h"
#include "logic/lineup/SetClosing.h"

#include "logic/scouting/ScoutingMatchBuilder.h"

#include <gtest/gtest.h>

namespace {

TEST(ScoreBarSides, HomeIsLeftWheneverTheSideIsKnown)
{
    // The expected pair is left side, then right side, each as a flag for the user's team and its
    // points. Away, the opponents with 1 point come first.
    struct Case {
        std::optional<bool> myTeamIsHome;
        ScoreBarSides expected;
    };
    // Derived score: us 3, them 1.
    const std::vector<Case> cases = {
        { std::nullopt, { { true, 3 }, { false, 1 } } },
        { true, { { true, 3 }, { false, 1 } } },
        { false, { { false, 1 }, { true, 3 } } },
    };
    for (const auto& c : cases) {
        ScoutingMatchBuilder b;
        b.match.myTeamIsHome = c.myTeamIsHome;
        b.won(1, 3);
        b.lost(1);
        b.won(2); // another set does not count
        EXPECT_EQ(ScoreBarSides::of(b.match, 1), c.expected) << (c.myTeamIsHome ? int(*c.myTeamIsHome) : -1);
    }
}

TEST(GenericPoints, AddAndRemoveTouchOnlyTheSidesOwnPointEventsOfTheSet)
{
    ScoutingMatchBuilder b;
    const DateTime now = b.next();
    EXPECT_EQ(GenericPoints::add(b.match, 2, true, now).kind, GenericKind::ourPoint);
    EXPECT_EQ(GenericPoints::add(b.match, 2, false, now).kind, GenericKind::oppPoint);
    EXPECT_EQ(b.match.genericEvents.back().setId, 2);
    EXPECT_EQ(b.match.genericEvents.back().timestamp, now);
    EXPECT_FALSE(b.match.genericEvents.back().videoSeconds.has_value());

    b.match.genericEvents.clear();
    // A point is ours through our own point or an opponent's error, so removing for our side has
    // to consider both kinds and skip ourError, which counts for them.
    b.point(1, GenericKind::oppError); // ours, older
    b.point(1, GenericKind::ourPoint); // ours, newer in list order
    b.point(1, GenericKind::ourError); // theirs
    b.point(2, GenericKind::ourPoint); // other set
    b.won(1, 4); // points from actions are not point events

    // The search runs from the back of the list: it passes over the event of set 2 and the
    // ourError, takes ourPoint, then oppError on the next call, and then finds nothing.
    const auto removed = GenericPoints::removeLast(b.match, 1, true);
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->kind, GenericKind::ourPoint);
    EXPECT_EQ(GenericPoints::removeLast(b.match, 1, true)->kind, GenericKind::oppError);
    EXPECT_FALSE(GenericPoints::removeLast(b.match, 1, true).has_value()) << "action points are left to undo";
    EXPECT_EQ(GenericPoints::removeLast(b.match, 1, false)->kind, GenericKind::ourError);
    // With the point events of set 1 gone, only the four won actions still count.
    EXPECT_EQ(derivedSetScore(b.match, 1), (SetScore { 4, 0 }));
    ASSERT_EQ(b.match.genericEvents.size(), 1u);
    EXPECT_EQ(b.match.genericEvents.front().setId, 2);
}

TEST(GenericPoints, RemovesTheNewestOfEqualEntries)
{
    ScoutingMatchBuilder b;
    // Kind, set and timestamp are equal, so only the position tells the two entries apart.
    // Removing the last one leaves ourPoint, oppPoint; removing the first would leave oppPoint,
    // ourPoint.
    const DateTime t = b.next();
    b.match.genericEvents = { { GenericKind::ourPoint, t, 1, std::nullopt },
        { GenericKind::oppPoint, t, 1, std::nullopt }, { GenericKind::ourPoint, t, 1, std::nullopt } };
    GenericPoints::removeLast(b.match, 1, true);
    ASSERT_EQ(b.match.genericEvents.size(), 2u);
    EXPECT_EQ(b.match.genericEvents[0].kind, GenericKind::ourPoint);
    EXPECT_EQ(b.match.genericEvents[1].kind, GenericKind::oppPoint);
}

TEST(SetClosing, WritesTheDerivedScoreInStoredOrder)
{
    struct Case {
        std::optional<bool> myTeamIsHome;
        std::pair<int, int> stored;
    };
    // Derived 25-23 for the user's team.
    const std::vector<Case> cases = { { std::nullopt, { 25, 23 } }, { true, { 25, 23 } }, { false, { 23, 25 } } };
    for (const auto& c : cases) {
        ScoutingMatchBuilder b;
        b.match.liveScouting = true;
        b.match.myTeamIsHome = c.myTeamIsHome;
        b.won(1, 25);
        b.lost(1, 23);
        EXPECT_EQ(SetClosing::scoreToStore(b.match, 1), c.stored);
        EXPECT_TRUE(SetClosing::writeDerivedScore(b.match, 1));
        // The extra parentheses keep the macro from splitting its argument at the comma inside the
        // braces.
        EXPECT_EQ((std::pair { b.match.sets[0].ourScore, b.match.sets[0].opponentScore }), c.stored);
        EXPECT_FALSE(SetClosing::writeDerivedScore(b.match, 1)) << "already stored";
        EXPECT_EQ(SetClosing::scoreText(b.match, 1), QStringLiteral("25–23")) << "the user's team first";
    }
}

TEST(SetClosing, LeavesTheStoredScoreAloneWhenThereIsNothingToWrite)
{
    ScoutingMatchBuilder b;
    b.match.sets[0].ourScore = 25;
    b.match.sets[0].opponentScore = 17;
    // The derived 3-0 differs from the stored 25-17, so a write would show. It must not happen
    // until liveScouting is set below.
    b.won(1, 3);
    EXPECT_FALSE(SetClosing::writeDerivedScore(b.match, 1)) << "scouted afterwards";

    b.match.liveScouting = true;
    EXPECT_FALSE(SetClosing::writeDerivedScore(b.match, 2)) << "a derived 0-0 never overwrites";
    b.match.sets[1].ourScore = 25;
    EXPECT_FALSE(SetClosing::writeDerivedScore(b.match, 2));
    EXPECT_EQ(b.match.sets[1].ourScore, 25);
    EXPECT_FALSE(SetClosing::writeDerivedScore(b.match, 7)) << "no such set";

    // Two entries for one set: the last is written.
    b.match.sets.push_back(MatchSet { 1, 0, 0, std::nullopt });
    EXPECT_TRUE(SetClosing::writeDerivedScore(b.match, 1));
    EXPECT_EQ(b.match.sets[0].ourScore, 25);
    EXPECT_EQ(b.match.sets.back().ourScore, 3);
}

TEST(SetClosing, NotesAreTrimmedAndAnEmptyTextRemovesThem)
{
    ScoutingMatchBuilder b;
    EXPECT_TRUE(SetClosing::setNotes(b.match, 2, QStringLiteral("  Zone 4 blocked twice \n")));
    EXPECT_EQ(b.match.sets[1].notes, QStringLiteral("Zone 4 blocked twice"));
    // Trimming leaves nothing of the blanks, so the notes become unset rather than an empty text,
    // and the call still reports success because the set exists.
    EXPECT_TRUE(SetClosing::setNotes(b.match, 2, QStringLiteral("   ")));
    EXPECT_FALSE(b.match.sets[1].notes.has_value());
    EXPECT_FALSE(SetClosing::setNotes(b.match, 9, QStringLiteral("x")));
}

TEST(SetClosing, WhereTheScoutGoesAfterASet)
{
    struct Case {
        bool friendly;
        int set;
        int oursWon;
        int theirsWon;
        std::optional<bool> myTeamIsHome;
        SetClosing::Next next;
    };
    // Three won sets by either team end a match that is not friendly. At 2-2 after set 5 there is
    // no winner and no sixth set to go to, so the scout stays. A friendly goes on even at 3-2 or
    // 4-2.
    const std::vector<Case> cases = {
        { false, 1, 1, 0, std::nullopt, SetClosing::Next::nextSet },
        { false, 3, 3, 0, std::nullopt, SetClosing::Next::matchOver },
        { false, 4, 1, 3, false, SetClosing::Next::matchOver },
        { false, 5, 2, 2, std::nullopt, SetClosing::Next::stay },
        { false, 5, 3, 2, true, SetClosing::Next::matchOver },
        { true, 5, 3, 2, std::nullopt, SetClosing::Next::nextSet },
        { true, 6, 4, 2, false, SetClosing::Next::nextSet },
    };
    for (const auto& c : cases) {
        ScoutingMatchBuilder b;
        b.match.isFriendly = c.friendly;
        b.match.myTeamIsHome = c.myTeamIsHome;
        b.match.sets.clear();
        int number = 0;
        for (int i = 0; i < c.oursWon; ++i)
            b.match.sets.push_back(MatchSet { ++number, 0, 0, std::nullopt });
        // This has to run before the lost sets are appended, or it would turn them into 25-20 wins
        // as well.
        for (auto& s : b.match.sets) {
            const auto stored = b.match.storedScoreFromMySide(25, 20);
            s.ourScore = stored.first;
            s.opponentScore = stored.second;
        }
        for (int i = 0; i < c.theirsWon; ++i) {
            const auto stored = b.match.storedScoreFromMySide(18, 25);
            b.match.sets.push_back(MatchSet { ++number, stored.first, stored.second, std::nullopt });
        }
        // The wins must come out from the user's side again: in the 1-3 row played away, the
        // scores lie in the sets with the home side first.
        const auto after = SetClosing::afterClosing(b.match, c.set);
        EXPECT_EQ(after.next, c.next) << "set " << c.set << " friendly " << c.friendly;
        EXPECT_EQ(after.wins, (SetWins { c.oursWon, c.theirsWon }));
    }
}

} // namespace
