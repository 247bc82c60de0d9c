/*
 * Feeds backup documents to the import and checks both the counts it returns and what the stores
 * hold afterwards. A typical test seeds teams, matches or events through the services, builds a
 * Json document by hand, turns it into a BackupPreview and passes that to importFromPreview. The
 * two booleans of that call choose replacing over merging, first for matches and then for events;
 * an optional third lets followed teams be written. Results are read back through the services and
 * DatabaseManager, so a wrong write shows even when the counts look right. The calendar test
 * drives BackupImporter itself, in the order plan, writeMatches, readCalendar, joinCalendar,
 * prepare, commitMatches, complete, because it has to change the stores between those steps.
 */
#include "BackupTestFixture.h"

#include "logic/backup/BackupImportError.h"
#include "logic/backup/BackupImporter.h"
#include "logic/notifications/NotificationSettingsService.h"
#include "logic/persistence/AppSettingsService.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/SoundSettingsService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "support/StoredItems.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

class BackupImportTest : public BackupTest {
protected:
    // Each call gives its match a new uid, so two calls with the same names and day are still two
    // matches to the import. A test that wants the same match twice has to reuse one Json value,
    // as the replace tests do.
    static Json matchJson(const char* us, const char* them, int day, std::optional<QString> teamId = std::nullopt)
    {
        Match m = match(us, them, day, std::move(teamId));
        m.uid = Match::newUid();
        return m.toJson();
    }

    static BackupPreview preview(const Json& doc) { return BackupService::buildPreview(doc); }

    // The arguments follow the field order of BackupResult, which is filled by position:
    // reordering its fields would silently change the meaning of the expectations below. The last
    // number is what the import left out.
    static BackupResult counts(int matches, int events, int teams, int sheets, int exercises, int skipped)
    {
        return BackupResult{matches, events, teams, sheets, exercises, skipped};
    }

    // Sorted, so that a comparison depends on which matches are stored and not on the order the
    // database returns them in. Duplicates stay in the list, which is how a doubled match is
    // noticed.
    static QStringList matchTitles()
    {
        QStringList titles;
        for (const Match& m : DatabaseManager::getAllMatches())
            titles << m.ourTeamName + u'-' + m.opponentName;
        titles.sort();
        return titles;
    }
};

// A document that is a bare array instead of an object is read as a list of matches, with nothing
// else in it to import.
TEST_F(BackupImportTest, LegacyListImportsOnlyMatches)
{
    const Json legacy = Json::array({matchJson("A", "B", 1), matchJson("A", "C", 2), matchJson("A", "D", 3)});
    EXPECT_EQ(BackupService::importFromPreview(preview(legacy), false, false), counts(3, 0, 0, 0, 0, 0));
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 3u);
    // The first match named a team and the store made it; nothing else changed.
    EXPECT_EQ(TeamsService::loadAll().size(), 1);
    EXPECT_EQ(ScheduleService::load().size(), 0);
    EXPECT_FALSE(prefs().contains(QStringLiteral("notif_events_v1")));
}

// Covers the three ways an imported team can land: on the stored team with its id, on a stored
// team with its name when it has no id, or as a new team at the end.
TEST_F(BackupImportTest, TeamsMatchByIdOrElseByName)
{
    // Stored in lower case, while the document says "  Tigers " with spaces around it: the name
    // match has to ignore both case and outer spaces.
    TeamProfile tigers = team("t1", "tigers");
    tigers.players = {player("p1", 4)};
    ASSERT_EQ(TeamsService::replaceAll({tigers, team("t2", "Lions"), team("t3", "Bears")}, QStringLiteral("t1")),
              WriteResult::saved);
    TeamProfile lions = team("t2", "Lions B");
    lions.players = {player("p9", 9)};
    Json unnamed = team("x", "  Tigers ").toJson();
    // Without this the team would carry the id "x", be looked up by that id alone and be added as
    // a new team.
    unnamed.erase("id");
    const Json doc = {{"teams", Json::array({lions.toJson(), unnamed, team("t9", "Bears").toJson()})}};

    EXPECT_EQ(BackupService::importFromPreview(preview(doc), false, false), counts(0, 0, 3, 0, 0, 0));
    const QList<TeamProfile> teams = TeamsService::loadAll();
    // Three stored teams and three imported ones give four: t2 is updated by id, t1 by name, and
    // t9 is added although t3 has the same name, Bears.
    ASSERT_EQ(teams.size(), 4);
    EXPECT_EQ(teams[0].id, QStringLiteral("t1"));  // matched by name, keeps its id
    EXPECT_EQ(teams[0].teamName, QStringLiteral("  Tigers "));
    EXPECT_TRUE(teams[0].players.isEmpty());       // replaced, not merged
    EXPECT_EQ(teams[1].teamName, QStringLiteral("Lions B"));
    EXPECT_EQ(teams[1].players.size(), 1);
    EXPECT_EQ(teams[3].id, QStringLiteral("t9"));  // an id is never matched by name
    EXPECT_EQ(TeamsService::activeId(), QStringLiteral("t1"));

    // An empty team list wins over the profile: nothing changes.
    const Json empty = {{"teams", Json::array()}, {"teamProfile", team("t5", "Other").toJson()}};
    // Were the profile used when the list is empty, t5 would be added and the count would be one
    // team.
    EXPECT_EQ(BackupService::importFromPreview(preview(empty), false, false), counts(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(TeamsService::loadAll().size(), 4);
}

TEST_F(BackupImportTest, FollowedTeamsAreProtectedUnlessAllowed)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Own"), team("g1", "Followed")}, QStringLiteral("t1")),
              WriteResult::saved);
    // g1 is now both in the team list and among the followed teams; the second is what makes its
    // data protected.
    ASSERT_EQ(GuestTeamsService::add(follower("g1")), WriteResult::saved);
    TrainingSheet sheet;
    sheet.id = QStringLiteral("s1");
    sheet.title = QStringLiteral("Ricezione");
    sheet.teamId = QStringLiteral("g1");
    const Json doc = {{"matches", Json::array({matchJson("Followed", "X", 1, QStringLiteral("g1"))})},
                      {"schedule", Json::array({event("e1", QStringLiteral("g1")).toJson()})},
                      {"teams", Json::array({team("g1", "Changed").toJson()})},
                      {"trainingSheets", Json::array({sheet.toJson()})}};

    // The four skipped are one match, one event, one team and one sheet, all belonging to g1.
    EXPECT_EQ(BackupService::importFromPreview(preview(doc), false, false), counts(0, 0, 0, 0, 0, 4));
    EXPECT_EQ(TeamsService::loadAll()[1].teamName, QStringLiteral("Followed"));
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());

    // A replace never deletes a followed team's match or event, not even one whose
    // uid or id the document gives to one of the user's own teams.
    Match held = match("Followed", "Held", 2, QStringLiteral("g1"));
    {
        // The writes for g1 need this guard, and its own block ends it before the replace runs, so
        // the import below gets no help from it.
        ReadOnlyMode::TrustedWrites trusted;
        ASSERT_EQ(DatabaseManager::saveMatch(held), WriteResult::saved);
        ASSERT_EQ(ScheduleService::saveAll({event("e9", QStringLiteral("g1"))}), WriteResult::saved);
    }
    // Same match as the stored one, now claimed for t1. A replace that looked only at the
    // document's team would take it for the user's own and delete the followed team's copy.
    Json moved = held.toJson();
    moved["teamId"] = "t1";
    const Json replace = {{"matches", Json::array({moved, matchJson("Own", "New", 3, QStringLiteral("t1"))})},
                          {"schedule", Json::array({event("e9", QStringLiteral("t1")).toJson()})}};
    // Only Own-New goes in; the moved match and the moved event e9 are the two skipped, and both
    // stored originals stay with g1.
    EXPECT_EQ(BackupService::importFromPreview(preview(replace), true, true), counts(1, 0, 0, 0, 0, 2));
    EXPECT_EQ(matchTitles(), (QStringList{"Followed-Held", "Own-New"}));
    EXPECT_EQ(storedEventIds(), QStringList{"e9@g1"});
    DatabaseManager::deleteAllMatches();

    // Writing to a followed team takes both parts here: the last argument true, and read-only mode
    // suspended around the call. The document is the one that had all four items skipped above.
    const BackupResult allowed = ReadOnlyMode::suspendDuring(
        [&] { return BackupService::importFromPreview(preview(doc), false, false, true); });
    EXPECT_EQ(allowed, counts(1, 1, 1, 1, 0, 0));
    EXPECT_EQ(TeamsService::loadAll()[1].teamName, QStringLiteral("Changed"));
}

// A replace deletes before it adds, so one match that cannot be read stops the match part as a
// whole: going on would trade complete stored data for an incomplete list.
TEST_F(BackupImportTest, ReplaceWithAnUnreadableMatchTouchesNoMatch)
{
    for (int day = 1; day <= 5; ++day)
        stored("Own", "Old", day);
    Json list = Json::array();
    for (int day = 1; day <= 9; ++day)
        list.push_back(matchJson("Own", "New", day));
    // A text where the player list belongs makes this entry unreadable as a match.
    list.push_back({{"players", "not a list"}});
    const Json doc = {{"matches", list}};

    // All ten count as skipped, the nine readable ones included, because none of them was written.
    EXPECT_EQ(BackupService::importFromPreview(preview(doc), true, false), counts(0, 0, 0, 0, 0, 10));
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 5u);

    // Merged instead, the readable nine go in and the bad one is counted.
    EXPECT_EQ(BackupService::importFromPreview(preview(doc), false, false), counts(9, 0, 0, 0, 0, 1));
}

// Without a team list the replace covers every match except those of followed teams, including
// matches without a team. With one, it is limited to the teams named there.
TEST_F(BackupImportTest, ReplaceWithoutTeamsKeepsGuestMatchesAndNeverDoublesOne)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Own"), team("t2", "Second"), team("g1", "Guest")},
                                       QStringLiteral("t1")),
              WriteResult::saved);
    stored("Own", "Old", 1, QStringLiteral("t1"));
    // Has no team id, so it can only be removed by a replace that is not limited to certain teams.
    stored("Lone", "Old", 2);
    stored("Guest", "Kept", 3, QStringLiteral("g1"));
    const Match second = stored("Second", "Same", 4, QStringLiteral("t2"));
    ASSERT_EQ(GuestTeamsService::add(follower("g1")), WriteResult::saved);

    Json same = second.toJson();
    // With the row id gone, the uid is the only thing left that ties this copy to the stored
    // match.
    same.erase("id");
    const Json doc = {{"matches", Json::array({matchJson("Own", "New", 5, QStringLiteral("t1")), same, same})}};
    // The document has three entries but two matches: Own-New and one Second-Same, since the
    // repeated uid is written once. Own-Old and Lone-Old are gone, and the guest match stays.
    EXPECT_EQ(BackupService::importFromPreview(preview(doc), true, false).matches, 2);
    EXPECT_EQ(matchTitles(), (QStringList{"Guest-Kept", "Own-New", "Second-Same"}));

    // With a touched team, only its matches go, plus the stored copies of the
    // document's own matches (by uid), so a second replace leaves one copy each.
    const Json withTeam = {{"teams", Json::array({team("t1", "Own").toJson()})},
                           {"matches", Json::array({matchJson("Own", "Newer", 6, QStringLiteral("t1")), same})}};
    EXPECT_EQ(BackupService::importFromPreview(preview(withTeam), true, false).matches, 2);
    // Repeated on purpose: now both matches of the document are already stored, and the same count
    // with unchanged titles shows they were exchanged and not added again.
    EXPECT_EQ(BackupService::importFromPreview(preview(withTeam), true, false).matches, 2);
    EXPECT_EQ(matchTitles(), (QStringList{"Guest-Kept", "Own-Newer", "Second-Same"}));
}

// Exports the stores, empties part of them and imports the export twice. The first run restores
// what is missing, the second must find it all there.
TEST_F(BackupImportTest, MergingTheSameBackupTwiceAddsNothing)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Own")}, QStringLiteral("t1")), WriteResult::saved);
    stored("Own", "A", 1, QStringLiteral("t1"));
    stored("Own", "B", 2, QStringLiteral("t1"));
    ASSERT_EQ(ScheduleService::saveAll({event("e1", QStringLiteral("t1")), event("e2")}), WriteResult::saved);
    ASSERT_TRUE(TrainingSheetService::mergeSheets({TrainingSheet{QStringLiteral("s1")}}).count == 1);
    ExerciseCatalogItem item;
    item.id = QStringLiteral("c1");
    item.name = QStringLiteral("Bagher");
    ExerciseCatalogItem blank = item;
    blank.id = QStringLiteral("c2");
    // A name of nothing but spaces counts as no name, so this exercise is the one skipped item in
    // both imports.
    blank.name = QStringLiteral("   ");
    ASSERT_TRUE(TrainingSheetService::mergeCatalog({item}).count == 1);

    Json doc = BackupService::buildPayload();
    doc["exerciseCatalog"].push_back(blank.toJson());
    doc["schedule"].push_back(event("e3").toJson());  // joins the active team
    // Teams, matches and events are emptied, but the sheet and the exercise stay stored. They are
    // counted as imported even so, because an entry with a known id is written over.
    ASSERT_EQ(TeamsService::replaceAll({}, std::nullopt), WriteResult::saved);
    DatabaseManager::deleteAllMatches();
    ASSERT_EQ(ScheduleService::saveAll({}), WriteResult::saved);

    EXPECT_EQ(BackupService::importFromPreview(preview(doc), false, false), counts(2, 3, 1, 1, 1, 1));
    // Matches and events already present are left alone and counted neither as imported nor as
    // skipped, hence 0 and 0. The team, sheet and exercise are written over by id again and count
    // 1 each.
    EXPECT_EQ(BackupService::importFromPreview(preview(doc), false, false), counts(0, 0, 1, 1, 1, 1));
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 2u);
    EXPECT_EQ(storedEventIds(), (QStringList{"e1@t1", "e2@t1", "e3@t1"}));
}

// With t1 as the only team in the document, the replace removes the events of t1 and the stored
// copies of ids the document brings.
TEST_F(BackupImportTest, ReplacedEventsKeepOneCopyOfEachId)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Own"), team("t2", "Other")}, QStringLiteral("t1")),
              WriteResult::saved);
    ASSERT_EQ(ScheduleService::saveAll({event("e1", QStringLiteral("t1")), event("e2", QStringLiteral("t2")),
                                        event("e3", QStringLiteral("t2"))}),
              WriteResult::saved);
    const Json doc = {{"teams", Json::array({team("t1", "Own").toJson()})},
                      {"schedule", Json::array({event("e2", QStringLiteral("t2")).toJson(),
                                                event("e4", QStringLiteral("t1")).toJson(),
                                                event("e4", QStringLiteral("t1")).toJson()})}};
    // Two of three entries are written, as e4 appears twice. e1 goes with t1, e2 is exchanged for
    // the document's copy, and e3 of the untouched t2 stays.
    EXPECT_EQ(BackupService::importFromPreview(preview(doc), false, true).events, 2);
    // The order is part of the check: events that were kept come first, then those of the document
    // in its own order.
    EXPECT_EQ(storedEventIds(), (QStringList{"e3@t2", "e2@t2", "e4@t1"}));
}

// The restore's calendar is joined on a worker and staged by the interface's thread,
// as the backup card runs it: the stored entries it cannot read stay behind the
// list, an event stored without id gets one, and a calendar written, or a team made
// active, while the join ran is joined again, never written over.
TEST_F(BackupImportTest, ACalendarJoinedOnAWorkerLosesNothingStoredOrChangedMeanwhile)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Own"), team("t2", "Other")}, QStringLiteral("t1")),
              WriteResult::saved);
    const QString key = QStringLiteral("schedule_events_v1");
    // Valid JSON but not a readable event, as its id is a number. It stands for a stored entry
    // that must survive although the import cannot use it.
    const QByteArray notAnEvent = R"({"id":5})";
    // Writes the list as raw text straight into the preference, since ScheduleService takes only
    // real events and could not store the broken entry. The broken entry is put last, where the
    // checks on the end of the text look for it.
    const auto storeList = [&](bool withoutId) {
        QByteArray list = "[" + json::dump(event("e1", QStringLiteral("t1")).toJson()).toUtf8();
        if (withoutId)
            list += "," + json::dump(event("", QStringLiteral("t2")).toJson()).toUtf8();
        ASSERT_TRUE(Preferences::store().setString(key, QString::fromUtf8(list + "," + notAnEvent + "]")));
    };
    // e1 is already stored and e2 is new and has no team, so a merge adds one event and a replace
    // writes two.
    const Json doc = {{"schedule", Json::array({event("e2").toJson(), event("e1", QStringLiteral("t1")).toJson()})}};
    const BackupPreview p = preview(doc);
    // Waits for the worker, so the importer captured by reference outlives its use and is never
    // touched by two threads at once. Changes made "during" the join are therefore made between
    // this call and prepare().
    const auto onAWorker = [](BackupImporter& importer) {
        QtConcurrent::run([&importer] {
            importer.readCalendar();
            importer.joinCalendar();
        }).waitForFinished();
    };
    // The closing steps on the calling thread, in the order they need: prepare() may still join
    // the calendar again, so it comes before the matches are committed and complete() returns the
    // counts.
    const auto finish = [](BackupImporter& importer) {
        importer.prepare();
        importer.commitMatches();
        return importer.complete();
    };

    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "merge");
        // The list is written anew for each round, as the merge round has already changed it.
        storeList(true);
        BackupService::ImportOptions options;
        options.replaceEvents = replace;
        BackupImporter importer(options);
        importer.plan(p);
        importer.writeMatches();
        onAWorker(importer);
        // Nothing was written since the join, so its result can be used as it is.
        EXPECT_FALSE(importer.calendarOutdated());
        EXPECT_EQ(finish(importer).events, replace ? 2 : 1);
        if (replace) {
            // A backup without teams replaces every event but those of guest teams.
            EXPECT_EQ(storedEventIds(true), (QStringList{"e1@t1", "e2@t1"}));
        } else {
            const QStringList ids = storedEventIds();
            ASSERT_EQ(ids.size(), 3);
            EXPECT_EQ(ids.mid(0, 1), QStringList{"e1@t1"});
            // The stored event without id belongs to t2, so the team tells it apart whatever id it
            // was given; the next check rules out that the id is still empty.
            EXPECT_TRUE(ids[1].endsWith(QStringLiteral("@t2")));
            EXPECT_NE(ids[1], QStringLiteral("@t2")) << "an event stored without id is given one";
            EXPECT_EQ(ids[2], QStringLiteral("e2@t1"));
        }
        // Compared as text, so the broken entry must be unchanged and still last, after a merge
        // and after a replace alike.
        EXPECT_TRUE(Preferences::store().getString(key)->endsWith(QString::fromUtf8("," + notAnEvent + "]")));
    }

    // This time without the event that lacks an id, so that every id in the final list is known.
    storeList(false);
    {
        BackupImporter importer({});
        importer.plan(p);
        importer.writeMatches();
        onAWorker(importer);
        // The user adds an event and switches team while the join runs.
        ASSERT_EQ(ScheduleService::addOrUpdate(event("meanwhile", QStringLiteral("t1"))), WriteResult::saved);
        ASSERT_EQ(TeamsService::setActive(QStringLiteral("t2")), WriteResult::saved);
        // Either change would make the joined list wrong: written as it is, it would drop
        // "meanwhile" and put the team-less e2 into t1 instead of t2.
        ASSERT_TRUE(importer.calendarOutdated());
        onAWorker(importer);
        EXPECT_FALSE(importer.calendarOutdated());
        // Joined again by prepare() itself when the caller did not.
        ASSERT_EQ(ScheduleService::addOrUpdate(event("later", QStringLiteral("t1"))), WriteResult::saved);
        // Only e2 counts as imported. e1 was stored already, and the two events added by the user
        // are kept but do not come from the document.
        EXPECT_EQ(finish(importer).events, 1);
    }
    // The backup's team-less event joins the team active when the restore was staged.
    EXPECT_EQ(storedEventIds(true), (QStringList{"e1@t1", "e2@t2", "later@t1", "meanwhile@t1"}));
    EXPECT_TRUE(Preferences::store().getString(key)->endsWith(QString::fromUtf8("," + notAnEvent + "]")));
}

// Checks must all pass before the first write. One unreadable event is enough to refuse the
// document, unlike an unreadable match, which is only counted as skipped.
TEST_F(BackupImportTest, ADocumentThatCannotBeImportedWritesNothing)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Own")}, QStringLiteral("t1")), WriteResult::saved);
    stored("Own", "Old", 1, QStringLiteral("t1"));
    // Each part of this document would change something: t1 gets a new name, the match list
    // another match and the calendar an event. A refusal that came too late would leave a trace.
    const Json good = {{"teams", Json::array({team("t1", "Renamed").toJson()})},
                       {"matches", Json::array({matchJson("Own", "New", 2, QStringLiteral("t1"))})},
                       {"schedule", Json::array({event("e1").toJson()})}};
    const struct {
        const char* what;
        const char* key;
        Json value;
    } cases[] = {
        {"an unreadable event", "schedule", Json::array({event("e1").toJson(), Json{{"date", 5}}})},
        {"reminder switches as a list", "notificationSettings", Json::array()},
        {"the sort mode as a number", "trainingSheetsSort", 3},
        {"the checklist as text", "checklistProgress", "x"},
        {"sheets as an object", "trainingSheets", Json::object()},
    };
    const auto before = snapshot();
    for (const auto& c : cases) {
        Json doc = good;
        // Replaces the good value for "schedule" and adds the block in the other cases, so each
        // document has exactly one thing wrong with it.
        doc[c.key] = c.value;
        // Filled in by hand without buildPreview, so that the exception can only come from the
        // import itself.
        const BackupPreview p{0, 0, {}, 0, 0, doc};
        // Both replace flags are on, so old matches or events deleted ahead of the checks would be
        // missing from the comparisons below.
        EXPECT_THROW(BackupService::importFromPreview(p, true, true), BackupImportError) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
        EXPECT_EQ(matchTitles(), QStringList{"Own-Old"}) << c.what;
    }
}

// Settings blocks are applied key by key and do not appear in the counts, so a document with
// nothing else returns all zeros.
TEST_F(BackupImportTest, SettingsBlocksApplyWhatTheyCarry)
{
    const Json doc = {{"notificationSettings", {{"events", false}, {"scores", nullptr}}},
                      {"soundSettings", {{"enabled", false}, {"volume", 0.5}}},
                      {"appSettings", "ignored"},
                      {"onboarding", {{"tourSeen", true}, {"hintsDismissed", {"a"}}}},
                      {"trainingSheetsSort", "data"}};
    EXPECT_EQ(BackupService::importFromPreview(preview(doc), false, false), counts(0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(NotificationSettingsService::load().events);
    // A null is treated like a missing key: the switch keeps its value, here the default, on.
    EXPECT_TRUE(NotificationSettingsService::load().scores);
    EXPECT_FALSE(SoundSettingsService::load().enabled);
    EXPECT_EQ(TrainingSheetService::loadSortMode(), QStringLiteral("data"));
    // The app settings came as text instead of an object. That block is passed over and the
    // language stays at its default, while the other blocks are still applied.
    EXPECT_EQ(AppSettingsService::toJson()["language"], "auto");
}

// A team whose roster breaks the rules is skipped as a whole, never imported with some of its
// players.
TEST_F(BackupImportTest, RostersThatBreakTheNumberRulesAreNotImported)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Own")}, QStringLiteral("t1")), WriteResult::saved);
    TeamProfile twice = team("t1", "Twice");
    // Two players of one team share the number 7.
    twice.players = {player("p1", 7), player("p2", 7)};
    TeamProfile zero = team("t2", "Zero");
    // 0 is not an accepted number; 1 and 99, used in the team below, both are.
    zero.players = {player("p3", 0)};
    TeamProfile fine = team("t3", "Fine");
    fine.players = {player("p4", 1), player("p5", 99)};
    const Json doc = {{"teams", Json::array({twice.toJson(), zero.toJson(), fine.toJson()})}};
    EXPECT_EQ(BackupService::importFromPreview(preview(doc), false, false), counts(0, 0, 1, 0, 0, 2));
    const QList<TeamProfile> teams = TeamsService::loadAll();
    ASSERT_EQ(teams.size(), 2);
    // The refused team had the id t1, so the stored team with that id must be left exactly as it
    // was.
    EXPECT_EQ(teams[0].teamName, QStringLiteral("Own"));
    EXPECT_EQ(teams[1].id, QStringLiteral("t3"));
}

// With foreignTeamId set, the document comes from someone else: only data of that one team may
// come in, and nothing of the user's own may be changed by a matching id or name.
TEST_F(BackupImportTest, AnotherAccountsDataReachOnlyTheSharedTeam)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Mine")}, QStringLiteral("t1")), WriteResult::saved);
    ASSERT_EQ(ScheduleService::saveAll({event("e1", QStringLiteral("t1"))}), WriteResult::saved);
    ExerciseCatalogItem own;
    own.id = QStringLiteral("c1");
    own.name = QStringLiteral("Mine");
    ASSERT_TRUE(TrainingSheetService::mergeCatalog({own}).count == 1);
    ExerciseCatalogItem theirs = own;
    theirs.name = QStringLiteral("Theirs");
    // extra keeps the name "Mine" and differs from the stored exercise only by id. It is added, so
    // exercises are told apart by id and not by name.
    ExerciseCatalogItem extra = own;
    extra.id = QStringLiteral("c2");
    // In an ordinary import a team without id would be matched by name and replace t1. Here it
    // must be dropped.
    Json noId = team("x", "Mine").toJson();
    noId.erase("id");
    const Json doc = {{"teams", Json::array({team("s1", "Shared").toJson(), team("t1", "Hijack").toJson(), noId})},
                      {"matches", Json::array({matchJson("Shared", "A", 1, QStringLiteral("s1")),
                                               matchJson("Mine", "B", 2, QStringLiteral("t1")), matchJson("X", "C", 3)})},
                      {"schedule", Json::array({event("e1", QStringLiteral("s1")).toJson(), event("e2").toJson(),
                                                event("e3", QStringLiteral("s1")).toJson()})},
                      {"exerciseCatalog", Json::array({theirs.toJson(), extra.toJson()})},
                      {"notificationSettings", {{"events", false}}}};
    BackupService::ImportOptions options;
    // Permission to write followed teams is given as well, so what keeps t1 untouched is the limit
    // to s1 and not the read-only protection.
    options.allowReadOnlyTeams = true;
    options.foreignTeamId = QStringLiteral("s1");
    const BackupResult result = BackupService::importFromPreview(preview(doc), options);
    // e1 is taken by the user's own event; the teamless and other teams' items are dropped.
    EXPECT_EQ(result, counts(1, 1, 1, 0, 1, 5));
    const QList<TeamProfile> teams = TeamsService::loadAll();
    ASSERT_EQ(teams.size(), 2);
    EXPECT_EQ(teams[0].teamName, QStringLiteral("Mine"));
    EXPECT_EQ(storedEventIds(), (QStringList{"e1@t1", "e3@s1"}));
    // The exercise with the known id c1 keeps the user's name, where an ordinary import would
    // write over it; only c2 was added.
    EXPECT_EQ(TrainingSheetService::loadCatalog()[0].name, QStringLiteral("Mine"));
    // The document turns this switch off, but settings from another account are not applied.
    EXPECT_TRUE(NotificationSettingsService::load().events);
}

} // namespace
