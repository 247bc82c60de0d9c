// A backup file read a match at a time: the same preview and import as the whole
// document read as a tree, in small batches, and all or nothing when stopped or
// failing midway.
#include "BackupTestFixture.h"
#include "core/JsonCaps.h"
#include "logic/backup/BackupFileReader.h"
#include "logic/backup/BackupImportError.h"
#include "logic/backup/BackupImportUnreadable.h"
#include "logic/backup/BackupImporter.h"
#include "logic/backup/BackupUnreadable.h"
#include "logic/persistence/MatchCards.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "platform/ConsoleLog.h"
#include "platform/PreferenceStore.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#include <sqlite3.h>

namespace {

class BackupStreamTest : public BackupTest {
protected:
    // A document with a team, two events, `matches` matches of that team and, when
    // asked, an entry that is no match.
    static Json document(int matches, bool withUnreadable)
    {
        Json doc = Json::object();
        doc["version"] = 8;
        Json list = Json::array();
        for (int i = 0; i < matches; ++i) {
            Match m = match("Tigers", "Rivals", 1 + i, QStringLiteral("t1"), 3 + i);
            m.uid = QStringLiteral("uid-%1").arg(i);
            list.push_back(m.toJson());
            if (withUnreadable && i == 1)
                list.push_back(Json::object());
        }
        doc["matches"] = std::move(list);
        doc["schedule"] = Json::array({event("e1", QStringLiteral("t1")).toJson(), event("e2").toJson()});
        doc["teams"] = Json::array({team("t1", "Tigers").toJson()});
        doc["activeTeamId"] = "t1";
        return doc;
    }

    QString writeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = tempPath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    // The steps of the card's restore, in batches of one match.
    static BackupResult importInSteps(const BackupPreview& preview, bool replace, const JsonProgress& progress = {})
    {
        BackupService::ImportOptions options;
        options.replaceMatches = replace;
        options.replaceEvents = replace;
        BackupImporter importer(options);
        importer.setBatchBytes(1);
        importer.plan(preview);
        importer.writeMatches(progress);
        importer.prepare();
        importer.commitMatches();
        return importer.complete();
    }

    // The stored matches as documents, without their row ids, by uid.
    static std::vector<Json> storedDocuments()
    {
        std::vector<Json> out;
        for (const Match& m : DatabaseManager::getAllMatches()) {
            Json doc = m.toJson();
            doc.erase("id");
            out.push_back(std::move(doc));
        }
        std::sort(out.begin(), out.end(), [](const Json& a, const Json& b) { return a["uid"] < b["uid"]; });
        return out;
    }

    static std::vector<QString> storedUids()
    {
        std::vector<QString> out;
        for (const Match& m : DatabaseManager::getAllMatches())
            out.push_back(m.uid.value_or(QString()));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(BackupStreamTest, TheStreamedReadPreviewsAndImportsAsTheTreeRead)
{
    const Json doc = document(5, true);
    const QString path = writeFile("season.json", BackupService::fileBytes(doc));
    const BackupPreview tree = BackupService::buildPreview(doc);
    const std::optional<BackupPreview> streamed = BackupService::previewFile(path);
    ASSERT_TRUE(streamed.has_value());
    EXPECT_EQ(streamed->matchCount, 6);
    EXPECT_EQ(streamed->eventCount, 2);
    EXPECT_EQ(streamed->teamNames, QStringList{"Tigers"});
    EXPECT_EQ(streamed->matchCount, tree.matchCount);
    // The preview keeps everything but the matches, which stay in the file.
    Json withoutMatches = doc;
    withoutMatches.erase("matches");
    EXPECT_EQ(streamed->data, withoutMatches);
    ASSERT_NE(streamed->matchSource, nullptr);
    EXPECT_EQ(streamed->matchSource->path, path);

    const BackupResult fromFile = importInSteps(*streamed, false);
    const std::vector<Json> storedFromFile = storedDocuments();
    EXPECT_EQ(fromFile.matches, 5);
    EXPECT_EQ(fromFile.skipped, 1);
    EXPECT_EQ(ScheduleService::load().size(), 2);

    DatabaseManager::deleteAllMatches();
    ASSERT_TRUE(Preferences::store().clear());
    EXPECT_EQ(BackupService::importFromPreview(tree, false, false), fromFile);
    EXPECT_EQ(storedDocuments(), storedFromFile);

    // Bytes held in memory (a file just written) read the same way.
    DatabaseManager::deleteAllMatches();
    ASSERT_TRUE(Preferences::store().clear());
    EXPECT_EQ(importInSteps(BackupService::previewBytes(BackupService::fileBytes(doc)), false), fromFile);
    EXPECT_EQ(storedDocuments(), storedFromFile);

    // The older bare list is streamed too.
    Json bare = doc["matches"];
    const BackupPreview legacy = *BackupService::previewFile(writeFile("legacy.json", BackupService::fileBytes(bare)));
    EXPECT_EQ(legacy.matchCount, 6);
    EXPECT_EQ(importInSteps(legacy, false), (BackupResult{0, 0, 0, 0, 0, 1}));  // merged: nothing doubles
    EXPECT_EQ(storedDocuments().size(), 5u);
}

TEST_F(BackupStreamTest, AStoppedOrFailingRestoreLeavesEverythingAsItWas)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t0", "Old")}, QStringLiteral("t0")), WriteResult::saved);
    stored("Old", "A", 1, QStringLiteral("t0"));
    stored("Old", "B", 2, QStringLiteral("t0"));
    const std::vector<QString> before = storedUids();
    auto unchanged = [&] {
        EXPECT_EQ(storedUids(), before);
        EXPECT_EQ(TeamsService::loadAll().size(), 1);
        EXPECT_TRUE(ScheduleService::load().isEmpty());
    };
    const QByteArray bytes = BackupService::fileBytes(document(6, false));
    const QString path = writeFile("replace.json", bytes);
    const BackupPreview preview = *BackupService::previewFile(path);

    // Stopped after a few batches were written.
    int heard = 0;
    EXPECT_THROW(importInSteps(preview, true, [&heard](double) { return ++heard < 4; }), JsonReadCancelled);
    EXPECT_EQ(heard, 4);
    unchanged();

    // The store refuses the third row midway.
    ASSERT_TRUE(DatabaseManager::execForTests(
        "CREATE TRIGGER refuse_rows BEFORE INSERT ON matches WHEN (SELECT count(*) FROM matches) >= 4 "
        "BEGIN SELECT RAISE(ABORT, 'full'); END"));
    QStringList logged;
    ConsoleLog::setSink([&logged](const QString& line) { logged << line; });
    EXPECT_THROW(importInSteps(preview, true), BackupImportError);
    ConsoleLog::setSink({});
    // The log says why the store refused it.
    EXPECT_TRUE(logged.contains(QStringLiteral("Ripristino: partite non salvate (full)"))) << logged.join(u'\n').toStdString();
    // What the failed restore wrote is not kept in the write-ahead log: on a full disk
    // it would keep the disk full.
    EXPECT_EQ(QFileInfo(DatabaseManager::filePath() + QStringLiteral("-wal")).size(), 0);
    ASSERT_TRUE(DatabaseManager::execForTests("DROP TRIGGER refuse_rows"));
    unchanged();

    // The file changed after the preview: its fourth match is cut.
    const qsizetype fourth = bytes.indexOf("uid-3");
    ASSERT_GT(fourth, 0);
    writeFile("replace.json", bytes.left(fourth) + "\"" + bytes.mid(fourth));
    try {
        importInSteps(preview, true);
        ADD_FAILURE() << "a changed file was imported";
    } catch (const BackupImportUnreadable& error) {
        EXPECT_STREQ(error.what(), "the file is not valid JSON");
    }
    unchanged();

    // The file as previewed goes in whole.
    writeFile("replace.json", bytes);
    const BackupResult result = importInSteps(preview, true);
    EXPECT_EQ(result.matches, 6);
    EXPECT_EQ(storedUids().size(), 8u);  // another team's matches are not replaced
    EXPECT_EQ(ScheduleService::load().size(), 2);
}

TEST_F(BackupStreamTest, HostileFilesAreRefusedWithTheirFault)
{
    const QString notJson = QStringLiteral("the file is not valid JSON");
    const QString tooDeep = QStringLiteral("the file is nested deeper than 64 levels");
    auto nested = [](int levels) {
        return "{\"matches\": [" + QByteArray(levels, '[') + QByteArray(levels, ']') + "]}";
    };
    // A match whose list nests `levels` below it, behind a text long enough that the
    // brackets are met many bytes at a time.
    auto padded = [](int levels) {
        return "{\"matches\": [{\"note\": \"" + QByteArray(200, 'x') + "\", \"a\": " + QByteArray(levels, '[')
            + QByteArray(levels, ']') + "}]}";
    };
    const struct {
        const char* what;
        QByteArray bytes;
        QString refusal;  // empty: read
    } cases[] = {
        {"cut between matches", "{\"matches\": [{\"a\": 1}, {\"b\"", notJson},
        {"cut inside a string", "{\"matches\": [\"abc", notJson},
        {"cut after the list", "{\"matches\": [{}]", notJson},
        {"text after the document", "{\"matches\": []} x", notJson},
        {"a comma too many", "{\"matches\": [{},]}", notJson},
        {"a match closed twice", "{\"matches\": [{}}]}", notJson},
        {"a match list never closed", "{\"matches\": [{}, {}}", notJson},
        {"nested to the limit", nested(62), {}},
        {"nested past it", nested(63), tooDeep},
        {"nested to the limit after a long text", padded(61), {}},
        {"nested past it after a long text", padded(62), tooDeep},
        {"brackets in a long text", "{\"matches\": [{\"a\": \"" + QByteArray(300, '[') + "\"}]}", {}},
        {"nested without end", "{\"matches\": [" + QByteArray(1'000'000, '['), tooDeep},
        {"two lists of matches", "{\"matches\": [], \"matches\": [{}]}", QStringLiteral("the file holds two lists of matches")},
        {"brackets inside texts", R"({"matches": [{"a": "x\"]}["}, "]"], "schedule": []})", {}},
        {"an escaped key", R"({"m\u0061tches": [{}, {}]})", {}},
        {"a byte order mark", "\xEF\xBB\xBF{\"matches\": [{}]}", {}},
    };
    for (const auto& c : cases) {
        try {
            (void)BackupService::previewBytes(c.bytes);
            EXPECT_TRUE(c.refusal.isEmpty()) << c.what;
        } catch (const BackupUnreadable& error) {
            EXPECT_EQ(error.cause(), c.refusal) << c.what;
        }
    }
    EXPECT_EQ(BackupService::previewBytes(R"({"m\u0061tches": [{}, {}]})").matchCount, 2);

    // One entry larger than any match is refused when it crosses the cap.
    QByteArray huge = "{\"matches\": [\"" + QByteArray(BackupService::kMaxMatchBytes, 'a') + "\"]}";
    try {
        (void)BackupService::previewFile(writeFile("huge.json", huge));
        ADD_FAILURE() << "a huge match was read";
    } catch (const BackupUnreadable& error) {
        EXPECT_EQ(error.cause(), QStringLiteral("a match in the file is larger than 16777216 bytes"));
    }
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
}

TEST_F(BackupStreamTest, AMatchBrokenInsideIsRefusedByThePreviewAndTheRestoreWithNothingChanged)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t0", "Old")}, QStringLiteral("t0")), WriteResult::saved);
    stored("Old", "A", 1, QStringLiteral("t0"));
    const std::vector<QString> before = storedUids();
    const QByteArray good = BackupService::fileBytes(document(3, false));
    const qsizetype second = good.indexOf("uid-1");
    ASSERT_GT(second, 0);
    // The second of three matches broken at its uid: the preview checks each entry as
    // the restore decodes it and refuses the file; a file changed after its preview
    // is refused by the restore as a whole.
    // Each insert goes inside the uid's text and keeps its quotes and brackets even.
    QByteArray dense = "\", \"a\": [0";
    for (qint64 i = 0; i < BackupService::kMaxMatchValues; ++i)
        dense += ",0";
    dense += "], \"b\": \"";
    const struct {
        const char* what;
        QByteArray insert;
    } cases[] = {
        {"no JSON", "\", \"a\": tru, \"b\": \""},
        {"no UTF-8", "\xff\xfe"},
        {"a line break inside a text", "\n"},
        {"a list closed as an object", "\", \"a\": [1}, \"b\": \""},
        {"an object closed as a list", "\", \"a\": {\"c\": 1], \"b\": \""},
        {"more values than a match can hold", dense},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = good.left(second) + c.insert + good.mid(second);
        try {
            (void)BackupService::previewFile(writeFile("broken.json", bytes));
            ADD_FAILURE() << c.what << ": previewed";
        } catch (const BackupUnreadable& error) {
            EXPECT_TRUE(error.cause().startsWith(QStringLiteral("match 2: "))) << c.what << ": " << error.cause().toStdString();
        }
        const QString path = writeFile("changed.json", good);
        const std::optional<BackupPreview> preview = BackupService::previewFile(path);
        ASSERT_TRUE(preview.has_value()) << c.what;
        EXPECT_EQ(preview->matchCount, 3) << c.what;
        writeFile("changed.json", bytes);
        for (const bool replace : {false, true}) {
            EXPECT_THROW(importInSteps(*preview, replace), BackupImportUnreadable) << c.what;
            EXPECT_EQ(storedUids(), before) << c.what;
            EXPECT_EQ(TeamsService::loadAll().size(), 1) << c.what;
            EXPECT_TRUE(ScheduleService::load().isEmpty()) << c.what;
        }
    }
}

TEST_F(BackupStreamTest, EachEntryEndsWhereTheParserEndsIt)
{
    // Texts full of what the walk must see through: quotes and backslashes escaped
    // in every run length, brackets, non-ASCII, at every offset of its 64-byte spans.
    std::mt19937 random(80);
    const std::string alphabet[] = {"a", "\"", "\\", "[", "]", "{", "}", "\u00e9", ",", ":", " ", "\\\\"};
    auto text = [&](int length) {
        std::string out;
        for (int i = 0; i < length; ++i)
            out += alphabet[random() % std::size(alphabet)];
        return out;
    };
    std::function<Json(int)> value = [&](int depth) -> Json {
        const unsigned kind = depth > 6 ? random() % 3 : random() % 5;
        if (kind == 0)
            return text(int(random() % 150));
        if (kind == 1)
            return int(random() % 1000) - 500;
        if (kind == 2)
            return random() % 2 == 0 ? Json(nullptr) : Json(true);
        Json out = kind == 3 ? Json::array() : Json::object();
        for (unsigned i = 0, n = random() % 6; i < n; ++i) {
            if (kind == 3)
                out.push_back(value(depth + 1));
            else
                out[text(int(random() % 20))] = value(depth + 1);
        }
        return out;
    };
    std::vector<std::string> entries;
    QByteArray bytes = "{\"version\": 8, \"matches\": [";
    // Past two of the file's blocks, so that entries and escapes straddle them too.
    while (bytes.size() < 9 * 1024 * 1024) {
        const Json entry = entries.size() % 7 == 3 ? Json(text(300)) : value(0);
        entries.push_back(entry.dump(int(entries.size() % 3) - 1));
        bytes += (entries.size() > 1 ? ",\n " : "") + QByteArray::fromStdString(entries.back());
    }
    bytes += "], \"schedule\": []}";

    const BackupFileReader::Limits limits = BackupService::fileLimits();
    for (const BackupMatchSource& source : {BackupMatchSource{{}, bytes}, BackupMatchSource{writeFile("walk.json", bytes), {}}}) {
        std::vector<std::string> cut;
        const BackupFileReader::Outline outline = BackupFileReader::read(source, limits, 1,
                                                                         [&cut](BackupFileReader::Batch& batch, int) {
            for (const QByteArray& entry : batch)
                cut.push_back(entry.toStdString());
        });
        EXPECT_EQ(outline.matchEntries, qint64(entries.size()));
        ASSERT_EQ(cut.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            ASSERT_EQ(cut[i], entries[i]) << "entry " << i;
        const BackupPreview preview = source.path.isEmpty() ? BackupService::previewBytes(source.bytes)
                                                            : *BackupService::previewFile(source.path);
        EXPECT_EQ(preview.matchCount, int(entries.size()));
    }
}

TEST_F(BackupStreamTest, AFileTheExportWroteIsRestored)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Tigers")}, QStringLiteral("t1")), WriteResult::saved);
    for (int day = 1; day <= 12; ++day) {
        Match m = match("Tigers", "Rivals", day, QStringLiteral("t1"), 40);
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    }
    const std::vector<Json> written = storedDocuments();
    dialogs->savePath = tempPath(QStringLiteral("export.json"));
    ASSERT_TRUE(BackupService::exportFullBackup().saved);

    DatabaseManager::deleteAllMatches();
    const std::optional<BackupPreview> preview = BackupService::previewFile(dialogs->savePath);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->matchCount, 12);
    EXPECT_EQ(importInSteps(*preview, true).matches, 12);
    EXPECT_EQ(storedDocuments(), written);
    // The restore's own connection keeps each row's summary with it, so the next
    // start lists the matches without reading their texts.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM matches m JOIN match_cards c ON c.id = m.id "
                                     "AND c.rule = ? AND c.team_id = 't1'",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_int(stmt, 1, MatchCards::kRule);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 12);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

} // namespace

// A restore's stages run on pool threads and share their work out again. With two
// cores the pool has two threads: when both ask for help at once, neither may wait
// for help that can only come from the other.
TEST(BackupWorkersTest, WorkSharedOutFromEveryPoolThreadEndsOnTwoCores)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(2);
    constexpr size_t kEach = 500;
    std::vector<std::atomic<int>> seen(2 * kEach);
    std::vector<QFuture<void>> stages;
    for (size_t stage = 0; stage < 2; ++stage)
        stages.push_back(QtConcurrent::run([&seen, stage] {
            BackupFileReader::inParallel(kEach, [&seen, stage](size_t i) { ++seen[stage * kEach + i]; });
        }));
    QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!std::all_of(stages.begin(), stages.end(), [](const QFuture<void>& f) { return f.isFinished(); })
           && !deadline.hasExpired())
        QThread::msleep(10);
    if (!std::all_of(stages.begin(), stages.end(), [](const QFuture<void>& f) { return f.isFinished(); })) {
        // Threads that wait on each other never come back: end here, saying why.
        ADD_FAILURE() << "the pool's two threads wait for each other";
        std::fflush(stdout);
        std::_Exit(1);
    }
    pool->setMaxThreadCount(threads);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const std::atomic<int>& n) { return n == 1; }));
}
