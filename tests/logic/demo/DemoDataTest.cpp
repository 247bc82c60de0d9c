/*
 * Checks the ready-made demo data: a team, its matches, calendar events, training sheets and an
 * exercise catalogue. Dates are compared with the clock and texts with the language in effect, so
 * the expected values are offsets and Italian names unless a test adopts another language. The
 * parts refer to one another by id, name or opponent, and several checks compare two parts
 * directly. Other checks change one copy to show that later reads are not affected.
 */
#include "logic/demo/DemoData.h"

#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "support/TestEnvironment.h"

namespace {

// The adopted language outlives a single test, so it is reset after each one; otherwise the
// Italian texts expected elsewhere would depend on the order of the tests. The reset runs before
// the base class tears down its environment.
class DemoDataTest : public VkTest {
protected:
    void TearDown() override
    {
        AppLocale::reset();
        VkTest::TearDown();
    }

    // Sets won by each side, from the user's side.
    static std::pair<int, int> setsWon(const Match& m)
    {
        // Each comparison adds 1 or 0, so a set with equal scores counts for neither side.
        int mine = 0, theirs = 0;
        for (const MatchSet& s : m.sets) {
            const auto [a, b] = m.scoreFromMySide(s);
            mine += a > b;
            theirs += b > a;
        }
        return { mine, theirs };
    }
};

TEST_F(DemoDataTest, TeamShape)
{
    const TeamProfile team = DemoData::team();
    EXPECT_EQ(team.id, QStringLiteral("demo-team"));
    EXPECT_EQ(team.teamName, QStringLiteral("Mia Squadra")); // Italian until a language is adopted
    EXPECT_FALSE(team.label.has_value());
    ASSERT_EQ(team.players.size(), 6);
    // The team stores the captain's id, and the number is looked up from it: demo-p3 is the third
    // player, who wears 7.
    EXPECT_EQ(team.captainId, QStringLiteral("demo-p3"));
    EXPECT_EQ(team.captainNumber(), 7);
    const int numbers[] = { 1, 4, 7, 9, 12, 15 };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(team.players[i].number, numbers[i]);
        EXPECT_EQ(team.players[i].fullName(), QStringLiteral("Giocatore %1").arg(i + 1));
    }
    EXPECT_EQ(team.players[5].roles, (QStringList { "Banda", "Opposto" }));
    EXPECT_EQ(team.players[1].height, 1.94);
    // A certificate with 18 days left already counts as critical. It is the one expiry date on the
    // team; the loop below checks that the other five players have none.
    EXPECT_EQ(team.players[1].medCertStatus(), MedCertStatus::critical);
    EXPECT_EQ(team.players[1].medCertDaysLeft(), 18);
    for (int i : { 0, 2, 3, 4, 5 })
        EXPECT_FALSE(team.players[i].medCertExpiry.has_value());
    ASSERT_EQ(team.staff.size(), 2);
    EXPECT_EQ(team.staff[0].role, QStringLiteral("Allenatore"));
    EXPECT_EQ(team.staff[0].firstName, QStringLiteral("Allenatore"));
    EXPECT_EQ(team.staff[1].role, QStringLiteral("Preparatore atletico"));
    // The spotlight player is the captain, the same player checked at index 2 in every match
    // below.
    EXPECT_EQ(DemoData::spotlightPlayer().id, QStringLiteral("demo-p3"));
}

TEST_F(DemoDataTest, MatchesShape)
{
    const auto matches = DemoData::matches();
    // A fatal check, because the loop uses the same index on the two fixed tables of seven.
    ASSERT_EQ(matches.size(), 7u);
    // Oldest match first, so the ids from 1 to 7 follow the dates.
    const int daysAgo[] = { 42, 35, 28, 21, 14, 7, 2 };
    const std::pair<int, int> results[] = { { 3, 0 }, { 1, 3 }, { 3, 0 }, { 3, 1 }, { 0, 3 }, { 3, 0 }, { 3, 1 } };
    for (size_t i = 0; i < matches.size(); ++i) {
        const Match& m = matches[i];
        EXPECT_EQ(m.id, qint64(i + 1));
        // Compared to the microsecond: 42 days are 42 x 86,400,000,000. This needs a clock that
        // gives the same time here as when the matches were built.
        EXPECT_EQ(Clock::now().toMicrosSinceEpoch() - m.date.toMicrosSinceEpoch(), daysAgo[i] * 86400000000LL);
        EXPECT_EQ(setsWon(m), results[i]) << i;
        EXPECT_EQ(m.teamId, QStringLiteral("demo-team"));
        EXPECT_EQ(m.myTeamIsHome, true);
        EXPECT_FALSE(m.uid.has_value());
        EXPECT_FALSE(m.isFriendly || m.trackTrajectories || m.liveScouting);
        ASSERT_EQ(m.players.size(), 3u);
        EXPECT_EQ(m.players[2].number, 7);
        EXPECT_EQ(m.players[2].name, QStringLiteral("Giocatore 3"));
    }
    const Match& first = matches[0];
    EXPECT_EQ(first.allActions.size(), 19u);
    EXPECT_EQ(first.players[2].count(Skill::attack, Evaluation::perfect), 8);
    EXPECT_EQ(first.players[2].count(Skill::attack, Evaluation::error), 2);
    EXPECT_EQ(first.players[2].count(Skill::reception, Evaluation::perfect), 2);
    EXPECT_EQ(first.players[2].count(Skill::reception, Evaluation::plus), 2);
    EXPECT_EQ(first.players[0].total(Skill::serve), 2);
    EXPECT_EQ(first.players[1].count(Skill::block, Evaluation::perfect), 1);
    // Spread over the three sets in turn, one minute apart.
    for (size_t k = 0; k < first.allActions.size(); ++k) {
        // The remainder deals the actions out in turn: k = 0, 1, 2 go to sets 1, 2, 3 and k = 3 is
        // back at set 1. The last one, k = 18, also lands in set 1, 18 minutes after the start.
        EXPECT_EQ(first.allActions[k]->setId, int(k % 3) + 1);
        EXPECT_EQ(first.allActions[k]->timestamp, first.date.addSecs(60 * qint64(k)));
    }
    EXPECT_EQ(matches[6].sets.size(), 4u);
    EXPECT_EQ(matches[6].sets[3].ourScore, 15);
}

TEST_F(DemoDataTest, EachReadBuildsIndependentCopies)
{
    // Two reads are taken before the change, so the check on b would catch sets shared between
    // them. The third read comes after the change and would catch a kept list that is handed out
    // again.
    auto a = DemoData::matches();
    const auto b = DemoData::matches();
    a[0].sets[0].ourScore = 0;
    a[0].players[0].name = QStringLiteral("changed");
    EXPECT_EQ(b[0].sets[0].ourScore, 25);
    EXPECT_EQ(DemoData::matches()[0].players[0].name, QStringLiteral("Giocatore 1"));
}

TEST_F(DemoDataTest, CalendarSheetsAndCatalog)
{
    const DateTime today = Clock::now().startOfDay();
    const auto events = DemoData::events();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].type, EventType::training);
    // One day after today's midnight. The hour is not part of this date but a separate text,
    // checked on the next line.
    EXPECT_EQ(events[0].date, today.addSecs(86400));
    EXPECT_EQ(events[0].startTime, QStringLiteral("19:00"));
    EXPECT_EQ(events[1].type, EventType::match);
    // The coming opponent is the one from the oldest demo match, so the calendar and the match
    // list must change together.
    EXPECT_EQ(events[1].opponent, DemoData::matches()[0].opponentName);
    EXPECT_EQ(events[2].type, EventType::weights);
    EXPECT_EQ(events[2].weightsEndTime, QStringLiteral("19:30"));
    for (const ScheduleEvent& e : events) {
        EXPECT_EQ(e.teamId, QStringLiteral("demo-team"));
        EXPECT_TRUE(e.isHome);
        EXPECT_TRUE(e.attendances.isEmpty());
    }

    const auto sheets = DemoData::sheets();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].id, QStringLiteral("demo-sheet-1"));
    EXPECT_EQ(sheets[0].totalDurationMin, 90);
    EXPECT_EQ(sheets[0].blocks[0].phase, QStringLiteral("Riscaldamento"));
    EXPECT_EQ(sheets[0].blocks[1].exercises[0].durationSec, 480);
    EXPECT_EQ(sheets[1].type, SheetType::individual);
    EXPECT_EQ(sheets[1].playerId, QStringLiteral("demo-p2"));
    EXPECT_EQ(sheets[1].title, QStringLiteral("Programma pesi — Giocatore 2"));
    EXPECT_EQ(sheets[1].blocks[0].exercises[0].load, 60.0);
    EXPECT_FALSE(sheets[1].date.has_value());

    const auto catalog = DemoData::catalog();
    ASSERT_EQ(catalog.size(), 3);
    EXPECT_EQ(catalog[2].category, QStringLiteral("Pesi"));
    EXPECT_FALSE(catalog[1].material.has_value());
    // The sheet's exercise and the catalogue's first entry carry the same name; renaming one in
    // the demo data means renaming the other.
    EXPECT_EQ(catalog[0].name, sheets[0].blocks[1].exercises[0].name);
}

TEST_F(DemoDataTest, TextsFollowTheLanguageInEffect)
{
    // Each call after this builds its texts again in English. Texts prepared once and kept would
    // still be Italian here.
    AppLocale::adopt(QStringLiteral("en"));
    EXPECT_EQ(DemoData::team().players[0].firstName, QStringLiteral("Player"));
    EXPECT_EQ(DemoData::team().teamName, QStringLiteral("My Team"));
    EXPECT_EQ(DemoData::sheets()[1].title, QStringLiteral("Weights program — Player 2"));
    EXPECT_EQ(DemoData::team().staff[0].firstName, QStringLiteral("Coach"));
}

} // namespace
