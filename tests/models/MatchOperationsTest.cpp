/*
 * Exercises a Match in memory: adding, removing and undoing actions and points, rebuilding and
 * copying its lists, and the questions it answers about sides, planning, video and lineups. An
 * action is one shared object held both by its player and by allActions, and the tests that change
 * the lists check that the two stay in step. Every test starts from the same two players without
 * actions, and tables that run several cases in one test reset the match between them.
 */
#include "models/Match.h"

#include "models/MatchTestDocuments.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The members are public because the undo cases are lambdas that reach the fixture through a
// MatchOperationsTest reference. From the class TEST_F derives, protected members could not be
// used through such a reference.
class MatchOperationsTest : public VkTest {
public:
    void SetUp() override
    {
        // The override replaces the base set-up, so it has to be called by hand.
        VkTest::SetUp();
        resetMatch();
    }

    // SetUp runs once per test, so a test that loops over cases calls this itself to drop what the
    // case before left behind.
    void resetMatch()
    {
        match = Match();
        match.ourTeamName = QStringLiteral("Home");
        match.opponentName = QStringLiteral("Away");
        match.date = DateTime::fromParts(2025, 11, 14, 20, 30);
        // Ids and positions differ by one: player 1 is players[0] and player 2 is players[1].
        match.players.emplace_back(1, QStringLiteral("A"), 1);
        match.players.emplace_back(2, QStringLiteral("B"), 2);
    }

    // All times fall in the same hour, so the minute alone tells events apart and gives their
    // order.
    static DateTime at(int minute, int second = 0) { return DateTime::fromParts(2025, 11, 14, 20, minute, second); }

    // The action is passed by value and the returned pointer is the object the match now holds. It
    // is null when the match has no player with that id.
    ActionPtr record(qint64 player, int set, DateTime when, Skill skill = Skill::attack)
    {
        VolleyballAction a;
        a.skill = skill;
        a.evaluation = Evaluation::perfect;
        a.playerId = player;
        a.setId = set;
        a.timestamp = when;
        return match.addAction(a);
    }

    // Points go straight to the end of genericEvents, whatever their time. The caller gets a copy,
    // so a point is later found by its value, whereas an action is found by its address.
    GenericEvent point(int set, DateTime when, GenericKind kind = GenericKind::ourPoint)
    {
        GenericEvent e{kind, when, set, std::nullopt};
        match.genericEvents.push_back(e);
        return e;
    }

    // Every action of allActions is held by exactly one player, and nothing else is.
    void expectListsInStep() const
    {
        // std::count compares pointers here, so an equal copy in allActions does not pass for the
        // player's object. The total then catches an entry of allActions that no player holds,
        // which the loop cannot see.
        size_t held = 0;
        for (const auto& p : match.players) {
            held += p.actions.size();
            for (const auto& a : p.actions)
                EXPECT_EQ(std::count(match.allActions.begin(), match.allActions.end(), a), 1);
        }
        EXPECT_EQ(held, match.allActions.size());
    }

    Match match;
};

TEST_F(MatchOperationsTest, AddAndRemoveKeepBothListsInStep)
{
    const auto a = record(1, 1, at(1));
    const auto b = record(2, 1, at(2));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(match.players[0].actions.front(), a);
    expectListsInStep();

    // An action for a player who is not in the match changes nothing.
    VolleyballAction stray;
    stray.playerId = 99;
    stray.timestamp = at(3);
    EXPECT_EQ(match.addAction(stray), nullptr);
    EXPECT_FALSE(match.addAction(ActionPtr()));
    // Still two: neither the stray action nor the null pointer left anything in the list.
    EXPECT_EQ(match.allActions.size(), 2u);

    // An equal copy is not the same action.
    const VolleyballAction twin = *a;
    // Removal goes by address. The twin has the same content as the stored action but lies
    // elsewhere, so nothing is removed.
    EXPECT_FALSE(match.removeAction(&twin));
    EXPECT_TRUE(match.removeAction(a));
    EXPECT_TRUE(match.players[0].actions.empty());
    expectListsInStep();

    // Undo of a deletion puts the same object back.
    EXPECT_TRUE(match.addAction(a));
    // The action returns to the end of the list although its time, minute 1, is before that of the
    // other action at minute 2. Adding does not sort, so the last entry need not be the newest.
    EXPECT_EQ(match.allActions.back(), a);
    expectListsInStep();

    // An action only in allActions: removed there, players untouched, reported as removed.
    auto orphan = std::make_shared<VolleyballAction>(*b);
    // The orphan has the same content as the second player's action, so this also shows that
    // removing it does not take that action along.
    match.allActions.push_back(orphan);
    EXPECT_TRUE(match.removeAction(orphan));
    EXPECT_EQ(match.players[1].actions.size(), 1u);
    expectListsInStep();
}

TEST_F(MatchOperationsTest, ChangesThroughOneListShowInTheOther)
{
    const auto a = record(1, 1, at(1));
    match.allActions.front()->evaluation = Evaluation::error;
    EXPECT_EQ(match.players[0].actions.front()->evaluation, Evaluation::error);
    // The change was made through allActions, after the action was added, and the player's count
    // of errors must still include it.
    EXPECT_EQ(match.players[0].errors(), 1);
}

TEST_F(MatchOperationsTest, UndoPicksTheNewestByTimeAndRemovesExactlyThat)
{
    // Each case builds its events, then the last event of set 1 is undone. Events of set 2 are
    // there to be ignored, even when they are newer.
    struct Case {
        const char* what;
        std::function<void(MatchOperationsTest&)> build;
        // "action@minute" or "point@minute", "" for nothing
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"empty set", [](MatchOperationsTest& t) { t.record(1, 2, at(5)); }, ""},
        {"only a point", [](MatchOperationsTest& t) { t.point(1, at(4)); }, "point@4"},
        {"action newer than point",
         [](MatchOperationsTest& t) {
             t.point(1, at(4));
             t.record(1, 1, at(5));
         },
         "action@5"},
        {"point newer than action",
         [](MatchOperationsTest& t) {
             t.record(1, 1, at(5));
             t.point(1, at(6));
         },
         "point@6"},
        {"equal times: the action goes",
         [](MatchOperationsTest& t) {
             t.record(2, 1, at(5));
             t.point(1, at(5));
         },
         "action@5"},
        {"other sets are ignored",
         [](MatchOperationsTest& t) {
             t.record(1, 1, at(3));
             t.record(1, 2, at(9));
             t.point(2, at(10));
         },
         "action@3"},
        // A deleted action put back by an undo sits at the end of both lists
        // although it is old: the newest action must go, not the last in the list.
        {"old action re-appended at the end",
         [](MatchOperationsTest& t) {
             const auto old = t.record(1, 1, at(1));
             t.record(2, 1, at(7));
             t.match.removeAction(old);
             t.match.addAction(old);
         },
         "action@7"},
        {"old point re-appended at the end",
         [](MatchOperationsTest& t) {
             const auto old = t.point(1, at(1));
             t.point(1, at(8));
             t.match.removeGenericEvent(old);
             t.match.genericEvents.push_back(old);
         },
         "point@8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset must come before build, or events of the previous case could be the newest
        // ones.
        resetMatch();
        c.build(*this);
        // The sizes are taken before the undo so that the checks below can tell one removal from
        // several.
        const size_t actionsBefore = match.allActions.size();
        const size_t pointsBefore = match.genericEvents.size();
        const UndoneEvent undone = match.undoLastEventOfSet(1);
        std::string got;
        // get_if gives null for an alternative the variant does not hold. When neither branch
        // applies, got stays empty, which is what a case with nothing to undo expects.
        if (const auto* a = std::get_if<ActionPtr>(&undone)) {
            got = "action@" + std::to_string((*a)->timestamp.minute());
            EXPECT_EQ(std::count(match.allActions.begin(), match.allActions.end(), *a), 0);
            EXPECT_EQ(match.allActions.size(), actionsBefore - 1);
        } else if (const auto* e = std::get_if<GenericEvent>(&undone)) {
            got = "point@" + std::to_string(e->timestamp.minute());
            EXPECT_EQ(match.genericEvents.size(), pointsBefore - 1);
            // Points are compared by value, so this holds only as long as no case records two
            // equal points.
            EXPECT_EQ(std::count(match.genericEvents.begin(), match.genericEvents.end(), *e), 0);
        }
        EXPECT_EQ(got, c.expected);
        expectListsInStep();
    }
}

TEST_F(MatchOperationsTest, UndoRepairsListsThatWentOutOfStep)
{
    record(1, 1, at(1));
    // allActions holds a copy instead of the player's object.
    const auto copy = std::make_shared<VolleyballAction>(*match.allActions[0]);
    // The two lists now hold equal actions at different addresses. Plain removal of such a copy
    // leaves the player's object alone, but undo has to clear both, or the undone action would
    // live on in the player's list.
    match.allActions[0] = copy;
    EXPECT_EQ(match.undoLastAction(1), copy);
    EXPECT_TRUE(match.players[0].actions.empty());
    EXPECT_TRUE(match.allActions.empty());
    // With nothing left, undo reports a null pointer for actions and an empty optional for points.
    EXPECT_EQ(match.undoLastAction(1), nullptr);
    EXPECT_FALSE(match.undoLastGenericEvent(1).has_value());
}

TEST_F(MatchOperationsTest, SyncRebuildsInTimeOrderAndKeepsTiesInRosterOrder)
{
    auto make = [](qint64 player, DateTime when) {
        auto a = std::make_shared<VolleyballAction>();
        a->playerId = player;
        a->timestamp = when;
        return a;
    };
    const auto late = make(1, at(9));
    const auto tieA = make(1, at(5));
    const auto tieB = make(2, at(5));
    const auto early = make(2, at(1));
    // The lists are filled directly, past addAction, so allActions is still empty and its content
    // below can only come from the sync. Both lists are out of time order on purpose.
    match.players[0].actions = {late, tieA};
    match.players[1].actions = {tieB, early};
    match.syncAllActionsFromPlayers();
    // The minutes come out as 1, 5, 5, 9. The two actions at minute 5 follow the roster, player 1
    // before player 2.
    EXPECT_EQ(match.allActions, (std::vector<ActionPtr>{early, tieA, tieB, late}));
}

TEST_F(MatchOperationsTest, CopiesAreIndependentAndKeepTheSameObjectRule)
{
    record(1, 1, at(1));
    record(2, 1, at(2));
    Match copy = match;
    ASSERT_EQ(copy.allActions.size(), 2u);
    EXPECT_NE(copy.allActions[0].get(), match.allActions[0].get());
    // Copying has to make new actions and also link them up again: within the copy, allActions and
    // the players must share the new objects, not hold two separate sets.
    EXPECT_EQ(copy.allActions[0].get(), copy.players[0].actions[0].get());
    EXPECT_EQ(copy.allActions[1].get(), copy.players[1].actions[0].get());
    copy.allActions[0]->evaluation = Evaluation::error;
    EXPECT_EQ(match.allActions[0]->evaluation, Evaluation::perfect);
    EXPECT_TRUE(copy.removeAction(copy.allActions[1]));
    EXPECT_EQ(match.allActions.size(), 2u);

    Match assigned;
    assigned = Match::fromJson(Json::parse(kFullMatchDocument));
    Match second;
    // This goes through copy assignment, while the copy above used the copy constructor; both have
    // to make new action objects.
    second = assigned;
    EXPECT_EQ(json::dump(second.toJson()), QString::fromUtf8(kFullMatchDocument));
    for (size_t i = 0; i < second.allActions.size(); ++i)
        EXPECT_NE(second.allActions[i].get(), assigned.allActions[i].get());
}

TEST_F(MatchOperationsTest, PlannedAndUpcoming)
{
    EXPECT_FALSE(match.isPlanned());  // no event
    match.eventId = QStringLiteral("1731612665123");
    EXPECT_TRUE(match.isPlanned());  // no sets counts as all 0-0
    match.sets = {MatchSet{1, 0, 0, {}}, MatchSet{2, 0, 0, {}}};
    EXPECT_TRUE(match.isPlanned());
    // The clock stands at 2025-11-14 21:31 local; the match starts at 20:30.
    EXPECT_FALSE(match.isUpcoming());
    match.date = DateTime::fromParts(2025, 11, 15, 18, 0);
    EXPECT_TRUE(match.isUpcoming());
    // Passing the start time itself as the current time gives false, so a match is no longer
    // upcoming at the moment it begins.
    EXPECT_FALSE(match.isUpcoming(DateTime::fromParts(2025, 11, 15, 18, 0)));  // strictly after

    // A score, a point and an action each end the planned state. Each is tried alone, so the score
    // goes back to 0 and the point is cleared before the next one.
    match.sets[1].ourScore = 1;
    EXPECT_FALSE(match.isPlanned());
    match.sets[1].ourScore = 0;
    point(1, at(1));
    EXPECT_FALSE(match.isPlanned());
    match.genericEvents.clear();
    record(1, 1, at(1));
    EXPECT_FALSE(match.isPlanned());
}

TEST_F(MatchOperationsTest, SidesFromTheUsersTeam)
{
    // Stored scores put ourTeamName first, here 25 to 20. Only a flag set to false turns them
    // round, to 20 and 25; an unset flag gives the same as true.
    const MatchSet set{1, 25, 20, {}};
    // Without the flag the user's team is ourTeamName.
    EXPECT_EQ(match.scoreFromMySide(set), std::pair(25, 20));
    EXPECT_EQ(match.myTeamNameFromMySide(), QStringLiteral("Home"));
    match.myTeamIsHome = true;
    EXPECT_EQ(match.scoreFromMySide(set), std::pair(25, 20));
    EXPECT_EQ(match.storedScoreFromMySide(25, 18), std::pair(25, 18));
    match.myTeamIsHome = false;
    EXPECT_EQ(match.scoreFromMySide(set), std::pair(20, 25));
    EXPECT_EQ(match.storedScoreFromMySide(25, 18), std::pair(18, 25));
    EXPECT_EQ(match.myTeamNameFromMySide(), QStringLiteral("Away"));
    EXPECT_EQ(match.theirTeamNameFromMySide(), QStringLiteral("Home"));
}

TEST_F(MatchOperationsTest, ResolveMyTeamIsHome)
{
    match.ourTeamName = QStringLiteral("Volley Verona");
    // The blanks around the stored name are deliberate: both the stored name and the one asked for
    // are compared without outer blanks and without regard to case.
    match.opponentName = QStringLiteral("  Kelm Team ");
    struct Case {
        QString name;
        std::optional<bool> expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("volley verona"), true},
        {QStringLiteral(" KELM TEAM"), false},
        {QStringLiteral("Someone"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match.resolveMyTeamIsHome(c.name), c.expected) << c.name.toStdString();
    // By name alone the answer below would be true, since the name asked for is that of
    // ourTeamName.
    match.myTeamIsHome = false;
    EXPECT_EQ(match.resolveMyTeamIsHome(QStringLiteral("Volley Verona")), false);  // a set flag wins
}

TEST_F(MatchOperationsTest, VideoAndLookups)
{
    EXPECT_FALSE(match.hasVideo());
    // The optional now holds a value, but an empty one, which must count as no video just like an
    // unset one.
    match.videoUrl = QString();
    EXPECT_FALSE(match.hasVideo());
    match.videoUrl = QStringLiteral("/home/u/video.mp4");
    EXPECT_TRUE(match.hasVideo());
    EXPECT_FALSE(match.isYouTubeVideo());
    match.videoUrl = QStringLiteral("https://m.youtube.com/watch?v=abc");
    EXPECT_TRUE(match.isYouTubeVideo());
    match.videoUrl = QStringLiteral("youtu.be/abc");
    EXPECT_TRUE(match.isYouTubeVideo());
    // Hosts passed in take the place of the built-in ones, so the youtu.be link no longer matches.
    EXPECT_FALSE(match.isYouTubeVideo(QStringLiteral("video.example"), QStringLiteral("v.example")));

    Lineup first;
    first.setId = 2;
    first.start = {1, 2, 3, 4, 5, 6};
    // Both lineups are for set 2 and differ only in their order, so the start shows which of them
    // was returned.
    Lineup second = first;
    second.start = {6, 5, 4, 3, 2, 1};
    match.lineups = {first, second};
    ASSERT_NE(match.lineupOfSet(2), nullptr);
    EXPECT_EQ(match.lineupOfSet(2)->start, first.start);  // the first one wins
    EXPECT_EQ(match.lineupOfSet(1), nullptr);
    EXPECT_EQ(match.playerById(2)->name, QStringLiteral("B"));
    EXPECT_EQ(match.playerById(3), nullptr);

    const QString uid = Match::newUid();
    EXPECT_EQ(uid.size(), 36);
    // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters in all. Index 14 opens
    // the third group and holds the version, 4 for a random one.
    EXPECT_EQ(uid.at(14), u'4');
    EXPECT_NE(uid, Match::newUid());
}

} // namespace
