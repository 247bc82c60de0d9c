// Files from outside whose counts no real file reaches: each of the four readers
// refuses them with the cap crossed, found while reading, and stores nothing.
#include "BackupTestFixture.h"
#include "core/JsonCaps.h"
#include "logic/backup/BackupFileReader.h"
#include "logic/backup/BackupImporter.h"
#include "logic/backup/BackupUnreadable.h"
#include "logic/calendar/CalendarBackupFile.h"
#include "logic/exports/ImportExportService.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/training/CatalogImport.h"

#include <QFile>
#include <algorithm>
#include <functional>

namespace {

// `count` copies of `element` as a JSON list, between `head` and `tail`.
QByteArray listOf(const QByteArray& head, const QByteArray& element, qint64 count, const QByteArray& tail = {})
{
    QByteArray out = head + '[';
    out.reserve(head.size() + (element.size() + 1) * count + tail.size() + 2);
    for (qint64 i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        out += element;
    }
    return out + ']' + tail;
}

enum class Reader { backup, matchFile, calendarFile, catalogFile };

class HostileFilesTest : public BackupTest {
protected:
    // What the reader says of the file: its refusal, or "read" when it took it.
    static std::string outcome(Reader reader, const QByteArray& bytes)
    {
        switch (reader) {
        case Reader::backup:
            try {
                (void)BackupService::previewBytes(bytes);
                return "read";
            } catch (const BackupUnreadable& error) {
                return error.cause().toStdString();
            }
        case Reader::matchFile: {
            const MatchImportResult result = ImportExportService::importBytes(bytes);
            return result.status == MatchImportResult::Status::failed ? result.error.toStdString() : "read";
        }
        case Reader::calendarFile:
            try {
                (void)CalendarBackupFile::decode(bytes);
                return "read";
            } catch (const JsonFormatError& error) {
                return error.what();
            }
        case Reader::catalogFile:
            // The catalog import keeps its reason to itself: the screen says the file
            // cannot be used.
            return CatalogImport::parseBytes(bytes, {}) ? "read" : "refused";
        }
        return "read";
    }
};

TEST_F(HostileFilesTest, CountsBeyondAnyRealFileAreRefusedWhileReading)
{
    const qint64 matches = BackupService::kMaxMatches;
    struct Case {
        const char* shape;
        Reader reader;
        QByteArray bytes;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"backup: empty objects as matches", Reader::backup, listOf("{\"version\":8,\"matches\":", "{}", matches + 1, "}"),
         "the file holds more than 100000 matches"},
        {"backup: the older bare list of matches", Reader::backup, listOf({}, "{}", matches + 1),
         "the file holds more than 100000 matches"},
        {"backup: calendar events", Reader::backup,
         listOf("{\"matches\":[],\"schedule\":", "{}", BackupService::kMaxEvents + 1, "}"),
         "the file holds more than 200000 calendar events"},
        {"backup: teams", Reader::backup, listOf("{\"teams\":", "{}", BackupService::kMaxTeams + 1, "}"),
         "the file holds more than 1000 teams"},
        {"backup: training sheets", Reader::backup,
         listOf("{\"trainingSheets\":", "{}", BackupService::kMaxSheets + 1, "}"),
         "the file holds more than 20000 training sheets"},
        {"backup: exercises", Reader::backup,
         listOf("{\"exerciseCatalog\":", "0", BackupService::kMaxExercises + 1, "}"),
         "the file holds more than 20000 exercises"},
        {"backup: a key given twice counts each list", Reader::backup,
         listOf("{\"teams\":[{}],\"teams\":", "{}", BackupService::kMaxTeams + 1, "}"),
         "the file holds more than 1000 teams"},
        {"match file: empty objects", Reader::matchFile, listOf({}, "{}", ImportExportService::kMaxMatches + 1),
         "the file holds more than 10000 matches"},
        {"match file: small matches", Reader::matchFile,
         listOf({}, R"({"ourTeamName":"A","opponentName":"B","date":"2024-01-01T10:00:00.000","players":[],"sets":[]})",
                ImportExportService::kMaxMatches + 1),
         "the file holds more than 10000 matches"},
        {"calendar file: empty objects", Reader::calendarFile, listOf({}, "{}", CalendarBackupFile::kMaxEvents + 1),
         "the file holds more than 50000 events"},
        {"calendar file: dense numbers in one event", Reader::calendarFile,
         listOf("[{\"id\":\"1\",\"date\":\"2025-03-01\",\"x\":", "0", CalendarBackupFile::kMaxValues, "}]"),
         "the file holds more than " + std::to_string(CalendarBackupFile::kMaxValues) + " values"},
        {"catalog file: empty objects", Reader::catalogFile, listOf({}, "{}", CatalogImport::kMaxEntries + 1), "refused"},
        {"catalog file: under \"exercises\"", Reader::catalogFile,
         listOf("{\"exercises\":", "{}", CatalogImport::kMaxEntries + 1, "}"), "refused"},
        {"catalog file: dense numbers", Reader::catalogFile,
         listOf("[{\"name\":\"A\",\"x\":", "0", CatalogImport::kMaxValues, "}]"), "refused"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(c.reader, c.bytes), c.refusal) << c.shape;
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());

    // One entry fewer is read: each cap sits just above what the reader accepts.
    EXPECT_EQ(BackupService::previewBytes(listOf("{\"matches\":", "{}", matches, "}")).matchCount, matches);
    EXPECT_EQ(outcome(Reader::calendarFile, listOf({}, R"({"id":"1","date":"2025-03-01"})", CalendarBackupFile::kMaxEvents)),
              "read");
}

TEST_F(HostileFilesTest, CapsApplyToTheListTheyNameOnly)
{
    const JsonCaps caps{JsonLimits{1 << 20, 8}, 0, {{"", 2, "matches"}, {"matches", 2, "matches"}}};
    // A list of the same name deeper down, or a longer list under another key, is no match list.
    EXPECT_NO_THROW(json::parseCapped(R"({"matches":[1,2],"other":[1,2,3],"x":{"matches":[1,2,3]}})", caps));
    EXPECT_NO_THROW(json::parseCapped(R"([[1,2,3],{"matches":[1,2,3]}])", caps));
    EXPECT_THROW(json::parseCapped(R"([1,2,3])", caps), JsonFormatError);

    const JsonCaps values{JsonLimits{1 << 20, 8}, 6, {}};
    EXPECT_NO_THROW(json::parseCapped(R"({"a":[1,2,{"b":3}]})", values));  // six values, containers too
    EXPECT_THROW(json::parseCapped(R"({"a":[1,2,{"b":3,"c":4}]})", values), JsonFormatError);
}

TEST_F(HostileFilesTest, AReadingReportsItsProgressAndStopsWhenAskedTo)
{
    const QByteArray big = listOf("{\"matches\":[{}],\"x\":", "0", 300000, "}");
    std::vector<double> heard;
    const BackupPreview read = BackupService::previewBytes(big, [&heard](double done) {
        heard.push_back(done);
        return true;
    });
    EXPECT_EQ(read.matchCount, 1);
    ASSERT_GE(heard.size(), 3u);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_GT(heard.front(), 0.0);
    EXPECT_DOUBLE_EQ(heard.back(), 1.0);

    int asked = 0;
    EXPECT_THROW(BackupService::previewBytes(big, [&asked](double) { return ++asked < 2; }), JsonReadCancelled);
    EXPECT_EQ(asked, 2);

    // The restore reads the matches the same way, and the import takes them as read.
    const Json valid = Match::fromJson(Json::parse(
        R"({"ourTeamName":"A","opponentName":"B","date":"2024-01-01T10:00:00.000","players":[],"sets":[]})")).toJson();
    Json list = Json::array();
    for (int i = 0; i < 40; ++i)
        list.push_back(i % 4 == 0 ? Json::object() : valid);
    const BackupPreview preview = BackupService::buildPreview(Json{{"matches", list}});
    {
        BackupImporter importer({});
        importer.plan(preview);
        EXPECT_THROW(importer.writeMatches([](double done) { return done < 0.5; }), JsonReadCancelled);
    }
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
    const BackupService::ImportOptions options;
    const BackupResult result = BackupService::importFromPreview(preview, options);
    EXPECT_EQ(result.matches, 1);  // the thirty are one match, written alike
    EXPECT_EQ(result.skipped, 10);
}

// The shapes that cost seconds and gigabytes when they were built into a tree or
// checked only by the restore, at a size a test can hold: each is answered in one
// pass, the preview refuses what the restore would refuse, and what no reader looks
// at is never kept.
TEST_F(HostileFilesTest, HostileShapesAreAnsweredAsTheRestoreWouldAnswerThem)
{
    const QByteArray denseMatch = listOf("{\"x\":", "0", BackupService::kMaxMatchValues, "}");
    const std::string tooManyValues =
        "match 1: the file holds more than " + std::to_string(BackupService::kMaxMatchValues) + " values";
    struct Case {
        const char* shape;
        QByteArray bytes;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {"empty lists under an unknown key", listOf("{\"version\":8,\"matches\":[],\"junk\":", "[]", 200000, "}"), "read"},
        {"empty objects under an unknown key", listOf("{\"junk\":", "{}", 200000, ",\"matches\":[]}"), "read"},
        {"a long text under an unknown key", "{\"junk\":\"" + QByteArray(1 << 20, 'a') + "\",\"matches\":[]}", "read"},
        {"blanks around every token", "  {  \"junk\" : [ 1 , { } ]  ,\n\t\"matches\" :\r\n [ ]  }  ", "read"},
        {"no JSON under an unknown key", R"({"junk":[1 2],"matches":[]})", "the file is not valid JSON"},
        {"no UTF-8 under an unknown key", "{\"junk\":\"\xff\",\"matches\":[]}", "the file is not valid JSON"},
        {"a number too large under an unknown key", R"({"junk":1e999,"matches":[]})", "the file is not valid JSON"},
        {"an unknown key nested past the cap",
         "{\"junk\":" + QByteArray(BackupService::kMaxDepth, '[') + QByteArray(BackupService::kMaxDepth, ']') + "}",
         "the file is nested deeper than 64 levels"},
        {"nothing but blanks", QByteArray(1 << 20, ' '), "the file is not valid JSON"},
        {"a match denser than any match", "{\"matches\":[" + denseMatch + "]}", tooManyValues},
        {"the older bare list with a dense match", "[" + denseMatch + "]", tooManyValues},
        {"a match that is no JSON", R"({"matches":[{"ourTeamName":tru}]})", "match 1: the file is not valid JSON"},
        {"a match with a lone surrogate", R"({"matches":[{},{"a":"\udc00"}]})", "match 2: the file is not valid JSON"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(Reader::backup, c.bytes), c.outcome) << c.shape;
        if (c.outcome != "read")
            continue;
        // Taken: nothing of the unknown key is kept, and the restore stores nothing
        // it did not show.
        const BackupPreview preview = BackupService::previewBytes(c.bytes);
        EXPECT_FALSE(preview.data.contains("junk")) << c.shape;
        const BackupResult result = BackupService::importFromPreview(preview, {});
        EXPECT_EQ(result.matches + result.events + result.teams + result.skipped, 0) << c.shape;
    }
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
}

// A value larger than the document may hold outside its matches is refused when the
// reading passes the cap, not at the end of the file, and nothing of it is held.
TEST_F(HostileFilesTest, AnOversizedUnknownValueIsRefusedWhereItCrossesTheCap)
{
    BackupFileReader::Limits limits = BackupService::fileLimits();
    limits.maxOtherBytes = 64 * 1024;
    const QString path = tempPath(QStringLiteral("long-text.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write("{\"matches\":[],\"junk\":\"" + QByteArray(8 << 20, 'a') + "\"}"), 0);
    }
    double furthest = 0;
    try {
        (void)BackupFileReader::read(BackupMatchSource{path, {}}, limits, 0, {}, [&furthest](double done) {
            furthest = std::max(furthest, done);
            return true;
        });
        ADD_FAILURE() << "an oversized value was read";
    } catch (const BackupUnreadable& error) {
        EXPECT_EQ(error.cause(), QStringLiteral("the file is larger than 65536 bytes outside its matches"));
    }
    EXPECT_LT(furthest, 0.1);

    // Within the cap, an unknown key costs nothing kept either.
    limits.maxOtherBytes = 16 << 20;
    const BackupFileReader::Outline outline = BackupFileReader::read(BackupMatchSource{path, {}}, limits, 0, {});
    EXPECT_EQ(outline.rest, QByteArray("{}"));
}

// The match, calendar and catalog files are read whole, so their size is checked
// before a byte is read: a file past it costs nothing whatever it holds.
TEST_F(HostileFilesTest, FilesPastTheirSizeAreRefusedUnread)
{
    auto sparse = [this](const char* name, qint64 size) {
        const QString path = tempPath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));  // a hole on disk: read, it would be zero bytes
        return path;
    };
    EXPECT_EQ(CalendarBackupFile::readFile(sparse("calendar.json", 2LL << 30)).fault, CalendarBackupFile::Read::Fault::tooLarge);
    const MatchImportResult matches = ImportExportService::importFile(sparse("matches.json", 2LL << 30));
    EXPECT_EQ(matches.status, MatchImportResult::Status::failed);
    EXPECT_EQ(matches.refusal, MatchImportResult::Refusal::tooLarge);
    for (const Reader reader : {Reader::matchFile, Reader::calendarFile, Reader::catalogFile})
        EXPECT_NE(outcome(reader, QByteArray(1 << 20, ' ')), "read");
}

} // namespace
