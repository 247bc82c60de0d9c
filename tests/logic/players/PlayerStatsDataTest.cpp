/*
 * Checks how matches and calendar events are turned into one player's season figures. In matches
 * the player is found by shirt number, in the calendar by roster id, and the team name or a stored
 * flag settles the side. Most tests make matches with MatchBuilder and pass them straight to
 * PlayerStatsData::build; the last one saves a team, matches and an event and reads them back
 * through load. Totals are compared both with hand-counted values and with StatsEngine and the
 * match rules, so the page cannot drift from the statistics table.
 */
#include "logic/players/PlayerStatsData.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/persistence/TeamsService.h"
#include "logic/rules/MatchRules.h"
#include "logic/stats/StatsEngine.h"
#include "logic/stats/StatsFixtureMatch.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"

#include <gtest/gtest.h>

namespace {

using S = Skill;
using E = Evaluation;

// The key for attendance only. Matches are searched by the number 7, whatever id the player has
// there.
const QString kRosterId = QStringLiteral("p-7");

// A match of the user's team in which players are given by (id, number) and
// actions are appended one second apart.
struct MatchBuilder {
    Match m;
    // Raised before each use, so the first action falls one second after the match date and no two
    // share a timestamp.
    int seconds = 0;

    // Set 1 is created here because act() files actions under it by default; a test that uses set
    // 2 adds that set itself.
    MatchBuilder(int day, QString us = QStringLiteral("Volley KELM"), QString them = QStringLiteral("Olimpia"))
    {
        m.ourTeamName = std::move(us);
        m.opponentName = std::move(them);
        m.date = DateTime::fromParts(2025, 10, day, 20, 30);
        m.sets.push_back(MatchSet { 1, 0, 0, std::nullopt });
    }
    // Returns the builder so that calls can be chained. The id ties actions and lineups to the
    // player, while the number is what the figures are searched by.
    MatchBuilder& player(qint64 id, int number)
    {
        m.players.emplace_back(id, QStringLiteral("P%1").arg(id), number);
        return *this;
    }
    // Hands back the action held by the match, so a test can set its zone or trajectory afterwards
    // and build() will see the change.
    ActionPtr act(qint64 id, S skill, E rating, int set = 1)
    {
        VolleyballAction a;
        a.skill = skill;
        a.evaluation = rating;
        a.playerId = id;
        a.setId = set;
        a.timestamp = m.date.addSecs(++seconds);
        return m.addAction(a);
    }
};

// The day is in October 2025. No teamId is set, so a test that stores the event must assign one
// first.
ScheduleEvent event(const char* id, EventType type, int day, QList<PlayerAttendance> records)
{
    ScheduleEvent e;
    e.id = QString::fromUtf8(id);
    e.type = type;
    e.date = DateTime::fromParts(2025, 10, day);
    e.attendances = std::move(records);
    return e;
}

PlayerAttendance mark(const QString& id, AttendanceStatus status)
{
    return PlayerAttendance { id, status };
}

// The player's figures agree with the statistics table of the same matches: the
// roster player #7 is Rossi in the fixture match, and in a second match he plays
// under another id beside a teammate.
TEST(PlayerStatsData, AgreesWithTheStatisticsTableOfTheSameMatches)
{
    Match first = statsfixture::match();
    // Number 7 has id 40 here. The perfect attack of teammate 41 must not reach his figures.
    MatchBuilder second(20);
    second.player(40, 7).player(41, 10);
    second.act(40, S::serve, E::error);
    second.act(41, S::attack, E::perfect);
    second.act(40, S::block, E::perfect);
    second.act(40, S::reception, E::perfect);
    const std::vector<Match> matches { second.m, first };

    const PlayerStatsData data = PlayerStatsData::build(matches, {}, 7, kRosterId, QStringLiteral("Volley KELM"));
    ASSERT_EQ(data.matchCount, 2);
    int points = 0;
    int errors = 0;
    int actions = 0;
    SkillRatingCounts counts {};
    for (const Match& m : matches) {
        // The result of find_if is dereferenced without a check against end(), so every match in
        // this list must contain a number 7.
        const PlayerStatsLine line = StatsEngine::playerLine(*std::find_if(
            m.players.begin(), m.players.end(), [](const Player& p) { return p.number == 7; }));
        points += line.points;
        errors += line.errors;
        for (Skill s : kAllSkills) {
            actions += line.total(s);
            for (Evaluation r : kAllEvaluations)
                counts[size_t(skillIndex(s))][size_t(evaluationIndex(r))] += line.count(s, r);
        }
    }
    EXPECT_EQ(data.pointCount, points);
    EXPECT_EQ(data.errorCount, errors);
    EXPECT_EQ(data.actionCount, actions);
    EXPECT_EQ(data.skillCounts, counts);

    // Rows by date: the fixture match (8 November) comes after the October one.
    const PlayerStatsLine rossi = StatsEngine::playerLine(first.players[0]);
    EXPECT_EQ(data.matchRows[0].date, second.m.date);
    // Of his three actions the block scores the point and the serve is the error; the perfect
    // reception adds an action but no point.
    EXPECT_EQ(data.matchRows[0].points, 1);
    EXPECT_EQ(data.matchRows[0].errors, 1);
    EXPECT_EQ(data.matchRows[0].totalActions(), 3);
    EXPECT_EQ(data.matchRows[1].points, rossi.points);
    EXPECT_EQ(data.matchRows[1].errors, rossi.errors);
    EXPECT_EQ(data.matchRows[1].skillTotal(S::attack), rossi.total(S::attack));
    EXPECT_DOUBLE_EQ(data.skillEfficiency(S::attack), (2.0 - 1) / 5); // # # = / + , all in the fixture match
}

TEST(PlayerStatsData, EdgeCasesOfWhatCounts)
{
    struct Case {
        const char* what;
        std::function<void(MatchBuilder&)> fill;
        // The order of the expected numbers at the end of each case below.
        int matches, actions, points, errors, trajectories, zoneTotal, setsOnCourt;
    };
    const Trajectory shot { 0.2, 0.8, 0.6, 0.2 };
    const std::vector<Case> cases = {
        { "number worn but no action: the match does not count",
            [](MatchBuilder& b) {
                b.player(1, 7).player(2, 3);
                b.act(2, S::serve, E::perfect);
                b.m.lineups.push_back(Lineup {});
                b.m.lineups.back().setId = 1;
                // Player 1, who wears 7, is in the starting six, yet setsOnCourt stays 0 because a
                // match without an action of his is skipped as a whole.
                b.m.lineups.back().start = { 1, 2, 3, 4, 5, 6 };
            },
            0, 0, 0, 0, 0, 0, 0 },
        { "two players with the number: only the first counts",
            [](MatchBuilder& b) {
                // Counting both players would give three actions, two points and an error instead
                // of one action and one point.
                b.player(1, 7).player(2, 7);
                b.act(1, S::attack, E::perfect);
                b.act(2, S::attack, E::perfect);
                b.act(2, S::serve, E::error);
            },
            1, 1, 1, 0, 0, 0, 0 },
        { "the first with the number has no action: the match does not count",
            [](MatchBuilder& b) {
                b.player(1, 7).player(2, 7);
                b.act(2, S::attack, E::perfect);
            },
            0, 0, 0, 0, 0, 0, 0 },
        { "no lineup: actions count, nothing on court",
            [](MatchBuilder& b) {
                b.player(1, 7);
                b.act(1, S::attack, E::error);
            },
            1, 1, 0, 1, 0, 0, 0 },
        { "a perfect reception scores nothing, a reception error is an error",
            [](MatchBuilder& b) {
                b.player(1, 7);
                b.act(1, S::reception, E::perfect);
                b.act(1, S::reception, E::error);
            },
            1, 2, 0, 1, 0, 0, 0 },
        { "reception and block trajectories are kept; an attack without zone has no zone count",
            [shot](MatchBuilder& b) {
                b.player(1, 7);
                // Of the four actions the perfect block and the perfect attack score, giving 2
                // points. Three carry a trajectory, and just one attack has a zone, so zoneTotal
                // is 1.
                b.act(1, S::reception, E::plus)->trajectory = shot;
                b.act(1, S::block, E::perfect)->trajectory = shot;
                b.act(1, S::attack, E::minus);
                const ActionPtr zoned = b.act(1, S::attack, E::perfect);
                zoned->zone = 4;
                zoned->trajectory = shot;
            },
            1, 4, 2, 0, 3, 1, 0 },
    };
    for (const Case& c : cases) {
        MatchBuilder b(3);
        c.fill(b);
        const PlayerStatsData d = PlayerStatsData::build({ b.m }, {}, 7, kRosterId, QString());
        EXPECT_EQ(d.matchCount, c.matches) << c.what;
        EXPECT_EQ(int(d.matchRows.size()), c.matches) << c.what;
        EXPECT_EQ(d.actionCount, c.actions) << c.what;
        EXPECT_EQ(d.pointCount, c.points) << c.what;
        EXPECT_EQ(d.errorCount, c.errors) << c.what;
        EXPECT_EQ(int(d.trajectoryActions.size()), c.trajectories) << c.what;
        // Adding up zones 1 to 6 shows a stray count in any of them, not just in the zone a case
        // uses.
        int zoneTotal = 0;
        for (int zone = 1; zone <= 6; ++zone)
            zoneTotal += d.zoneAttackTotal(zone);
        EXPECT_EQ(zoneTotal, c.zoneTotal) << c.what;
        EXPECT_EQ(d.setsOnCourt, c.setsOnCourt) << c.what;
        // The one case with a lineup belongs to a match that does not count, so rallies stay 0
        // throughout.
        EXPECT_EQ(d.ralliesOnCourt, 0) << c.what;
    }
}

// Rallies on court are the match rules' own count, set by set; a set in which the
// player stood on court for no rally adds no set.
TEST(PlayerStatsData, OnCourtFiguresComeFromTheLineupsOfEachSet)
{
    MatchBuilder b(5);
    // Ids equal shirt numbers in this test, so 7 means the same player in the lineups, the actions
    // and the rally count.
    for (qint64 id = 1; id <= 8; ++id)
        b.player(id, int(id));
    b.m.sets.push_back(MatchSet { 2, 0, 0, std::nullopt });
    // Set 1: player 7 starts; three rallies. Set 2: player 7 on the bench; two rallies.
    Lineup one;
    one.setId = 1;
    one.start = { 7, 2, 3, 4, 5, 6 };
    Lineup two;
    two.setId = 2;
    two.start = { 1, 2, 3, 4, 5, 6 };
    // Counted per lineup instead of per set, this would give 2 sets and 6 rallies.
    b.m.lineups = { one, two, one }; // a second lineup of set 1 must not count twice
    // Each of these actions ends a rally: a perfect attack, a serve error and an attack error make
    // the three of set 1.
    b.act(7, S::attack, E::perfect, 1);
    b.act(2, S::serve, E::error, 1);
    b.act(7, S::attack, E::error, 1);
    b.act(1, S::attack, E::perfect, 2);
    b.act(1, S::serve, E::error, 2);

    const PlayerStatsData d = PlayerStatsData::build({ b.m }, {}, 7, kRosterId, QString());
    const int expected = ralliesOnCourtInSet(b.m, 1).at(7);
    // Fixes the rules' own count at 3, so the comparison below cannot pass with two equally wrong
    // numbers.
    EXPECT_EQ(expected, 3);
    EXPECT_EQ(d.setsOnCourt, 1);
    EXPECT_EQ(d.ralliesOnCourt, expected);
    // Attacks without a zone create no entry at all, not even one holding zeros.
    EXPECT_EQ(d.zoneAttackCounts.size(), 0u);
}

// The stored side wins over the names; without it the active team's name decides,
// ignoring case and outer spaces only.
TEST(PlayerStatsData, SideAndOpponentOfEachRow)
{
    // us and them fill ourTeamName and opponentName. When the player's team is the away side, the
    // opponent shown is therefore the us name.
    struct Case {
        const char* what;
        const char* teamName;
        const char* us;
        const char* them;
        std::optional<bool> stored;
        bool isHome;
        const char* opponent;
    };
    // With equal names on both sides the home side wins. In the renamed case neither name matches
    // New Name, so only the stored false can make the row away and pick Olimpia as opponent.
    const std::vector<Case> cases = {
        { "no active team", "", "Volley KELM", "Olimpia", std::nullopt, true, "Olimpia" },
        { "name of spaces only", "   ", "Volley KELM", "Olimpia", std::nullopt, true, "Olimpia" },
        { "our name", "Volley KELM", "Volley KELM", "Olimpia", std::nullopt, true, "Olimpia" },
        { "away by name, case and spaces ignored", "  volley kelm ", "Olimpia", "VOLLEY KELM", std::nullopt, false,
            "Olimpia" },
        { "a name that merely starts alike", "Volley", "Olimpia", "Volley KELM", std::nullopt, true, "Volley KELM" },
        { "both sides equal", "Derby", "Derby", "derby", std::nullopt, true, "derby" },
        { "stored away side after the team was renamed", "New Name", "Olimpia", "Old Name", false, false, "Olimpia" },
        { "stored home side beats an equal opponent name", "Olimpia", "Volley KELM", "Olimpia", true, true,
            "Olimpia" },
    };
    for (const Case& c : cases) {
        MatchBuilder b(9, QString::fromUtf8(c.us), QString::fromUtf8(c.them));
        b.m.myTeamIsHome = c.stored;
        b.player(1, 7).act(1, S::serve, E::plus);
        const PlayerStatsData d = PlayerStatsData::build({ b.m }, {}, 7, kRosterId, QString::fromUtf8(c.teamName));
        ASSERT_EQ(d.matchRows.size(), 1u) << c.what;
        EXPECT_EQ(d.matchRows[0].isHome, c.isHome) << c.what;
        EXPECT_EQ(d.matchRows[0].opponent, QString::fromUtf8(c.opponent)) << c.what;
    }
}

TEST(PlayerStatsData, AttendanceOfTrainingAndWeightsOnlyByRosterIdEarliestFirst)
{
    const QString other = QStringLiteral("p-9");
    // The weights session of the 20th is listed first but must come out last. Match and other
    // events are left out even with a mark for this player, and so are trainings that hold no mark
    // of his. The training of the 6th marks him twice, and the first mark, infortunio, is the one
    // kept.
    const QList<ScheduleEvent> events = {
        event("w", EventType::weights, 20, { mark(kRosterId, AttendanceStatus::assente) }),
        event("m", EventType::match, 2, { mark(kRosterId, AttendanceStatus::presente) }),
        event("o", EventType::other, 3, { mark(kRosterId, AttendanceStatus::presente) }),
        event("t-other", EventType::training, 4, { mark(other, AttendanceStatus::presente) }),
        event("t-none", EventType::training, 5, {}),
        event("t", EventType::training, 6,
            { mark(other, AttendanceStatus::assente), mark(kRosterId, AttendanceStatus::infortunio),
                mark(kRosterId, AttendanceStatus::presente) }),
    };
    const PlayerStatsData d = PlayerStatsData::build({}, events, 7, kRosterId, QString());
    EXPECT_EQ(d.matchCount, 0);
    EXPECT_TRUE(d.matchRows.empty());
    // Attendance alone is enough for the data not to be empty, even with no match played.
    EXPECT_FALSE(d.isEmpty());
    ASSERT_EQ(d.attendance.size(), 2u);
    EXPECT_EQ(d.attendance[0].date, DateTime::fromParts(2025, 10, 6));
    EXPECT_EQ(d.attendance[0].type, EventType::training);
    EXPECT_EQ(d.attendance[0].status, AttendanceStatus::infortunio);
    EXPECT_EQ(d.attendance[1].type, EventType::weights);
    EXPECT_EQ(d.attendance[1].status, AttendanceStatus::assente);
}

TEST(PlayerStatsData, ZoneFiguresAndRatiosWithoutActionsAreZero)
{
    MatchBuilder b(1);
    b.player(1, 7);
    // Three perfect attacks and one error in zone 2 give (3 - 1) / 4 = 0.5.
    for (E rating : { E::perfect, E::perfect, E::perfect, E::error })
        b.act(1, S::attack, rating)->zone = 2;
    b.act(1, S::attack, E::error)->zone = 6;
    // Zone 9 has no zone figures, but the attack still counts for the skill and makes the total
    // below 6, not 5.
    b.act(1, S::attack, E::plus)->zone = 9; // not a court zone
    const PlayerStatsData d = PlayerStatsData::build({ b.m }, {}, 7, kRosterId, QString());
    EXPECT_EQ(d.zoneAttackTotal(2), 4);
    EXPECT_DOUBLE_EQ(d.zoneAttackEfficiency(2), 0.5);
    EXPECT_DOUBLE_EQ(d.zoneAttackEfficiency(6), -1.0);
    EXPECT_EQ(d.zoneAttackTotal(9), 0);
    EXPECT_EQ(d.zoneAttackTotal(1), 0);
    // A zone or skill without actions has ratio 0, not the NaN that 0 / 0 would give.
    EXPECT_DOUBLE_EQ(d.zoneAttackEfficiency(1), 0.0);
    EXPECT_DOUBLE_EQ(d.skillEfficiency(S::serve), 0.0);
    EXPECT_DOUBLE_EQ(d.skillNegativity(S::serve), 0.0);
    // Negativity is the share of errors, two of six attacks. Efficacy below counts perfect and
    // plus together: (3 + 1) / 6.
    EXPECT_DOUBLE_EQ(d.skillNegativity(S::attack), 2.0 / 6);
    EXPECT_DOUBLE_EQ(d.skillEfficacy(S::attack), 4.0 / 6);
}

class PlayerStatsLoad : public StoreTest {
protected:
    // The base fixture is set up before the database is opened, and TearDown closes the database
    // before the base cleans up. If init fails, the fatal assertion keeps the test body from
    // running.
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
    }
    void TearDown() override
    {
        DatabaseManager::close();
        StoreTest::TearDown();
    }
};

// The stored season of the active team: its played matches (a planned fixture
// never counts), its calendar and its stored name for the side.
TEST_F(PlayerStatsLoad, ReadsTheActiveTeamsMatchesCalendarAndName)
{
    TeamPlayer rossi;
    rossi.id = kRosterId;
    rossi.firstName = QStringLiteral("Mario");
    rossi.lastName = QStringLiteral("Rossi");
    rossi.number = 7;
    TeamProfile team = TeamProfile::make(QStringLiteral("Volley KELM"), { rossi }, QStringLiteral("t1"));
    // The second argument makes t1 the active team, whose matches, calendar and name load() uses.
    ASSERT_EQ(TeamsService::replaceAll({ team }, QStringLiteral("t1")), WriteResult::saved);

    // The team plays as opponent, its name is in lower case and no side is stored, so isHome must
    // come from the name comparison.
    MatchBuilder away(12, QStringLiteral("Olimpia"), QStringLiteral("volley kelm"));
    away.m.teamId = QStringLiteral("t1");
    away.player(1, 7).act(1, S::attack, E::perfect);
    MatchBuilder planned(30);
    planned.m.teamId = QStringLiteral("t1");
    // The fixture is tied to an event and has number 7 in its squad but no actions; it must not
    // raise matchCount.
    planned.m.eventId = QStringLiteral("e9");
    planned.player(1, 7);
    MatchBuilder otherTeam(13);
    otherTeam.m.teamId = QStringLiteral("t2");
    // This player also wears 7, so a perfect serve leaking in from team t2 would change
    // matchCount.
    otherTeam.player(1, 7).act(1, S::serve, E::perfect);
    for (MatchBuilder* b : { &away, &planned, &otherTeam })
        ASSERT_EQ(DatabaseManager::saveMatch(b->m), WriteResult::saved);
    ScheduleEvent training = event("t", EventType::training, 14, { mark(kRosterId, AttendanceStatus::presente) });
    training.teamId = QStringLiteral("t1");
    ASSERT_EQ(ScheduleService::addOrUpdate(training), WriteResult::saved);

    const PlayerStatsData d = PlayerStatsData::load(rossi);
    // Fatal on purpose, since the next lines index matchRows[0].
    ASSERT_EQ(d.matchCount, 1);
    EXPECT_FALSE(d.matchRows[0].isHome);
    EXPECT_EQ(d.matchRows[0].opponent, QStringLiteral("Olimpia"));
    EXPECT_EQ(d.pointCount, 1);
    ASSERT_EQ(d.attendance.size(), 1u);
}

} // namespace
