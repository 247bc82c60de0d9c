#include "logic/persistence/DatabaseManager.h"

#include "StoreTestFixture.h"
#include "logic/persistence/MatchCardFill.h"
#include "logic/persistence/MatchCards.h"
#include "logic/persistence/StoredMatchStream.h"
#include "logic/persistence/TeamsService.h"
#include "support/Waits.h"

#include <map>
#include <sqlite3.h>

namespace {

class MatchSummaryReadTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_EQ(TeamsService::replaceAll({team("t_1", "A"), team("tX1", "B"), team("q\"uote", "C")},
                                           QStringLiteral("t_1")),
                  WriteResult::saved);
    }

    void TearDown() override
    {
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    static Match match(int day, int hour, std::optional<QString> teamId, int actions = 2)
    {
        Match m;
        m.ourTeamName = QStringLiteral("A %1").arg(day);
        m.opponentName = QStringLiteral("B \"%1\"").arg(hour);
        m.date = DateTime::fromParts(2025, 11, day, hour, 30);
        m.teamId = std::move(teamId);
        m.players.push_back(Player(1, QStringLiteral("Rossi"), 7));
        m.sets.push_back(MatchSet{1, 25, 20, std::nullopt});
        for (int i = 0; i < actions; ++i) {
            VolleyballAction a;
            a.playerId = 1;
            a.timestamp = m.date.addSecs(i);
            m.addAction(a);
        }
        return m;
    }

    static std::vector<MatchSummary> summariesOf(const std::vector<Match>& matches)
    {
        std::vector<MatchSummary> out;
        for (const Match& m : matches)
            out.push_back(MatchSummary::of(m));
        return out;
    }

    // The kept summaries of the current rule, by row id, read straight from the file
    // (not the marks of texts that could not be summarised).
    static std::map<qint64, MatchSummary> currentCards()
    {
        std::map<qint64, MatchSummary> cards;
        sqlite3* db = nullptr;
        sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, team_id, card FROM match_cards WHERE rule = ? AND card <> ''", -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, MatchCards::kRule);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(stmt, 0);
            auto card = MatchCards::decode(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
            EXPECT_TRUE(card.has_value()) << id;
            if (!card)
                continue;
            card->id = id;
            const auto* team = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            EXPECT_EQ(card->teamId, team ? std::optional<QString>(QString::fromUtf8(team)) : std::nullopt) << id;
            cards.emplace(id, std::move(*card));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return cards;
    }

    // Every readable row's card is there and is exactly what its text gives.
    static void expectEveryRowCarded(size_t rows)
    {
        const auto cards = currentCards();
        const auto matches = DatabaseManager::getAllMatches();
        ASSERT_EQ(matches.size(), rows);
        ASSERT_EQ(cards.size(), rows);
        for (const Match& m : matches) {
            ASSERT_TRUE(cards.count(*m.id)) << *m.id;
            EXPECT_EQ(cards.at(*m.id), MatchSummary::of(m)) << *m.id;
        }
    }

    static bool hasIndexOnDate()
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "EXPLAIN QUERY PLAN SELECT id, date, data FROM matches ORDER BY date DESC", -1, &stmt,
                           nullptr);
        bool indexed = false;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            indexed = indexed || QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3))).contains("INDEX");
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return indexed;
    }
};

// The lists must show exactly the matches, in exactly the order, that reading the
// whole matches gives: same team rule, newest date first, matches of one date in
// the order they were stored.
TEST_F(MatchSummaryReadTest, SummariesFollowTheWholeMatchReadsExactly)
{
    std::vector<Match> stored;
    stored.push_back(match(10, 20, QStringLiteral("t_1")));
    stored.push_back(match(12, 18, QStringLiteral("t_1")));
    stored.push_back(match(12, 18, QStringLiteral("t_1"), 0));  // same date, stored later
    stored.push_back(match(11, 9, QStringLiteral("tX1")));     // '_' is no wildcard
    stored.push_back(match(13, 9, QStringLiteral("tX1")));
    stored.back().sets[0].notes = QStringLiteral("\"teamId\":\"t_1\" in a note");
    stored.push_back(match(9, 9, QStringLiteral("q\"uote")));
    stored.push_back(match(12, 18, QStringLiteral("t_1")));
    // A fixture from the calendar, planned; and one already scouted, whose sets are still 0-0.
    Match fixture = match(20, 19, QStringLiteral("t_1"), 0);
    fixture.eventId = QStringLiteral("ev1");
    fixture.sets = {MatchSet{1, 0, 0, std::nullopt}};
    stored.push_back(fixture);
    Match scoutedFixture = match(8, 19, QStringLiteral("t_1"), 3);
    scoutedFixture.eventId = QStringLiteral("ev2");
    scoutedFixture.sets = {MatchSet{1, 0, 0, std::nullopt}};
    scoutedFixture.videoUrl = QStringLiteral("https://youtu.be/x");
    scoutedFixture.isFriendly = true;
    stored.push_back(scoutedFixture);
    for (Match& m : stored)
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    ASSERT_TRUE(hasIndexOnDate());

    for (const char* active : {"t_1", "tX1", "q\"uote"}) {
        SCOPED_TRACE(active);
        ASSERT_EQ(TeamsService::setActive(QString::fromUtf8(active)), WriteResult::saved);
        const auto summaries = DatabaseManager::getMatchSummariesOfActiveTeam();
        EXPECT_EQ(summaries, summariesOf(DatabaseManager::getMatchesOfActiveTeam()));
        EXPECT_FALSE(summaries.empty());
    }
    const auto all = DatabaseManager::getAllMatchSummaries();
    EXPECT_EQ(all, summariesOf(DatabaseManager::getAllMatches()));
    ASSERT_EQ(all.size(), stored.size());
    EXPECT_FALSE(DatabaseManager::lastReadPartial());

    // A worker's own connection walks the same rows in the same order, and stops when asked.
    for (const std::optional<QString>& teamId : {std::optional<QString>(), std::optional<QString>(QStringLiteral("t_1"))}) {
        std::vector<qint64> streamed;
        ASSERT_EQ(StoredMatchStream::forEach(DatabaseManager::filePath(), teamId,
                                             [&](const StoredMatchStream::Row& row) {
                                                 const Match m = Match::fromJsonText(QByteArray(row.text.data(), qsizetype(row.text.size())));
                                                 if (!teamId || m.teamId == teamId)
                                                     streamed.push_back(row.id);
                                                 return true;
                                             }),
                  StoredMatchStream::Outcome::Done);
        std::vector<qint64> read;
        for (const MatchSummary& summary : all)
            if (!teamId || summary.teamId == teamId)
                read.push_back(summary.id);
        EXPECT_EQ(streamed, read);
    }
    int visited = 0;
    EXPECT_EQ(StoredMatchStream::forEach(DatabaseManager::filePath(), std::nullopt,
                                         [&](const StoredMatchStream::Row&) { return ++visited < 2; }),
              StoredMatchStream::Outcome::Stopped);
    EXPECT_EQ(visited, 2);
    QString why;
    EXPECT_EQ(StoredMatchStream::forEach(DatabaseManager::filePath() + QStringLiteral(".missing"), std::nullopt,
                                         [](const StoredMatchStream::Row&) { return true; }, &why),
              StoredMatchStream::Outcome::Failed);
    EXPECT_FALSE(why.isEmpty());

    // Order by date, then by storing order: the three matches of 12 November.
    ASSERT_EQ(TeamsService::setActive(QStringLiteral("t_1")), WriteResult::saved);
    const auto mine = DatabaseManager::getMatchSummariesOfActiveTeam();
    ASSERT_EQ(mine.size(), 6u);
    EXPECT_EQ(mine[0].id, *stored[7].id);  // the fixture of the 20th
    EXPECT_TRUE(mine[0].isPlanned());
    EXPECT_EQ((std::vector<qint64>{mine[1].id, mine[2].id, mine[3].id}),
              (std::vector<qint64>{*stored[1].id, *stored[2].id, *stored[6].id}));
    EXPECT_FALSE(mine[5].isPlanned());  // scouted although linked and 0-0
    EXPECT_TRUE(mine[5].hasVideo() && mine[5].isFriendly);
}

// A list's first rows are the first of the whole list, in its order: the read stops
// once the list has enough, says whether rows were left, and reads them all when it
// never has enough.
TEST_F(MatchSummaryReadTest, TheFirstRowsOfTheListAreTheWholeListsFirst)
{
    for (int day = 1; day <= 9; ++day) {
        Match m = match(day, 18, QString::fromLatin1(day == 5 ? "tX1" : "t_1"));
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    }
    const std::vector<MatchSummary> whole = DatabaseManager::getListedMatchSummaries(nullptr);
    ASSERT_EQ(whole.size(), 8u);  // the active team's
    struct Case {
        size_t enough;  // summaries the list needs; past the end: never enough
        bool rowsLeft;
    };
    for (const Case c : {Case{1, true}, Case{3, true}, Case{7, true}, Case{8, false}, Case{20, false}}) {
        SCOPED_TRACE(c.enough);
        bool pending = true;
        bool all = !c.rowsLeft;
        const auto first = DatabaseManager::getFirstListedMatchSummaries(
            [&c](const std::vector<MatchSummary>& read) { return read.size() >= c.enough; }, &pending, &all);
        const size_t expected = std::min(c.enough, whole.size());
        EXPECT_EQ(first, std::vector<MatchSummary>(whole.begin(), whole.begin() + qsizetype(expected)));
        EXPECT_EQ(all, !c.rowsLeft);
        EXPECT_FALSE(pending);
        EXPECT_EQ(DatabaseManager::lastReadPartial(), c.rowsLeft);
    }
}

TEST_F(MatchSummaryReadTest, UnreadableRowsAreSkippedKeptAndReported)
{
    Match good = match(14, 20, QStringLiteral("t_1"));
    ASSERT_EQ(DatabaseManager::saveMatch(good), WriteResult::saved);
    const QByteArray text = json::dump(good.toJson()).toUtf8();
    const std::vector<QByteArray> bad = {
        text.left(text.size() / 2),                                        // cut off
        QByteArray(text).replace("\"ourTeamName\":\"A 14\",", ""),         // required name missing
        QByteArray(text).replace("\"date\":\"2025-11-14T20:30:00.000\"", "\"date\":\"soon\""),
        QByteArray(text).replace("\"sets\":[", "\"sets\":{\"x\":[").replace("],\"allActions\"", "]},\"allActions\""),
        QByteArray(text).replace("\"players\":[", "\"players\":[[}"),      // crossed brackets
        QByteArray(text) + "x",                                            // text after the object
    };
    for (const QByteArray& data : bad)
        ASSERT_TRUE(DatabaseManager::insertRawRowForTests(QStringLiteral("2025-11-15T10:00:00.000"), data));

    const auto summaries = DatabaseManager::getMatchSummariesOfActiveTeam();
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].id, *good.id);
    EXPECT_TRUE(DatabaseManager::lastReadPartial());
    EXPECT_TRUE(DatabaseManager::hasUnreadableRows());
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);  // nothing was removed or changed
    EXPECT_EQ(DatabaseManager::getAllMatchSummaries().size(), 1u);
}

TEST_F(MatchSummaryReadTest, OpeningASummaryReadsTheWholeMatchOrSaysWhyNot)
{
    Match stored = match(14, 20, QStringLiteral("t_1"), 5);
    ASSERT_EQ(DatabaseManager::saveMatch(stored), WriteResult::saved);
    QString error;
    const std::optional<Match> loaded = DatabaseManager::loadMatch(*stored.id, &error);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->allActions.size(), 5u);
    EXPECT_EQ(json::dump(loaded->toJson()), json::dump(stored.toJson()));

    EXPECT_FALSE(DatabaseManager::loadMatch(*stored.id + 100, &error).has_value());
    EXPECT_FALSE(error.isEmpty());

    QByteArray broken = json::dump(stored.toJson()).toUtf8();
    broken.replace("\"timestamp\":\"2025-11-14T20:30:02.000\"", "\"timestamp\":7");
    const auto id = DatabaseManager::insertRawRowForTests(QStringLiteral("2025-11-15T10:00:00.000"), broken);
    ASSERT_TRUE(id.has_value());
    error.clear();
    EXPECT_FALSE(DatabaseManager::loadMatch(*id, &error).has_value());
    EXPECT_TRUE(error.startsWith(QStringLiteral("players[0]: actions[2]: "))) << error.toStdString();
}

TEST_F(MatchSummaryReadTest, TheLatestRosterComesFromTheNewestPlayedMatch)
{
    Match older = match(10, 20, QStringLiteral("t_1"));
    older.players.push_back(Player(2, QStringLiteral("Bianchi"), 9));
    Match newest = match(12, 20, QStringLiteral("t_1"));
    Match planned = match(20, 20, QStringLiteral("t_1"), 0);
    planned.eventId = QStringLiteral("ev");
    planned.sets = {MatchSet{1, 0, 0, std::nullopt}};
    for (Match* m : {&older, &newest, &planned})
        ASSERT_EQ(DatabaseManager::saveMatch(*m), WriteResult::saved);
    // The newest played match cannot be decoded whole: the one before it offers its roster.
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE matches SET data = replace(data, '\"setId\":1', '\"setId\":\"x\"') "
                                              "WHERE date LIKE '2025-11-12%'"));
    const auto roster = DatabaseManager::getLatestRoster();
    ASSERT_EQ(roster.size(), 2u);
    EXPECT_EQ(roster[1].name, QStringLiteral("Bianchi"));
}

// Lists read the summaries kept beside the matches; whatever changes a row, by
// whichever statement, the next list is exactly what reading the whole matches gives.
TEST_F(MatchSummaryReadTest, KeptSummariesFollowEveryChangeOfTheRows)
{
    std::vector<Match> stored = {match(10, 20, QStringLiteral("t_1")), match(11, 9, QStringLiteral("tX1")),
                                 match(12, 18, QStringLiteral("t_1"), 0)};
    for (Match& m : stored)
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    const auto cardCount = [] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM match_cards", -1, &stmt, nullptr);
        const int count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return count;
    };
    const auto expectListsAsWholeReads = [](const char* after) {
        SCOPED_TRACE(after);
        for (int pass = 0; pass < 2; ++pass) {  // the first pass may read texts, the second reads kept summaries
            EXPECT_EQ(DatabaseManager::getAllMatchSummaries(), summariesOf(DatabaseManager::getAllMatches()));
            EXPECT_EQ(DatabaseManager::getMatchSummariesOfActiveTeam(),
                      summariesOf(DatabaseManager::getMatchesOfActiveTeam()));
        }
    };
    EXPECT_EQ(cardCount(), 3);  // written with the rows
    expectListsAsWholeReads("first read");
    EXPECT_EQ(cardCount(), 3);

    stored[0].opponentName = QStringLiteral("Renamed");
    stored[0].teamId = QStringLiteral("tX1");
    stored[0].sets[0].ourScore = 3;
    ASSERT_EQ(DatabaseManager::saveMatch(stored[0]), WriteResult::saved);
    expectListsAsWholeReads("a save moved a match to another team");
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE matches SET data = replace(data, '\"tX1\"', '\"t_1\"')"));
    expectListsAsWholeReads("a raw update of every row");
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE matches SET date = '2020-01-01' WHERE id = (SELECT min(id) FROM matches)"));
    expectListsAsWholeReads("a new date");
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE matches SET data = replace(data, '\"sets\":[', '\"sets\":7,\"x\":[')"));
    expectListsAsWholeReads("every row made unreadable");
    EXPECT_TRUE(DatabaseManager::getAllMatchSummaries().empty());
    EXPECT_TRUE(DatabaseManager::lastReadPartial());
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE matches SET data = replace(data, '\"sets\":7,\"x\":[', '\"sets\":[')"));
    expectListsAsWholeReads("mended again");
    EXPECT_EQ(DatabaseManager::getAllMatchSummaries().size(), 3u);
    ASSERT_EQ(DatabaseManager::deleteMatch(*stored[1].id, false), WriteResult::saved);
    expectListsAsWholeReads("a deletion");
    EXPECT_EQ(cardCount(), 2);
    Match added = match(15, 10, QStringLiteral("t_1"));
    ASSERT_TRUE(DatabaseManager::insertRawRowForTests(QStringLiteral("2025-11-15T10:30:00.000"),
                                                      json::dump(added.toJson()).toUtf8()));
    expectListsAsWholeReads("a raw insertion");

    // A kept summary that is damaged, or of another version's rule, is not used.
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE match_cards SET card = '[1,2]' WHERE id = (SELECT min(id) FROM match_cards)"));
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE match_cards SET rule = rule + 1, team_id = 'tX1' WHERE id = (SELECT max(id) FROM match_cards)"));
    expectListsAsWholeReads("damaged kept summaries");
    DatabaseManager::deleteAllMatches();
    EXPECT_EQ(cardCount(), 0);
}

// Whatever the store writes – a new match, a touch on a stored one, an import – is
// summarised in the same transaction, so no list ever reads its text.
TEST_F(MatchSummaryReadTest, EveryWriteOfTheStoreKeepsItsRowsSummaryAtOnce)
{
    Match live = match(10, 20, QStringLiteral("t_1"), 6);
    live.liveScouting = true;  // its score comes from its touches
    Match fixture = match(20, 19, std::nullopt, 0);
    fixture.eventId = QStringLiteral("ev1");
    fixture.sets = {MatchSet{1, 0, 0, std::nullopt}};
    for (Match* m : {&live, &fixture})
        ASSERT_EQ(DatabaseManager::saveMatch(*m), WriteResult::saved);
    EXPECT_EQ(fixture.teamId, QStringLiteral("t_1"));  // filled before the card was made
    expectEveryRowCarded(2);

    VolleyballAction touch;
    touch.playerId = 1;
    touch.timestamp = live.date.addSecs(60);
    live.addAction(touch);
    live.opponentName = QStringLiteral("Renamed");
    ASSERT_EQ(DatabaseManager::saveMatch(live), WriteResult::saved);
    expectEveryRowCarded(2);
    EXPECT_EQ(currentCards().at(*live.id).opponentName, QStringLiteral("Renamed"));

    // Inside a transaction of the caller's, the row and its card go with it.
    ASSERT_TRUE(DatabaseManager::execForTests("BEGIN"));
    Match rolledBack = match(11, 9, QStringLiteral("tX1"));
    ASSERT_EQ(DatabaseManager::saveMatch(rolledBack), WriteResult::saved);
    ASSERT_TRUE(DatabaseManager::execForTests("ROLLBACK"));
    expectEveryRowCarded(2);

    std::vector<Match> imported = {match(12, 18, QStringLiteral("tX1"), 3), match(13, 9, std::nullopt)};
    ASSERT_EQ(DatabaseManager::insertMatches(imported), WriteResult::saved);
    expectEveryRowCarded(4);
    // An import that replaces stored matches drops theirs with them.
    std::vector<Match> again = {match(14, 9, QStringLiteral("t_1"))};
    ASSERT_EQ(DatabaseManager::insertMatches(again, [](const MatchSummary& s) { return s.teamId == QStringLiteral("tX1"); }),
              WriteResult::saved);
    expectEveryRowCarded(4);
    EXPECT_EQ(DatabaseManager::getMatchSummariesOfActiveTeam().size(), 4u);
    EXPECT_EQ(DatabaseManager::getAllMatchSummaries(), summariesOf(DatabaseManager::getAllMatches()));
}

// A file whose rows have no summary of this version's rule (an older version wrote
// it, or this version reads summaries differently): the list shows what is kept at
// once and leaves the rest to the worker, which summarises every readable row and
// never one whose text changed after it was read.
TEST_F(MatchSummaryReadTest, MissingSummariesAreBuiltAwayFromTheListAndNeverFromAStaleText)
{
    std::vector<Match> stored = {match(10, 20, QStringLiteral("t_1"), 4), match(11, 9, QStringLiteral("tX1")),
                                 match(12, 18, QStringLiteral("t_1"), 0), match(13, 8, QStringLiteral("t_1"))};
    for (Match& m : stored)
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    Match unreadable = match(14, 20, QStringLiteral("t_1"));
    const QByteArray broken = json::dump(unreadable.toJson()).toUtf8().replace("\"sets\":[", "\"sets\":7,\"x\":[");
    ASSERT_TRUE(DatabaseManager::insertRawRowForTests(QStringLiteral("2025-11-14T20:30:00.000"), broken));
    ASSERT_TRUE(DatabaseManager::execForTests("INSERT INTO matches (date, data) VALUES ('2025-11-16T10:00:00.000', 42)"));
    // Row 1 kept by an older rule, rows 2 and 3 with none, row 4 current.
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE match_cards SET rule = rule - 1 WHERE id = 1"));
    ASSERT_TRUE(DatabaseManager::execForTests("DELETE FROM match_cards WHERE id IN (2, 3)"));

    bool pending = false;
    const auto first = DatabaseManager::getListedMatchSummaries(&pending);
    EXPECT_TRUE(pending);
    EXPECT_TRUE(DatabaseManager::lastReadPartial());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].id, *stored[3].id);
    EXPECT_EQ(currentCards().size(), 1u);  // nothing was read from a text, nor kept

    // The text of row 3 changes (by a writer that keeps no card) after the worker read it.
    int asked = 0;
    QString error;
    const int built = MatchCardFill::fillFile(DatabaseManager::filePath(), [&] {
        if (++asked == 2)
            EXPECT_TRUE(DatabaseManager::execForTests("UPDATE matches SET data = replace(data, 'A 12', 'A 12 bis') WHERE id = 3"));
        return false;
    }, &error);
    EXPECT_EQ(built, 2) << error.toStdString();
    EXPECT_EQ(currentCards().size(), 3u);
    EXPECT_FALSE(currentCards().count(3));
    EXPECT_EQ(MatchCardFill::fillFile(DatabaseManager::filePath(), [] { return false; }), 1);
    EXPECT_EQ(currentCards().at(3).ourTeamName, QStringLiteral("A 12 bis"));
    EXPECT_EQ(MatchCardFill::fillFile(DatabaseManager::filePath(), [] { return false; }), 0);
    // The unreadable rows (a text that does not read, no text at all) are marked as
    // such, so no later pass reads them again.
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, rule, card FROM match_cards WHERE id IN (5, 6) ORDER BY id", -1, &stmt, nullptr);
        for (qint64 id : {5, 6}) {
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW) << id;
            EXPECT_EQ(sqlite3_column_int64(stmt, 0), id);
            EXPECT_EQ(sqlite3_column_int(stmt, 1), MatchCards::kRule);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))),
                      QByteArray(MatchCards::kUnreadable));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    // Started from the list: once it has run, lists read what is still missing (the
    // unreadable row) from its text, and report it.
    ASSERT_TRUE(DatabaseManager::execForTests("DELETE FROM match_cards WHERE id = 2"));
    DatabaseManager::getListedMatchSummaries(&pending);
    ASSERT_TRUE(pending);
    MatchCardFill::start();
    ASSERT_TRUE(uitest::waitUntil([] { return MatchCardFill::settled(); }));
    const auto listed = DatabaseManager::getListedMatchSummaries(&pending);
    EXPECT_FALSE(pending);
    EXPECT_EQ(listed, summariesOf(DatabaseManager::getMatchesOfActiveTeam()));
    EXPECT_EQ(listed.size(), 3u);
    EXPECT_TRUE(DatabaseManager::hasUnreadableRows());
    EXPECT_EQ(currentCards().size(), 4u);
    EXPECT_EQ(DatabaseManager::getAllMatchSummaries(), summariesOf(DatabaseManager::getAllMatches()));
}

TEST_F(MatchSummaryReadTest, AKeptSummaryHoldsEveryFieldExactly)
{
    MatchSummary full;
    full.uid = QStringLiteral("u-1");
    full.ourTeamName = QStringLiteral("Zoë \"A\" 日本 🏐");
    full.opponentName = QString();
    full.date = DateTime::fromParts(2025, 3, 30, 2, 30, 5, 123456, true);
    full.sets = {MatchSet{1, 25, 23, QString()}, MatchSet{-2, 0, 2147483647, QStringLiteral("n\n\"")},
                 MatchSet{3, 0, 0, std::nullopt}};
    full.unfinishedSets = {3, -2};
    full.videoUrl = QString();
    full.teamId = QStringLiteral("q\"uote");
    full.myTeamIsHome = false;
    full.eventId = QStringLiteral("ev");
    full.isFriendly = true;
    full.planned = true;
    MatchSummary bare;
    bare.date = DateTime::fromParts(-44, 3, 15, 23, 59, 59, 999999);
    MatchSummary homeLate = bare;
    homeLate.myTeamIsHome = true;
    homeLate.date = DateTime::fromParts(12345, 12, 31);
    for (const MatchSummary& summary : {full, bare, homeLate}) {
        const QByteArray card = MatchCards::encode(summary);
        SCOPED_TRACE(card.toStdString());
        const std::optional<MatchSummary> back = MatchCards::decode(card.toStdString());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, summary);
        EXPECT_EQ(back->date.isUtc(), summary.date.isUtc());
    }
    for (const char* notACard : {"", "[]", "{}", "x", R"([null,"A","B",[2460000,0,false],[],null,null,null,null,false])",
                                 R"([null,"A","B",[2460000,-1,false],[],null,null,null,null,false,false])",
                                 R"([null,"A","B",[2460000,0,false],[[1,2]],null,null,null,null,false,false])",
                                 R"([null,null,"B",[2460000,0,false],[],null,null,null,null,false,false])"})
        EXPECT_FALSE(MatchCards::decode(notACard).has_value()) << notACard;
}

} // namespace
