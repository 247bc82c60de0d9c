/*
 * Checks the backup export from the store to the file and back, with the store's own reading of
 * each match as the yardstick. prepareExport tests the limits, asks for the path and returns a
 * job; writeExport carries the job out, and exportFullBackup gives the result of a whole export.
 * The tests alter copies of one job to reach the failures, and check after each kind that the
 * folder is as it was before. The last test takes BackupMatchText alone, which copies a stored
 * match text into the file indented, or refuses it and leaves the output as it was.
 */
#include "BackupTestFixture.h"

#include "logic/backup/BackupFileWriter.h"
#include "logic/backup/BackupMatchText.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "models/MatchTextWriter.h"

#include <QDir>
#include <algorithm>

namespace {

using BackupExportTest = BackupTest;

// A match as a reader sees it, its row id aside: the compact text of its document.
QString content(Match match)
{
    // A restored match gets a new row, so its id may differ although nothing else does. The match
    // comes in by value, and the caller's copy keeps its id.
    match.id.reset();
    return json::dump(match.toJson());
}

QStringList contents(const std::vector<Match>& matches)
{
    // The order is kept, so comparing two of these lists also compares the order of the matches.
    QStringList out;
    for (const Match& match : matches)
        out << content(match);
    return out;
}

// The entries of a backup file's match list, each read as the importer reads an entry.
std::vector<Match> matchesOfFile(const QByteArray& file)
{
    // The parse throws when the bytes are no JSON, and at throws when there is no match list, so a
    // broken file fails the test instead of giving an empty list.
    const Json document = Json::parse(file.toStdString());
    std::vector<Match> matches;
    for (const Json& entry : document.at("matches"))
        matches.push_back(Match::fromJson(entry));
    return matches;
}

// Hidden files are listed too, so that a partial file left under a dotted name would be noticed.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

TEST_F(BackupExportTest, TheImporterRestoresWhatTheStreamedFileHolds)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Tigers"), team("t2", "Lions"), team("g1", "Guests")},
                                       QStringLiteral("t1")),
              WriteResult::saved);
    ASSERT_EQ(GuestTeamsService::add(follower("g1")), WriteResult::saved);
    for (int day = 1; day <= 6; ++day) {
        Match m = match("Tigers", "Rivals", day, QStringLiteral("t1"), 40 * day);
        // The note holds quotes, braces, brackets, a comma and a colon, which must come through
        // the indenting as text and not as structure.
        m.sets.push_back(MatchSet{2, 23, 25, QStringLiteral("Zoë \"tie-break\" {x}, [y]")});
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    }
    stored("Lions", "Owls", 7, QStringLiteral("t2"));
    stored("Guests", "Hawks", 8, QStringLiteral("g1"));
    Match teamless = match("Nobody", "W", 9);
    // The uid is a handle for finding this match again after the restore, when it has been given a
    // team.
    teamless.uid = QStringLiteral("teamless");
    ASSERT_TRUE(DatabaseManager::insertRawRowForTests(QStringLiteral("2025-10-09T20:30:00.000"),
                                                      MatchTextWriter::write(teamless)));
    ASSERT_EQ(ScheduleService::saveAll({event("e1", QStringLiteral("t1")), event("e2", QStringLiteral("t2")),
                                        event("e3", QStringLiteral("g1"))}),
              WriteResult::saved);

    // The yardstick is read from the store before the export. A match without a team compares
    // unequal to any id, so it stays in ours, where only g1 is taken out, and drops out of lions,
    // where everything but t2 is.
    std::vector<Match> ours = DatabaseManager::getAllMatches();
    std::erase_if(ours, [](const Match& m) { return m.teamId == QStringLiteral("g1"); });
    std::vector<Match> lions = DatabaseManager::getAllMatches();
    std::erase_if(lions, [](const Match& m) { return m.teamId != QStringLiteral("t2"); });

    const QString folder = tempPath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    dialogs->savePath = folder + QStringLiteral("/all.json");
    const BackupExportResult whole = BackupService::exportFullBackup();
    ASSERT_TRUE(whole.saved);
    EXPECT_EQ(whole.path, dialogs->savePath);
    EXPECT_EQ(whole.guestTeamsLeftOut, QStringList{"Guests"});
    ASSERT_TRUE(whole.preview.has_value());
    // Six Tigers matches, one of the Lions and the one without a team make 8; the ninth stored
    // match belongs to the guest team. In the same way two of the three events remain.
    EXPECT_EQ(whole.preview->matchCount, 8);
    EXPECT_EQ(whole.preview->eventCount, 2);
    EXPECT_EQ(whole.preview->teamNames, (QStringList{"Tigers", "Lions"}));
    // Nothing but the finished file may be in the folder: whatever the writer used on the way has
    // to be gone.
    EXPECT_EQ(filesIn(folder), QStringList{"all.json"});
    const QByteArray file = read(dialogs->savePath);
    // In store order, every match as the store reads it, the guest's left out.
    EXPECT_EQ(contents(matchesOfFile(file)), contents(ours));

    // One team: its matches only.
    dialogs->savePath = folder + QStringLiteral("/lions.json");
    // The guest team is outside what was asked for here, so it is not reported as left out.
    const BackupExportResult one = BackupService::exportFullBackup(QStringLiteral("t2"));
    ASSERT_TRUE(one.saved);
    EXPECT_EQ(one.preview->matchCount, 1);
    EXPECT_TRUE(one.guestTeamsLeftOut.isEmpty());
    EXPECT_EQ(contents(matchesOfFile(read(dialogs->savePath))), contents(lions));

    // Restored into an empty store, the whole file gives back the matches, teams and events.
    DatabaseManager::deleteAllMatches();
    // Events and teams are emptied as well as matches, or the restored counts and lists below
    // could come from what was there before.
    ASSERT_EQ(ScheduleService::saveAll({}), WriteResult::saved);
    ASSERT_EQ(TeamsService::replaceAll({}, std::nullopt), WriteResult::saved);
    dialogs->openPath = folder + QStringLiteral("/all.json");
    const std::optional<BackupPreview> preview = BackupService::previewBackup();
    ASSERT_TRUE(preview.has_value());
    const BackupResult restored = BackupService::importFromPreview(*preview, true, true);
    EXPECT_EQ(restored.matches, 8);
    EXPECT_EQ(restored.events, 2);
    EXPECT_EQ(restored.teams, 2);
    EXPECT_EQ(restored.skipped, 0);
    std::vector<Match> back = DatabaseManager::getAllMatches();
    for (Match& m : back) {
        // The import gives a match without a team the active one, as every import does.
        if (m.uid == QStringLiteral("teamless") && m.teamId == QStringLiteral("t1"))
            m.teamId.reset();
    }
    // The rows may come back in another order than they were stored in, so both lists are sorted
    // and only the content counts. Events and teams, by contrast, are compared in order below.
    QStringList before = contents(ours);
    QStringList after = contents(back);
    before.sort();
    after.sort();
    // Joined into one text with a line for each match, a difference is reported as readable text.
    EXPECT_EQ(after.join(u'\n').toStdString(), before.join(u'\n').toStdString());
    QStringList eventIds;
    for (const ScheduleEvent& e : ScheduleService::load())
        eventIds << e.id;
    EXPECT_EQ(eventIds, (QStringList{"e1", "e2"}));
    QStringList teamNames;
    for (const TeamProfile& t : TeamsService::loadAll())
        teamNames << t.teamName;
    EXPECT_EQ(teamNames, (QStringList{"Tigers", "Lions"}));
}

TEST_F(BackupExportTest, StoredTextsInOtherFormsAreWrittenAsTheStoreReadsThem)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Tigers")}, QStringLiteral("t1")), WriteResult::saved);
    stored("Tigers", "Plain", 1, QStringLiteral("t1"));
    const QByteArray canonical = MatchTextWriter::write(match("Tigers", "Spaced", 2, QStringLiteral("t1"), 3));
    // What other writers may have left: spaces and line breaks, escapes, a stale id,
    // members in another order, a surrogate pair, bytes that are no UTF-8, no JSON.
    QByteArray spaced = canonical;
    // The order of the replacements matters: the third looks for "id" with blanks around the
    // colon, which the second has just put in. The 999 is the stale id, which must give way to
    // that of the row.
    spaced.replace(",\"", " ,\n\t\"").replace("\":", "\" : ").replace("\"id\" : null", "\"id\" : 999");
    // Both are JSON escapes in the stored text, for ä and for a slash. The name reads as "Späced/"
    // once parsed.
    spaced.replace("Spaced", "Sp\\u00e4ced\\/");
    // The id moves from the first place to the last, just before the closing brace, and an unknown
    // member with nested lists takes its place at the front.
    QByteArray reordered = MatchTextWriter::write(match("Tigers", "Reordered", 3, QStringLiteral("t1")));
    reordered.replace("{\"id\":null,", "{\"note\":{\"a\":[[]]},");
    reordered.insert(reordered.size() - 1, ",\"id\":null");
    // The two escapes together stand for one character beyond the 16-bit range. BackupMatchText
    // refuses such a pair, as the last test shows, but the match still has to reach the file.
    QByteArray surrogate = MatchTextWriter::write(match("Tigers", "Ball", 4, QStringLiteral("t1")));
    surrogate.replace("Ball", "Ball \\ud83c\\udfd0");
    // The first two bytes are an overlong form of the zero character, the other three an encoded
    // surrogate. Neither is valid UTF-8, so the file must hold what the store makes of them, not
    // the bytes themselves.
    QByteArray notUtf8 = MatchTextWriter::write(match("Tigers", "Bytes", 5, QStringLiteral("t1")));
    notUtf8.replace("Bytes", "Bytes \xC0\x80 \xED\xA0\x80");
    const QByteArray rows[] = {spaced, reordered, surrogate, notUtf8, "{\"id\":null,\"players\":[]}", "not a match",
                               "{\"id\":1} trailing"};
    // Each row gets a day of its own, from 10 on, which keeps the dates apart from that of the
    // plain match on day 1.
    int day = 10;
    for (const QByteArray& row : rows)
        ASSERT_TRUE(DatabaseManager::insertRawRowForTests(QStringLiteral("2025-10-%1T20:30:00.000").arg(day++), row));

    const QByteArray file = BackupService::buildFile(std::nullopt);
    const std::vector<Match> stored = DatabaseManager::getAllMatches();
    // Without a lower limit two empty lists would compare as equal and the test would prove
    // nothing. The plain, spaced, reordered and surrogate matches already make four.
    ASSERT_GE(stored.size(), 4u);
    EXPECT_EQ(contents(matchesOfFile(file)), contents(stored));
    // The ids are the rows', as the store gives them.
    std::vector<qint64> ids;
    // The comparison above leaves the ids out, so they are checked here. A match without one is
    // entered as -1 and shows up as a difference.
    for (const Match& m : matchesOfFile(file))
        ids.push_back(m.id.value_or(-1));
    std::vector<qint64> storedIds;
    for (const Match& m : stored)
        storedIds.push_back(*m.id);
    EXPECT_EQ(ids, storedIds);
}

TEST_F(BackupExportTest, ACancelledOrFailedExportLeavesNothingAndSaysSo)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Tigers")}, QStringLiteral("t1")), WriteResult::saved);
    for (int day = 1; day <= 4; ++day)
        stored("Tigers", "Rivals", day, QStringLiteral("t1"));
    const QString folder = tempPath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/backup.json");
    {
        // The earlier file is what an unfinished export must not touch. Its text is no backup, so
        // any overwriting is noticed.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier backup");
    }
    dialogs->savePath = path;
    // The dialog is asked once, here. The job holds the path and the plan, so it can be copied,
    // changed and written again without another question.
    const std::optional<BackupService::ExportJob> job = BackupService::prepareExport(std::nullopt);
    ASSERT_TRUE(job.has_value());

    // Cancelled after two matches: the earlier file stays as it was, no piece beside it.
    int calls = 0;
    // The callback returns true to go on and false to stop. Calls 1 and 2 pass, and the third
    // makes 3 <= 2 false, which ends the export with an exception rather than with a result.
    EXPECT_THROW(BackupService::writeExport(*job, [&calls](double) { return ++calls <= 2; }), JsonReadCancelled);
    EXPECT_EQ(read(path), QByteArray("an earlier backup"));
    EXPECT_EQ(filesIn(folder), QStringList{"backup.json"});

    // A folder that is not there, a store that cannot be read: failures, never a file.
    BackupService::ExportJob nowhere = *job;
    nowhere.path = folder + QStringLiteral("/missing/backup.json");
    EXPECT_THROW(BackupService::writeExport(nowhere), std::runtime_error);
    BackupService::ExportJob noStore = *job;
    // The job reads the store by the path in its plan, so pointing that at a file that does not
    // exist is enough to make the reading fail.
    noStore.plan.databasePath = folder + QStringLiteral("/gone.db");
    noStore.path = folder + QStringLiteral("/other.json");
    EXPECT_THROW(BackupService::writeExport(noStore), std::runtime_error);
    // Neither other.json nor gone.db may have come into being through the failed attempts.
    EXPECT_EQ(filesIn(folder), QStringList{"backup.json"});

    // The caps are the import's: a file of exactly the cap is written, one byte or one
    // match more is refused while it is written.
    const qint64 size = BackupService::buildFile(std::nullopt).size();
    BackupService::ExportJob capped = *job;
    // Each refusal names the cap it met, so that the user is told what to change.
    auto refusedAt = [](const BackupService::ExportJob& job) -> std::optional<BackupTooLarge::Cap> {
        // Gives the cap that stopped the export, or nothing when the file was written. Any other
        // exception passes through and fails the test.
        try {
            (void)BackupService::writeExport(job);
        } catch (const BackupTooLarge& error) {
            return error.cap();
        }
        return std::nullopt;
    };
    // One byte less than the full file needs. All the other limits are still the plan's own, so
    // this is the one that is met.
    capped.plan.maxBytes = size - 1;
    EXPECT_EQ(refusedAt(capped), BackupTooLarge::Cap::file);
    capped.plan.maxBytes = size;
    // Four matches are stored, so a limit of 3 is passed by exactly one. The byte limit now equals
    // the full size and cannot be the reason.
    capped.plan.maxMatches = 3;
    EXPECT_EQ(refusedAt(capped), BackupTooLarge::Cap::matches);
    EXPECT_EQ(read(path), QByteArray("an earlier backup"));
    capped.plan.maxMatches = 4;
    // One match as the file writes it (its lines four spaces further in): the largest
    // one is the cap that still passes.
    qsizetype largest = 0;
    // The size of a match is worked out apart from the writer: the text indented by two, plus four
    // bytes for each line break, because a match sits two levels deep in the file. A text with 10
    // line breaks is thus 40 bytes longer there. The first line adds nothing, since the count
    // starts at the opening brace.
    const Json whole = Json::parse(BackupService::buildFile(std::nullopt).toStdString());
    for (const Json& entry : whole.at("matches")) {
        const std::string text = entry.dump(2);
        largest = std::max(largest, qsizetype(text.size() + 4 * std::count(text.begin(), text.end(), '\n')));
    }
    capped.plan.maxMatchBytes = largest - 1;
    EXPECT_EQ(refusedAt(capped), BackupTooLarge::Cap::match);
    // All three limits now sit exactly on what the export needs: the full size, 4 matches and the
    // largest match. Each one is therefore allowed to be reached.
    capped.plan.maxMatchBytes = largest;
    const BackupExportResult written = BackupService::writeExport(capped);
    EXPECT_TRUE(written.saved);
    EXPECT_EQ(written.preview->matchCount, 4);
    // This time the earlier file is replaced, and its new size is the byte limit itself.
    EXPECT_EQ(QFileInfo(path).size(), size);
    EXPECT_EQ(filesIn(folder), QStringList{"backup.json"});
}

TEST_F(BackupExportTest, WhatTheImportWouldRefuseIsRefusedBeforeTheDialog)
{
    // More teams than an import takes: refused up front, no path asked.
    QList<TeamProfile> teams;
    // The loop includes kMaxTeams, which makes one team more than the limit. The ids have to
    // differ, so they are numbered from t0.
    for (qint64 i = 0; i <= BackupService::kMaxTeams; ++i)
        teams.append(team(QStringLiteral("t%1").arg(i).toUtf8().constData(), "Team"));
    ASSERT_EQ(TeamsService::replaceAll(teams, QStringLiteral("t0")), WriteResult::saved);
    // A path is ready, so if the dialog were asked after all, the export could go on and the
    // checks below would notice.
    dialogs->savePath = tempPath(QStringLiteral("many.json"));
    try {
        (void)BackupService::prepareExport(std::nullopt);
        ADD_FAILURE() << "too many teams were exported";
    } catch (const BackupTooLarge& error) {
        // There is no cap of its own for teams: too many of them are reported under the one for
        // the file.
        EXPECT_EQ(error.cap(), BackupTooLarge::Cap::file);
    }
    // The dialog notes the name it is offered, so an empty one shows that it was never opened.
    EXPECT_TRUE(dialogs->lastSuggestedName.isEmpty());
    EXPECT_FALSE(QFile::exists(dialogs->savePath));
}

TEST(BackupMatchTextTest, CopiesWhatItCanVouchForAndRefusesTheRest)
{
    const QByteArray plain
        = R"({"id":null,"ourTeamName":"A","opponentName":"B","date":"2025-10-01T20:30:00.000","players":[],)"
          R"("sets":[{"n":1,"x":-0.5e-3,"o":{}}],"teamId":"t\u0031","ok":true})";
    // The output starts out filled to show that append adds at the end and, in the refused cases
    // below, leaves what was there.
    QByteArray out = "head";
    // The 7 replaces the null id. The 2 is the level the match stands at, which puts its members
    // six spaces in and its closing brace four. The 62 is the deepest nesting allowed, counted
    // from the match itself. Numbers such as -0.5e-3 are copied as written, and empty lists and
    // objects stay on one line.
    const auto facts = BackupMatchText::append(plain.toStdString(), 7, 2, 62, out);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->teamId, QStringLiteral("t1"));
    EXPECT_EQ(out, QByteArray("head{\n"
                              "      \"id\": 7,\n"
                              "      \"ourTeamName\": \"A\",\n"
                              "      \"opponentName\": \"B\",\n"
                              "      \"date\": \"2025-10-01T20:30:00.000\",\n"
                              "      \"players\": [],\n"
                              "      \"sets\": [\n"
                              "        {\n"
                              "          \"n\": 1,\n"
                              "          \"x\": -0.5e-3,\n"
                              "          \"o\": {}\n"
                              "        }\n"
                              "      ],\n"
                              "      \"teamId\": \"t\\u0031\",\n"
                              "      \"ok\": true\n"
                              "    }"));

    // Replaces each occurrence in a copy of plain. The check matters because a pattern that is not
    // found would leave the text unchanged, and the case would then test plain itself.
    const auto variant = [&plain](const char* from, const QByteArray& to) {
        QByteArray text = plain;
        EXPECT_TRUE(text.contains(from)) << from;
        return text.replace(from, to);
    };
    // A refusal does not mean that the text is no JSON. An escaped surrogate pair, a key written
    // with an escape or a second id is well formed, but is not copied. The text must also have the
    // expected shape: one id, null here, a teamId that is a text, null or absent, players as a
    // list, and a date.
    const struct {
        const char* what;
        QByteArray text;
        bool copied;
    } cases[] = {
        {"spaces between tokens", variant(",", " ,\r\n\t"), true},
        {"no team", variant(R"(,"teamId":"t\u0031")", ""), true},
        {"team null", variant(R"("t\u0031")", "null"), true},
        {"UTF-8 and escapes", variant("\"A\"", "\"Zoë 🏐 \\\" \\\\ \\/ \\b\\f\\n\\r\\t \\u00e9\""), true},
        {"nothing", "", false},
        {"a list", "[" + plain + "]", false},
        {"trailing bytes", plain + " x", false},
        {"cut short", plain.left(plain.size() - 1), false},
        {"missing comma", variant(",\"ok\"", " \"ok\""), false},
        {"trailing comma", variant("true}", "true,}"), false},
        {"single quotes", variant("\"B\"", "'B'"), false},
        {"control byte", variant("\"B\"", "\"B\tC\""), false},
        {"bad escape", variant("\"B\"", "\"\\x\""), false},
        {"short \\u", variant("\"B\"", "\"\\u12\""), false},
        {"surrogate escape", variant("\"B\"", "\"\\ud83c\\udfd0\""), false},
        {"overlong UTF-8", variant("\"B\"", "\"\xC0\x80\""), false},
        {"UTF-8 surrogate", variant("\"B\"", "\"\xED\xA0\x80\""), false},
        {"beyond U+10FFFF", variant("\"B\"", "\"\xF4\x90\x80\x80\""), false},
        {"cut sequence", variant("\"B\"", "\"\xE2\x82\""), false},
        {"leading zero", variant("\"n\":1", "\"n\":01"), false},
        {"bare point", variant("\"n\":1", "\"n\":1."), false},
        {"huge exponent", variant("\"n\":1", "\"n\":1e400"), false},
        {"lone minus", variant("\"n\":1", "\"n\":-"), false},
        {"bad literal", variant("true", "tru"), false},
        {"id a float", variant("\"id\":null", "\"id\":1.5"), false},
        {"id a text", variant("\"id\":null", "\"id\":\"1\""), false},
        {"id twice", variant("\"ok\"", "\"id\":3,\"ok\""), false},
        {"no id", variant("\"id\":null,", ""), false},
        {"escaped key", variant("\"id\"", "\"\\u0069d\""), false},
        {"team a number", variant(R"("t\u0031")", "5"), false},
        {"team twice", variant("\"ok\"", "\"teamId\":\"t2\",\"ok\""), false},
        {"players not a list", variant("\"players\":[]", "\"players\":{}"), false},
        {"no date", variant(R"("date":"2025-10-01T20:30:00.000",)", ""), false},
        {"too deep", variant("\"o\":{}", "\"o\":" + QByteArray(60, '[') + QByteArray(60, ']')), false},
    };
    for (const auto& c : cases) {
        QByteArray written = "head";
        const bool copied = BackupMatchText::append(c.text.toStdString(), 1, 2, 62, written).has_value();
        EXPECT_EQ(copied, c.copied) << c.what;
        if (copied) {
            // The layout may change but not the meaning, so both texts are parsed before they are
            // compared. The 4 skips "head", and the id is the one thing that may differ from the
            // source.
            Json expected = Json::parse(c.text.toStdString());
            expected["id"] = 1;
            EXPECT_EQ(Json::parse(written.mid(4).toStdString()), expected) << c.what;
        } else {
            // Many faults come to light only after part of the text has been read, yet nothing of
            // it may stay behind, so the caller can go on with the same output.
            EXPECT_EQ(written, QByteArray("head")) << c.what;
        }
    }
    // Just within the depth a file may have: the list under "o" is level 4.
    QByteArray deep = "head";
    // The match is level 1, sets level 2 and its entry level 3, so 59 lists inside each other
    // reach levels 4 to 62, the limit passed in. The 60 of the "too deep" case would reach 63.
    EXPECT_TRUE(BackupMatchText::append(variant("\"o\":{}", "\"o\":" + QByteArray(59, '[') + QByteArray(59, ']'))
                                            .toStdString(),
                                        1, 2, 62, deep));
}

} // namespace
