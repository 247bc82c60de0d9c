/*
 * Checks how a season report turns matches and calendar events into wins, losses, result types and
 * attendance. Most tests build the report in memory from the shared samples, while the last two go
 * through the database, once with good data and once with a file overwritten by text. Many
 * expectations address matches, types and rows by position, so they rest on the order in which the
 * report sorts them.
 */
#include "logic/season/SeasonReport.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/season/SeasonFixture.h"
#include "support/Waits.h"

#include <QFile>

namespace {

using namespace seasonfixture;

class SeasonReportTest : public StoreTest {
protected:
    // Hands the samples straight to build, so no store has to be filled first. Tests that need
    // another team, or none, call build themselves.
    SeasonReport seeded() const { return SeasonReport::build(seasonfixture::team(), matches(), events()); }
};

TEST_F(SeasonReportTest, TheSeasonFiguresCountOnlyDecidedMatchesFromTheUsersSide)
{
    const SeasonReport report = seeded();
    // The match that names neither side as the team is not part of the report;
    // the rest are oldest first.
    QStringList opponents;
    // The opponent follows the user's side and not the stored column: Orsi is stored as
    // ourTeamName, yet is still the opponent here.
    for (const MatchSummary& m : report.matches())
        opponents << report.opponentForUser(m);
    EXPECT_EQ(opponents,
        QStringList({ "Lupi", "Orsi", "İzmir Şahinleri", "Abandoned", "Unplayed", "Lone set", "Friends", "Ankara" }));

    // 3-0, 1-3, 3-0 friendly, 3-0 decided; an official 2-1 (no side has three sets),
    // a friendly 1-1, 0-0 and a lone 10-10 set are not.
    EXPECT_EQ(report.decidedMatches(), 4);
    EXPECT_EQ(report.wins(), 3);
    EXPECT_EQ(report.losses(), 1);
    // Undecided matches stay out of the divisor: 3 wins in 4 decided matches give 0.75, where all
    // eight matches would give 0.375.
    EXPECT_DOUBLE_EQ(report.winRate(), 0.75);
    // The date passed in is a fallback. The seeded matches settle the label, so 2030 has no
    // effect; an empty report does use the date.
    EXPECT_EQ(report.seasonLabel(QDate(2030, 1, 1)), QStringLiteral("2025-2026"));

    struct Row {
        QString opponent;
        QString result;
        QString sets;
        QRgb colour;
    };
    // Rows are matched to report.matches() by index, so they must keep the same oldest-first
    // order. They cover the first six of the eight matches.
    const Row rows[] = {
        { "Lupi", "3-0", "25-20  25-18  25-10", SeasonReport::kWinColor },
        // Stored Home first with the team away: every pair is turned round.
        { "Orsi", "1-3", "20-25  25-23  22-25  19-25", SeasonReport::kLossColor },
        { "İzmir Şahinleri", "2-1", "25-20  15-25  15-10", SeasonReport::kNeutralColor },
        { "Abandoned", "1-1", "25-20  20-25", SeasonReport::kNeutralColor },
        { "Unplayed", "0-0", "", SeasonReport::kNeutralColor },
        { "Lone set", "0-0", "10-10", SeasonReport::kNeutralColor },
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const MatchSummary& m = report.matches()[i];
        EXPECT_EQ(report.opponentForUser(m), rows[i].opponent);
        // A level set counts for neither side, so the lone 10-10 gives 0-0, the same label as a
        // match without sets. The sets text below tells the two apart.
        EXPECT_EQ(report.resultForUser(m).label(), rows[i].result) << i;
        EXPECT_EQ(report.setsLabelForUser(m), rows[i].sets) << i;
        // The colour depends on whether the match is decided, not on who leads: 2-1 against İzmir
        // Şahinleri is ahead in sets but neutral, because an official match needs three.
        EXPECT_EQ(report.resultColor(m), rows[i].colour) << i;
    }
}

TEST_F(SeasonReportTest, ResultTypesAreTheUsualSixThenFurtherDecidedOnesCountedApartForFriendlies)
{
    const SeasonReport report = seeded();
    // The six usual results are listed even when no match ended that way, such as 3-2 here, so
    // their indexes stay fixed and further results follow from index 6.
    const std::vector<SeasonResultType> types = report.resultTypes();
    QStringList labels;
    for (const SeasonResultType& type : types)
        labels << type.label();
    // No "0-0", "1-1" or "2-1" type from the undecided matches.
    EXPECT_EQ(labels, QStringList({ "3-0", "3-1", "3-2", "2-3", "1-3", "0-3" }));
    EXPECT_EQ(types[0].color, 0xFF1B5E20u);
    EXPECT_EQ(types[5].color, 0xFF8B0000u);

    // Each entry is type index, friendly or not, and expected count. Index 0 is 3-0, with two
    // official matches and one friendly; index 4 is 1-3, the Orsi match; index 1 is 3-1, which did
    // not occur and counts zero.
    const std::tuple<int, bool, int> counts[] = {
        { 0, false, 2 }, { 0, true, 1 }, { 4, false, 1 }, { 4, true, 0 }, { 1, false, 0 } };
    for (const auto& [index, friendly, expected] : counts)
        EXPECT_EQ(report.countOfType(types[size_t(index)], friendly), expected)
            << labels[index].toStdString() << (friendly ? " friendly" : "");
}

TEST_F(SeasonReportTest, FurtherResultsSortWinsFirstThenByMarginThenBySetsWon)
{
    std::vector<MatchSummary> games;
    int day = 1;
    // The pairs are given out of order, and 2-0 comes twice, so the expected list below can come
    // neither from input order nor from one type per match.
    for (const auto& [ours, theirs] : std::vector<std::pair<int, int>> { { 1, 2 }, { 2, 0 }, { 0, 4 }, { 4, 2 },
             { 0, 2 }, { 4, 0 }, { 2, 0 } }) {
        std::vector<std::pair<int, int>> sets;
        // A pair such as 4-2 becomes four sets of 25-10 and then two of 10-25; the report has to
        // count them back into the label.
        for (int i = 0; i < ours; ++i)
            sets.push_back({ 25, 10 });
        for (int i = 0; i < theirs; ++i)
            sets.push_back({ 10, 25 });
        // Friendlies: of an official match only three sets decide.
        games.push_back(match(QStringLiteral("Us"), QStringLiteral("Them"), DateTime::fromParts(2025, 10, day++), sets,
            true, true));
    }
    const SeasonReport report = SeasonReport::build(std::nullopt, games, {});
    QStringList further;
    QList<QRgb> colours;
    const std::vector<SeasonResultType> types = report.resultTypes();
    // The first six types are the fixed ones, so the further results start at index 6.
    for (size_t i = 6; i < types.size(); ++i) {
        further << types[i].label();
        colours << types[i].color;
    }
    // Wins come first, then the larger margin, then more sets won. 4-2 and 2-0 both have a margin
    // of 2, so 4-2 leads. Losses also start with the largest margin: 4, 2, 1.
    EXPECT_EQ(further, QStringList({ "4-0", "4-2", "2-0", "0-4", "0-2", "1-2" }));
    EXPECT_EQ(colours, QList<QRgb>({ SeasonReport::kWinColor, SeasonReport::kWinColor, SeasonReport::kWinColor,
                           SeasonReport::kLossColor, SeasonReport::kLossColor, SeasonReport::kLossColor }));
    EXPECT_EQ(report.countOfType(types[8], true), 2); // "2-0" twice
}

TEST_F(SeasonReportTest, AttendanceCountsTrainingAndWeightsOnlyAndRowsOnlyForRosterPlayers)
{
    const SeasonReport report = seeded();
    ASSERT_TRUE(report.hasAttendance());
    const SeasonAttendance total = report.attendance();
    EXPECT_EQ(total.sessions, 3); // e1, e2, e6; e3 is empty, e4 and e5 are no sessions
    EXPECT_EQ(total.counts.present, 4); // a player no longer on the roster still counts here
    EXPECT_EQ(total.counts.absent, 1);
    EXPECT_EQ(total.counts.injured, 1);
    EXPECT_EQ(total.counts.ill, 1);
    // All four kinds of record make up the divisor: 4 present of 4 + 1 + 1 + 1 = 7.
    EXPECT_DOUBLE_EQ(total.counts.rate(), 4.0 / 7.0);

    const std::vector<SeasonPlayerAttendance> rows = report.playerAttendance();
    // Comparing the ids as text would put p12 before p7, so this order does show the sorting by
    // number.
    ASSERT_EQ(rows.size(), 3u); // by shirt number; #20 has no record
    EXPECT_EQ(rows[0].player.id, QStringLiteral("p1"));
    // The rows hold three presences, two for p1 and one of two records for p7. The fourth in the
    // total belongs to the player who has left the roster and gets no row.
    EXPECT_EQ(rows[0].counts.present, 2);
    EXPECT_EQ(rows[1].player.id, QStringLiteral("p7"));
    EXPECT_DOUBLE_EQ(rows[1].counts.rate(), 0.5);
    EXPECT_EQ(rows[2].player.id, QStringLiteral("p12"));
    EXPECT_EQ(rows[2].counts.injured + rows[2].counts.ill, 2);
    // Injured and ill records lower the rate just as absences do: p12 has two records and no
    // presence, so 0 / 2 gives 0.0.
    EXPECT_DOUBLE_EQ(rows[2].counts.rate(), 0.0);

    // The limits belong to the better colour: exactly 0.8 is still green and 0.7999 is orange,
    // exactly 0.6 is still orange and 0.5999 is red.
    const std::pair<double, QRgb> colours[] = { { 1.0, 0xFF2E7D32 }, { 0.8, 0xFF2E7D32 }, { 0.7999, 0xFFE65100 },
        { 0.6, 0xFFE65100 }, { 0.5999, 0xFFC62828 }, { 0.0, 0xFFC62828 } };
    for (const auto& [rate, colour] : colours)
        EXPECT_EQ(SeasonReport::attendanceColor(rate), colour) << rate;
}

TEST_F(SeasonReportTest, WithoutATeamEveryMatchStaysAndOnlyTheStoredFlagTurnsItRound)
{
    const SeasonReport report = SeasonReport::build(std::nullopt, matches(), events());
    EXPECT_EQ(report.matches().size(), matches().size());
    // The roster comes with the profile, so without a team there is nobody to make a row for,
    // although events were passed in.
    EXPECT_TRUE(report.playerAttendance().empty());
    // With no team there is no name to look for, so nothing is reported as missing.
    EXPECT_FALSE(report.teamMissingFromMatches());
    for (const MatchSummary& m : report.matches()) {
        if (m.opponentName == QStringLiteral("  volley KELM ")) // no flag: read in stored order
            EXPECT_EQ(report.resultForUser(m).label(), QStringLiteral("1-2"));
        // This match carries the flag that puts the user on the second side, so its sets are
        // turned round even without a profile.
        if (m.ourTeamName == QStringLiteral("Orsi"))
            EXPECT_EQ(report.resultForUser(m).label(), QStringLiteral("1-3"));
    }
    // With no matches to read a season from, the label falls back to the plain year of the given
    // date.
    EXPECT_EQ(SeasonReport::build(std::nullopt, {}, {}).seasonLabel(QDate(2027, 5, 1)), QStringLiteral("2027"));
}

TEST_F(SeasonReportTest, ARenamedTeamIsToldWhichNamesTheMatchesCarry)
{
    TeamProfile renamed = seasonfixture::team();
    renamed.teamName = QStringLiteral("New Name");
    std::vector<MatchSummary> games = matches();
    // Clearing the stored flag leaves the names as the one link between a match and the team.
    for (MatchSummary& m : games)
        m.myTeamIsHome.reset();
    const SeasonReport report = SeasonReport::build(renamed, games, {});
    EXPECT_TRUE(report.matches().empty());
    ASSERT_TRUE(report.teamMissingFromMatches());
    const QStringList names = report.teamNamesInMatches();
    EXPECT_TRUE(names.contains(QStringLiteral("İzmir Şahinleri")));
    // The stored name is "  volley KELM ": the list trims the spaces but keeps the letter case.
    EXPECT_TRUE(names.contains(QStringLiteral("volley KELM")));
    // The order ignores case, so a lower-case name is not pushed behind the capitalised ones.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));

    // One match that names the team is enough.
    EXPECT_FALSE(SeasonReport::build(seasonfixture::team(), games, {}).teamMissingFromMatches());
}

TEST_F(SeasonReportTest, LoadReadsTheActiveTeamsPlayedMatchesAndSessionsFromTheStores)
{
    ASSERT_TRUE(DatabaseManager::init());
    const TeamProfile us = seasonfixture::team();
    ASSERT_EQ(TeamsService::save(us), WriteResult::saved);
    ASSERT_EQ(TeamsService::setActive(us.id), WriteResult::saved);
    // A planned match gets an event id and no sets. A played one gets three equal sets against 20
    // points, so 25 makes a 3-0 win and 18 a 0-3 loss.
    const auto store = [](const QString& opponent, const QString& teamId, int day, bool planned, int ours) {
        Match m;
        m.ourTeamName = QStringLiteral("Volley Kelm");
        m.opponentName = opponent;
        m.date = DateTime::fromParts(2025, 10, day, 20);
        m.teamId = teamId;
        m.myTeamIsHome = true;
        if (planned)
            m.eventId = QStringLiteral("ev-%1").arg(day);
        else
            for (int set = 1; set <= 3; ++set)
                m.sets.push_back(MatchSet { set, ours, 20, std::nullopt });
        // ASSERT_EQ leaves the lambda, not the test: a failed save is recorded as a failure and
        // the lines after the call still run.
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    };
    // The later match is saved first, so finding Early in front proves sorting by date and not by
    // order of saving.
    store(QStringLiteral("Late"), us.id, 20, false, 25);
    store(QStringLiteral("Early"), us.id, 3, false, 18);
    store(QStringLiteral("Planned"), us.id, 25, true, 0);
    store(QStringLiteral("Other team"), QStringLiteral("team-2"), 4, false, 25);
    QList<ScheduleEvent> calendar = events();
    calendar.append(event(QStringLiteral("x"), EventType::training, DateTime::fromParts(2025, 9, 1),
        { { QStringLiteral("p1"), AttendanceStatus::assente } }));
    // The added event is a training session with an attendance record, so its team id is what must
    // keep it out of the report.
    calendar.last().teamId = QStringLiteral("team-2");
    ASSERT_EQ(ScheduleService::saveAll(calendar), WriteResult::saved);

    QString error;
    const std::optional<SeasonReport> report = SeasonReport::load(&error);
    ASSERT_TRUE(report) << error.toStdString();
    ASSERT_TRUE(report->profile());
    EXPECT_EQ(report->profile()->id, us.id);
    ASSERT_EQ(report->matches().size(), 2u);
    EXPECT_EQ(report->matches()[0].opponentName, QStringLiteral("Early"));
    EXPECT_EQ(report->matches()[1].opponentName, QStringLiteral("Late"));
    EXPECT_EQ(report->wins(), 1);
    EXPECT_EQ(report->losses(), 1);
    QStringList ids;
    for (const ScheduleEvent& e : report->events())
        ids << e.id;
    // e3 has no attendance and is not counted in the totals, yet it stays in the list of events.
    EXPECT_EQ(ids, QStringList({ "e1", "e2", "e3", "e6" })); // sessions of this team, oldest first

    // On a worker from the kept summaries, the same report; a match without its
    // summary (an older version wrote it) is read as the stores read it.
    const auto same = [&report, &us](const SeasonReportLoaded& loaded) {
        ASSERT_TRUE(loaded.report) << loaded.error.toStdString();
        ASSERT_EQ(loaded.report->matches().size(), 2u);
        EXPECT_EQ(loaded.report->matches(), report->matches());
        EXPECT_EQ(loaded.report->wins(), 1);
        EXPECT_EQ(loaded.report->losses(), 1);
        EXPECT_EQ(loaded.report->events().size(), report->events().size());
        EXPECT_EQ(loaded.report->profile()->id, us.id);
    };
    // The first pass finds the summaries in place. The second removes one of the two, so a kept
    // summary and a match read from the stores must combine into an equal report.
    for (const bool cardDropped : { false, true }) {
        SCOPED_TRACE(cardDropped);
        if (cardDropped)
            ASSERT_TRUE(DatabaseManager::execForTests("DELETE FROM match_cards WHERE id = (SELECT MIN(id) FROM matches)"));
        QObject context;
        std::optional<SeasonReportLoaded> answer;
        SeasonReport::start(&context, [&answer](SeasonReportLoaded loaded) { answer = std::move(loaded); });
        EXPECT_FALSE(answer); // not on the calling thread
        // The answer arrives through the callback after start has returned, so context and answer
        // must outlive this wait.
        ASSERT_TRUE(uitest::waitUntil([&answer] { return answer.has_value(); }));
        same(*answer);
    }
    DatabaseManager::close();
}

TEST_F(SeasonReportTest, ADatabaseThatCannotBeReadIsALoadErrorNotAnEmptySeason)
{
    const TeamProfile us = seasonfixture::team();
    // An active team is in place before the file is spoiled, so a missing team cannot be the
    // reason why load fails.
    ASSERT_EQ(TeamsService::save(us), WriteResult::saved);
    ASSERT_EQ(TeamsService::setActive(us.id), WriteResult::saved);
    ASSERT_TRUE(DatabaseManager::init());
    const QString path = DatabaseManager::filePath();
    // The connection is closed before the file is overwritten, so the next load has to open the
    // spoiled file afresh.
    DatabaseManager::close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 34 characters written 200 times leave 6,800 bytes of text, so the file is present and filled
    // but unreadable, which differs from an empty one.
    file.write(QByteArray("this is not a database, just text ").repeated(200));
    file.close();

    QString error;
    EXPECT_FALSE(SeasonReport::load(&error));
    EXPECT_FALSE(error.isEmpty());
    DatabaseManager::close();
}

} // namespace
