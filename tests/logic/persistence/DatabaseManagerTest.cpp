#include "logic/persistence/DatabaseManager.h"

#include "StoreTestFixture.h"
#include "logic/persistence/LogCheckpointer.h"
#include "logic/persistence/TeamsService.h"
#include "core/Ids.h"
#include "models/MatchTextWriter.h"
#include "platform/AppPaths.h"
#include "platform/WriteFailure.h"
#include "support/Waits.h"

#include <QDir>
#include <QFileInfo>

#include <QFile>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class DatabaseManagerTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
    }

    void TearDown() override
    {
        DatabaseManager::setTrashRecorder(nullptr);
        DatabaseManager::setDemoMatchesProvider(nullptr);
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    static Match match(const char* us, const char* them, int day, std::optional<QString> teamId = std::nullopt)
    {
        Match m;
        m.ourTeamName = QString::fromUtf8(us);
        m.opponentName = QString::fromUtf8(them);
        m.date = DateTime::fromParts(2025, 11, day, 20, 30);
        m.teamId = std::move(teamId);
        Player p;
        p.id = 1;
        p.name = QStringLiteral("Rossi");
        p.number = 7;
        m.players.push_back(p);
        m.sets.push_back(MatchSet{1, 25, 20, std::nullopt});
        return m;
    }

    // The stored text of a row, as another program reading the file would see it.
    static QByteArray storedData(qint64 id)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT data FROM matches WHERE id = ?", -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, id);
        QByteArray out;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            out = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return out;
    }
};

TEST_F(DatabaseManagerTest, CreatesTheSchemaOnce)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'matches'", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                 "CREATE TABLE matches (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT, data TEXT)");
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // A second init keeps the open handle.
    EXPECT_TRUE(DatabaseManager::init());
}

TEST_F(DatabaseManagerTest, FirstSaveInsertsAndReadGivesTheRowId)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Volley Club")}, QStringLiteral("t1")), WriteResult::saved);
    Match m = match("Volley Club", "Rivals", 14);
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    ASSERT_TRUE(m.id.has_value());
    EXPECT_TRUE(m.uid && Ids::isUuidV4(*m.uid));
    EXPECT_EQ(m.teamId, QStringLiteral("t1"));
    EXPECT_EQ(m.myTeamIsHome, true);
    EXPECT_EQ(changeSignals, 1);

    // The stored document of a new match still holds a null id, and is compact.
    const QByteArray data = storedData(*m.id);
    EXPECT_TRUE(data.startsWith("{\"id\":null,\"uid\":\"")) << data.left(40).constData();
    EXPECT_FALSE(data.contains(": "));

    const auto all = DatabaseManager::getAllMatches();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, m.id);
    EXPECT_EQ(all[0].players.size(), 1u);
    EXPECT_FALSE(DatabaseManager::lastReadPartial());
}

TEST_F(DatabaseManagerTest, WithNoTeamTheFirstSaveCreatesOneButMigrationsDoNot)
{
    Match m = match("  Volley Club  ", "Rivals", 14);
    DatabaseManager::SaveOptions noCreate;
    noCreate.mayCreateTeam = false;
    ASSERT_EQ(DatabaseManager::saveMatch(m, noCreate), WriteResult::saved);
    EXPECT_FALSE(m.teamId.has_value());
    EXPECT_TRUE(TeamsService::loadAll().isEmpty());

    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    const auto active = TeamsService::loadActive();
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->teamName, QStringLiteral("Volley Club"));
    EXPECT_EQ(m.teamId, active->id);
    EXPECT_EQ(m.myTeamIsHome, true);
}

TEST_F(DatabaseManagerTest, TheFirstTeamIsNamedAfterTheUsersSideNeverTheOpponent)
{
    // The user plays away: the stored Home name is the opponent's.
    Match m = match("Rivals", " Volley Club ", 14);
    m.myTeamIsHome = false;
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    const auto teams = TeamsService::loadAll();
    ASSERT_EQ(teams.size(), 1);
    EXPECT_EQ(teams.front().teamName, QStringLiteral("Volley Club"));
    EXPECT_EQ(m.teamId, teams.front().id);
    EXPECT_EQ(m.myTeamIsHome, false);
}

TEST_F(DatabaseManagerTest, SideComesFromTheMatchsOwnTeam)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Alpha"), team("t2", "Beta")}, QStringLiteral("t1")),
              WriteResult::saved);
    Match away = match("Home Side", "beta", 10, QStringLiteral("t2"));
    ASSERT_EQ(DatabaseManager::saveMatch(away), WriteResult::saved);
    EXPECT_EQ(away.myTeamIsHome, false);  // from team t2, not from the active t1

    Match unlinked = match("Gamma", "ALPHA", 11);
    ASSERT_EQ(DatabaseManager::saveMatch(unlinked), WriteResult::saved);
    EXPECT_EQ(unlinked.teamId, QStringLiteral("t1"));
    EXPECT_EQ(unlinked.myTeamIsHome, false);

    Match neither = match("X", "Y", 12, QStringLiteral("t1"));
    ASSERT_EQ(DatabaseManager::saveMatch(neither), WriteResult::saved);
    EXPECT_FALSE(neither.myTeamIsHome.has_value());
}

TEST_F(DatabaseManagerTest, UpdateOfAVanishedRowFails)
{
    Match m = match("A", "B", 14, QStringLiteral("t1"));
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    ASSERT_TRUE(DatabaseManager::execForTests("DELETE FROM matches"));
    m.sets[0].ourScore = 3;
    EXPECT_EQ(DatabaseManager::saveMatch(m), WriteResult::failed);
}

TEST_F(DatabaseManagerTest, ABackgroundSaveIsWrittenOffThisThreadAndEveryLaterUseHereSeesIt)
{
    Match m = match("A", "B", 14, QStringLiteral("t1"));
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    const QByteArray before = storedData(*m.id);

    // Another program holds the write lock: the write waits for it, and this thread does not.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DatabaseManager::filePath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    changeSignals = 0;
    QObject context;
    std::optional<WriteResult> answer;
    std::thread::id answeredOn;
    const auto save = [&] {
        answer.reset();
        DatabaseManager::saveMatchInBackground(m, {}, &context, [&](WriteResult result) {
            answer = result;
            answeredOn = std::this_thread::get_id();
        });
    };
    m.opponentName = QStringLiteral("Changed");
    save();
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(storedData(*m.id), before);

    // Any use of the store here waits for the write in flight, which waits for the lock.
    std::thread otherProgram([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const std::optional<Match> read = DatabaseManager::getMatch(*m.id);
    otherProgram.join();
    sqlite3_close(other);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->opponentName, QStringLiteral("Changed"));
    EXPECT_EQ(DatabaseManager::getAllMatchSummaries().at(0).opponentName, QStringLiteral("Changed"))
        << "the kept summary is written with the row";
    // The answer and the announcement come through this thread's event loop.
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(changeSignals, 0);
    ASSERT_TRUE(uitest::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, WriteResult::saved);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(changeSignals, 1);

    // A row gone meanwhile fails as saveMatch fails; a save refused is answered at once.
    ASSERT_TRUE(DatabaseManager::execForTests("DELETE FROM matches"));
    save();
    ASSERT_TRUE(uitest::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, WriteResult::failed);
    {
        DemoMode::Session demo;
        save();
        EXPECT_EQ(answer, WriteResult::saved);
    }
    ASSERT_TRUE(DatabaseManager::execForTests("INSERT INTO matches (id, date, data) VALUES (99, '', '{}')"));
    m.id = 99;
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "A")}, QStringLiteral("t1")), WriteResult::saved);
    ASSERT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::saved);
    save();
    EXPECT_EQ(answer, WriteResult::refused);
    EXPECT_EQ(storedData(99), QByteArray("{}"));
}

TEST_F(DatabaseManagerTest, ABackgroundSaveWritesTheMatchAsHandedOverAndLeavesItWhole)
{
    Match m = match("A", "B", 14, QStringLiteral("t1"));
    const auto touch = [&m](int minute, Evaluation rating, double x = 0.5) {
        VolleyballAction a;
        a.skill = Skill::attack;
        a.evaluation = rating;
        a.playerId = 1;
        a.setId = 1;
        a.timestamp = DateTime::fromParts(2025, 11, 14, 20, minute);
        a.trajectory = Trajectory{x, 0.2, 0.5, 0.8};
        return m.addAction(std::move(a));
    };
    for (int minute = 31; minute < 34; ++minute)
        ASSERT_TRUE(touch(minute, Evaluation::plus));
    MatchTextCache texts;
    DatabaseManager::SaveOptions options;
    options.texts = &texts;
    ASSERT_EQ(DatabaseManager::saveMatch(m, options), WriteResult::saved);

    QObject context;
    std::optional<WriteResult> answer;
    const auto saveAndWait = [&] {
        answer.reset();
        DatabaseManager::saveMatchInBackground(m, options, &context, [&](WriteResult result) { answer = result; });
        return uitest::waitUntil([&] { return answer.has_value(); });
    };

    // Changed while its save waits for another program's lock: the save writes the
    // match as it was handed over, the change waits for the next save, and the match
    // keeps every action it lent to the save.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DatabaseManager::filePath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(touch(34, Evaluation::error));
    const QByteArray handedOver = MatchTextWriter::write(m);
    answer.reset();
    DatabaseManager::saveMatchInBackground(m, options, &context, [&](WriteResult result) { answer = result; });
    ASSERT_TRUE(touch(35, Evaluation::perfect));
    m.opponentName = QStringLiteral("Later");
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(uitest::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, WriteResult::saved);
    EXPECT_EQ(storedData(*m.id), handedOver);
    EXPECT_EQ(m.allActions.size(), 5u);
    ASSERT_EQ(m.players.size(), 1u);
    EXPECT_EQ(m.players[0].actions.size(), 5u);

    // The texts kept by the writer serve the saves made here and there after it, and
    // every one of them stores exactly the match's text.
    ASSERT_EQ(DatabaseManager::saveMatch(m, options), WriteResult::saved);
    EXPECT_EQ(storedData(*m.id), MatchTextWriter::write(m));
    ASSERT_TRUE(touch(36, Evaluation::plus));
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(*answer, WriteResult::saved);
    EXPECT_EQ(storedData(*m.id), MatchTextWriter::write(m));
    EXPECT_EQ(texts.reusedByLastWrite(), m.allActions.size() - 1) << "the save's copy shares the match's actions";

    // A touch that cannot be stored fails when the writer tries it: the row keeps its
    // text, the match keeps the touch, and the save after it is taken back succeeds.
    const QByteArray stored = storedData(*m.id);
    const ActionPtr broken = touch(37, Evaluation::plus, std::nan(""));
    ASSERT_TRUE(broken);
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(*answer, WriteResult::failed);
    EXPECT_EQ(storedData(*m.id), stored);
    EXPECT_EQ(m.allActions.back(), broken);
    ASSERT_TRUE(m.removeAction(broken));
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(*answer, WriteResult::saved);
    EXPECT_EQ(storedData(*m.id), MatchTextWriter::write(m));
}

TEST_F(DatabaseManagerTest, GuardsRefuseWritesAndDemoReportsSaved)
{
    Match stored = match("A", "B", 14, QStringLiteral("t1"));
    ASSERT_EQ(DatabaseManager::saveMatch(stored), WriteResult::saved);
    const QByteArray before = storedData(*stored.id);
    changeSignals = 0;

    {
        DemoMode::Session demo;
        Match m = stored;
        m.opponentName = QStringLiteral("Changed");
        EXPECT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        EXPECT_EQ(DatabaseManager::deleteMatch(*stored.id), WriteResult::refused);
        EXPECT_EQ(DatabaseManager::deleteMatchesExceptTeams({}), 0);
        DatabaseManager::deleteAllMatches();
    }
    EXPECT_EQ(storedData(*stored.id), before);

    ASSERT_EQ(TeamsService::replaceAll({team("t1", "A")}, QStringLiteral("t1")), WriteResult::saved);
    ASSERT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::saved);
    ASSERT_TRUE(ReadOnlyMode::active());
    Match m = stored;
    m.opponentName = QStringLiteral("Changed");
    EXPECT_EQ(DatabaseManager::saveMatch(m), WriteResult::refused);
    EXPECT_EQ(DatabaseManager::deleteMatch(*stored.id), WriteResult::refused);
    EXPECT_EQ(storedData(*stored.id), before);
    EXPECT_EQ(changeSignals, 0);

    // A trusted import may write to the followed copy.
    {
        ReadOnlyMode::TrustedWrites trusted;
        EXPECT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    }
    EXPECT_NE(storedData(*stored.id), before);
}

TEST_F(DatabaseManagerTest, ActiveTeamReadUsesTheDecodedTeamId)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t_1", "A"), team("tX1", "B"), team("q\"uote", "C")}, QStringLiteral("t_1")),
              WriteResult::saved);
    Match mine = match("A", "B", 10, QStringLiteral("t_1"));
    Match other = match("A", "B", 11, QStringLiteral("tX1"));  // '_' must not act as a wildcard
    Match mention = match("A", "B", 12, QStringLiteral("tX1"));
    mention.sets[0].notes = QStringLiteral("\"teamId\":\"t_1\" in a note");
    Match quoted = match("A", "B", 13, QStringLiteral("q\"uote"));
    for (Match* m : {&mine, &other, &mention, &quoted})
        ASSERT_EQ(DatabaseManager::saveMatch(*m), WriteResult::saved);

    auto of = DatabaseManager::getMatchesOfActiveTeam();
    ASSERT_EQ(of.size(), 1u);
    EXPECT_EQ(of[0].id, mine.id);

    ASSERT_EQ(TeamsService::setActive(QStringLiteral("q\"uote")), WriteResult::saved);
    of = DatabaseManager::getMatchesOfActiveTeam();
    ASSERT_EQ(of.size(), 1u);  // an id that JSON escapes is still found
    EXPECT_EQ(of[0].id, quoted.id);
}

TEST_F(DatabaseManagerTest, UnreadableRowsAreSkippedKeptAndRemembered)
{
    Match good = match("A", "B", 14, QStringLiteral("t1"));
    ASSERT_EQ(DatabaseManager::saveMatch(good), WriteResult::saved);
    const auto bad = DatabaseManager::insertRawRowForTests(QStringLiteral("2025-11-15T10:00:00.000"),
                                                           R"({"id":null,"opponentName":"B","teamId":"t2"})");
    ASSERT_TRUE(bad.has_value());

    auto all = DatabaseManager::getAllMatches();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(DatabaseManager::lastReadPartial());
    EXPECT_TRUE(DatabaseManager::hasUnreadableRows());

    // Bulk deletion never sees, and so never removes, the unreadable row.
    EXPECT_EQ(DatabaseManager::deleteMatchesExceptTeams({QStringLiteral("t1")}), 0);
    EXPECT_FALSE(storedData(*bad).isEmpty());

    // A complete read of one team's matches does not hide the unreadable row from the upload check.
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "A")}, QStringLiteral("t1")), WriteResult::saved);
    EXPECT_EQ(DatabaseManager::getMatchesOfActiveTeam().size(), 1u);
    EXPECT_FALSE(DatabaseManager::lastReadPartial());
    EXPECT_TRUE(DatabaseManager::hasUnreadableRows());
}

TEST_F(DatabaseManagerTest, RowWhoseDataIsNotTextIsSkippedAndHidesNothingElse)
{
    Match good = match("A", "B", 14, QStringLiteral("t1"));
    ASSERT_EQ(DatabaseManager::saveMatch(good), WriteResult::saved);
    ASSERT_TRUE(DatabaseManager::execForTests("INSERT INTO matches (date, data) VALUES ('2025-11-20', x'7b7d')"));
    ASSERT_TRUE(DatabaseManager::execForTests("INSERT INTO matches (date, data) VALUES ('2025-11-21', NULL)"));

    const auto all = DatabaseManager::getAllMatches();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, good.id);
    EXPECT_TRUE(DatabaseManager::lastReadPartial());
    EXPECT_FALSE(DatabaseManager::lastReadFailed());
    EXPECT_TRUE(DatabaseManager::hasUnreadableRows());
    EXPECT_FALSE(DatabaseManager::unavailable());
    // Whole-store operations still see the readable match, and only it.
    EXPECT_EQ(DatabaseManager::deleteMatchesExceptTeams({}), 1);
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
}

TEST_F(DatabaseManagerTest, LargeReadsDecodeOnWorkersWithTheSameResult)
{
    Match m = match("A", "B", 1, QStringLiteral("t1"));
    m.sets[0].notes = QString(40000, u'x');
    for (int i = 0; i < 5; ++i) {
        Match copy = m;
        copy.date = copy.date.addDays(i);
        ASSERT_EQ(DatabaseManager::saveMatch(copy), WriteResult::saved);
    }
    qsizetype total = 0;
    for (const auto& row : DatabaseManager::getAllMatches())
        total += json::dump(row.toJson()).size();
    ASSERT_GE(total, DatabaseManager::kWorkerDecodeThreshold);
    const auto all = DatabaseManager::getAllMatches();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all.front().date, m.date.addDays(4));  // newest first

    std::vector<StoredMatchRow> rows;
    for (const auto& match : all)
        rows.push_back({*match.id, storedData(*match.id)});
    const auto inline_ = DatabaseManager::decodeRows(rows);
    ASSERT_EQ(inline_.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(json::dump(inline_[i].toJson()), json::dump(all[i].toJson()));
}

TEST_F(DatabaseManagerTest, DeleteGoesToTheTrashOrNotAtAll)
{
    Match m = match("A", "B", 14, QStringLiteral("t1"));
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);

    DatabaseManager::setTrashRecorder([](const Match&) { return false; });
    EXPECT_EQ(DatabaseManager::deleteMatch(*m.id), WriteResult::failed);
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);

    std::vector<qint64> trashed;
    DatabaseManager::setTrashRecorder([&](const Match& copy) {
        trashed.push_back(*copy.id);
        return true;
    });
    changeSignals = 0;
    EXPECT_EQ(DatabaseManager::deleteMatch(*m.id), WriteResult::saved);
    EXPECT_EQ(trashed, std::vector<qint64>{*m.id});
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
    EXPECT_EQ(changeSignals, 1);

    // A row that cannot be decoded has no copy for the trash: it stays as it was.
    Match broken = match("A", "C", 15, QStringLiteral("t1"));
    ASSERT_EQ(DatabaseManager::saveMatch(broken), WriteResult::saved);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DatabaseManager::filePath().toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray update = "UPDATE matches SET data = '{\"opponentName\": 12' WHERE id = " + QByteArray::number(*broken.id);
    EXPECT_EQ(sqlite3_exec(db, update.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const QByteArray raw = storedData(*broken.id);
    ASSERT_EQ(raw, QByteArray("{\"opponentName\": 12"));
    trashed.clear();
    EXPECT_EQ(DatabaseManager::deleteMatch(*broken.id), WriteResult::failed);
    EXPECT_TRUE(trashed.empty());
    EXPECT_EQ(storedData(*broken.id), raw);
    // Without a trash copy asked for, the row goes.
    EXPECT_EQ(DatabaseManager::deleteMatch(*broken.id, false), WriteResult::saved);
    EXPECT_TRUE(storedData(*broken.id).isEmpty());
}

TEST_F(DatabaseManagerTest, BulkDeletesSelectByTeam)
{
    Match a = match("A", "B", 1, QStringLiteral("t1"));
    Match b = match("A", "B", 2, QStringLiteral("t2"));
    Match none = match("A", "B", 3);
    DatabaseManager::SaveOptions noCreate;
    noCreate.mayCreateTeam = false;
    for (Match* m : {&a, &b, &none})
        ASSERT_EQ(DatabaseManager::saveMatch(*m, noCreate), WriteResult::saved);
    EXPECT_EQ(DatabaseManager::deleteMatchesOfTeams({}), 0);
    EXPECT_EQ(DatabaseManager::deleteMatchesExceptTeams({QStringLiteral("t1")}), 2);
    auto left = DatabaseManager::getAllMatches();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, a.id);
    EXPECT_EQ(DatabaseManager::deleteMatchesOfTeams({QStringLiteral("t1")}), 1);
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
}

TEST_F(DatabaseManagerTest, LatestRosterSkipsPlannedFixtures)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "A")}, QStringLiteral("t1")), WriteResult::saved);
    Match played = match("A", "B", 10, QStringLiteral("t1"));
    Match planned = match("A", "C", 28, QStringLiteral("t1"));
    planned.eventId = QStringLiteral("e1");
    planned.players.clear();
    planned.sets = {MatchSet{1, 0, 0, std::nullopt}};
    reschedules = 0;
    ASSERT_EQ(DatabaseManager::saveMatch(played), WriteResult::saved);
    ASSERT_EQ(DatabaseManager::saveMatch(planned), WriteResult::saved);
    EXPECT_EQ(reschedules, 1);
    const auto roster = DatabaseManager::getLatestRoster();
    ASSERT_EQ(roster.size(), 1u);
    EXPECT_EQ(roster[0].name, QStringLiteral("Rossi"));
    EXPECT_EQ(DatabaseManager::getPlayedMatchesOfActiveTeam().size(), 1u);
}

TEST(DatabaseManagerOpen, AFileThatIsNotADatabaseLeavesNoHandle)
{
    QTemporaryDir dir;
    AppPaths::setDataDirOverride(dir.path());
    QDir().mkpath(AppPaths::databasesDir());
    QFile f(DatabaseManager::filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_FALSE(DatabaseManager::init());
    EXPECT_FALSE(DatabaseManager::isOpen());
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
    EXPECT_TRUE(DatabaseManager::lastReadPartial());
    Match m;
    m.ourTeamName = QStringLiteral("A");
    m.opponentName = QStringLiteral("B");
    m.date = DateTime::fromParts(2025, 1, 1);
    EXPECT_EQ(DatabaseManager::saveMatch(m), WriteResult::failed);
    // The file is left as it was for the user to recover.
    EXPECT_EQ(QFileInfo(DatabaseManager::filePath()).size(), 4096);
    DatabaseManager::close();  // the next test's file is a new one
    AppPaths::setDataDirOverride({});
}

// Opens the match file from outside, as another program would.
class OtherProgram {
public:
    OtherProgram() { sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr); }
    ~OtherProgram() { sqlite3_close(db_); }
    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

class DatabaseOpenTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        DatabaseManager::close();
    }
    void TearDown() override
    {
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    static Match plainMatch(int day)
    {
        Match m;
        m.ourTeamName = QStringLiteral("A");
        m.opponentName = QStringLiteral("B");
        m.date = DateTime::fromParts(2025, 1, day);
        m.teamId = QStringLiteral("t1");
        m.myTeamIsHome = true;
        // Large enough that the table spans several pages.
        m.extra = Json{{"note", std::string(3000, char('a' + day % 26))}};
        return m;
    }

    static QByteArray fileBytes()
    {
        QFile f(DatabaseManager::filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(DatabaseOpenTest, LockedAtStartIsRetriedWhenShownAgainAndBeforeASave)
{
    ASSERT_TRUE(DatabaseManager::init());
    Match stored = plainMatch(1);
    ASSERT_EQ(DatabaseManager::saveMatch(stored), WriteResult::saved);
    DatabaseManager::close();

    auto other = std::make_unique<OtherProgram>();
    ASSERT_EQ(other->exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"), SQLITE_OK);
    EXPECT_FALSE(DatabaseManager::init());
    EXPECT_TRUE(DatabaseManager::unavailable());
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
    EXPECT_TRUE(DatabaseManager::lastReadFailed());
    Match next = plainMatch(2);
    EXPECT_EQ(DatabaseManager::saveMatch(next), WriteResult::failed);

    other.reset();  // the other program ends
    EXPECT_EQ(DatabaseManager::saveMatch(next), WriteResult::saved);
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 2u);
    EXPECT_FALSE(DatabaseManager::unavailable());
}

TEST_F(DatabaseOpenTest, UnreadableFilesAreReportedAndNeverTouched)
{
    const struct {
        const char* name;
        std::function<void(QByteArray&)> spoil;  // on the bytes of a file holding matches
    } cases[] = {
        {"not a database", [](QByteArray& bytes) { bytes = QByteArray(8192, 'x'); }},
        {"malformed pages", [](QByteArray& bytes) { bytes.replace(4096, bytes.size() - 4096, QByteArray(bytes.size() - 4096, '\xA5')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(DatabaseManager::filePath());
        ASSERT_TRUE(DatabaseManager::init());
        for (int day = 1; day <= 6; ++day) {
            Match m = plainMatch(day);
            ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        }
        DatabaseManager::close();  // the last connection folds the journal into the file
        QByteArray bytes = fileBytes();
        ASSERT_GT(bytes.size(), 3 * 4096);
        c.spoil(bytes);
        {
            QFile f(DatabaseManager::filePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }

        DatabaseManager::init();
        EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
        EXPECT_TRUE(DatabaseManager::unavailable());
        Match m = plainMatch(9);
        EXPECT_EQ(DatabaseManager::saveMatch(m), WriteResult::failed);
        EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
        EXPECT_EQ(DatabaseManager::deleteMatchesExceptTeams({}), 0);
        DatabaseManager::deleteAllMatches();
        EXPECT_EQ(fileBytes(), bytes);
        EXPECT_EQ(QFileInfo(DatabaseManager::filePath() + QStringLiteral("-wal")).size(), 0);
        DatabaseManager::close();
    }
}


// A match long enough that a few dozen saves fill the log past the worker's threshold.
Match longMatch(Match m, int actions)
{
    for (int i = 0; i < actions; ++i) {
        VolleyballAction a;
        a.playerId = 1;
        a.skill = Skill::reception;
        a.evaluation = Evaluation::plus;
        a.setId = 1;
        a.timestamp = m.date.addSecs(i + 1);
        a.zone = 1 + i % 6;
        a.rotationIndex = i % 6;
        m.addAction(std::move(a));
    }
    return m;
}

// One more touch, taken back on the next call: the text keeps its length.
void touchAgain(Match& m, int round)
{
    if (round % 2 == 1) {
        m.removeAction(m.allActions.back());
        return;
    }
    VolleyballAction a;
    a.playerId = 1;
    a.skill = Skill::attack;
    a.evaluation = Evaluation::perfect;
    a.setId = 2;
    a.timestamp = m.date.addSecs(100000 + round);
    m.addAction(std::move(a));
}

qint64 fileSize(const QString& suffix) { return QFileInfo(DatabaseManager::filePath() + suffix).size(); }

// A save writes the log only; the store's worker folds the log into the file beside
// the saves, so the file holds the matches while the store stays open and the log,
// started over once folded in, does not grow with the number of saves.
TEST_F(DatabaseManagerTest, TheLogIsFoldedInBesideTheSavesAndStopsGrowing)
{
    Match m = longMatch(match("Us", "Them", 3), 1000);
    MatchTextCache texts;
    DatabaseManager::SaveOptions options;
    options.texts = &texts;
    ASSERT_EQ(DatabaseManager::saveMatch(m, options), WriteResult::saved);
    const qint64 textSize = storedData(*m.id).size();
    ASSERT_GT(textSize, 100000);
    const qint64 pageSize = 4096;  // SQLite's default, which the file keeps
    const qint64 logFrame = 24 + pageSize;
    const qint64 savesToFill = LogCheckpointer::kPagesToFold * pageSize / textSize + 1;
    // Without a checkpoint the log would hold every save, past the bound below; folded
    // in, about the threshold.
    const int saves = int(savesToFill) * 3 * LogCheckpointer::kPagesToForce / LogCheckpointer::kPagesToFold;
    qint64 longest = 0;
    for (int round = 0; round < saves; ++round) {
        touchAgain(m, round);
        ASSERT_EQ(DatabaseManager::saveMatch(m, options), WriteResult::saved);
        longest = std::max(longest, fileSize(QStringLiteral("-wal")));
    }
    // Saves without a pause meet the restart that does not wait for a gap between them
    // only by chance; the log is started over by force at the latest.
    EXPECT_LT(longest, 2 * LogCheckpointer::kPagesToForce * logFrame)
        << "the log grew with the saves: " << longest / logFrame << " pages";
    ASSERT_TRUE(uitest::waitUntil([&] { return fileSize(QString()) >= textSize; }))
        << "the file holds the match without the store being closed";
    EXPECT_EQ(storedData(*m.id), MatchTextWriter::write(m));
}

// The worker is stopped, and its connection closed, before the store closes the file:
// closing the store right after saves that set a checkpoint going loses nothing, the
// store's own close folds the log in and removes it, and the file can then be deleted
// and made anew.
TEST_F(DatabaseManagerTest, ClosingWhileTheLogIsFoldedInLosesNothing)
{
    Match m = longMatch(match("Us", "Them", 3), 1000);
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    const qint64 savesToFill = LogCheckpointer::kPagesToFold * 4096 / storedData(*m.id).size() + 1;
    int round = 0;
    // Saves up to the threshold and a few beyond, each of which may wake the worker.
    const auto fillTheLog = [&](int beyond) {
        for (int i = 0; i < savesToFill + beyond; ++i) {
            touchAgain(m, round++);
            ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        }
    };
    const struct {
        const char* name;
        std::function<void()> afterClose;
        size_t matches;
    } cases[] = {
        {"closed and opened again", [] {}, 1},
        {"closed, deleted and made anew", [] {
             for (const char* suffix : {"", "-wal", "-shm"})
                 QFile::remove(DatabaseManager::filePath() + QLatin1String(suffix));
         }, 0},
    };
    for (const auto& c : cases) {
        for (int beyond = 0; beyond < 4; ++beyond) {
            SCOPED_TRACE(c.name + std::string(" after saves beyond the threshold: ") + std::to_string(beyond));
            fillTheLog(beyond);
            if (testing::Test::HasFatalFailure())
                return;
            DatabaseManager::close();
            EXPECT_FALSE(QFile::exists(DatabaseManager::filePath() + QStringLiteral("-wal")))
                << "another connection was still open when the store closed";
            c.afterClose();
            ASSERT_TRUE(DatabaseManager::init());
            const std::vector<Match> stored = DatabaseManager::getAllMatches();
            ASSERT_EQ(stored.size(), c.matches);
            if (c.matches > 0) {
                EXPECT_EQ(storedData(*m.id), MatchTextWriter::write(m));
            } else {
                m.id.reset();
                ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
            }
        }
    }
}

// A save returns before its log reaches the disk; the store's worker syncs the log
// right after. When the system refuses that sync, waiting for the disk says so, and
// every later write waits for the disk itself: the saves go on, stored and reported
// as before. Here the log's name leads nowhere (a link to itself) while SQLite keeps
// writing the file it opened.
TEST_F(DatabaseManagerTest, ARefusedSyncOfTheLogIsToldAndLaterSavesStillStore)
{
    Match m = match("Us", "Them", 3);
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    EXPECT_TRUE(DatabaseManager::waitUntilOnDisk());

    const QByteArray log = (DatabaseManager::filePath() + QStringLiteral("-wal")).toLocal8Bit();
    const QByteArray held = log + "-held";
    ASSERT_EQ(::rename(log.constData(), held.constData()), 0);
    ASSERT_EQ(::symlink(log.constData(), log.constData()), 0);
    m.opponentName = QStringLiteral("Refused");
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    EXPECT_FALSE(DatabaseManager::waitUntilOnDisk()) << "the refused sync went unnoticed";

    m.opponentName = QStringLiteral("After");
    EXPECT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    ASSERT_EQ(::unlink(log.constData()), 0);
    ASSERT_EQ(::rename(held.constData(), log.constData()), 0);
    EXPECT_EQ(storedData(*m.id), MatchTextWriter::write(m));
    DatabaseManager::close();
    ASSERT_TRUE(DatabaseManager::init());
    const std::optional<Match> stored = DatabaseManager::getMatch(*m.id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->opponentName, QStringLiteral("After"));
}

// An update of a match leaves the freed pages of its previous text as they are (zeroing
// them would write the old text a second time on every touch), but only that update:
// where this SQLite clears what it frees, a match deleted afterwards is still cleared
// from the file.
TEST_F(DatabaseManagerTest, AMatchDeletedAfterAnUpdateLeavesNoTextInTheFile)
{
    sqlite3* probe = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &probe), SQLITE_OK);
    sqlite3_stmt* pragma = nullptr;
    sqlite3_prepare_v2(probe, "PRAGMA secure_delete", -1, &pragma, nullptr);
    const bool clears = sqlite3_step(pragma) == SQLITE_ROW && sqlite3_column_int(pragma, 0) == 1;
    sqlite3_finalize(pragma);
    sqlite3_close(probe);
    if (!clears)
        GTEST_SKIP() << "this SQLite leaves freed pages as they are";

    const QByteArray marker("do-not-keep-this-note");
    Match gone = match("Us", "Them", 3);
    gone.extra["note"] = marker.repeated(2000).toStdString();  // pages of its own beyond the row
    ASSERT_EQ(DatabaseManager::saveMatch(gone), WriteResult::saved);
    Match kept = match("Us", "Others", 4);
    ASSERT_EQ(DatabaseManager::saveMatch(kept), WriteResult::saved);
    for (int touch = 0; touch < 3; ++touch) {
        kept.players[0].name = QStringLiteral("Rossi %1").arg(touch);
        ASSERT_EQ(DatabaseManager::saveMatch(kept), WriteResult::saved);
    }
    ASSERT_EQ(DatabaseManager::deleteMatch(*gone.id, false), WriteResult::saved);
    ASSERT_TRUE(DatabaseManager::execForTests("PRAGMA wal_checkpoint(TRUNCATE)"));

    for (const QString& path : {DatabaseManager::filePath(), DatabaseManager::filePath() + QStringLiteral("-wal")}) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        if (!file.exists())
            continue;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(marker));
    }
    const std::optional<Match> after = DatabaseManager::getMatch(*kept.id);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->players[0].name, QStringLiteral("Rossi 2"));
}

} // namespace

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// The database holds player names and every match: its folders and files are the
// owner's alone, as the preferences are, for a new install and for one made before.
TEST_F(DatabaseManagerTest, TheDatabaseItsLogAndItsFoldersAreTheOwnersAlone)
{
    Match m = match("Volley KELM", "Virtus", 4);
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    ASSERT_EQ(DatabaseManager::getAllMatches().size(), 1u);
    const QString db = DatabaseManager::filePath();
    auto expectPrivate = [&db](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(QFile::exists(db + QStringLiteral("-wal")));
        ASSERT_TRUE(QFile::exists(db + QStringLiteral("-shm")));
        for (const QString& file : {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm")})
            EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
        for (const QString& folder : {AppPaths::databasesDir(), AppPaths::dataDir()})
            EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    };
    expectPrivate("new install");

    // As an older version left them: readable by every user of the computer. Another
    // connection keeps the log and shared memory from being removed at the close.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM matches", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const QString& path : {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm")})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    for (const QString& folder : {AppPaths::databasesDir(), AppPaths::dataDir()})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    DatabaseManager::close();
    ASSERT_EQ(modeOf(db + QStringLiteral("-wal")), 0644u);
    ASSERT_TRUE(DatabaseManager::init());
    expectPrivate("an older install");
    sqlite3_close(other);

    // A folder made read-only by its owner stays read-only: only others' rights go.
    DatabaseManager::close();
    ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 0444), 0);
    AppPaths::makePrivateFile(db);
    EXPECT_EQ(modeOf(db), 0400u);
    ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 0600), 0);
}

} // namespace

namespace {

// A deletion the file refuses notes why, for the screen to say: another program's
// lock, or a folder that cannot be written (checked under an ordinary user, as
// permissions do not bind the superuser the tests may run as).
TEST_F(DatabaseManagerTest, AFailedDeletionNotesWhatStoppedIt)
{
    Match m = match("Volley KELM", "Virtus", 4);
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    WriteFailure::clear();
    EXPECT_EQ(DatabaseManager::deleteMatch(*m.id, false), WriteResult::failed);
    EXPECT_EQ(WriteFailure::last(), WriteFailure::Cause::busy);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    DatabaseManager::close();
    for (QString dir = dataDir(); dir.startsWith(QDir::tempPath()) && dir != QDir::tempPath(); dir = QFileInfo(dir).path())
        ::chmod(QFile::encodeName(dir).constData(), 0755);
    ::chmod(QFile::encodeName(DatabaseManager::filePath()).constData(), 0444);
    ::chmod(QFile::encodeName(AppPaths::databasesDir()).constData(), 0555);
    const pid_t pid = fork();
    if (pid == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        WriteFailure::clear();
        const bool opened = DatabaseManager::init() && DatabaseManager::openedReadOnly();
        const bool refused = DatabaseManager::deleteMatch(*m.id, false) == WriteResult::failed;
        _exit(opened && refused && WriteFailure::last() == WriteFailure::Cause::readOnly ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ::chmod(QFile::encodeName(AppPaths::databasesDir()).constData(), 0700);
    ::chmod(QFile::encodeName(DatabaseManager::filePath()).constData(), 0600);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(DatabaseManager::init());
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
}

} // namespace
