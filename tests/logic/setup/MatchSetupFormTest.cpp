/*
 * Exercises the match setup form from opening to the finished match. A form starts empty for a new
 * match or filled from a stored one, is edited through its fields, addPlayer, removePlayer and
 * swap, and start() then gives either a refusal or a match with a report on relinked actions. The
 * form stays usable after start(), so several tests change it and start again. The last tests
 * cover the score summary and the date label, which work on rows and dates alone.
 */
#include "logic/setup/MatchSetupForm.h"

#include "logic/setup/SetupDateLabel.h"
#include "logic/setup/SetupSummary.h"

#include <gtest/gtest.h>

namespace {

// Carries data the form has to bring through an edit, such as ids, video link, extra keys, events
// and a lineup. Set scores are 25 to 20 + i, so three sets give 25-20, 25-21 and 25-22. With seven
// sets the sixth is 25-25 and the seventh 25-26, which does no harm where only the rows are
// counted.
Match storedMatch(int setCount)
{
    Match m;
    m.id = 42;
    m.uid = QStringLiteral("8f0c5c7e-4a3b-4d5e-9f10-112233445566");
    m.teamId = QStringLiteral("t1");
    m.eventId = QStringLiteral("ev1");
    m.videoUrl = QStringLiteral("https://youtu.be/abc");
    m.ourTeamName = QStringLiteral("Volley Club");
    m.opponentName = QStringLiteral("Rivals");
    m.myTeamIsHome = true;
    m.date = DateTime::fromParts(2025, 10, 3, 20, 30);
    m.liveScouting = true;
    m.extra = Json::object({ { "later", "kept" } });
    m.players = { Player(1, QStringLiteral("Rossi"), 7), Player(2, QStringLiteral("Bianchi"), 9) };
    for (int i = 0; i < setCount; ++i)
        m.sets.push_back(
            MatchSet { i + 1, 25, 20 + i, i == 0 ? std::optional<QString>(QStringLiteral("good")) : std::nullopt });
    // A swap turns ourPoint into oppPoint and oppError into ourError, so this pair covers both
    // directions. Only the first event has a video second, which must survive the swap as well.
    m.genericEvents = { GenericEvent { GenericKind::ourPoint, DateTime::fromParts(2025, 10, 3, 20, 40), 1, 12 },
        GenericEvent { GenericKind::oppError, DateTime::fromParts(2025, 10, 3, 20, 41), 1, std::nullopt } };
    Lineup lineup;
    lineup.setId = 1;
    lineup.start = { 1, 2, 3, 4, 5, 6 };
    m.lineups = { lineup };
    return m;
}

TEST(MatchSetupFormTest, AStoredMatchOpensWithAtLeastFiveRows)
{
    // Three stored sets fill rows 0 to 2 and the form pads up to five. Five is a minimum and not a
    // limit: seven stored sets keep their seven rows.
    const MatchSetupForm three = MatchSetupForm::forMatch(storedMatch(3));
    ASSERT_EQ(three.rows.size(), 5u);
    EXPECT_EQ(three.rows[0], (SetupRow { QStringLiteral("25"), QStringLiteral("20"), QStringLiteral("good") }));
    EXPECT_EQ(three.rows[4], SetupRow {});
    EXPECT_TRUE(three.liveScouting);
    EXPECT_EQ(three.players.size(), 2u);

    EXPECT_EQ(MatchSetupForm::forMatch(storedMatch(7)).rows.size(), 7u);
    EXPECT_EQ(MatchSetupForm::forNewMatch(DateTime::fromParts(2025, 1, 1)).rows.size(), 5u);
}

TEST(MatchSetupFormTest, ANewMatchIsBuiltFromTheForm)
{
    MatchSetupForm form = MatchSetupForm::forNewMatch(DateTime::fromParts(2025, 11, 14, 21, 0));
    form.homeName = QStringLiteral("  Volley Club ");
    form.awayName = QStringLiteral("Rivals");
    form.addPlayer(QStringLiteral("Rossi"), QStringLiteral("7"), 900);
    // This is an official match, so the scores must pass the set rules: three sets won to 25 with
    // a lead of at least two, then two unplayed rows.
    form.rows[0] = SetupRow { QStringLiteral("25"), QStringLiteral("20"), QStringLiteral(" ok ") };
    form.rows[1] = SetupRow { QStringLiteral("25"), QStringLiteral("22"), {} };
    form.rows[2] = SetupRow { QStringLiteral("25"), QStringLiteral("18"), {} };
    form.trackTrajectories = true;

    const MatchSetupStart start = form.start();
    ASSERT_FALSE(start.refusal);
    const Match& m = start.match;
    EXPECT_FALSE(m.id);
    EXPECT_FALSE(m.uid);
    // The flag is an optional, so this expects that no side was recorded at all, not that the team
    // plays away.
    EXPECT_FALSE(m.myTeamIsHome);
    EXPECT_EQ(m.ourTeamName, QStringLiteral("  Volley Club ")); // as typed
    // The two rows left at 0-0 are kept, because the first five rows are saved even when unplayed.
    EXPECT_EQ(m.sets.size(), 5u);
    EXPECT_EQ(m.sets[0].notes, QStringLiteral("ok"));
    EXPECT_TRUE(m.sets[4].isZeroZero());
    EXPECT_TRUE(m.trackTrajectories);
    EXPECT_FALSE(m.isFriendly);
    EXPECT_EQ(m.date, DateTime::fromParts(2025, 11, 14, 21, 0));
    ASSERT_EQ(m.players.size(), 1u);
    EXPECT_TRUE(m.genericEvents.empty());
    EXPECT_FALSE(start.relink.anyLost());
}

TEST(MatchSetupFormTest, WithNoTeamYetANewMatchRecordsTheUsersSide)
{
    // The flag is recorded only when firstTeam is set: true as typed, false after a swap. In the
    // third case the swap must not invent a flag.
    struct Case {
        bool firstTeam, swapped;
        std::optional<bool> myTeamIsHome;
    };
    for (const Case c : { Case { true, false, true }, Case { true, true, false }, Case { false, true, std::nullopt } }) {
        MatchSetupForm form = MatchSetupForm::forNewMatch(DateTime::fromParts(2025, 11, 14, 21, 0));
        form.homeName = QStringLiteral("Volley Club");
        form.awayName = QStringLiteral("Rivals");
        form.addPlayer(QStringLiteral("Rossi"), QStringLiteral("7"), 900);
        form.firstTeam = c.firstTeam;
        if (c.swapped)
            form.swap();
        const Match m = form.start().match;
        // The streamed flags tell which case failed, for example 11 for firstTeam with a swap.
        EXPECT_EQ(m.myTeamIsHome, c.myTeamIsHome) << c.firstTeam << c.swapped;
        // After the swap the club's name sits on the away side and the flag is false, so looking
        // up the name through the flag must still give the same club.
        if (c.firstTeam)
            EXPECT_EQ(m.myTeamNameFromMySide(), QStringLiteral("Volley Club"));
    }
}

TEST(MatchSetupFormTest, ANewMatchOfATeamTakesItsNameUnlessBlankAndItsRoster)
{
    TeamPlayer seven;
    seven.firstName = QStringLiteral("Anna");
    seven.lastName = QStringLiteral("Rossi");
    seven.number = 7;
    for (const QString& name : { QStringLiteral("Volley Club"), QStringLiteral("   ") }) {
        TeamProfile team;
        team.teamName = name;
        team.players = { seven };
        MatchSetupForm form = MatchSetupForm::forNewMatch(DateTime::fromParts(2025, 11, 14, 21, 0));
        form.startFromTeam(team, 900);
        // A real team name is copied as it stands. A name of three spaces counts as blank and
        // leaves the home field empty for the user to fill.
        EXPECT_EQ(form.homeName, name.trimmed().isEmpty() ? QString() : name);
        ASSERT_EQ(form.players.size(), 1u);
        EXPECT_EQ(form.players[0].name, QStringLiteral("Anna Rossi"));
        EXPECT_EQ(form.players[0].number, 7);
        EXPECT_TRUE(form.players[0].actions.empty());
    }
}

TEST(MatchSetupFormTest, NamesAndRosterAreRequiredButSpacesCountAsAName)
{
    MatchSetupForm form = MatchSetupForm::forNewMatch(DateTime::fromParts(2025, 11, 14));
    // Scores of a friendly are not checked, so the refusals below come from the names and the
    // roster alone.
    form.isFriendly = true;
    const SetupMessage needData { SetupMessageKey::needData };
    EXPECT_EQ(form.start().refusal, needData);
    // The name check looks for an empty text without trimming, so a single space is enough to
    // pass.
    form.homeName = QStringLiteral(" ");
    form.awayName = QStringLiteral("Rivals");
    EXPECT_EQ(form.start().refusal, needData); // no players yet
    form.addPlayer(QStringLiteral("Rossi"), QStringLiteral("7"), 1);
    EXPECT_FALSE(form.start().refusal);
    // The form passed just before; each start() checks the current fields again and does not
    // remember the earlier success.
    form.awayName.clear();
    EXPECT_EQ(form.start().refusal, needData);
}

TEST(MatchSetupFormTest, EditingKeepsTheMatchIdentityAndItsData)
{
    const Match stored = storedMatch(3);
    MatchSetupForm form = MatchSetupForm::forMatch(stored);
    form.isFriendly = true;
    // Most of the values compared below have no field the test touches, so they must come from the
    // stored match and not be rebuilt from what the form shows.
    const Match m = form.start().match;
    EXPECT_EQ(m.id, stored.id);
    EXPECT_EQ(m.uid, stored.uid);
    EXPECT_EQ(m.teamId, stored.teamId);
    EXPECT_EQ(m.eventId, stored.eventId);
    EXPECT_EQ(m.videoUrl, stored.videoUrl);
    EXPECT_EQ(m.lineups, stored.lineups);
    EXPECT_EQ(m.extra, stored.extra);
    EXPECT_EQ(m.genericEvents, stored.genericEvents);
    EXPECT_EQ(m.myTeamIsHome, true);
}

TEST(MatchSetupFormTest, ASwapMirrorsTheSidesAndASecondSwapRestoresThem)
{
    const Match stored = storedMatch(3);
    MatchSetupForm form = MatchSetupForm::forMatch(stored);
    form.isFriendly = true;
    // The stored match has both a home flag and generic events here. The test with neither of them
    // expects no notice.
    EXPECT_TRUE(form.swapNeedsNotice());

    form.swap();
    EXPECT_TRUE(form.swapped);
    // Building a match must leave the form as it is, because the same form is swapped back and
    // started again below.
    const Match once = form.start().match;
    EXPECT_EQ(once.ourTeamName, QStringLiteral("Rivals"));
    EXPECT_EQ(once.opponentName, QStringLiteral("Volley Club"));
    EXPECT_EQ(once.myTeamIsHome, false);
    // Only the points change sides, 25-20 becoming 20-25; the set number and the note stay.
    EXPECT_EQ(once.sets[0], (MatchSet { 1, 20, 25, QStringLiteral("good") }));
    ASSERT_EQ(once.genericEvents.size(), 2u);
    EXPECT_EQ(once.genericEvents[0].kind, GenericKind::oppPoint);
    EXPECT_EQ(once.genericEvents[0].videoSeconds, 12);
    EXPECT_EQ(once.genericEvents[0].timestamp, stored.genericEvents[0].timestamp);
    EXPECT_EQ(once.genericEvents[1].kind, GenericKind::ourError);

    form.swap();
    EXPECT_FALSE(form.swapped);
    const Match twice = form.start().match;
    EXPECT_EQ(twice.ourTeamName, stored.ourTeamName);
    EXPECT_EQ(twice.myTeamIsHome, true);
    ASSERT_EQ(twice.sets.size(), 5u); // the two unplayed rows are saved 0-0
    // The stored match has three sets and the result five, so only the first three can be
    // compared.
    EXPECT_EQ(std::vector<MatchSet>(twice.sets.begin(), twice.sets.begin() + 3), stored.sets);
    EXPECT_EQ(twice.genericEvents, stored.genericEvents);
}

TEST(MatchSetupFormTest, ASwapLeavesAnAbsentHomeFlagAbsent)
{
    Match stored = storedMatch(1);
    stored.myTeamIsHome.reset();
    stored.genericEvents.clear();
    MatchSetupForm form = MatchSetupForm::forMatch(stored);
    EXPECT_FALSE(form.swapNeedsNotice());
    form.isFriendly = true;
    // A plain negation of the flag would not do here: an absent flag has no opposite and must stay
    // absent.
    form.swap();
    EXPECT_FALSE(form.start().match.myTeamIsHome);
}

TEST(MatchSetupFormTest, EditingReLinksActionsAndRebuildsTheActionList)
{
    Match stored = storedMatch(1);
    // One action per player, timed by id: 20:32 for player 1 and 20:33 for player 2. The loop
    // takes references, so the actions end up in the stored match itself.
    for (Player& p : stored.players) {
        auto a = std::make_shared<VolleyballAction>();
        a->playerId = p.id;
        a->timestamp = DateTime::fromParts(2025, 10, 3, 20, 31 + int(p.id));
        p.actions.push_back(a);
    }
    // The match-wide list is filled from the players' lists, so it must be synced after actions
    // are pushed onto players directly.
    stored.syncAllActionsFromPlayers();

    MatchSetupForm form = MatchSetupForm::forMatch(stored);
    form.isFriendly = true;
    // Removal goes by position. Once the first player is gone the second moves to index 0, which
    // is why both calls pass 0.
    form.removePlayer(0); // #7 Rossi
    form.removePlayer(0); // #9 Bianchi
    // The clock value 1 equals the id of the removed Rossi. Ids of stored players must stay
    // reserved after their removal, or old and new player could not be told apart when relinking.
    ASSERT_EQ(form.addPlayer(QStringLiteral("Nuovo"), QStringLiteral("7"), 1).outcome, AddPlayerResult::Outcome::added);

    const MatchSetupStart start = form.start();
    ASSERT_EQ(start.match.players.size(), 1u);
    const qint64 newId = start.match.players[0].id;
    EXPECT_NE(newId, 1); // the stored #7's id is not handed out again
    // Of the two stored actions, the one of #7 goes to the new #7. The one of #9 finds no player
    // with its number, leaves the list and is counted as lost.
    ASSERT_EQ(start.match.allActions.size(), 1u);
    EXPECT_EQ(start.match.allActions[0]->playerId, newId);
    // Compares addresses: both lists must share one object, otherwise a later change through one
    // would not show in the other.
    EXPECT_EQ(start.match.allActions[0].get(), start.match.players[0].actions[0].get());
    EXPECT_EQ(start.relink.lostActions, 1);
    EXPECT_EQ(start.relink.lostLabels, QStringList { QStringLiteral("#9 Bianchi") });
}

TEST(MatchSetupFormTest, TheMyTeamButtonFollowsTheTypedNames)
{
    MatchSetupForm form = MatchSetupForm::forNewMatch(DateTime::fromParts(2025, 1, 1));
    form.homeName = QStringLiteral("Rivals");
    // The team is typed on the away side with other capitals and extra spaces, so the match
    // ignores case and outer spaces on both texts.
    form.awayName = QStringLiteral("  volley CLUB ");
    EXPECT_TRUE(form.showMyTeamButton(QStringLiteral("Volley Club ")));
    EXPECT_FALSE(form.showMyTeamButton(std::nullopt));
    EXPECT_FALSE(form.showMyTeamButton(QStringLiteral("   ")));
    form.awayName = QStringLiteral("Other");
    EXPECT_FALSE(form.showMyTeamButton(QStringLiteral("Volley Club")));
    form.homeName = QString();
    form.awayName = QString();
    // Two empty fields equal an empty team name as text, yet an empty name must not count as a
    // match.
    EXPECT_FALSE(form.showMyTeamButton(QString()));
}

TEST(SetupSummaryTest, ShowsPlayedRowsWithTotalsAndWinners)
{
    std::vector<SetupRow> rows(5);
    // With no row played there is nothing to pick out, so all five rows are shown, with "-" for
    // each 0.
    SetupSummary all = SetupSummary::of(rows);
    EXPECT_EQ(all.shownRows, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ(all.home[0], (SetupSummaryCell { QStringLiteral("-"), false }));

    rows[1] = SetupRow { QStringLiteral("25"), QStringLiteral("25"), {} };
    rows[3] = SetupRow { QStringLiteral("0"), QStringLiteral("3"), {} };
    rows[4] = SetupRow { QString(), QStringLiteral("0"), {} };
    const SetupSummary s = SetupSummary::of(rows);
    // shownRows holds row indexes, while home and away are indexed by position in it: entry 0 is
    // row 1 and entry 1 is row 3. Row 4 is left out because an empty text counts as 0.
    EXPECT_EQ(s.shownRows, (std::vector<int> { 1, 3 }));
    EXPECT_EQ(s.home[0], (SetupSummaryCell { QStringLiteral("25"), false })); // a tie highlights nobody
    EXPECT_EQ(s.away[0], (SetupSummaryCell { QStringLiteral("25"), false }));
    EXPECT_EQ(s.home[1], (SetupSummaryCell { QStringLiteral("-"), false }));
    EXPECT_EQ(s.away[1], (SetupSummaryCell { QStringLiteral("3"), true }));
    // Totals add the played rows: 25 + 0 for home and 25 + 3 for away.
    EXPECT_EQ(s.homeTotal, 25);
    EXPECT_EQ(s.awayTotal, 28);

    rows = std::vector<SetupRow>(5);
    rows[2].home = QString(); // an emptied field shows empty, only "0" reads "-"
    const SetupSummary emptied = SetupSummary::of(rows);
    // No row has points here, so all are shown and index 2 is row 2 itself.
    EXPECT_EQ(emptied.home[2].text, QString());
    EXPECT_EQ(emptied.homeTotal, 0);
}

TEST(SetupDateLabelTest, TodayAndTheTimeOfDay)
{
    // The current day is passed in, so the result does not depend on when the test runs.
    const QDate today(2025, 11, 14);
    const QString pattern = QStringLiteral("dd/MM/yyyy");
    // A time of 00:00 is taken as no time given, so the label shows the date alone.
    const SetupDateLabel midnight = SetupDateLabel::of(DateTime::fromParts(2025, 11, 14), today, pattern);
    EXPECT_TRUE(midnight.isToday);
    EXPECT_EQ(midnight.text, QStringLiteral("14/11/2025"));
    EXPECT_EQ(SetupDateLabel::of(DateTime::fromParts(2025, 11, 14, 20, 30), today, pattern).text,
        QStringLiteral("14/11/2025  20:30"));
    // The pattern shapes only the date; the time is appended after two spaces as 09:05, with
    // leading zeros.
    const SetupDateLabel other
        = SetupDateLabel::of(DateTime::fromParts(2026, 2, 3, 9, 5), today, QStringLiteral("MM/dd/yyyy"));
    EXPECT_FALSE(other.isToday);
    EXPECT_EQ(other.text, QStringLiteral("02/03/2026  09:05"));
}

} // namespace
