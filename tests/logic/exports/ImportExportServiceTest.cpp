/*
 * Drives match export and import end to end against a store opened for each test, with scripted
 * file dialogs answering instead of real ones. A test sets the next dialog outcome, calls the
 * service, then checks both the returned result and what DatabaseManager holds afterwards.
 * Exported bytes are read from the dialog's lastBytes; bytes to import go in through a temporary
 * file or straight through importBytes(). The expected counts rely on the store starting empty and
 * on team t1 being set up by the fixture, since imported matches are expected to land in that
 * team.
 */
#include "logic/exports/ImportExportService.h"

#include "../persistence/StoreTestFixture.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/TeamsService.h"
#include "logic/stats/StatsEngine.h"
#include "platform/FileDialogs.h"

#include <QFile>

namespace {

const QString kServiceLink = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");

class ImportExportServiceTest : public StoreTest {
protected:
    // The order matters: the base fixture comes first, then the database, and only then the team,
    // which needs an open store to be saved. TearDown() undoes the steps in reverse.
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_EQ(TeamsService::replaceAll({team("t1", "Aquile")}, QStringLiteral("t1")), WriteResult::saved);
        // Ownership moves to FileDialogs, while the raw pointer stays behind so tests can script
        // outcomes and read what was captured. It may be used only until TearDown() replaces the
        // instance.
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        scripted = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
    }

    void TearDown() override
    {
        FileDialogs::setInstance(nullptr);
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    // A scouted match with `actions` actions spread over twelve players, four
    // skills, every rating and three sets.
    static Match scouted(int actions)
    {
        Match m;
        m.ourTeamName = QStringLiteral("Aquile");
        m.opponentName = QStringLiteral("Falchi");
        m.date = DateTime::fromParts(2025, 10, 4, 20, 30);
        // Ids run from 1 to 12 and the third argument is one higher, so a mix-up between the two
        // shows. The ids must cover the range that playerId takes below.
        for (int p = 1; p <= 12; ++p)
            m.players.push_back(Player(p, QStringLiteral("Player %1").arg(p), p + 1));
        // All fields derive from i, so two calls with the same count give the same actions and a
        // test can build its expected value by calling scouted() again.
        for (int i = 0; i < actions; ++i) {
            VolleyballAction a;
            a.skill = Skill(i % 4);
            // The i / 7 term keeps the rating from moving in step with the skill: i = 4 gives (1 +
            // 0) % 6 = 1, i = 7 gives (1 + 1) % 6 = 2 and i = 8 gives (2 + 1) % 6 = 3.
            a.evaluation = Evaluation((i / 4 + i / 7) % 6);
            // 7 and 12 share no factor, so twelve actions in a row reach twelve different players:
            // i = 0, 1, 2, 3 gives 1, 8, 3, 10. A player's actions are 12 apart, so each player
            // keeps one skill and one set; player 1 has i = 0, 12, 24 and with them skill 0 in set
            // 1.
            a.playerId = 1 + (i * 7) % 12;
            a.setId = 1 + i % 3;
            // One second apart, so no two actions share a timestamp.
            a.timestamp = DateTime::fromParts(2025, 10, 4, 20, 30).addSecs(i);
            m.addAction(a);
        }
        // One set carries a text and two carry none, so comparing sets after a round trip covers
        // both states of the optional field.
        m.sets = {MatchSet{1, 25, 21, std::nullopt}, MatchSet{2, 23, 25, QStringLiteral("timeout")},
                  MatchSet{3, 15, 9, std::nullopt}};
        m.videoUrl = kServiceLink;
        return m;
    }

    static Json withVideo(const QString& link)
    {
        Json doc = scouted(4).toJson();
        // Written after toJson(), so the importer meets the link exactly as given, whatever the
        // export side does with links.
        doc["videoUrl"] = link.toStdString();
        return doc;
    }

    // Each call replaces the same in.json, so a file must be imported before the next one is
    // written. The QFile closes on return, which flushes the bytes before the service opens the
    // path.
    QString writeFile(const QByteArray& bytes)
    {
        const QString path = tempPath(QStringLiteral("in.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    ScriptedFileDialogs* scripted = nullptr;
};

} // namespace

TEST_F(ImportExportServiceTest, RealSizedMatchRoundTripsWithTheSameStatistics)
{
    const Match original = scouted(2000);
    scripted->nextSave = {FileSaveOutcome::Status::saved, tempPath(QStringLiteral("out.json"))};
    ASSERT_EQ(ImportExportService::exportMatches({original, scouted(8)}), tempPath(QStringLiteral("out.json")));
    EXPECT_EQ(scripted->lastSuggestedName, QStringLiteral("VolleyKELM_2_Partite.json"));
    // Several matches are written as an array indented by two spaces; a single match goes on one
    // line, as the next test checks.
    EXPECT_TRUE(scripted->lastBytes.startsWith("[\n  {"));

    // The captured bytes are fed back through a file of their own, so the import does not depend
    // on out.json existing.
    scripted->nextOpen = writeFile(scripted->lastBytes);
    const MatchImportResult result = ImportExportService::importMatches();
    EXPECT_EQ(result.status, MatchImportResult::Status::imported);
    EXPECT_EQ(result.imported, 2);

    const std::vector<Match> stored = DatabaseManager::getAllMatches();
    ASSERT_EQ(stored.size(), 2u);
    // The order of getAllMatches() is not assumed: the large match is recognised by its 2000
    // actions, the other one having 8.
    const Match& back = stored[0].allActions.size() == 2000 ? stored[0] : stored[1];
    ASSERT_EQ(back.allActions.size(), 2000u);
    EXPECT_EQ(back.sets, original.sets);
    EXPECT_EQ(back.videoUrl, kServiceLink);
    EXPECT_EQ(back.teamId, QStringLiteral("t1"));
    // No value means the whole match; sets 1 and 3 are the first and last of the three that
    // scouted() fills. Equal figures show that the actions came back under the right player and
    // set, which the count alone would not.
    for (std::optional<int> set : {std::optional<int>(), std::optional<int>(1), std::optional<int>(3)})
        EXPECT_EQ(StatsEngine::calculateTeamStats(back.players, set),
                  StatsEngine::calculateTeamStats(original.players, set));
}

TEST_F(ImportExportServiceTest, SingleMatchFileIsCompactAndNamedSafely)
{
    Match m = scouted(3);
    m.ourTeamName = QStringLiteral("Città");
    m.opponentName = QStringLiteral("Real Madrid/../x");
    m.videoUrl = QStringLiteral("C:\\Users\\anna\\Videos\\game.mp4");
    scripted->nextSave = {FileSaveOutcome::Status::saved, QStringLiteral("/tmp/x.json")};
    EXPECT_EQ(ImportExportService::exportMatch(m), QStringLiteral("/tmp/x.json"));
    // Each replaced character becomes its own underscore, without merging: the accented letter
    // gives one, which meets the one before "vs", and "/../" gives four. No path separator or dot
    // from a team name reaches the suggested name.
    EXPECT_EQ(scripted->lastSuggestedName, QStringLiteral("Partita_Citt__vs_Real_Madrid____x.json"));
    EXPECT_FALSE(scripted->lastBytes.contains('\n'));
    // A local path names the user's folders: it stays on this device.
    EXPECT_FALSE(scripted->lastBytes.contains("anna"));
    // The file still reads back without the link, and with all twelve players although three
    // actions touch only three of them.
    EXPECT_EQ(Match::fromJson(Json::parse(scripted->lastBytes.toStdString())).players.size(), 12u);

    m.ourTeamName.clear();
    // An empty team name leaves its place empty, so the two neighbouring underscores meet.
    EXPECT_EQ(ImportExportService::matchFileName(m), QStringLiteral("Partita__vs_Real_Madrid____x.json"));

    // A dismissed dialog is an ordinary answer and gives no path; a failed write throws, so
    // callers must handle the two differently.
    scripted->nextSave = {FileSaveOutcome::Status::dismissed, {}};
    EXPECT_EQ(ImportExportService::exportMatch(m), std::nullopt);
    scripted->nextSave = {FileSaveOutcome::Status::failed, {}};
    EXPECT_THROW(ImportExportService::exportMatch(m), std::runtime_error);
}

TEST_F(ImportExportServiceTest, ImportedMatchGetsAFreshIdentityAndNeverTouchesAStoredOne)
{
    Match existing = scouted(10);
    existing.eventId = QStringLiteral("ev-1");
    ASSERT_EQ(DatabaseManager::saveMatch(existing), WriteResult::saved);
    // Taken after the save, so whatever identity toJson() writes is that of a match already in the
    // store. That is what could make an import overwrite it.
    Json doc = existing.toJson();
    doc["opponentName"] = "Crafted";
    doc["teamId"] = "someone-else";

    const QByteArray file = QByteArray::fromStdString(doc.dump());
    EXPECT_EQ(ImportExportService::importBytes(file).imported, 1);
    // The same bytes a second time are a further match, not a duplicate to skip: one stored plus
    // two imported makes the three expected below.
    EXPECT_EQ(ImportExportService::importBytes(file).imported, 1);

    const std::vector<Match> stored = DatabaseManager::getAllMatches();
    ASSERT_EQ(stored.size(), 3u);
    QSet<QString> uids;
    for (const Match& m : stored) {
        uids.insert(*m.uid);
        EXPECT_EQ(m.teamId, QStringLiteral("t1"));
        // The stored match must keep its opponent and event, while both copies take the file's
        // opponent but lose the event. The foreign teamId is replaced by t1 in either case.
        if (*m.id == *existing.id) {
            EXPECT_EQ(m.opponentName, QStringLiteral("Falchi"));
            EXPECT_EQ(m.eventId, QStringLiteral("ev-1"));
        } else {
            EXPECT_EQ(m.opponentName, QStringLiteral("Crafted"));
            EXPECT_EQ(m.eventId, std::nullopt);
        }
    }
    EXPECT_EQ(uids.size(), 3);
}

TEST_F(ImportExportServiceTest, HostileFilesGiveTheirOutcomeAndNeverACrash)
{
    using S = MatchImportResult::Status;
    const QByteArray valid = QByteArray::fromStdString(scouted(4).toJson().dump());
    Json broken = scouted(4).toJson();
    // Action 0 belongs to player 1, so this path exists in the document and only the date is
    // spoiled.
    broken["players"][0]["actions"][0]["timestamp"] = "not a date";
    // One good match, then a number, a string, a null and the match with the bad date: 1 imported
    // and 4 skipped.
    const QByteArray mixed = "[" + valid + ", 3, \"x\", null, " + QByteArray::fromStdString(broken.dump()) + "]";

    struct Case {
        const char* what;
        QByteArray bytes;
        S status;
        int imported;
        int skipped;
        const char* error = "";
    };
    // Two kinds of trouble are kept apart. An element that is no usable match is skipped while the
    // status stays imported, and a lone value at the top counts as one element. A file that cannot
    // be parsed, nests too deeply or is too large fails as a whole with nothing counted, even when
    // it holds a good match, as in the case with 40 extra levels.
    const std::vector<Case> cases = {
        {"string at top", "\"hello\"", S::imported, 0, 1},
        {"number at top", "42", S::imported, 0, 1},
        {"wrong field types", R"({"players": "x", "sets": 3})", S::imported, 0, 1},
        {"empty array", "[]", S::imported, 0, 0},
        {"one broken element among others", mixed, S::imported, 1, 4},
        {"not JSON", "{\"ourTeamName\": ", S::failed, 0, 0, "not valid JSON"},
        {"deep nesting", QByteArray(5000, '[') + QByteArray(5000, ']'), S::failed, 0, 0, "nested deeper"},
        {"deep nesting inside a match", "[" + valid.chopped(1) + ", \"x\": " + QByteArray(40, '[') + QByteArray(40, ']') + "}]",
         S::failed, 0, 0, "nested deeper"},
        {"over 10 MiB", "[\"" + QByteArray(11 * 1024 * 1024, 'a') + "\"]", S::failed, 0, 0, "10 MiB"},
        {"byte order mark", "\xEF\xBB\xBF" + valid, S::imported, 1, 0},
    };
    // The store is not cleared between cases, so this is a running total: 1 after the mixed array,
    // 2 after the byte order mark. A failed file that stored something would show at once.
    int expectedStored = 0;
    for (const Case& c : cases) {
        scripted->nextOpen = writeFile(c.bytes);
        const MatchImportResult result = ImportExportService::importMatches();
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.imported, c.imported) << c.what;
        EXPECT_EQ(result.skipped, c.skipped) << c.what;
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.error))) << c.what << ": " << result.error.toStdString();
        expectedStored += c.imported;
        EXPECT_EQ(DatabaseManager::getAllMatches().size(), size_t(expectedStored)) << c.what;
    }

    scripted->nextOpen = tempPath(QStringLiteral("missing.json"));
    EXPECT_EQ(ImportExportService::importMatches().status, S::failed);
    // An empty optional stands for a dialog closed without a choice, unlike a chosen path that
    // cannot be read.
    scripted->nextOpen.reset();
    EXPECT_EQ(ImportExportService::importMatches().status, S::dismissed);
}

TEST_F(ImportExportServiceTest, OnlyVideoServiceLinksSurviveAnImport)
{
    // Each pair holds the link in the file and the link expected in the store. Several dropped
    // ones contain the service's name in a path or after a script, so finding the name somewhere
    // is not enough. The upper-case scheme differs from the first link only in its case and is
    // dropped as well.
    const std::vector<std::pair<QString, std::optional<QString>>> links = {
        {kServiceLink, kServiceLink},
        {QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"), QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ")},
        {QStringLiteral("javascript:alert(1)//youtube.com/watch?v=dQw4w9WgXcQ"), std::nullopt},
        {QStringLiteral("file:///home/anna/youtube.com/game.mp4"), std::nullopt},
        {QStringLiteral("C:\\Users\\anna\\game.mp4"), std::nullopt},
        {QStringLiteral("content://media/external/video/12"), std::nullopt},
        {QStringLiteral("HTTPS://youtu.be/dQw4w9WgXcQ"), std::nullopt},
        {QStringLiteral("https://evil.example/stream.mp4"), std::nullopt},
    };
    for (const auto& [link, kept] : links) {
        // Clearing first makes at(0) the match of this pass.
        DatabaseManager::deleteAllMatches();
        const MatchImportResult result
            = ImportExportService::importBytes(QByteArray::fromStdString(withVideo(link).dump()));
        // A refused link costs only the link: the match itself is still imported.
        ASSERT_EQ(result.imported, 1) << link.toStdString();
        EXPECT_EQ(DatabaseManager::getAllMatches().at(0).videoUrl, kept) << link.toStdString();
    }
}

TEST_F(ImportExportServiceTest, OnlyStoredMatchesCount)
{
    const QByteArray file = QByteArray::fromStdString(scouted(4).toJson().dump());

    // A store that cannot write: nothing is counted as imported.
    DatabaseManager::close();
    const MatchImportResult failed = ImportExportService::importBytes(file);
    EXPECT_EQ(failed.imported, 0);
    EXPECT_EQ(failed.skipped, 1);
    ASSERT_TRUE(DatabaseManager::init());

    // Demo mode would answer "saved" without writing: the import is refused up front.
    {
        // The session lives only inside this block, so the refusal checked after it comes from
        // read-only mode and not from demo mode.
        DemoMode::Session demo;
        EXPECT_EQ(ImportExportService::importBytes(file).status, MatchImportResult::Status::refused);
    }
    ASSERT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::saved);
    ASSERT_TRUE(ReadOnlyMode::active());
    scripted->nextOpen = writeFile(file);
    EXPECT_EQ(ImportExportService::importMatches().status, MatchImportResult::Status::refused);
    // Also covers the attempt on the closed store: none of the three imports left a match behind.
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
}

// A match with no set rows could never close a set on the live page: it arrives with
// the rows of a newly set-up match, from a single-match file and from a multi-match
// file alike; a match with rows keeps them as they are.
TEST_F(ImportExportServiceTest, AMatchWithoutSetRowsGetsThoseOfANewMatch)
{
    Json bare = scouted(6).toJson();
    bare["sets"] = Json::array();
    bare["opponentName"] = "Bare";
    Json all = Json::array({bare, scouted(6).toJson()});
    // Five rows at 0-0, numbered from 1. The imported actions lie in sets 1 to 3, so each still
    // finds its row.
    const std::vector<MatchSet> fresh{MatchSet{1, 0, 0, std::nullopt}, MatchSet{2, 0, 0, std::nullopt},
                                      MatchSet{3, 0, 0, std::nullopt}, MatchSet{4, 0, 0, std::nullopt},
                                      MatchSet{5, 0, 0, std::nullopt}};
    const struct {
        const char* name;
        QByteArray file;
        int matches;
    } files[] = {
        {"single-match file", QByteArray::fromStdString(bare.dump()), 1},
        {"multi-match file", QByteArray::fromStdString(all.dump(2)), 2},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        DatabaseManager::deleteAllMatches();
        scripted->nextOpen = writeFile(file.file);
        const MatchImportResult result = ImportExportService::importMatches();
        ASSERT_EQ(result.status, MatchImportResult::Status::imported) << result.error.toStdString();
        EXPECT_EQ(result.imported, file.matches);
        const std::vector<Match> stored = DatabaseManager::getAllMatches();
        ASSERT_EQ(stored.size(), size_t(file.matches));
        for (const Match& match : stored) {
            SCOPED_TRACE(match.opponentName.toStdString());
            EXPECT_EQ(match.allActions.size(), 6u);
            // The opponent's name tells the two apart, since scouted() uses another one. The
            // second match shows that filling in rows for one element leaves its neighbour alone.
            EXPECT_EQ(match.sets, match.opponentName == QStringLiteral("Bare") ? fresh : scouted(6).sets);
        }
    }
}
