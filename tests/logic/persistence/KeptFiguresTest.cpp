#include "logic/persistence/DatabaseManager.h"

#include "StoreTestFixture.h"
#include "core/Json.h"
#include "logic/persistence/KeptMatchRead.h"
#include "logic/persistence/MatchCardFill.h"
#include "logic/persistence/MatchCards.h"
#include "logic/persistence/MatchFigures.h"
#include "logic/persistence/SqliteDatabase.h"
#include "logic/persistence/TeamsService.h"
#include "models/MatchJsonReader.h"
#include "models/MatchTestDocuments.h"
#include "models/MatchTextWriter.h"
#include "platform/BackgroundWork.h"
#include "support/Waits.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <sqlite3.h>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>

namespace {

// The per-player figures kept beside each match's summary, over the real file: how
// they are written, kept current, rebuilt for a file of an older version, and read.
class KeptFiguresTest : public StoreTest {
protected:
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        BackgroundWork::pool().waitForDone();
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    // Two players with a libero, a substitution, shots and zones, over a finished
    // and an unfinished set.
    static Match match(int day, int actions)
    {
        Match m;
        m.ourTeamName = QStringLiteral("Volley KELM");
        m.opponentName = QStringLiteral("Opp %1").arg(day);
        m.date = DateTime::fromParts(2025, 11, day, 20, 30);
        m.teamId = QStringLiteral("t1");
        m.players.emplace_back(1, QStringLiteral("Rossi"), 7);
        m.players.emplace_back(2, QStringLiteral("Bianchi"), 9);
        m.players.emplace_back(3, QStringLiteral("Verdi"), 12);
        m.sets.push_back(MatchSet { 1, 25, 20, std::nullopt });
        m.sets.push_back(MatchSet { 2, 9, 4, std::nullopt });
        Lineup l;
        l.setId = 1;
        l.start = { 1, 2, 4, 5, 6, 8 };
        l.subs.push_back(SubEvent { 2, 3, 2 });
        l.liberos.push_back(LiberoSlot { 3, {} });
        m.lineups.push_back(l);
        for (int k = 0; k < actions; ++k) {
            VolleyballAction a;
            a.playerId = 1 + k % 2;
            a.setId = 1 + k % 2;
            a.skill = kAllSkills[size_t(k % 4)];
            a.evaluation = kAllEvaluations[size_t((k + day) % 6)];
            a.zone = 1 + k % 6;
            if (k % 3 == 0)
                a.trajectory = Trajectory { 0.1 * k, 0.2, 0.3, 0.4 };
            a.timestamp = m.date.addSecs(k);
            m.addAction(a);
        }
        return m;
    }

    // Every row's figures as read, by row id; `fromText` counts those read from texts.
    static std::map<qint64, MatchFigures> read(int* fromText = nullptr)
    {
        std::map<qint64, MatchFigures> out;
        std::atomic_bool stop { false };
        const KeptMatchRead::Result result = KeptMatchRead::forEach(DatabaseManager::filePath(),
            { std::nullopt, false, true, true },
            [&](const KeptMatchRead::Row& row) { out.emplace(row.summary.id, *row.figures); }, stop);
        EXPECT_TRUE(result.done()) << result.error.toStdString();
        if (fromText)
            *fromText = result.fromText;
        return out;
    }

    // What every stored match gives when it is counted whole.
    static std::map<qint64, MatchFigures> counted()
    {
        std::map<qint64, MatchFigures> out;
        for (const Match& m : DatabaseManager::getAllMatches())
            out.emplace(*m.id, MatchFigures::of(m));
        return out;
    }

    // The figures the pass kept before it counted texts as they are read: the whole
    // match decoded and counted; nothing where the text does not decode whole.
    static std::optional<MatchFigures> decodedWhole(const QByteArray& text)
    {
        try {
            return MatchFigures::of(Match::fromJsonText(text));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // Stored texts of the shapes a file holds, named; `plain`: our own writer's form,
    // which is counted as it is read.
    struct Shape {
        const char* name;
        QByteArray text;
        bool plain;
    };

    static std::vector<Shape> storedShapes()
    {
        const QByteArray every = MatchTextWriter::write(scoutedMatch());
        const QByteArray season = MatchTextWriter::write(match(4, 40));
        const auto replaced = [](QByteArray text, const char* from, const char* to) {
            EXPECT_TRUE(text.contains(from)) << from;
            return text.replace(from, to);
        };
        Match live = match(9, 600);
        live.liveScouting = true;
        live.trackTrajectories = true;
        live.allActions[5]->trajectory2 = Trajectory { 0.1 + 0.2, 1.0 / 3.0, -0.0, 1e-7 };
        live.allActions[8]->serveType = ServeType::jumpSpin;
        live.allActions[8]->videoSeconds = 93;
        live.allActions[11]->netTouch = true;
        for (int set = 1; set <= 2; ++set)
            live.genericEvents.push_back(GenericEvent { GenericKind::oppError, live.date.addSecs(700 + set), set, 3 });
        Match twice = match(5, 30);
        Lineup again = twice.lineups.front();
        again.start = { 3, 2, 4, 5, 6, 8 };
        twice.lineups.push_back(again);
        twice.lineups.push_back(Lineup { 2, { 2, 1, 4, 5, 6, 8 }, { SubEvent { 1, 3, 1 }, SubEvent { 2, 3, 0 } } });
        Match noLineup = match(6, 25);
        noLineup.lineups.clear();
        Match sameIds = scoutedMatch();
        sameIds.players[2].id = sameIds.players[0].id;
        Match empty;
        empty.ourTeamName = QStringLiteral("A");
        empty.date = DateTime::fromParts(2025, 1, 2, 3, 4, 5);
        return {
            { "a season's match", season, true },
            { "a long live match", MatchTextWriter::write(live), true },
            { "every field", every, true },
            { "a second lineup for a set, substitutions out of order", MatchTextWriter::write(twice), true },
            { "no lineup", MatchTextWriter::write(noLineup), true },
            { "no player", MatchTextWriter::write(empty), true },
            { "two players with one id", MatchTextWriter::write(sameIds), false },
            { "unknown keys and a raw action", kFullMatchDocument, false },
            { "never saved", kMinimalMatchDocument, true },
            { "the older libero keys", replaced(season, "\"liberos\":[{\"id\":3,\"covers\":[]}]", "\"liberoId\":3"),
                true },
            { "a timestamp of another form",
                replaced(every, "\"timestamp\":\"2025-11-14T20:30:02.000\"", "\"timestamp\":\" 2025-11-14 20:30:02,5+01:00\""),
                true },
            { "an escaped name", replaced(every, "\"name\":\"Anna Rossi\"", "\"name\":\"Anna\\u0020Rossi\""), false },
            { "a rating out of range", replaced(every, "\"skill\":0", "\"skill\":9"), false },
            { "no sets", replaced(every, "\"sets\":", "\"sets_\":"), false },
            { "a point event without a set", replaced(every, "\"setId\":2,\"videoSeconds\":14}", "\"videoSeconds\":14}"), false },
            { "damaged stored actions", replaced(every, "\"allActions\":[", "\"allActions\":[01,"), false },
            { "a coordinate out of range", replaced(every, "\"sx\":0.0", "\"sx\":1e999"), false },
            { "cut short", every.left(every.size() / 2), false },
            { "not a match", "[]", false },
            { "nothing", "", false },
        };
    }

    // What the pass must keep for a text: the encoded figures and shots of the whole
    // match, each shot through its action's JSON tree; nothing for a text that does not
    // decode whole.
    static std::optional<std::pair<QByteArray, QByteArray>> keptFor(const QByteArray& text)
    {
        const std::optional<MatchFigures> figures = decodedWhole(text);
        if (!figures)
            return std::nullopt;
        for (const PlayerFigures& p : figures->players)
            for (const ActionPtr& shot : p.trajectoryActions)
                EXPECT_EQ(MatchTextWriter::actionText(*shot), shot->toJson().dump());
        return std::make_pair(figures->encode(), figures->encodeShots());
    }

    static int rowsWithCurrentFigures()
    {
        SqliteDatabase db;
        if (!db.openReadOnly(DatabaseManager::filePath(), true))
            return -1;
        SqliteStatement stmt = db.prepare("SELECT count(*) FROM match_cards WHERE figures_rule = ?1 "
                                          "AND figures IS NOT NULL AND shots IS NOT NULL");
        return stmt.isValid() && stmt.bind(1, qint64(MatchFigures::kRule)) && stmt.step() ? int(stmt.columnInt64(0))
                                                                                          : -1;
    }
};

// A save writes the figures with the match, an edit replaces them, a delete removes
// them; kept figures that do not read are counted from the text again.
TEST_F(KeptFiguresTest, SavingEditingAndDeletingKeepTheFiguresCurrent)
{
    ASSERT_TRUE(DatabaseManager::init());
    std::vector<Match> stored { match(1, 14), match(2, 9), match(3, 0) };
    for (Match& m : stored)
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);

    int fromText = -1;
    std::map<qint64, MatchFigures> kept = read(&fromText);
    EXPECT_EQ(fromText, 0);
    EXPECT_EQ(kept, counted());
    const MatchFigures& first = kept.at(*stored[0].id);
    ASSERT_EQ(first.players.size(), 3u);
    EXPECT_FALSE(first.players[0].trajectoryActions.empty());
    EXPECT_FALSE(first.players[0].zoneAttacks.empty());
    EXPECT_GT(first.players[0].ralliesOnCourt, 0);

    // An edit: another player scores, one leaves the roster.
    Match& edited = stored[0];
    VolleyballAction extra;
    extra.playerId = 3;
    extra.skill = Skill::attack;
    extra.evaluation = Evaluation::perfect;
    extra.zone = 4;
    extra.trajectory = Trajectory { 0.5, 0.5, 0.9, 0.9 };
    extra.timestamp = edited.date.addSecs(100);
    edited.addAction(extra);
    edited.players.erase(edited.players.begin() + 1);
    ASSERT_EQ(DatabaseManager::saveMatch(edited), WriteResult::saved);
    kept = read(&fromText);
    EXPECT_EQ(fromText, 0);
    EXPECT_EQ(kept, counted());
    EXPECT_EQ(kept.at(*edited.id).players.size(), 2u);
    EXPECT_EQ(kept.at(*edited.id).players[1].points, 1);

    ASSERT_EQ(DatabaseManager::deleteMatch(*stored[1].id, false), WriteResult::saved);
    kept = read(&fromText);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_FALSE(kept.count(*stored[1].id));
    EXPECT_EQ(rowsWithCurrentFigures(), 2);

    // Damaged figures, or shots, lose nothing: the match's text is counted instead.
    ASSERT_TRUE(DatabaseManager::execForTests(
        QStringLiteral("UPDATE match_cards SET figures = '[[1,' WHERE id = %1").arg(*stored[0].id).toUtf8().constData()));
    ASSERT_TRUE(DatabaseManager::execForTests(
        QStringLiteral("UPDATE match_cards SET shots = '[[9,[]]]' WHERE id = %1").arg(*stored[2].id).toUtf8().constData()));
    kept = read(&fromText);
    EXPECT_EQ(fromText, 2);
    EXPECT_EQ(kept, counted());
}

// A season longer than one worker's share is handed on in list order, rows whose
// kept bytes are gone or do not read among them, with the figures of a whole count.
TEST_F(KeptFiguresTest, ALongSeasonIsHandedOnInListOrder)
{
    ASSERT_TRUE(DatabaseManager::init());
    std::vector<qint64> ids;
    for (int i = 0; i < 75; ++i) {
        Match m = match(1 + i % 28, 2 + i % 5);
        m.date = m.date.addDays(-i * 29);
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        ids.push_back(*m.id);
    }
    ASSERT_TRUE(DatabaseManager::execForTests(
        QStringLiteral("DELETE FROM match_cards WHERE id = %1").arg(ids[10]).toUtf8().constData()));
    ASSERT_TRUE(DatabaseManager::execForTests(
        QStringLiteral("UPDATE match_cards SET figures = 'x' WHERE id = %1").arg(ids[40]).toUtf8().constData()));
    ASSERT_TRUE(DatabaseManager::execForTests(
        QStringLiteral("UPDATE match_cards SET card = '{' WHERE id = %1").arg(ids[66]).toUtf8().constData()));

    std::vector<qint64> order;
    std::map<qint64, MatchFigures> figures;
    std::atomic_bool stop { false };
    const KeptMatchRead::Result result = KeptMatchRead::forEach(DatabaseManager::filePath(),
        { std::nullopt, true, true, true },
        [&](const KeptMatchRead::Row& row) {
            order.push_back(row.summary.id);
            figures.emplace(row.summary.id, *row.figures);
        },
        stop);
    ASSERT_TRUE(result.done()) << result.error.toStdString();
    EXPECT_EQ(result.fromText, 3);
    EXPECT_EQ(result.matches, 75);
    EXPECT_EQ(order, ids);  // saved newest first
    EXPECT_EQ(figures, counted());
}

// A live match saved touch after touch lends its shots' texts from the save's own
// encoding: the kept shots stay, byte for byte, the text of the whole match's shots
// through their actions' JSON, whatever the touch did, and a text its action no
// longer matches is never lent.
TEST_F(KeptFiguresTest, ALiveMatchKeepsTheShotsOfTheWholeMatchAtEachSave)
{
    ASSERT_TRUE(DatabaseManager::init());
    Match live = match(7, 40);
    live.allActions[4]->trajectory2 = Trajectory { 0.1 + 0.2, 1.0 / 3.0, -0.0, 1e-7 };
    MatchTextCache texts;
    DatabaseManager::SaveOptions options;
    options.texts = &texts;

    // The shots as the whole match gives them: every player's trajectory actions as
    // their JSON, in a tree of its own.
    const auto wholeShots = [&live] {
        Json out = Json::array();
        const MatchFigures figures = MatchFigures::of(live);
        for (size_t i = 0; i < figures.players.size(); ++i) {
            Json shots = Json::array();
            for (const ActionPtr& action : figures.players[i].trajectoryActions)
                shots.push_back(action->toJson());
            if (!shots.empty())
                out.push_back(Json::array({ i, std::move(shots) }));
        }
        return QByteArray::fromStdString(out.dump());
    };
    const auto keptShots = [&live] {
        SqliteDatabase db;
        if (!db.openReadOnly(DatabaseManager::filePath(), true))
            return QByteArray("unreadable");
        SqliteStatement stmt = db.prepare("SELECT shots FROM match_cards WHERE id = ?1 AND figures_rule = ?2");
        return stmt.isValid() && stmt.bind(1, *live.id) && stmt.bind(2, qint64(MatchFigures::kRule)) && stmt.step()
                   ? stmt.columnText(0)
                   : QByteArray("none");
    };
    const auto shot = [&live](int player, double x) {
        VolleyballAction a;
        a.playerId = player;
        a.setId = 2;
        a.skill = Skill::attack;
        a.evaluation = Evaluation::plus;
        a.trajectory = Trajectory { x, 0.25, 0.75, 0.5 };
        a.timestamp = live.date.addSecs(500 + qint64(live.allActions.size()));
        return std::make_shared<VolleyballAction>(a);
    };

    const std::vector<std::pair<const char*, std::function<void()>>> touches {
        { "first save", [] {} },
        { "a new shot", [&] { ASSERT_TRUE(live.addAction(shot(1, 0.6))); } },
        { "a shot of the other player", [&] { ASSERT_TRUE(live.addAction(shot(2, 0.7))); } },
        { "a shot's rating corrected in place", [&] { live.allActions[3]->evaluation = Evaluation::error; } },
        { "a shot's line redrawn in place", [&] { live.allActions[6]->trajectory->ex = 0.125; } },
        { "a touch with a shot taken back", [&] { ASSERT_TRUE(live.removeAction(live.allActions.back())); } },
        { "a shot with keys of a newer version", [&] {
             live.allActions[9]->extra = Json::object({ { "spin", 3 } });
         } },
        { "a player's shots moved to another", [&] {
             for (const ActionPtr& a : live.players[0].actions)
                 a->playerId = 2;
             live.players[1].actions.insert(live.players[1].actions.end(), live.players[0].actions.begin(),
                 live.players[0].actions.end());
             live.players[0].actions.clear();
             live.syncAllActionsFromPlayers();
         } },
    };
    for (const auto& [what, touch] : touches) {
        SCOPED_TRACE(what);
        touch();
        ASSERT_EQ(DatabaseManager::saveMatch(live, options), WriteResult::saved);
        EXPECT_EQ(keptShots(), wholeShots());
    }
    // The shots' texts were lent, not encoded again.
    const auto lent = std::find_if(live.allActions.begin(), live.allActions.end(),
        [](const ActionPtr& a) { return a->trajectory && a->extra.empty(); });
    ASSERT_NE(lent, live.allActions.end());
    const std::optional<std::string_view> text = texts.textOf(**lent);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(std::string(*text), (*lent)->toJson().dump());

    // Changed after its save: the text of the save before is not lent.
    live.players[1].actions.front()->trajectory = Trajectory { 0.9, 0.9, 0.1, 0.1 };
    EXPECT_EQ(MatchFigures::of(live).encodeShots(&texts), wholeShots());
}

// A file written by a version that kept no figures (its cards table without their
// columns) gets them at start, built on a worker once the store is open; figures of
// another rule are built again the same way. Until then its pages count the texts.
TEST_F(KeptFiguresTest, AnOlderFileGetsItsFiguresAtStart)
{
    std::vector<Match> matches { match(4, 10), match(5, 17), match(6, 3) };
    ASSERT_TRUE(QDir().mkpath(QFileInfo(DatabaseManager::filePath()).absolutePath()));
    {
        SqliteDatabase db;
        ASSERT_TRUE(db.open(DatabaseManager::filePath()));
        ASSERT_TRUE(db.exec("CREATE TABLE matches (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT, data TEXT)"));
        ASSERT_TRUE(db.exec("CREATE TABLE match_cards (id INTEGER PRIMARY KEY, rule INTEGER NOT NULL, team_id TEXT, "
                            "card TEXT NOT NULL)"));
        for (Match& m : matches) {
            SqliteStatement row = db.prepare("INSERT INTO matches (date, data) VALUES (?, ?)");
            ASSERT_TRUE(row.bind(1, m.date.toIso()) && row.bind(2, MatchTextWriter::write(m)) && (row.step(), row.done()));
            m.id = db.lastInsertRowId();
            SqliteStatement card = db.prepare(MatchCards::kWrite);
            ASSERT_TRUE(MatchCards::bind(card, MatchSummary::of(m)) && (card.step(), card.done()));
        }
    }

    ASSERT_TRUE(DatabaseManager::init());
    int fromText = -1;
    EXPECT_EQ(read(&fromText), counted());
    EXPECT_EQ(fromText, 3);
    ASSERT_TRUE(uitest::waitUntil([] { return rowsWithCurrentFigures() == 3; }, std::chrono::milliseconds(10000)));
    ASSERT_TRUE(uitest::waitUntil([] { return !MatchCardFill::running(); }));
    EXPECT_EQ(read(&fromText), counted());
    EXPECT_EQ(fromText, 0);

    // Figures of an older rule, at the next start.
    DatabaseManager::close();
    {
        SqliteDatabase db;
        ASSERT_TRUE(db.open(DatabaseManager::filePath()));
        ASSERT_TRUE(db.exec("UPDATE match_cards SET figures_rule = figures_rule - 1 WHERE id = 2"));
    }
    ASSERT_TRUE(DatabaseManager::init());
    EXPECT_EQ(rowsWithCurrentFigures(), 2);
    ASSERT_TRUE(uitest::waitUntil([] { return rowsWithCurrentFigures() == 3; }, std::chrono::milliseconds(10000)));
    ASSERT_TRUE(uitest::waitUntil([] { return !MatchCardFill::running(); }));
    EXPECT_EQ(read(&fromText), counted());
    EXPECT_EQ(fromText, 0);
}

// A pass reads the rows it fills a batch at a time: every batch must go on from the
// last row by id, never find the cards by rule and sort what is left (each batch
// would then read every remaining text). Held on the statements the pass runs, over
// the file's own indexes and over indexes a later version might add, with statistics.
TEST_F(KeptFiguresTest, AFillPassWalksTheRowsByIdWhateverTheIndexes)
{
    ASSERT_TRUE(DatabaseManager::init());
    constexpr int kRows = 40;
    for (int i = 0; i < kRows; ++i) {
        Match m = match(1 + i % 28, 2 + i % 3);
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    }
    SqliteDatabase db;
    ASSERT_TRUE(db.open(DatabaseManager::filePath()));
    const auto planOf = [&db](const char* sql) {
        std::vector<std::string> lines;
        SqliteStatement plan = db.prepare((std::string("EXPLAIN QUERY PLAN ") + sql).c_str());
        EXPECT_TRUE(plan.isValid()) << sql;
        while (plan.step())
            lines.push_back(plan.columnText(3).toStdString());
        EXPECT_FALSE(plan.failed()) << sql;
        return lines;
    };
    const auto expectWalkById = [&](const char* sql) {
        const std::vector<std::string> plan = planOf(sql);
        std::string shown;
        for (const std::string& line : plan)
            shown += line + '\n';
        SCOPED_TRACE(std::string(sql) + "\n" + shown);
        EXPECT_NE(std::find(plan.begin(), plan.end(), "SEARCH m USING INTEGER PRIMARY KEY (rowid>?)"), plan.end());
        for (const std::string& line : plan) {
            EXPECT_EQ(line.find("TEMP B-TREE"), std::string::npos);
            EXPECT_NE(line.rfind("SCAN", 0), 0u);
            if (line.rfind("SEARCH c ", 0) == 0)
                EXPECT_EQ(line, "SEARCH c USING INTEGER PRIMARY KEY (rowid=?)");
        }
    };
    const char* const statements[] = {MatchCardFill::kRowsWithoutCard, MatchCardFill::kRowsWithoutFigures};
    for (const char* sql : statements)
        expectWalkById(sql);
    for (const char* index : {"CREATE INDEX later_1 ON match_cards(rule)",
                              "CREATE INDEX later_2 ON match_cards(rule, figures_rule, card)",
                              "CREATE INDEX later_3 ON match_cards(figures_rule)",
                              "CREATE INDEX later_4 ON match_cards(id, rule, figures_rule)",
                              "CREATE INDEX later_5 ON matches(date, id)", "ANALYZE"})
        ASSERT_TRUE(db.exec(index)) << index;
    for (const char* sql : statements)
        expectWalkById(sql);

    // The pass itself over those indexes: cards missing here and there, stale figures.
    ASSERT_TRUE(db.exec("DELETE FROM match_cards WHERE id % 7 = 0"));
    ASSERT_TRUE(db.exec("UPDATE match_cards SET figures_rule = figures_rule - 1 WHERE id % 3 = 0"));
    QString error;
    int figures = 0;
    EXPECT_EQ(MatchCardFill::fillFile(DatabaseManager::filePath(), [] { return false; }, &error, {}, &figures),
              kRows / 7)
        << error.toStdString();
    int stale = 0;
    for (int id = 1; id <= kRows; ++id)
        stale += id % 7 == 0 || id % 3 == 0;
    EXPECT_EQ(figures, stale);
    EXPECT_EQ(rowsWithCurrentFigures(), kRows);
    EXPECT_EQ(read(), counted());
}

// The kept figures are the compact text of their JSON tree, byte for byte, whatever
// a player's name holds: files written before keep matching what is written now.
TEST_F(KeptFiguresTest, KeptFiguresAreTheCompactTextOfTheirTree)
{
    const auto tree = [](const MatchFigures& figures) {
        const auto tally = [](const PlayerFigures::Tally& counts) {
            Json out = Json::array();
            for (int n : counts)
                out.push_back(n);
            return out;
        };
        Json out = Json::array();
        for (const PlayerFigures& p : figures.players) {
            Json counts = Json::array();
            for (const PlayerFigures::Tally& skill : p.counts)
                counts.push_back(tally(skill));
            Json zones = Json::array();
            for (const auto& [zone, counts] : p.zoneAttacks)
                zones.push_back(Json::array({zone, tally(counts)}));
            out.push_back(Json::array({p.id, json::fromQString(p.name), p.number, p.actions, p.points, p.errors,
                std::move(counts), std::move(zones), p.setsOnCourt, p.ralliesOnCourt}));
        }
        return QByteArray::fromStdString(out.dump());
    };
    MatchFigures figures;
    const QString names[] = {QStringLiteral("Rossi"), QString(), QStringLiteral("Anna \"Nina\" Rossi"),
        QStringLiteral("back\\slash/"), QStringLiteral("tab\there\nand\x01 \x1f \x7f"),
        QStringLiteral("M\u00fcller \u5c71\u7530"), QString::fromUtf8("\xf0\x9f\x8f\x90 ~")};
    const qint64 ids[] = {-3, 0, 7, 1731612665000001, std::numeric_limits<qint64>::max(),
        std::numeric_limits<qint64>::min(), 42};
    static_assert(std::size(ids) == std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        const QString& name = names[i];
        PlayerFigures p;
        p.id = ids[i];
        p.name = name;
        p.number = int(i) * 11 - 20;
        p.actions = 1234567;
        p.points = -1;
        p.errors = std::numeric_limits<int>::max();
        p.counts[0] = {1, 2, 3, 4, 5, 6};
        p.counts[3] = {0, 0, 0, 0, 0, std::numeric_limits<int>::min()};
        if (name.size() % 2 == 0) {
            p.zoneAttacks[1] = {1, 0, 0, 0, 0, 0};
            p.zoneAttacks[6] = {0, 0, 0, 0, 9, 10};
        }
        p.setsOnCourt = 5;
        p.ralliesOnCourt = 211;
        figures.players.push_back(std::move(p));
    }
    for (const MatchFigures& shape : {MatchFigures(), MatchFigures{{figures.players[0]}}, figures}) {
        const QByteArray text = shape.encode();
        EXPECT_EQ(text, tree(shape));
        const std::optional<MatchFigures> read = MatchFigures::decode(std::string_view(text.constData(), size_t(text.size())));
        ASSERT_TRUE(read.has_value()) << text.toStdString();
        EXPECT_EQ(*read, shape);
    }
}

// Figures counted as the text is read are those of the whole match decoded and
// counted, for every shape a file holds: our own text, older and outside forms,
// odd matches, texts that do not decode, and our text damaged at every byte.
TEST_F(KeptFiguresTest, FiguresCountedWhileReadingAreThoseOfTheWholeMatch)
{
    const auto expectSame = [](const QByteArray& text) {
        const std::optional<MatchFigures> whole = decodedWhole(text);
        const std::optional<MatchFigures> read = MatchFigures::ofText(text);
        EXPECT_EQ(read, whole);
        if (read && whole) {
            EXPECT_EQ(read->encode(), whole->encode());
            EXPECT_EQ(read->encodeShots(), whole->encodeShots());
        }
        return whole.has_value();
    };
    for (const Shape& shape : storedShapes()) {
        SCOPED_TRACE(shape.name);
        const bool decodes = expectSame(shape.text);
        // Our own text is the one counted without building the match.
        struct Counter : MatchJsonReader::PlayerVisitor {
            void action(const VolleyballAction&) override {}
            void player(qint64, const QString&, int) override {}
        } counter;
        EXPECT_EQ(MatchJsonReader::readVisiting(shape.text, counter).has_value(), shape.plain);
        EXPECT_TRUE(decodes || !shape.plain);
    }
    const std::optional<MatchFigures> live = MatchFigures::ofText(storedShapes()[1].text);
    ASSERT_TRUE(live.has_value());
    EXPECT_GT(live->players[0].ralliesOnCourt, 0);
    EXPECT_FALSE(live->players[0].trajectoryActions.empty());

    int decoding = 0;
    forEachDamagedScoutedText([&](const std::string& text, const QByteArray& utf8) {
        SCOPED_TRACE(text);
        decoding += expectSame(utf8);
        return !HasFailure();
    });
    EXPECT_GT(decoding, 100);
}

// The pass over a file of every shape, first without cards and then with figures of
// an older rule: it keeps, row by row, the bytes of the whole match's figures, leaves
// the rows that do not decode as they were, and keeps unreadable rows unreadable.
TEST_F(KeptFiguresTest, AFillKeepsTheFiguresOfTheWholeMatchForEveryShape)
{
    ASSERT_TRUE(DatabaseManager::init());
    const std::vector<Shape> shapes = storedShapes();
    std::map<qint64, QByteArray> texts;
    for (int copy = 0; copy < 3; ++copy)
        for (const Shape& shape : shapes) {
            const std::optional<qint64> id = DatabaseManager::insertRawRowForTests(QStringLiteral("2025-11-14"), shape.text);
            ASSERT_TRUE(id.has_value());
            texts.emplace(*id, shape.text);
        }
    ASSERT_TRUE(DatabaseManager::execForTests("INSERT INTO matches (date, data) VALUES ('2025-11-14', x'7b00ff')"));
    ASSERT_TRUE(DatabaseManager::execForTests("INSERT INTO matches (date, data) VALUES ('2025-11-14', NULL)"));

    struct Kept {
        QByteArray card;
        std::optional<qint64> rule;
        std::optional<QByteArray> figures, shots;
        bool operator==(const Kept&) const = default;
    };
    const auto kept = [] {
        std::map<qint64, Kept> out;
        SqliteDatabase db;
        EXPECT_TRUE(db.openReadOnly(DatabaseManager::filePath(), true));
        SqliteStatement stmt = db.prepare("SELECT id, card, figures_rule, figures, shots FROM match_cards ORDER BY id");
        while (stmt.step()) {
            const auto optionalText = [&stmt](int column) {
                return stmt.columnType(column) == SQLITE_NULL ? std::nullopt : std::optional<QByteArray>(stmt.columnText(column));
            };
            out[stmt.columnInt64(0)] = Kept { stmt.columnText(1),
                stmt.columnType(2) == SQLITE_NULL ? std::nullopt : std::optional<qint64>(stmt.columnInt64(2)),
                optionalText(3), optionalText(4) };
        }
        EXPECT_FALSE(stmt.failed());
        return out;
    };
    // The figures built; `cards` the cards built, any number for -2.
    const auto fill = [&](int cards) {
        QString error;
        int figures = 0;
        const int built = MatchCardFill::fillFile(DatabaseManager::filePath(), [] { return false; }, &error, {}, &figures);
        EXPECT_GE(built, 0) << error.toStdString();
        if (cards != -2)
            EXPECT_EQ(built, cards);
        else {
            const std::map<qint64, Kept> rows = kept();
            EXPECT_EQ(built, int(std::count_if(rows.begin(), rows.end(),
                                 [](const auto& row) { return row.second.card != MatchCards::kUnreadable; })));
        }
        return figures;
    };
    const auto expectKeptAsWhole = [&](const std::map<qint64, Kept>& rows, const std::map<qint64, Kept>& before) {
        ASSERT_EQ(rows.size(), texts.size() + 2);
        for (const auto& [id, row] : rows) {
            SCOPED_TRACE(id);
            const auto text = texts.find(id);
            const std::optional<std::pair<QByteArray, QByteArray>> expected
                = text == texts.end() || row.card == MatchCards::kUnreadable ? std::nullopt : keptFor(text->second);
            if (expected) {
                EXPECT_EQ(row.rule, MatchFigures::kRule);
                EXPECT_EQ(row.figures, expected->first);
                EXPECT_EQ(row.shots, expected->second);
            } else if (before.count(id)) {
                EXPECT_EQ(row, before.at(id));  // left as it was
            } else {
                EXPECT_EQ(row.figures, std::nullopt);
                EXPECT_EQ(row.shots, std::nullopt);
            }
        }
    };

    // No card at all: the summaries and the figures with them.
    ASSERT_TRUE(DatabaseManager::execForTests("DELETE FROM match_cards"));
    const int figuresBuilt = fill(-2);
    const std::map<qint64, Kept> cards = kept();
    expectKeptAsWhole(cards, {});
    int unreadable = 0;
    for (const auto& [id, row] : cards)
        unreadable += row.card == MatchCards::kUnreadable;
    EXPECT_GE(unreadable, 2);
    int withFigures = 0;
    for (const auto& [id, row] : cards)
        withFigures += row.figures.has_value();
    EXPECT_EQ(figuresBuilt, withFigures);

    // Figures of an older rule, or damaged: counted again from the texts.
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE match_cards SET figures_rule = figures_rule - 1"));
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE match_cards SET figures = NULL, shots = NULL WHERE id % 4 = 0"));
    const std::map<qint64, Kept> stale = kept();
    int decoding = 0;
    for (const auto& [id, text] : texts)
        decoding += stale.at(id).card != MatchCards::kUnreadable && keptFor(text).has_value();
    EXPECT_EQ(fill(0), decoding);
    expectKeptAsWhole(kept(), stale);
}

} // namespace
