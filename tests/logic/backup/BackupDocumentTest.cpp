/*
 * Pins down the backup document: its keys and their order, its exact bytes, its file name, its
 * signature, and what reading it back yields. Most tests fill the store through the services, then
 * build the document for the whole data or for one team and compare it with literal values.
 * Reading is tested on files just written, on malformed bytes and on older forms. The fixture's
 * dialogs object stands in for the file dialogs: a test sets the path it should answer with before
 * the call and looks at what it was asked afterwards.
 */
#include "BackupTestFixture.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/backup/BackupUnreadable.h"
#include "logic/backup/DocumentSignature.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/MatchObjectivesService.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"

namespace {

using BackupDocumentTest = BackupTest;

// The keys come in the order the document holds them, so comparing the list checks the order of
// the members as well as their presence.
QStringList keysOf(const Json& doc)
{
    QStringList keys;
    for (const auto& [key, value] : doc.items())
        keys << QString::fromStdString(key);
    return keys;
}

TEST_F(BackupDocumentTest, EmptyStoreWritesTheExactFile)
{
    // The comparison is byte for byte: two spaces of indent, this order of members and no line
    // break after the last brace. Teams, the active team, the training sheet sort and the match
    // objectives have no key at all while nothing is stored for them, whereas matches and schedule
    // are written as empty lists.
    const QByteArray expected = "{\n"
                                "  \"version\": 8,\n"
                                "  \"matches\": [],\n"
                                "  \"schedule\": [],\n"
                                "  \"notificationSettings\": {\n"
                                "    \"events\": true,\n"
                                "    \"birthdays\": true,\n"
                                "    \"medCerts\": true,\n"
                                "    \"attendance\": true,\n"
                                "    \"scores\": true\n"
                                "  },\n"
                                "  \"soundSettings\": {\n"
                                "    \"enabled\": true,\n"
                                "    \"volume\": 0.8,\n"
                                "    \"vibration\": true,\n"
                                "    \"startSound\": \"bell\",\n"
                                "    \"doneSound\": \"fanfare\"\n"
                                "  },\n"
                                "  \"appSettings\": {\n"
                                "    \"language\": \"auto\",\n"
                                "    \"scoutingMatrixInput\": false,\n"
                                "    \"scoutingTrajectoryFirst\": false\n"
                                "  },\n"
                                "  \"onboarding\": {\n"
                                "    \"tourSeen\": false,\n"
                                "    \"hintsDismissed\": []\n"
                                "  }\n"
                                "}";
    dialogs->savePath = tempPath(QStringLiteral("empty.json"));
    const BackupExportResult result = BackupService::exportFullBackup();
    ASSERT_TRUE(result.saved);
    EXPECT_EQ(read(dialogs->savePath), expected);
    EXPECT_EQ(dialogs->lastSuggestedName, QStringLiteral("VolleyKELM_Backup.json"));
    ASSERT_TRUE(result.preview.has_value());
    EXPECT_EQ(result.preview->matchCount, 0);
    EXPECT_FALSE(result.preview->hasTeams());
}

TEST_F(BackupDocumentTest, BothVariantsLeaveOutWhatIsNotTheirs)
{
    // The guest team g1 is made the active one on purpose: it is what makes the whole document
    // leave out activeTeamId and teamProfile further down.
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Tigers"), team("t2", "Lions"), team("g1", "Guests")},
                                       QStringLiteral("g1")),
              WriteResult::saved);
    stored("Tigers", "X", 1, QStringLiteral("t1"));
    stored("Lions", "Y", 2, QStringLiteral("t2"));
    stored("Guests", "Z", 3, QStringLiteral("g1"));
    // This match goes in as a raw row rather than through saveMatch, so that the store holds a
    // match with no team.
    const QByteArray teamless = json::dump(match("Nobody", "W", 4).toJson()).toUtf8();
    ASSERT_TRUE(DatabaseManager::insertRawRowForTests(QStringLiteral("2025-10-04T20:30:00.000"), teamless));
    ASSERT_EQ(ScheduleService::saveAll({event("e1", QStringLiteral("t1")), event("e2", QStringLiteral("g1"))}),
              WriteResult::saved);
    MatchObjectives objectives;
    objectives.serveEffMax = 10;
    ASSERT_EQ(MatchObjectivesService::saveTeamDefault(QStringLiteral("t1"), objectives), WriteResult::saved);
    ASSERT_EQ(MatchObjectivesService::saveTeamDefault(QStringLiteral("t2"), objectives), WriteResult::saved);
    ASSERT_EQ(TrainingSheetService::saveSortMode(QStringLiteral("personalizzato")), WriteResult::saved);
    // From here on g1 is a followed copy, and the whole document drops its team, its match and its
    // event e2.
    ASSERT_EQ(GuestTeamsService::add(follower("g1")), WriteResult::saved);

    // Whole data: the active team is a followed copy, so no active team is named.
    const Json whole = BackupService::buildPayload();
    EXPECT_EQ(keysOf(whole), (QStringList{"version", "matches", "schedule", "teams", "notificationSettings",
                                          "soundSettings", "appSettings", "onboarding", "trainingSheetsSort",
                                          "matchObjectivesDefaults"}));
    // Three teams are stored and g1 is dropped, which leaves t1 and t2.
    EXPECT_EQ(whole["teams"].size(), 2u);
    EXPECT_EQ(whole["matches"].size(), 3u);  // the teamless match stays
    EXPECT_EQ(whole["schedule"].size(), 1u);
    // Only serveEffMax was set above. The other three values are the defaults of MatchObjectives,
    // and they are written out too, so a change of a default shows up here.
    EXPECT_EQ(json::dump(whole["matchObjectivesDefaults"]["t1"]),
              QStringLiteral(R"({"serveEffMin":-10.0,"serveEffMax":10.0,"receptionEffMin":50.0,"attackEffMin":35.0})"));
    EXPECT_EQ(BackupService::guestTeamNames(), QStringList{"Guests"});

    // One team, even a guest: its items only, the active pair, no application settings.
    const Json one = BackupService::buildPayload(QStringLiteral("t2"));
    // Compared with the whole document this one gains activeTeamId and teamProfile and loses
    // appSettings. Team t2 has one match and no event, so its schedule stays in the document as an
    // empty list.
    EXPECT_EQ(keysOf(one), (QStringList{"version", "matches", "schedule", "teams", "activeTeamId", "teamProfile",
                                        "notificationSettings", "soundSettings", "onboarding", "trainingSheetsSort",
                                        "matchObjectivesDefaults"}));
    EXPECT_EQ(one["matches"].size(), 1u);
    EXPECT_EQ(one["schedule"].size(), 0u);
    EXPECT_EQ(one["teamProfile"], one["teams"][0]);
    // Defaults were saved for t1 and t2, and only those of the team asked for go along.
    EXPECT_EQ(keysOf(one["matchObjectivesDefaults"]), QStringList{"t2"});
    EXPECT_EQ(BackupService::buildPayload(QStringLiteral("g1"))["schedule"].size(), 1u);

    // An unknown team still gives a document, only without team keys. With no team to name the
    // file after, the name falls back to squadra.
    const Json none = BackupService::buildPayload(QStringLiteral("nope"));
    EXPECT_FALSE(none.contains("teams"));
    EXPECT_FALSE(none.contains("activeTeamId"));
    EXPECT_EQ(BackupService::suggestedFileName(none, true), QStringLiteral("VolleyKELM_Backup_squadra.json"));

    // What a shared team publishes: the one-team document, never one without the team.
    EXPECT_EQ(BackupService::sharedTeamDocument(QStringLiteral("t2")), std::optional<Json>(one));
    EXPECT_EQ(BackupService::sharedTeamDocument(QStringLiteral("nope")), std::nullopt);
    EXPECT_EQ(BackupService::sharedTeamDocument(QString()), std::nullopt);
}

TEST_F(BackupDocumentTest, TheFileIsTheDocumentIndented)
{
    // Matches as the match writer gives them, spliced into the indented document:
    // the same bytes as the document written whole, odd texts and empty lists included.
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Tigers")}, QStringLiteral("t1")), WriteResult::saved);
    // Quotes, a backslash, braces, brackets, commas and a line break stand inside the texts here.
    // Code that indents by looking at punctuation must not take them for structure, or the two
    // byte strings differ.
    Match odd = match("Zoë \"quoted\" {x}, [y]: z", "Back\\slash", 1, QStringLiteral("t1"), 3);
    odd.sets.push_back(MatchSet{2, 0, 0, QStringLiteral("note,\n{}")});
    odd.genericEvents.clear();
    ASSERT_EQ(DatabaseManager::saveMatch(odd), WriteResult::saved);
    stored("Tigers", "Empty", 2, QStringLiteral("t1"));
    ASSERT_EQ(ScheduleService::saveAll({event("e1", QStringLiteral("t1"))}), WriteResult::saved);
    // The three scopes are the whole data, a team that exists and one that does not. For each,
    // buildFile has to give the bytes that fileBytes makes of the payload.
    for (const std::optional<QString>& scope : {std::optional<QString>(), std::optional<QString>(QStringLiteral("t1")),
                                                std::optional<QString>(QStringLiteral("none"))})
        EXPECT_EQ(BackupService::buildFile(scope), BackupService::fileBytes(BackupService::buildPayload(scope)));
}

TEST_F(BackupDocumentTest, FileNamesUseTheTeamSlug)
{
    // A run of characters outside the plain letters and digits becomes one underscore, and none is
    // left at either end: " / " turns into a single one, and the Ü and the ! at the edges of "Über
    // Volley!" vanish. The label goes before the team name unless it is blank. If nothing remains,
    // as with "ÜÜÜ", squadra is used, and a long name is cut to 40 characters.
    const struct {
        const char* name;
        const char* label;
        const char* file;
    } cases[] = {
        {"Under 18 / Girls", "  ", "VolleyKELM_Backup_Under_18_Girls.json"},
        {"Über Volley!", nullptr, "VolleyKELM_Backup_ber_Volley.json"},
        {"Tigers", "Prima squadra", "VolleyKELM_Backup_Prima_squadra.json"},
        {"ÜÜÜ", nullptr, "VolleyKELM_Backup_squadra.json"},
        {"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij", nullptr,
         "VolleyKELM_Backup_abcdefghijabcdefghijabcdefghijabcdefghij.json"},
    };
    for (const auto& c : cases) {
        Json team = {{"id", "t1"}, {"teamName", c.name}};
        // A null pointer cannot be turned into a JSON text, so the key is left out. These cases
        // also cover a team that has no label at all.
        if (c.label)
            team["label"] = c.label;
        const Json doc = {{"teams", Json::array({team})}};
        EXPECT_EQ(BackupService::suggestedFileName(doc, true), QString::fromUtf8(c.file)) << c.name;
    }
}

TEST_F(BackupDocumentTest, SignatureCountsUtf16UnitsOfTheCompactText)
{
    Json doc = Json::object();
    doc["version"] = 8;
    doc["name"] = "Zoë 🏐";
    // The number before the colon is the length: {"version":8, takes 13 units, "name": takes 7,
    // the quoted text 8 and the closing brace 1, which makes 29. The ball counts as two units, a
    // surrogate pair, and ë as one. Counted in UTF-8 bytes the same text would be 32 long.
    EXPECT_EQ(DocumentSignature::of(doc), QStringLiteral("29:192399727"));
    EXPECT_EQ(DocumentSignature::of(Json::object()), QStringLiteral("2:663241962"));
    EXPECT_EQ(DocumentSignature::ofText(QString()), QStringLiteral("0:1"));  // a zero hash becomes 1
}

TEST_F(BackupDocumentTest, AWrittenFileReadsBackWithTheSameCounts)
{
    TeamProfile tigers = team("t1", "Tigers");
    // The blanks have to go and the label has to win over Tigers, while t2 has neither label nor
    // name and gets the localized text for an unnamed team. Both show in teamNames below.
    tigers.label = QStringLiteral("  Prima  ");
    ASSERT_EQ(TeamsService::replaceAll({tigers, team("t2", "")}, QStringLiteral("t1")), WriteResult::saved);
    stored("Tigers", "X", 1, QStringLiteral("t1"));
    stored("Tigers", "Y", 2, QStringLiteral("t1"));
    ASSERT_EQ(ScheduleService::saveAll({event("e1", QStringLiteral("t1"))}), WriteResult::saved);

    dialogs->savePath = tempPath(QStringLiteral("all.json"));
    const BackupExportResult written = BackupService::exportFullBackup();
    ASSERT_TRUE(written.saved && written.preview);

    // The dialog now hands back the file just written, so the preview read from disk can be held
    // against the one the export returned.
    dialogs->openPath = dialogs->savePath;
    const std::optional<BackupPreview> preview = BackupService::previewBackup();
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(dialogs->lastFilter, QStringLiteral("JSON (*.json)"));
    EXPECT_EQ(preview->matchCount, 2);
    EXPECT_EQ(preview->eventCount, 1);
    EXPECT_EQ(preview->teamNames, (QStringList{"Prima", AppLocale::texts().dataUnnamedTeam()}));
    EXPECT_EQ(preview->matchCount, written.preview->matchCount);
    EXPECT_EQ(preview->teamNames, written.preview->teamNames);

    // A dismissed save reports nothing, guest teams or not.
    ASSERT_EQ(GuestTeamsService::add(follower("t2")), WriteResult::saved);
    // An empty path plays the dismissed dialog. Team t2 is a guest by now and would be named in
    // guestTeamsLeftOut if the export had gone on.
    dialogs->savePath.clear();
    const BackupExportResult dismissed = BackupService::exportFullBackup();
    EXPECT_FALSE(dismissed.saved);
    EXPECT_FALSE(dismissed.preview.has_value());
    EXPECT_TRUE(dismissed.guestTeamsLeftOut.isEmpty());
}

TEST_F(BackupDocumentTest, HostileFilesAreUnreadableBackups)
{
    // Several of these are valid JSON, so parsing alone does not settle it: 42 is neither an
    // object nor a list, and matches, schedule and teams must each be a list when present. The
    // last case is well formed too, but its 100 nested lists go past the depth that is accepted.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not UTF-8", QByteArray("{\"matches\": [], \"schedule\": [\"\xff\xfe\"]}")},
        {"not JSON", QByteArray("{\"matches\": [")},
        {"a number", QByteArray("42")},
        {"matches not a list", QByteArray(R"({"matches": {"a": 1}})")},
        {"schedule not a list", QByteArray(R"({"schedule": "x"})")},
        {"teams not a list", QByteArray(R"({"teams": 3})")},
        {"too deep", QByteArray(100, '[') + QByteArray(100, ']')},
    };
    for (const auto& c : cases)
        EXPECT_THROW(BackupService::previewBytes(c.bytes), BackupUnreadable) << c.what;

    // EXPECT_THROW cannot look at the message, so the error is caught by hand. ADD_FAILURE reports
    // the case where nothing was thrown.
    try {
        BackupService::previewBytes("nope");
        ADD_FAILURE() << "no error";
    } catch (const BackupUnreadable& error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("Backup illeggibile: "))) << error.text().toStdString();
    }

    // A huge file that is no JSON is refused at its first byte, never read whole.
    const QString big = tempPath(QStringLiteral("big.json"));
    {
        // Growing the file with resize fills it with zero bytes, so its first byte cannot begin a
        // JSON text and the test need not write the content. The block closes the file before it
        // is read.
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(BackupService::kMaxFileBytes + 1));
    }
    EXPECT_THROW(BackupService::previewFile(big), BackupUnreadable);

    // An empty file and a dismissed dialog are no preview and no error.
    const QString empty = tempPath(QStringLiteral("empty.json"));
    // Opening for writing creates the file with no content, and the temporary closes it again at
    // the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_FALSE(BackupService::previewFile(empty).has_value());
    dialogs->openPath.reset();
    EXPECT_FALSE(BackupService::previewBackup().has_value());
}

TEST_F(BackupDocumentTest, OlderFormsAreRead)
{
    // A bare list at the top is taken as the list of matches. The preview counts entries without
    // looking into them, so the plain 3 counts as well.
    const BackupPreview legacy = BackupService::previewBytes(R"([{"a":1},{"b":2},3])");
    EXPECT_EQ(legacy.matchCount, 3);
    EXPECT_FALSE(legacy.hasTeams());

    // With no teams key, the single teamProfile stands in for the list, its name trimmed.
    const BackupPreview oneTeam
        = BackupService::previewBytes(R"({"teamProfile": {"id": "t1", "teamName": " Tigers "}, "matches": []})");
    EXPECT_EQ(oneTeam.teamNames, QStringList{"Tigers"});

    // An empty list of teams wins over the profile.
    EXPECT_FALSE(BackupService::previewBytes(R"({"teams": [], "teamProfile": {"teamName": "A"}})").hasTeams());
}

} // namespace
