#include "logic/rules/MatchRules.h"

#include "models/Match.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Ids = std::vector<qint64>;
const Ids kSix = {1, 2, 3, 4, 5, 6};
constexpr qint64 kBench1 = 7;
constexpr qint64 kBench2 = 8;
constexpr qint64 kLibero = 9;

std::vector<bool> winnersOf(const std::string& sequence)
{
    std::vector<bool> out;
    for (char c : sequence)
        out.push_back(c == 'W');
    return out;
}

// A match of nine players (six starters, two on the bench, a libero) to which
// rallies are added one by one, as the live screen records them.
class MatchRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        match.ourTeamName = QStringLiteral("Volley KELM");
        match.opponentName = QStringLiteral("Opponents");
        match.date = DateTime::fromParts(2025, 11, 14, 20, 30);
        for (qint64 id = 1; id <= 9; ++id)
            match.players.emplace_back(id, QStringLiteral("P%1").arg(id), int(id),
                                       id == kLibero ? QStringList{QStringLiteral("Libero")} : QStringList{});
    }

    // A fresh match for the next case of a table.
    void reset()
    {
        match = Match();
        clockSeconds = 0;
        rallyCounter = 0;
        SetUp();
    }

    DateTime next() { return match.date.addSecs(++clockSeconds); }

    ActionPtr act(int set, Skill skill, Evaluation evaluation, qint64 player = 1, std::optional<DateTime> when = {})
    {
        VolleyballAction a;
        a.skill = skill;
        a.evaluation = evaluation;
        a.playerId = player;
        a.setId = set;
        a.timestamp = when ? *when : next();
        return match.addAction(a);
    }

    void point(int set, GenericKind kind, std::optional<DateTime> when = {})
    {
        match.genericEvents.push_back(GenericEvent{kind, when ? *when : next(), set, std::nullopt});
    }

    // One rally won ('W') or lost ('L'). Rallies alternate between a player's action
    // and a point event so that both sources are exercised, and a touch that decides
    // nothing comes before each.
    void rally(int set, char outcome)
    {
        act(set, Skill::reception, Evaluation::plus, 2);
        const bool won = outcome == 'W';
        if (rallyCounter++ % 2 == 0)
            act(set, won ? Skill::attack : Skill::serve, won ? Evaluation::perfect : Evaluation::error);
        else
            point(set, won ? GenericKind::oppError : GenericKind::ourError);
    }

    void rallies(int set, const std::string& sequence)
    {
        for (char c : sequence)
            rally(set, c);
    }

    Lineup& addLineup(int set, bool firstServe = true, int manualRotation = 0, Ids start = kSix)
    {
        Lineup l;
        l.setId = set;
        l.start = std::move(start);
        l.firstServe = firstServe;
        l.manualRotation = manualRotation;
        match.lineups.push_back(l);
        return match.lineups.back();
    }

    Match match;
    int clockSeconds = 0;
    int rallyCounter = 0;
};

TEST(MatchRulesOutcome, EveryRatingOfEverySkill)
{
    using E = Evaluation;
    using O = PointOutcome;
    struct Case {
        Skill skill;
        std::array<O, 6> byRating;  // perfect, plus, neutral, slash, minus, error
    };
    const std::vector<Case> cases = {
        {Skill::serve, {O::us, O::none, O::none, O::none, O::none, O::them}},
        {Skill::reception, {O::none, O::none, O::none, O::none, O::none, O::them}},
        {Skill::attack, {O::us, O::none, O::none, O::none, O::none, O::them}},
        {Skill::block, {O::us, O::none, O::none, O::none, O::none, O::them}},
    };
    for (const auto& c : cases)
        for (size_t i = 0; i < kAllEvaluations.size(); ++i)
            EXPECT_EQ(outcomeOf(c.skill, kAllEvaluations[i]), c.byRating[i])
                << "skill " << skillIndex(c.skill) << " rating " << evaluationSymbol(E(i)).toStdString();
}

TEST(MatchRulesOutcome, RotationKeyTakesAnyRotationIntoZeroToFive)
{
    const std::vector<std::pair<qint64, int>> cases = {
        {0, 0}, {5, 5}, {6, 0}, {13, 1}, {-1, 5}, {-6, 0}, {-7, 5},
        {std::numeric_limits<qint64>::min(), 4}, {std::numeric_limits<qint64>::max(), 1}};
    for (const auto& [rotation, key] : cases)
        EXPECT_EQ(rotationKey(rotation), key) << rotation;
}

TEST_F(MatchRulesTest, SetScoreCountsDecidingActionsAndPointEventsOfItsSetOnly)
{
    for (int i = 0; i < 3; ++i)
        act(1, Skill::serve, Evaluation::perfect);  // aces
    act(1, Skill::serve, Evaluation::error);
    act(1, Skill::reception, Evaluation::error);
    act(1, Skill::reception, Evaluation::error);
    act(1, Skill::reception, Evaluation::perfect);  // decides nothing
    act(1, Skill::attack, Evaluation::plus);
    point(1, GenericKind::ourPoint);
    point(1, GenericKind::oppError);
    point(1, GenericKind::oppPoint);
    // Another set and the stored score are not read.
    act(2, Skill::attack, Evaluation::perfect);
    point(2, GenericKind::ourError);
    match.sets = {MatchSet{1, 25, 3, std::nullopt}};

    EXPECT_EQ(derivedSetScore(match, 1), (SetScore{5, 4}));
    EXPECT_EQ(derivedSetScore(match, 2), (SetScore{1, 1}));
    EXPECT_EQ(derivedSetScore(match, 3), (SetScore{0, 0}));
    EXPECT_EQ(setPointWinners(match, 1).size(), 9u);  // one rally per point
}

TEST_F(MatchRulesTest, RallyWinnersFollowTimestampsAcrossActionsAndPointEvents)
{
    const DateTime t0 = match.date;
    // A perfect reception and then a kill: one rally, won by the kill.
    act(1, Skill::reception, Evaluation::perfect, 2, t0.addSecs(10));
    act(1, Skill::attack, Evaluation::perfect, 3, t0.addSecs(11));
    EXPECT_EQ(setPointWinners(match, 1), winnersOf("W"));

    // Entries added out of time order are played in time order.
    point(1, GenericKind::oppPoint, t0.addSecs(5));
    act(1, Skill::serve, Evaluation::error, 1, t0.addSecs(20));
    point(1, GenericKind::oppError, t0.addSecs(15));
    act(1, Skill::block, Evaluation::perfect, 4, t0.addSecs(1));
    EXPECT_EQ(setPointWinners(match, 1), winnersOf("WLWWL"));
}

TEST_F(MatchRulesTest, EqualTimestampsKeepRecordingOrderAndTheLastRallyIsTheOneUndoTakes)
{
    const DateTime same = match.date.addSecs(30);
    act(1, Skill::attack, Evaluation::perfect, 1, same);
    act(1, Skill::serve, Evaluation::error, 2, same);
    point(1, GenericKind::ourPoint, same);
    point(1, GenericKind::ourError, same);
    act(1, Skill::block, Evaluation::perfect, 3, same);
    // Point events of a tie first (in their order), then the actions (in theirs).
    EXPECT_EQ(setPointWinners(match, 1), winnersOf("WLWLW"));

    // Undo takes back exactly the last rally, every time.
    for (int left = 5; left > 0; --left) {
        std::vector<bool> expected = setPointWinners(match, 1);
        expected.pop_back();
        match.undoLastEventOfSet(1);
        EXPECT_EQ(setPointWinners(match, 1), expected) << left;
    }
}

TEST_F(MatchRulesTest, MixedLocalAndUtcTimestampsOrderByTheirInstant)
{
    const DateTime local = DateTime::fromParts(2025, 11, 14, 20, 30, 0);
    const DateTime utc = local.toUtc();
    point(1, GenericKind::oppPoint, local.addSecs(2));
    point(1, GenericKind::ourPoint, utc.addSecs(1));
    act(1, Skill::attack, Evaluation::error, 1, utc.addSecs(3));
    point(1, GenericKind::oppError, local);
    EXPECT_EQ(setPointWinners(match, 1), winnersOf("WWLL"));
}

// Rotation and serving side after each rally, and the points credited to each
// rotation, with the serve first on either side. The live screen asks after every
// rally, so each case is checked rally by rally.
TEST_F(MatchRulesTest, RotationServeAndPointsByRotationRallyByRally)
{
    struct Case {
        const char* name;
        bool firstServe;
        int manualRotation;
        std::string winners;
        std::vector<RotationState> after;  // after each rally
        PointsByRotation points;
    };
    const std::vector<Case> cases = {
        {"we serve first", true, 0, "LWWLW",
         {{0, false}, {1, true}, {1, true}, {1, false}, {2, true}},
         {{0, {1, 1}}, {1, {1, 2}}}},
        {"they serve first", false, 0, "WWLLW",
         {{1, true}, {1, true}, {1, false}, {1, false}, {2, true}},
         {{0, {0, 1}}, {1, {2, 2}}}},
        {"they serve and keep winning", false, 0, "LLL",
         {{0, false}, {0, false}, {0, false}},
         {{0, {3, 0}}}},
        {"we serve and keep winning", true, 0, "WWW",
         {{0, true}, {0, true}, {0, true}},
         {{0, {0, 3}}}},
        {"side-outs go round past six", true, 0, "LWLWLWLWLWLWLW",
         {{0, false}, {1, true}, {1, false}, {2, true}, {2, false}, {3, true}, {3, false},
          {4, true}, {4, false}, {5, true}, {5, false}, {6, true}, {6, false}, {7, true}},
         {{0, {2, 2}}, {1, {1, 1}}, {2, {1, 1}}, {3, {1, 1}}, {4, {1, 1}}, {5, {1, 1}}}},
        {"manual correction forward", true, 1, "LWWLW",
         {{1, false}, {2, true}, {2, true}, {2, false}, {3, true}},
         {{1, {1, 1}}, {2, {1, 2}}}},
        {"manual correction back, they serve first", false, -1, "WL",
         {{0, true}, {0, false}},
         {{5, {0, 1}}, {0, {1, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        addLineup(1, c.firstServe, c.manualRotation);
        // Before any rally: the first server and the corrected starting rotation.
        EXPECT_EQ(rotationOfSet(match, 1), (RotationState{c.manualRotation, c.firstServe}));
        EXPECT_TRUE(pointsByRotation(match, 1).empty());
        ASSERT_EQ(c.after.size(), c.winners.size());
        for (size_t i = 0; i < c.winners.size(); ++i) {
            rally(1, c.winners[i]);
            EXPECT_EQ(rotationOfSet(match, 1), c.after[i]) << "after rally " << i + 1;
        }
        EXPECT_EQ(setPointWinners(match, 1), winnersOf(c.winners));
        EXPECT_EQ(pointsByRotation(match, 1), c.points);
        EXPECT_EQ(matchPointsByRotation(match), c.points);
    }
}

// Each action keeps the rotation it was recorded in (rotationKey of rotationOfSet at
// that moment). The statistics must credit every rally to that same rotation, also
// when the scout corrected the rotation by hand, and the rotation's six must be the
// players the action's zone was taken from.
TEST_F(MatchRulesTest, ActionRotationsAgreeWithPointsByRotationUnderAManualCorrection)
{
    for (int manual : {0, 2, -3}) {
        SCOPED_TRACE(manual);
        reset();
        addLineup(1, false, manual);
        const std::string sequence = "WLLWWLWWWLLWLW";
        std::map<int, RotationPoints> byRecordedIndex;
        for (char c : sequence) {
            const RotationState now = rotationOfSet(match, 1).value();
            const bool won = c == 'W';
            const qint64 scorer = match.lineups.front().rotatedZones(now.rotation)[3];  // zone 4
            auto action = act(1, Skill::attack, won ? Evaluation::perfect : Evaluation::error, scorer);
            action->zone = match.lineups.front().zoneOf(scorer, now.rotation, {}, now.weServe);
            action->rotationIndex = rotationKey(now.rotation);
            EXPECT_EQ(action->zone, 4);
            ++(won ? byRecordedIndex[*action->rotationIndex].us : byRecordedIndex[*action->rotationIndex].them);
        }
        EXPECT_EQ(pointsByRotation(match, 1), byRecordedIndex);
    }
}

TEST_F(MatchRulesTest, WithoutALineupOnlyTheScoreIsDerived)
{
    rallies(1, "WWL");
    EXPECT_EQ(rotationOfSet(match, 1), std::nullopt);
    EXPECT_TRUE(pointsByRotation(match, 1).empty());
    EXPECT_TRUE(ralliesOnCourtInSet(match, 1).empty());
    EXPECT_TRUE(matchPointsByRotation(match).empty());
    EXPECT_EQ(derivedSetScore(match, 1), (SetScore{2, 1}));
    EXPECT_EQ(setPointWinners(match, 1), winnersOf("WWL"));

    // A lineup without any rally yet: rotation known, nothing counted.
    addLineup(2, false, 4);
    act(2, Skill::reception, Evaluation::perfect);
    EXPECT_EQ(rotationOfSet(match, 2), (RotationState{4, false}));
    EXPECT_TRUE(pointsByRotation(match, 2).empty());
    EXPECT_TRUE(ralliesOnCourtInSet(match, 2).empty());
}

TEST_F(MatchRulesTest, MatchPointsAddEveryLineupSetOnce)
{
    addLineup(1, true);
    rallies(1, "LWW");  // key 0: them 1, us 1; key 1: us 1
    addLineup(2, false);
    rallies(2, "WLLW");  // key 0: us 1; key 1: them 2, us 1
    rallies(3, "WWWWW");  // no lineup: not counted
    const PointsByRotation expected = {{0, {1, 2}}, {1, {2, 2}}};
    EXPECT_EQ(matchPointsByRotation(match), expected);

    // A second lineup for set 1 (a damaged or merged document) reads like the first
    // and does not count that set twice.
    match.lineups.push_back(match.lineups.front());
    EXPECT_EQ(matchPointsByRotation(match), expected);
}

TEST_F(MatchRulesTest, RalliesOnCourtFollowSubstitutionsByTheRallyTheyHappenedAt)
{
    struct Case {
        const char* name;
        std::vector<SubEvent> subs;
        RalliesOnCourt expected;  // over 10 rallies
    };
    const std::vector<Case> cases = {
        {"no substitution", {}, {{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}}},
        {"in from the fourth rally", {{4, kBench1, 3}},
         {{1, 10}, {2, 10}, {3, 10}, {4, 3}, {5, 10}, {6, 10}, {kBench1, 7}}},
        {"before the first rally", {{1, kBench1, 0}},
         {{kBench1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}}},
        {"after the last rally", {{1, kBench1, 10}},
         {{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}}},
        {"out and back in", {{2, kBench1, 2}, {kBench1, 2, 6}},
         {{1, 10}, {2, 6}, {3, 10}, {4, 10}, {5, 10}, {6, 10}, {kBench1, 4}}},
        {"recorded out of order, applied by rally", {{kBench1, kBench2, 7}, {5, kBench1, 4}},
         {{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 4}, {6, 10}, {kBench1, 3}, {kBench2, 3}}},
        {"equal rallies keep recorded order", {{3, kBench1, 5}, {kBench1, kBench2, 5}},
         {{1, 10}, {2, 10}, {3, 5}, {4, 10}, {5, 10}, {6, 10}, {kBench2, 5}}},
        {"out not on court is skipped", {{kBench2, kBench1, 1}},
         {{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}}},
        {"a player entering who is already on court counts once", {{6, 1, 5}},
         {{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        Lineup& l = addLineup(1);
        l.subs = c.subs;
        l.liberos = {LiberoSlot{kLibero, {}}};
        rallies(1, "WLWWLLWLW");
        act(1, Skill::reception, Evaluation::error, kLibero);  // a rally decided by the libero counts for the six
        const RalliesOnCourt onCourt = ralliesOnCourtInSet(match, 1);
        EXPECT_EQ(onCourt, c.expected);
        EXPECT_FALSE(onCourt.contains(kLibero));
    }
}

TEST_F(MatchRulesTest, SubstitutionAtIsTheRallyCountOfTheLiveScreen)
{
    // The live screen records a substitution with at = rallies played so far; the
    // entering player is then counted for every later rally and no earlier one.
    Lineup& l = addLineup(1);
    rallies(1, "WLW");
    ASSERT_TRUE(l.substitute(4, kBench1, int(setPointWinners(match, 1).size())));
    rallies(1, "LL");
    const RalliesOnCourt onCourt = ralliesOnCourtInSet(match, 1);
    EXPECT_EQ(onCourt.at(4), 3);
    EXPECT_EQ(onCourt.at(kBench1), 2);
    EXPECT_EQ(onCourt.at(1), 5);
}

} // namespace
