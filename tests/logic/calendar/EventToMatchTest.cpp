/*
 * Tests the way from a calendar event to a planned match, in two stages. First the conversion
 * alone: start time, sides, ids and the roster taken from a team profile. Then addEventToArchive
 * against a database opened for each test, where the event id links the stored match to its event
 * and keeps a second request from storing another. The results for wrong type, missing team and
 * refused writes are told apart, and the refusals must leave no match behind.
 */
#include "logic/calendar/EventToMatch.h"

#include "core/Clock.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "support/TestEnvironment.h"

namespace {

// Each player gets a newly made id; the match does not take it over but numbers its players
// itself.
TeamPlayer rosterPlayer(const QString& first, const QString& last, int number, QStringList roles = {})
{
    TeamPlayer p;
    p.id = TeamPlayer::newPlayerId();
    p.firstName = first;
    p.lastName = last;
    p.number = number;
    p.roles = std::move(roles);
    return p;
}

ScheduleEvent matchEvent(const QString& id, std::optional<QString> opponent, bool home, std::optional<QString> start)
{
    ScheduleEvent e;
    e.id = id;
    e.type = EventType::match;
    e.date = DateTime::fromParts(2026, 3, 14);
    e.opponent = std::move(opponent);
    e.isHome = home;
    e.startTime = std::move(start);
    return e;
}

class EventToMatchTest : public VkTest {
protected:
    void SetUp() override
    {
        // The demo and read-only modes are reset before the database opens, because either one
        // left on by an earlier test would make addEventToArchive fail. If init() fails, the
        // assertion ends the test before its body runs.
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, closing the database before the base class cleans up its
        // environment.
        DatabaseManager::close();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    // Saves a team through the service and returns it with the id it was given. addEventToArchive
    // takes no team argument, so a test that expects a stored match needs this call first. The
    // name given to create() is a placeholder that the save replaces, which also allows names made
    // of spaces.
    TeamProfile activeTeam(const QString& name, QList<TeamPlayer> players = {})
    {
        std::optional<TeamProfile> team = TeamsService::create(QStringLiteral("x"));
        EXPECT_TRUE(team.has_value());
        team->teamName = name;
        team->players = std::move(players);
        EXPECT_EQ(TeamsService::save(*team), WriteResult::saved);
        return *team;
    }

    // Looks matches up by event id, the same link that lets the archive recognise an event it
    // already holds.
    std::vector<Match> linked(const QString& eventId)
    {
        std::vector<Match> found;
        for (const Match& m : DatabaseManager::getAllMatches()) {
            if (m.eventId == eventId)
                found.push_back(m);
        }
        return found;
    }
};

TEST_F(EventToMatchTest, TheStartTimeIsAppliedOnlyWhenItIsATimeOfDay)
{
    // Either the whole text is a valid hour and minute or the match falls back to midnight. Single
    // digits are accepted, so "8:5" is 08:05, but a sign, a third part, hour 24 or minute 60
    // discards the time altogether: "18:30:00" gives 00:00, not 18:30.
    struct Case {
        std::optional<QString> start;
        int hour, minute;
    } const cases[] = {
        { QStringLiteral("20:30"), 20, 30 },
        { QStringLiteral("8:5"), 8, 5 },
        { std::nullopt, 0, 0 },
        { QStringLiteral("24:00"), 0, 0 },
        { QStringLiteral("18:60"), 0, 0 },
        { QStringLiteral("18:30:00"), 0, 0 },
        { QStringLiteral("-1:30"), 0, 0 },
        { QStringLiteral(""), 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.value_or(QStringLiteral("<none>")).toStdString());
        const DateTime at = EventToMatch::eventDateTime(matchEvent("e", {}, true, c.start));
        EXPECT_EQ(at, DateTime::fromParts(2026, 3, 14, c.hour, c.minute));
    }
}

TEST_F(EventToMatchTest, AnAwayMatchPutsTheOpponentOnTheHomeSide)
{
    const TeamProfile lions = TeamProfile::make(QStringLiteral(" Lions "), {}, QStringLiteral("t-lions"));
    const Match away = EventToMatch::matchFromEvent(matchEvent("e1", QStringLiteral(" Blue Stars "), false, QStringLiteral("20:30")), lions);
    EXPECT_EQ(away.date, DateTime::fromParts(2026, 3, 14, 20, 30));
    // ourTeamName holds the side playing at home, whichever team that is. For an away event it is
    // therefore the event's opponent, and myTeamIsHome being false tells that the user's own team
    // is in opponentName. Both names arrive with spaces around them and are trimmed.
    EXPECT_EQ(away.ourTeamName, QStringLiteral("Blue Stars"));
    EXPECT_EQ(away.opponentName, QStringLiteral("Lions"));
    EXPECT_EQ(away.myTeamIsHome, false);
    EXPECT_EQ(away.eventId, QStringLiteral("e1"));
    EXPECT_EQ(away.teamId, QStringLiteral("t-lions"));
    // The match has not been stored yet, so it has no id, but it already carries a uid.
    EXPECT_FALSE(away.id.has_value());
    EXPECT_TRUE(away.uid.has_value());
    EXPECT_TRUE(away.sets.empty());
    EXPECT_TRUE(away.isPlanned());

    ScheduleEvent home = matchEvent("e2", std::nullopt, true, std::nullopt);
    // The team id on the event takes precedence over that of the profile. The event e1 above had
    // none and got the profile's.
    home.teamId = QStringLiteral("t-event");
    const Match planned = EventToMatch::matchFromEvent(home, lions);
    EXPECT_EQ(planned.ourTeamName, QStringLiteral("Lions"));
    EXPECT_EQ(planned.opponentName, QString());
    EXPECT_EQ(planned.myTeamIsHome, true);
    EXPECT_EQ(planned.teamId, QStringLiteral("t-event"));
    EXPECT_NE(planned.uid, away.uid);
}

TEST_F(EventToMatchTest, TheFirstPlayerOfEachShirtNumberJoinsInNumberOrder)
{
    // Anna and Carla both wear 7; Anna is listed first, so Carla is left out. The roster is out of
    // number order on purpose. First and last name are trimmed separately, so " Dora" and "Dodici
    // " become "Dora Dodici".
    const TeamProfile team = TeamProfile::make(QStringLiteral("Lions"),
        { rosterPlayer("Anna", "Sette", 7, { QStringLiteral("Banda") }), rosterPlayer("Bea", "Tre", 3),
            rosterPlayer("Carla", "Doppia", 7), rosterPlayer(" Dora", "Dodici ", 12, { QStringLiteral("Libero") }) });
    const Match m = EventToMatch::matchFromEvent(matchEvent("e", QStringLiteral("X"), true, {}), team);
    ASSERT_EQ(m.players.size(), 3u);
    // Player ids count up from the current time in microseconds, in shirt number order. Reading
    // the clock here gives the same base only if it has not moved since the conversion.
    const qint64 base = Clock::nowMicros();
    const struct {
        qint64 id;
        const char* name;
        int number;
        QStringList roles;
    } expected[] = { { base, "Bea Tre", 3, {} }, { base + 1, "Anna Sette", 7, { QStringLiteral("Banda") } },
        { base + 2, "Dora Dodici", 12, { QStringLiteral("Libero") } } };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.players[i].id, expected[i].id);
        EXPECT_EQ(m.players[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(m.players[i].number, expected[i].number);
        EXPECT_EQ(m.players[i].roles, expected[i].roles);
        EXPECT_TRUE(m.players[i].actions.empty());
    }
}

TEST_F(EventToMatchTest, AMatchEventBecomesOneStoredPlannedMatch)
{
    const TeamProfile team = activeTeam(QStringLiteral("Lions"), { rosterPlayer("Anna", "Sette", 7) });
    const ScheduleEvent event = matchEvent("ev-1", QStringLiteral("Blue Stars"), false, QStringLiteral("20:30"));

    EXPECT_EQ(EventToMatch::addEventToArchive(event), EventArchiveResult::added);
    const std::vector<Match> stored = linked(QStringLiteral("ev-1"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].ourTeamName, QStringLiteral("Blue Stars"));
    EXPECT_EQ(stored[0].opponentName, QStringLiteral("Lions"));
    // The event names no team, so the id is that of the team saved at the start.
    EXPECT_EQ(stored[0].teamId, team.id);
    EXPECT_EQ(stored[0].date, DateTime::fromParts(2026, 3, 14, 20, 30));
    ASSERT_EQ(stored[0].players.size(), 1u);
    EXPECT_EQ(stored[0].players[0].name, QStringLiteral("Anna Sette"));
    EXPECT_TRUE(stored[0].isPlanned());

    // A second request finds it and stores nothing more.
    EXPECT_EQ(EventToMatch::addEventToArchive(event), EventArchiveResult::alreadyThere);
    EXPECT_EQ(linked(QStringLiteral("ev-1")).size(), 1u);
}

TEST_F(EventToMatchTest, NothingIsStoredWithoutAMatchEventOrANamedTeam)
{
    ScheduleEvent training = matchEvent("tr", QStringLiteral("X"), true, {});
    training.type = EventType::training;
    // There is no team yet either, so this also shows that the type is checked before the team.
    EXPECT_EQ(EventToMatch::addEventToArchive(training), EventArchiveResult::notAMatch);
    EXPECT_EQ(EventToMatch::addEventToArchive(matchEvent("m0", QStringLiteral("X"), true, {})), EventArchiveResult::noTeam);
    // A team whose name is only spaces counts as having no name.
    activeTeam(QStringLiteral("   "));
    EXPECT_EQ(EventToMatch::addEventToArchive(matchEvent("m1", QStringLiteral("X"), true, {})), EventArchiveResult::noTeam);
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
}

TEST_F(EventToMatchTest, AStoreThatWritesNothingIsAFailureNotAnAddedMatch)
{
    const TeamProfile team = activeTeam(QStringLiteral("Lions"));
    {
        // The guided tour's demo data answer "saved" without writing.
        DemoMode::Session demo;
        EXPECT_EQ(EventToMatch::addEventToArchive(matchEvent("d1", QStringLiteral("X"), true, {})), EventArchiveResult::failed);
    }
    // The demo session ended with the block above, as this entry has to be really stored for the
    // refresh to find it. Following a team with the id of the user's own team in follower mode is
    // what turns writing off here.
    GuestTeam followed;
    followed.teamId = team.id;
    followed.name = team.teamName;
    followed.mode = GuestMode::follower;
    ASSERT_EQ(GuestTeamsService::add(followed), WriteResult::saved);
    ReadOnlyMode::refresh();
    // Makes sure the failure expected next comes from read-only mode and not from some other
    // cause.
    ASSERT_TRUE(ReadOnlyMode::blocksWrites());
    EXPECT_EQ(EventToMatch::addEventToArchive(matchEvent("d2", QStringLiteral("X"), true, {})), EventArchiveResult::failed);
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
}

} // namespace
