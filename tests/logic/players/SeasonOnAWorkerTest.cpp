#include "l10n/AppLocale.h"
#include "logic/datahub/DataHubLoad.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/persistence/TeamsService.h"
#include "logic/players/PlayerSeasonLoad.h"
#include "logic/persistence/KeptMatchRead.h"
#include "models/ScheduleEvent.h"
#include "support/Waits.h"

#include <QScopeGuard>
#include <QThreadPool>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using S = Skill;
using E = Evaluation;

// The figures of a season, side by side for comparison (decoded actions are new
// objects in every read, so they are compared by what they hold).
QStringList describe(const PlayerStatsData& d)
{
    QStringList out { QStringLiteral("m%1 a%2 p%3 e%4 sets%5 rallies%6")
                          .arg(d.matchCount)
                          .arg(d.actionCount)
                          .arg(d.pointCount)
                          .arg(d.errorCount)
                          .arg(d.setsOnCourt)
                          .arg(d.ralliesOnCourt) };
    const auto counts = [](const SkillRatingCounts& c) {
        QStringList cells;
        for (const RatingTally& skill : c)
            for (int n : skill)
                cells << QString::number(n);
        return cells.join(u',');
    };
    out << counts(d.skillCounts);
    for (const PlayerMatchStat& row : d.matchRows)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(row.date.toIso(), row.opponent)
                   .arg(row.isHome)
                   .arg(row.points)
                   .arg(row.errors)
                   .arg(counts(row.counts));
    for (const ActionPtr& a : d.trajectoryActions)
        out << QStringLiteral("t %1 %2 %3").arg(a->timestamp.toIso()).arg(a->playerId).arg(a->trajectory->ex);
    for (const auto& [zone, tally] : d.zoneAttackCounts)
        out << QStringLiteral("z%1 %2").arg(zone).arg(tally::total(tally));
    for (const PlayerAttendanceEntry& e : d.attendance)
        out << QStringLiteral("att %1 %2 %3").arg(e.date.toIso()).arg(int(e.type)).arg(int(e.status));
    return out;
}

QStringList describe(const std::vector<PlayerAggregate>& aggregates)
{
    QStringList out;
    for (const PlayerAggregate& a : aggregates) {
        QStringList cells;
        for (const RatingTally& skill : a.skillCounts)
            for (int n : skill)
                cells << QString::number(n);
        out << QStringLiteral("%1 m%2 a%3 p%4 e%5 %6/%7 %8")
                   .arg(a.player.id)
                   .arg(a.matches)
                   .arg(a.actions)
                   .arg(a.points)
                   .arg(a.errors)
                   .arg(a.present)
                   .arg(a.records)
                   .arg(cells.join(u','));
    }
    return out;
}

// A club's archive over the real store: three teams' matches (the active "t1", "t2"
// and a match of no team), planned fixtures of the active team, matches of one
// date in storing order, a row that does not decode and more rows than a worker
// decodes side by side.
class SeasonOnAWorkerTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        for (int n : { 3, 7, 7, 11 }) {
            TeamPlayer p;
            p.id = QStringLiteral("p%1-%2").arg(n).arg(roster_.size());
            p.firstName = QStringLiteral("Player");
            p.number = n;
            roster_.append(p);
        }
        TeamProfile team = TeamProfile::make(QStringLiteral("Volley KELM"), roster_, QStringLiteral("t1"));
        TeamProfile other = TeamProfile::make(QStringLiteral("Other"), {}, QStringLiteral("t2"));
        ASSERT_EQ(TeamsService::replaceAll({ team, other }, QStringLiteral("t1")), WriteResult::saved);

        for (int i = 0; i < 60; ++i) {
            std::optional<QString> teamId;
            if (i % 5 != 4)
                teamId = i % 3 == 2 ? QStringLiteral("t2") : QStringLiteral("t1");
            Match m = match(i, teamId, i % 7 == 3);
            ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
            // A match without a team is given the active one on saving: keep one of no team.
            if (!teamId)
                ASSERT_TRUE(DatabaseManager::execForTests(
                    QStringLiteral("UPDATE matches SET data = replace(data, '\"teamId\":\"t1\"', '\"teamId\":null') WHERE id = %1")
                        .arg(*m.id)
                        .toUtf8()
                        .constData()));
        }
        // Looks like the active team's to the text filter, decodes to nothing.
        ASSERT_TRUE(DatabaseManager::insertRawRowForTests(QStringLiteral("2025-10-05T20:30:00.000"),
            QByteArray("{\"teamId\":\"t1\",\"players\":[{\"id\":")));

        for (int day = 1; day <= 6; ++day) {
            ScheduleEvent e;
            e.id = QStringLiteral("e%1").arg(day);
            e.teamId = QStringLiteral("t1");
            e.type = day % 3 == 0 ? EventType::match : (day % 2 ? EventType::training : EventType::weights);
            e.date = DateTime::fromParts(2025, 9, day, 18, 0);
            for (const TeamPlayer& p : roster_)
                e.attendances.append(
                    PlayerAttendance { p.id, (day + p.number) % 3 ? AttendanceStatus::presente : AttendanceStatus::assente });
            ASSERT_EQ(ScheduleService::addOrUpdate(e), WriteResult::saved);
        }
    }

    void TearDown() override
    {
        // No worker may outlive the files it reads.
        QThreadPool::globalInstance()->waitForDone();
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    // Every fourth match shares its date with the one before; numbers 3, 7 and 11
    // play, #7 twice in some matches (only the first counts).
    static Match match(int i, std::optional<QString> teamId, bool planned)
    {
        Match m;
        m.ourTeamName = QStringLiteral("Volley KELM");
        m.opponentName = QStringLiteral("Opponent %1").arg(i);
        m.date = DateTime::fromParts(2025, 10, 1, 20, 30).addDays(i - i / 4);
        m.teamId = std::move(teamId);
        if (i % 2)
            m.myTeamIsHome = false;
        m.sets.push_back(MatchSet { 1, 0, 0, std::nullopt });
        if (planned) {
            m.eventId = QStringLiteral("fixture-%1").arg(i);
            return m;
        }
        m.players.emplace_back(1, QStringLiteral("Rossi"), 3);
        m.players.emplace_back(2, QStringLiteral(" bianchi "), 7);
        if (i % 3 == 0)
            m.players.emplace_back(3, QStringLiteral("Verdi"), 7);
        m.players.emplace_back(4, QStringLiteral("Neri"), 11);
        // A second set left unfinished, with a lineup of its own (a libero and a
        // substitution) in some matches and none in others.
        m.sets.push_back(MatchSet { 2, 10 + i % 5, 8, std::nullopt });
        Lineup l;
        l.setId = 1;
        l.start = { 1, 2, 3, 4, 5, 6 };
        if (i % 4 == 1)
            l.subs.push_back(SubEvent { 2, 7, 3 });
        m.lineups.push_back(l);
        if (i % 3 == 1) {
            Lineup second;
            second.setId = 2;
            second.start = { 2, 4, 5, 6, 8, 9 };
            second.subs.push_back(SubEvent { 4, 1, 2 });
            second.liberos.push_back(LiberoSlot { 3, { 2 } });
            second.firstServe = false;
            m.lineups.push_back(second);
        }
        for (int k = 0; k < 12 + i % 5; ++k) {
            VolleyballAction a;
            a.playerId = 1 + (k + i) % 4;
            a.setId = 1 + k % 2;
            a.skill = std::array { S::serve, S::reception, S::attack, S::block }[size_t(k % 4)];
            a.evaluation = std::array { E::perfect, E::plus, E::minus, E::error }[size_t((k + i) % 4)];
            a.zone = 1 + (k + i) % 6;
            if (k % 5 == 0)
                a.trajectory = Trajectory { 0.1 * k, 0.2, 0.3, 0.01 * i };
            a.timestamp = m.date.addSecs(k);
            m.addAction(a);
        }
        return m;
    }

    QList<TeamPlayer> roster_;
};

// What the pages count on a worker is what the whole read of the stores gives:
// the same matches (the active team's played ones, or every match for the hub),
// the same order and the same figures; the worker answers after start returns.
TEST_F(SeasonOnAWorkerTest, TheWorkersFiguresAreThoseOfTheWholeRead)
{
    const AppLocalizations& t = AppLocale::texts();
    QObject context;

    std::optional<std::vector<PlayerSeasonLoad>> seasons;
    PlayerSeasonLoad::start(&context, roster_, [&](std::vector<PlayerSeasonLoad> answer) { seasons = std::move(answer); });
    EXPECT_FALSE(seasons) << "counted on the interface's thread";
    ASSERT_TRUE(uitest::waitUntil([&] { return seasons.has_value(); }));
    ASSERT_EQ(seasons->size(), size_t(roster_.size()));
    for (qsizetype i = 0; i < roster_.size(); ++i) {
        const PlayerSeasonLoad whole = PlayerSeasonLoad::run(roster_[i], t);
        ASSERT_TRUE(whole.ok());
        ASSERT_TRUE((*seasons)[size_t(i)].ok());
        EXPECT_EQ(describe(*(*seasons)[size_t(i)].data), describe(*whole.data)) << roster_[i].id.toStdString();
        EXPECT_GT(whole.data->matchCount, 0);
    }
    // The fixture holds what the rules are about.
    EXPECT_TRUE(DatabaseManager::hasUnreadableRows());
    const auto played = DatabaseManager::getPlayedMatchesOfActiveTeam();
    EXPECT_LT(played.size(), DatabaseManager::getMatchesOfActiveTeam().size());

    std::optional<TeamSeasonLoad> ranking;
    TeamSeasonLoad::start(&context, roster_, [&](TeamSeasonLoad answer) { ranking = std::move(answer); });
    EXPECT_FALSE(ranking);
    ASSERT_TRUE(uitest::waitUntil([&] { return ranking.has_value(); }));
    const TeamSeasonLoad wholeRanking = TeamSeasonLoad::run(roster_, t);
    ASSERT_TRUE(ranking->ok());
    EXPECT_EQ(describe(ranking->aggregates), describe(wholeRanking.aggregates));

    std::optional<DataHubLoad> hub;
    DataHubLoad::start(&context, [&](DataHubLoad answer) { hub = std::move(answer); });
    EXPECT_FALSE(hub);
    ASSERT_TRUE(uitest::waitUntil([&] { return hub.has_value(); }));
    const DataHubLoad wholeHub = DataHubLoad::fromStores();
    EXPECT_EQ(hub->summary.matchCount, wholeHub.summary.matchCount);
    EXPECT_EQ(hub->summary.matchCount, int(DatabaseManager::getAllMatches().size()));
    EXPECT_EQ(hub->summary.actionCount, wholeHub.summary.actionCount);
    EXPECT_EQ(hub->summary.playerCount, wholeHub.summary.playerCount);
    EXPECT_EQ(hub->summary.players, wholeHub.summary.players);
    EXPECT_EQ(hub->summary.firstDate, wholeHub.summary.firstDate);
    EXPECT_EQ(hub->summary.lastDate, wholeHub.summary.lastDate);
    EXPECT_EQ(hub->summary.eventCount, wholeHub.summary.eventCount);
    EXPECT_EQ(hub->teams.size(), wholeHub.teams.size());
    EXPECT_EQ(hub->activeTeamId, wholeHub.activeTeamId);
}

// The read skips the row that does not decode and says so, keeps to the team's
// played matches in the store's order, takes kept figures where the rows have them
// and the texts elsewhere, and stops when asked.
TEST_F(SeasonOnAWorkerTest, TheReadSkipsUnreadableRowsAndStopsWhenAsked)
{
    std::vector<qint64> walked;
    std::atomic_bool stop { false };
    const KeptMatchRead::Result all = KeptMatchRead::forEach(DatabaseManager::filePath(),
        { QStringLiteral("t1"), true, true, true }, [&](const KeptMatchRead::Row& row) {
            walked.push_back(row.summary.id);
            const std::optional<Match> match = DatabaseManager::getMatch(row.summary.id);
            ASSERT_TRUE(match);
            EXPECT_EQ(*row.figures, MatchFigures::of(*match)) << row.summary.id;
        },
        stop);
    EXPECT_TRUE(all.done());
    EXPECT_EQ(all.unreadable, 1);
    // The row that does not decode has no card; the rows changed behind the
    // store's back are of no team, and are not even read.
    EXPECT_EQ(all.fromText, 1);
    std::vector<qint64> read;
    for (const Match& m : DatabaseManager::getPlayedMatchesOfActiveTeam())
        read.push_back(*m.id);
    EXPECT_EQ(walked, read);
    EXPECT_EQ(all.matches, int(read.size()));

    int seen = 0;
    const KeptMatchRead::Result stopped = KeptMatchRead::forEach(DatabaseManager::filePath(), {},
        [&](const KeptMatchRead::Row&) {
            if (++seen == 3)
                stop = true;
        },
        stop);
    EXPECT_EQ(stopped.outcome, KeptMatchRead::Result::Outcome::stopped);
    EXPECT_LT(seen, 60);

    stop = false;
    const KeptMatchRead::Result missing = KeptMatchRead::forEach(
        DatabaseManager::filePath() + QStringLiteral(".gone"), {}, [](const KeptMatchRead::Row&) {}, stop);
    EXPECT_EQ(missing.outcome, KeptMatchRead::Result::Outcome::failed);
    EXPECT_FALSE(missing.error.isEmpty());
}

// Where the worker has nothing to do (demo matches live in memory, an archive the
// interface could not open) or cannot read the file, the stores answer as before.
TEST_F(SeasonOnAWorkerTest, DemoModeAndWhatTheWorkerCannotReadAnswerFromTheStores)
{
    QObject context;
    std::optional<std::vector<PlayerSeasonLoad>> seasons;
    {
        DatabaseManager::serveDemoMatches();
        DemoMode::Session demo;
        PlayerSeasonLoad::start(&context, roster_, [&](std::vector<PlayerSeasonLoad> answer) { seasons = std::move(answer); });
        ASSERT_TRUE(seasons.has_value());
        EXPECT_TRUE(seasons->front().ok());
    }

    // A worker that cannot open the file (moved while the interface keeps it open)
    // leaves it to the stores' read: the figures come all the same.
    const QString path = DatabaseManager::filePath();
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".moved")));
    const auto restore = qScopeGuard([path] { QFile::rename(path + QStringLiteral(".moved"), path); });
    std::optional<TeamSeasonLoad> ranking;
    TeamSeasonLoad::start(&context, roster_, [&](TeamSeasonLoad answer) { ranking = std::move(answer); });
    ASSERT_TRUE(uitest::waitUntil([&] { return ranking.has_value(); }));
    ASSERT_TRUE(ranking->ok());
    EXPECT_EQ(describe(ranking->aggregates), describe(TeamSeasonLoad::run(roster_, AppLocale::texts()).aggregates));
    EXPECT_GT(ranking->aggregates.front().matches, 0);

    // The interface could not open the archive: the stores' read says so at once.
    DatabaseManager::close();
    ranking.reset();
    TeamSeasonLoad::start(&context, roster_, [&](TeamSeasonLoad answer) { ranking = std::move(answer); });
    ASSERT_TRUE(ranking.has_value());
    EXPECT_FALSE(ranking->ok());
    EXPECT_EQ(ranking->error, AppLocale::texts().archDatabaseUnavailable());
}

} // namespace
