/*
 * Follows deleted matches, events, sheets, exercises and whole teams into the trash and back.
 * Deleting through the owning service stores a payload under its own key and an entry in a shared
 * index; a restore reads the payload, stores the record again and then removes both. The tests
 * check which ids and which team a record comes back with, and that a step that fails leaves
 * neither half a copy nor half a restore. The rest covers expiry, refused modes, unreadable index
 * text and emptying, with exitsText() showing what is queued for the backend.
 */
#include "logic/persistence/TrashService.h"

#include "TrashTestFixture.h"
#include "logic/persistence/TeamDataService.h"
#include "logic/persistence/TrashIndex.h"
#include "platform/PreferenceStore.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>
#include <atomic>

namespace {

class TrashServiceTest : public TrashStoreTest {
protected:
    void SetUp() override
    {
        TrashStoreTest::SetUp();
        // t1 is active, so it receives the records whose own team, usually t2, is gone by the time
        // they are restored.
        EXPECT_EQ(TeamsService::replaceAll({ team("t1", "Lions"), team("t2", "Bears") }, QStringLiteral("t1")), WriteResult::saved);
    }

    // One day in microseconds, 86,400,000,000. The LL keeps the product out of 32-bit arithmetic,
    // where it would overflow.
    static constexpr qint64 kDay = 86400LL * 1000000;

    // The deletion time entries made now get: the clock to the millisecond.
    static qint64 deletedNowMicros() { return kTestNowMicros / 1000 * 1000; }

    // Expects exactly one entry. value(0) gives a default entry when the list is empty, so a
    // failed expectation does not end in an out-of-range access. list() also purges, so an entry
    // past its retention is not found here.
    TrashEntry only()
    {
        const auto entries = TrashService::list();
        EXPECT_EQ(entries.size(), 1);
        return entries.value(0);
    }
};

TEST_F(TrashServiceTest, MatchGoesToTheTrashAndComesBackAsANewMatch)
{
    const Match original = savedMatch("Lions", "Tigers", 3, "t1");
    // A saved result covers both halves: the copy is in the trash and the match is out of the
    // database.
    ASSERT_EQ(DatabaseManager::deleteMatch(*original.id), WriteResult::saved);
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());

    const TrashEntry entry = only();
    EXPECT_EQ(entry.kind, TrashKind::match);
    EXPECT_EQ(entry.title, QStringLiteral("Lions - Tigers"));
    // The item date is when the match takes place, the deletion time below when it was thrown
    // away.
    EXPECT_EQ(entry.itemDate, original.date);
    EXPECT_EQ(entry.deletedAt.toMicrosSinceEpoch(), deletedNowMicros());
    EXPECT_TRUE(isTrashId(entry.id));
    EXPECT_EQ(json::requireString(*TrashService::readPayload(entry.id), "opponentName"), QStringLiteral("Tigers"));

    ASSERT_EQ(TrashService::restore(entry.id), WriteResult::saved);
    const auto matches = DatabaseManager::getAllMatches();
    ASSERT_EQ(matches.size(), 1u);
    // The match is inserted as a new one: its database id and uid both change, while its team and
    // content stay.
    EXPECT_NE(matches[0].id, original.id);
    EXPECT_NE(matches[0].uid, original.uid);
    EXPECT_EQ(matches[0].teamId, QStringLiteral("t1"));
    EXPECT_EQ(matches[0].opponentName, QStringLiteral("Tigers"));
    EXPECT_TRUE(TrashService::list().isEmpty());
    // The payload key goes with the entry, so a restored item leaves nothing in the store.
    EXPECT_TRUE(keysStartingWith(TrashService::kPayloadPrefix).isEmpty());
    EXPECT_EQ(exitsText(), "[]"); // never sent, restored: no trace for the backend
}

TEST_F(TrashServiceTest, MatchWhoseTeamIsGoneIsRestoredIntoTheActiveTeam)
{
    const Match original = savedMatch("Bears", "Tigers", 3, "t2");
    EXPECT_EQ(DatabaseManager::deleteMatch(*original.id), WriteResult::saved);
    // The payload still names t2. Since that team no longer exists, the restore falls back to the
    // active team.
    EXPECT_EQ(TeamsService::remove(QStringLiteral("t2")), WriteResult::saved);
    ASSERT_EQ(TrashService::restore(only().id), WriteResult::saved);
    EXPECT_EQ(DatabaseManager::getAllMatches().at(0).teamId, QStringLiteral("t1"));
}

TEST_F(TrashServiceTest, EventsAndSheetsKeepTheirIdOnlyForTheUndo)
{
    // The first round is the undo right after a deletion, the second a later restore from the
    // trash.
    for (bool keepId : { true, false }) {
        SCOPED_TRACE(keepId);
        EXPECT_EQ(ScheduleService::addOrUpdate(event("e1", "t2", EventType::match)), WriteResult::saved);
        EXPECT_EQ(TrainingSheetService::addOrUpdateSheet(sheet("s1", "t2")), WriteResult::saved);

        // Taken before the deletion, so that the entry it creates can be told from older events in
        // the trash.
        const QSet<QString> eventsBefore = TrashService::idsOf(TrashKind::event);
        ASSERT_EQ(ScheduleService::remove(QStringLiteral("e1")), WriteResult::saved);
        const auto eventEntry = TrashService::newestIdSince(TrashKind::event, eventsBefore);
        ASSERT_TRUE(eventEntry.has_value());
        const QSet<QString> sheetsBefore = TrashService::idsOf(TrashKind::sheet);
        ASSERT_EQ(TrainingSheetService::deleteSheet(QStringLiteral("s1")), WriteResult::saved);
        const auto sheetEntry = TrashService::newestIdSince(TrashKind::sheet, sheetsBefore);
        ASSERT_TRUE(sheetEntry.has_value());

        const auto entries = TrashService::list();
        ASSERT_EQ(entries.size(), 2);
        // The clock is not advanced between the two deletions, so the deletion time alone cannot
        // give this order.
        EXPECT_EQ(entries[0].title, QStringLiteral("Ricezione")); // the later deletion comes first
        EXPECT_EQ(entries[0].itemDate, DateTime::fromParts(2025, 11, 21, 18, 0));
        EXPECT_EQ(entries[1].title, QStringLiteral("Tigers"));
        EXPECT_EQ(entries[1].itemDate, DateTime::fromParts(2025, 11, 20));

        // keepId decides only about the id; the team t2 still exists and is kept in both rounds.
        ASSERT_EQ(TrashService::restore(*eventEntry, keepId), WriteResult::saved);
        ASSERT_EQ(TrashService::restore(*sheetEntry, keepId), WriteResult::saved);
        const auto events = ScheduleService::load();
        const auto sheets = TrainingSheetService::loadSheets();
        ASSERT_EQ(events.size(), 1);
        ASSERT_EQ(sheets.size(), 1);
        EXPECT_EQ(events[0].teamId, QStringLiteral("t2"));
        EXPECT_EQ(sheets[0].teamId, QStringLiteral("t2"));
        if (keepId) {
            EXPECT_EQ(events[0].id, QStringLiteral("e1"));
            EXPECT_EQ(sheets[0].id, QStringLiteral("s1"));
        } else {
            // New ids have the same form as trash ids.
            EXPECT_TRUE(isTrashId(events[0].id)) << events[0].id.toStdString();
            EXPECT_TRUE(isTrashId(sheets[0].id)) << sheets[0].id.toStdString();
            // Even so, the record must not simply take over the id of its trash entry.
            EXPECT_NE(events[0].id, *eventEntry);
        }
        EXPECT_TRUE(TrashService::list().isEmpty());
        // Clears the calendar for the next round. Saving an empty list is not a deletion and puts
        // nothing into the trash, or the next round would find more than two entries.
        EXPECT_EQ(ScheduleService::saveAll({}), WriteResult::saved);
        EXPECT_EQ(TrainingSheetService::saveSheets({}), WriteResult::saved);
    }
}

TEST_F(TrashServiceTest, EventOfADeletedTeamComesBackInTheActiveTeam)
{
    EXPECT_EQ(ScheduleService::addOrUpdate(event("e1", "t2")), WriteResult::saved);
    EXPECT_EQ(ScheduleService::remove(QStringLiteral("e1")), WriteResult::saved);
    EXPECT_EQ(TeamsService::remove(QStringLiteral("t2")), WriteResult::saved);
    // Asking to keep the id does not keep the team: t2 is gone, so the event lands in t1.
    ASSERT_EQ(TrashService::restore(only().id, true), WriteResult::saved);
    EXPECT_EQ(ScheduleService::load().at(0).teamId, QStringLiteral("t1"));
}

TEST_F(TrashServiceTest, EventTitlesFollowTheEventType)
{
    // The same event gives a different title by type: Tigers for a match, Cena for other, and
    // Palazzetto for training and weights alike.
    const struct {
        EventType type;
        const char* title;
    } cases[] = {
        { EventType::match, "Tigers" },
        { EventType::other, "Cena" },
        { EventType::training, "Palazzetto" },
        { EventType::weights, "Palazzetto" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrashService::eventTitle(event("e", "t1", c.type)), QString::fromUtf8(c.title));
    // An event with nothing to name it gets an empty title rather than a made-up one.
    ScheduleEvent bare;
    bare.type = EventType::other;
    EXPECT_EQ(TrashService::eventTitle(bare), QString());
}

TEST_F(TrashServiceTest, CatalogExerciseKeepsItsIdUnlessANewerOneTookIt)
{
    EXPECT_EQ(TrainingSheetService::addOrUpdateCatalogItem(exercise("c1", "Bagher")), WriteResult::saved);
    EXPECT_EQ(TrainingSheetService::deleteCatalogItem(QStringLiteral("c1")), WriteResult::saved);
    EXPECT_EQ(only().title, QStringLiteral("Bagher"));
    EXPECT_FALSE(only().itemDate.has_value());
    // Restored without asking for the old id, the exercise still comes back as c1. Events and
    // sheets would get a new id here.
    ASSERT_EQ(TrashService::restore(only().id), WriteResult::saved);
    EXPECT_EQ(idsOf(TrainingSheetService::loadCatalog()), QStringList { "c1" });

    EXPECT_EQ(TrainingSheetService::deleteCatalogItem(QStringLiteral("c1")), WriteResult::saved);
    // A newer exercise now holds c1. Restoring the old one under that id would overwrite it.
    EXPECT_EQ(TrainingSheetService::addOrUpdateCatalogItem(exercise("c1", "Palleggio")), WriteResult::saved);
    ASSERT_EQ(TrashService::restore(only().id, true), WriteResult::saved);
    const auto catalog = TrainingSheetService::loadCatalog();
    ASSERT_EQ(catalog.size(), 2);
    EXPECT_EQ(catalog[0].id, QStringLiteral("c1"));
    EXPECT_EQ(catalog[0].name, QStringLiteral("Palleggio"));
    // The id is taken, so even with keepId set the old exercise gets a new one and is added at the
    // end.
    EXPECT_TRUE(isTrashId(catalog[1].id));
    EXPECT_EQ(catalog[1].name, QStringLiteral("Bagher"));
}

TEST_F(TrashServiceTest, TeamComesBackUnderANewIdWithNewIdsForItsRecords)
{
    // This match points at ev1. The event gets a new id on restore, so the link has to be
    // rewritten along with it.
    const Match planned = [] {
        Match m = match("Bears", "Sharks", 10, QStringLiteral("t2"));
        m.eventId = QStringLiteral("ev1");
        return m;
    }();
    Match stored = planned;
    EXPECT_EQ(DatabaseManager::saveMatch(stored), WriteResult::saved);
    savedMatch("Bears", "Wolves", 4, "t2");
    savedMatch("Lions", "Owls", 5, "t1");
    EXPECT_EQ(ScheduleService::saveAll({ event("ev1", "t2", EventType::match), event("ev2", "t2"), event("ev3", "t1") }), WriteResult::saved);
    EXPECT_EQ(TrainingSheetService::saveSheets({ sheet("s1", "t2"), sheet("s2", "t1") }), WriteResult::saved);
    // The counts stand for events, matches and sheets in that order: ev1 and ev2, Sharks and
    // Wolves, and s1. What belongs to t1 is not counted.
    EXPECT_EQ(TeamDataService::counts(QStringLiteral("t2")), (TeamDataCounts { 2, 2, 1 }));

    QStringList restoredTeams;
    // The second round deletes the team that the first one restored, so ids made by a restore must
    // themselves survive another trip.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString teamId = round == 0 ? QStringLiteral("t2") : restoredTeams.last();
        ASSERT_EQ(TeamDataService::deleteTeamAndData(teamId, true), WriteResult::saved);
        EXPECT_EQ(teamIds(), QStringList { "t1" });
        EXPECT_TRUE(matchesOf(teamId).empty());

        const TrashEntry entry = only();
        EXPECT_EQ(entry.kind, TrashKind::team);
        EXPECT_EQ(entry.title, QStringLiteral("Bears"));
        EXPECT_EQ((TeamDataCounts { entry.events, entry.matches, entry.sheets }), (TeamDataCounts { 2, 2, 1 }));
        EXPECT_FALSE(entry.itemDate.has_value());

        // keepId is set but has no effect for a team: the team, its events and its sheets all get
        // new ids.
        ASSERT_EQ(TrashService::restore(entry.id, true), WriteResult::saved);
        const QStringList teams = teamIds();
        ASSERT_EQ(teams.size(), 2);
        const QString newId = teams[1];
        EXPECT_TRUE(isTrashId(newId));
        // Each restore makes a fresh team id, not the one from the round before.
        EXPECT_FALSE(restoredTeams.contains(newId));
        restoredTeams << newId;
        // A restored team joins the list without becoming the active one.
        EXPECT_EQ(TeamsService::activeId(), QStringLiteral("t1"));
        EXPECT_EQ(TeamsService::loadAll()[1].teamName, QStringLiteral("Bears"));

        const auto matches = matchesOf(newId);
        ASSERT_EQ(matches.size(), 2u);
        EXPECT_NE(matches[0].uid, stored.uid);
        QList<ScheduleEvent> events = ScheduleService::load();
        // load() gives the events of all teams, so ev3 of t1 has to be filtered out.
        events.removeIf([&](const ScheduleEvent& e) { return e.teamId != newId; });
        ASSERT_EQ(events.size(), 2);
        for (const ScheduleEvent& e : events) {
            EXPECT_TRUE(isTrashId(e.id));
            EXPECT_FALSE(e.id == QStringLiteral("ev1") || e.id == QStringLiteral("ev2"));
        }
        // The match still points at its calendar entry, now under its new id.
        EXPECT_EQ(matches[0].opponentName, QStringLiteral("Sharks"));
        // Events come back in their old order, so the first is the former ev1 and the Sharks match
        // must point at it.
        EXPECT_EQ(matches[0].eventId, events[0].id);
        QList<TrainingSheet> sheets = TrainingSheetService::loadSheets();
        sheets.removeIf([&](const TrainingSheet& s) { return s.teamId != newId; });
        ASSERT_EQ(sheets.size(), 1);
        EXPECT_TRUE(isTrashId(sheets[0].id));
        EXPECT_TRUE(TrashService::list().isEmpty());
    }
    // The other team's data is untouched after two deletions and two restores.
    EXPECT_EQ(matchesOf(QStringLiteral("t1")).size(), 1u);
    // Restored sheets are added after the existing ones, so s2 of t1 stays first.
    EXPECT_EQ(idsOf(TrainingSheetService::loadSheets()).first(), QStringLiteral("s2"));
}

TEST_F(TrashServiceTest, TeamWhoseMatchIsRefusedHalfWayIsRemovedAgain)
{
    // Matches are restored newest first, so this one is already saved when the next one is
    // refused.
    savedMatch("Bears", "Wolves", 10, "t2");
    savedMatch("Bears", "Refused", 4, "t2"); // older: restored second
    EXPECT_EQ(ScheduleService::saveAll({ event("ev1", "t2"), event("ev3", "t1") }), WriteResult::saved);
    EXPECT_EQ(TrainingSheetService::saveSheets({ sheet("s1", "t2") }), WriteResult::saved);
    ASSERT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t2"), true), WriteResult::saved);
    // The trigger is created after the matches were saved and deleted, so it meets only the
    // restore. RAISE(ABORT) undoes just the failing insert, so what was stored before it is left
    // for the restore to undo.
    ASSERT_TRUE(
        DatabaseManager::execForTests("CREATE TRIGGER refuse BEFORE INSERT ON matches WHEN NEW.data LIKE '%Refused%' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto before = all();
    const QString entryId = only().id;

    EXPECT_EQ(TrashService::restore(entryId), WriteResult::failed);
    EXPECT_EQ(teamIds(), QStringList { "t1" });
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty()); // the match saved first is gone again
    // Only the restored team's event is taken out again; ev3 belongs to t1 and stays.
    EXPECT_EQ(idsOf(ScheduleService::load()), QStringList { "ev3" });
    EXPECT_TRUE(TrainingSheetService::loadSheets().isEmpty());
    EXPECT_EQ(only().id, entryId);
    // The index text is unchanged, so together with the payload below the team can still be
    // restored later.
    EXPECT_EQ(all().at(TrashIndex::kKey), before.at(TrashIndex::kKey));
    EXPECT_TRUE(TrashService::readPayload(entryId).has_value());
}

TEST_F(TrashServiceTest, TeamWhoseSheetCannotBeStoredIsRemovedAgain)
{
    savedMatch("Bears", "Wolves", 10, "t2");
    EXPECT_EQ(ScheduleService::saveAll({ event("ev1", "t2") }), WriteResult::saved);
    EXPECT_EQ(TrainingSheetService::saveSheets({ sheet("s1", "t2") }), WriteResult::saved);
    EXPECT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t2"), true), WriteResult::saved);
    // Set after the deletion, because deleting the team has to rewrite this key as well. From here
    // on just the sheets cannot be stored.
    store->failsKey = [](const QString& key) { return key == QStringLiteral("training_sheets_v1"); };

    EXPECT_EQ(TrashService::restore(only().id), WriteResult::failed);
    // The team, its match and its event are all taken back because of one sheet, so the user does
    // not find half a team.
    EXPECT_EQ(teamIds(), QStringList { "t1" });
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
    EXPECT_TRUE(ScheduleService::load().isEmpty());
    EXPECT_EQ(TrashService::list().size(), 1);
}

TEST_F(TrashServiceTest, TeamPayloadWithAnUnreadableRecordCreatesNothing)
{
    EXPECT_EQ(ScheduleService::saveAll({ event("ev1", "t2") }), WriteResult::saved);
    EXPECT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t2"), true), WriteResult::saved);
    const QString id = only().id;
    Json payload = *TrashService::readPayload(id);
    // A number as title makes the sheet unreadable, while the rest of the payload stays valid.
    payload["sheets"] = Json::array({ Json::object({ { "title", 5 } }) });
    store->setString(TrashService::payloadKey(id), json::dump(payload));
    const auto before = all();

    EXPECT_EQ(TrashService::restore(id), WriteResult::failed);
    // The whole payload is checked before the first write, so the store is identical, not merely
    // restored. The tests above, where storing itself fails, have to undo what was written.
    EXPECT_EQ(all(), before);
}

TEST_F(TrashServiceTest, RestoreIsRefusedInDemoAndReadOnlyModeAndFailsWithoutPayload)
{
    EXPECT_EQ(TrainingSheetService::addOrUpdateCatalogItem(exercise("c1", "Bagher")), WriteResult::saved);
    EXPECT_EQ(TrainingSheetService::deleteCatalogItem(QStringLiteral("c1")), WriteResult::saved);
    const QString id = only().id;
    const auto before = all();
    {
        DemoMode::Session demo;
        // Refused means that the mode forbids the restore and the entry is untouched; failed,
        // further down, means that it was tried and could not be done.
        EXPECT_EQ(TrashService::restore(id), WriteResult::refused);
    }
    // Following a team as a guest switches to read-only mode until that team is removed again.
    EXPECT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::saved);
    EXPECT_EQ(TrashService::restore(id), WriteResult::refused);
    EXPECT_EQ(GuestTeamsService::remove(QStringLiteral("t1")), WriteResult::saved);
    EXPECT_EQ(all().at(TrashIndex::kKey), before.at(TrashIndex::kKey));

    // A payload that does not parse and one that is missing both fail the restore and leave the
    // entry listed.
    store->setString(TrashService::payloadKey(id), QStringLiteral("{broken"));
    EXPECT_EQ(TrashService::restore(id), WriteResult::failed);
    store->remove(TrashService::payloadKey(id));
    EXPECT_EQ(TrashService::restore(id), WriteResult::failed);
    EXPECT_EQ(TrashService::list().size(), 1);
    // Removing works without a payload, which is the way to get rid of an entry that can no longer
    // be restored.
    EXPECT_EQ(TrashService::remove(id), WriteResult::saved);
    EXPECT_TRUE(TrashService::list().isEmpty());
    // An id that was never in the trash fails in the same way.
    EXPECT_EQ(TrashService::restore(QStringLiteral("1_1")), WriteResult::failed);
}

TEST_F(TrashServiceTest, RecordingIsRefusedInDemoAndReadOnlyMode)
{
    {
        DemoMode::Session demo;
        EXPECT_EQ(TrashService::recordSheet(sheet("s1", "t1")), WriteResult::refused);
    }
    EXPECT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::saved);
    EXPECT_EQ(TrashService::recordSheet(sheet("s1", "t1")), WriteResult::refused);
    {
        // The scope lifts read-only mode for its lifetime, although the followed team is still
        // there.
        ReadOnlyMode::TrustedWrites scope;
        EXPECT_EQ(TrashService::recordSheet(sheet("s1", "t1")), WriteResult::saved);
    }
    // Of the three attempts only the one inside the scope left an entry.
    EXPECT_EQ(TrashService::rawEntries().size(), 1);
}

TEST_F(TrashServiceTest, MatchStaysWhenItsTrashCopyCannotBeWritten)
{
    const QString payloadPrefix = TrashService::kPayloadPrefix;
    // The copy consists of a payload and an index entry, and the write of either one can fail.
    const std::function<bool(const QString&)> failing[] = {
        [payloadPrefix](const QString& key) { return key.startsWith(payloadPrefix); },
        [](const QString& key) { return key == TrashIndex::kKey; },
    };
    // One match serves both rounds, because a failed deletion has to leave it in the database.
    const Match m = savedMatch("Lions", "Tigers", 3, "t1");
    for (const auto& fails : failing) {
        store->failsKey = fails;
        EXPECT_EQ(DatabaseManager::deleteMatch(*m.id), WriteResult::failed);
        store->failsKey = nullptr;
        EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
        EXPECT_TRUE(TrashService::rawEntries().isEmpty());
        EXPECT_TRUE(keysStartingWith(payloadPrefix).isEmpty()); // no copy left half-written
    }
    // With writes working again the same deletion goes through, so the failed attempts left
    // nothing in its way.
    EXPECT_EQ(DatabaseManager::deleteMatch(*m.id), WriteResult::saved);
    EXPECT_EQ(TrashService::rawEntries().size(), 1);
}

// The application's settings file is written behind the window: a match is deleted
// only once its copy is on the disk, and stays when the disk refuses the copy. The
// deletion answers for its own copy alone: an earlier write that failed (and was told
// already) neither stops it nor is told again, and a refused copy is told once, by
// the deletion's own failure.
TEST_F(TrashServiceTest, MatchCopyWaitsForItsOwnWriteBehindTheWindowOnly)
{
    const Match first = savedMatch("Lions", "Tigers", 3, "t1");
    const Match second = savedMatch("Lions", "Bears", 2, "t1");
    QDir().mkpath(configDir());
    const QString path = QDir(configDir()).filePath(QStringLiteral("behind.json"));
    // This store accepts a value at once and writes the file later, so a successful setter says
    // nothing yet about the disk.
    auto file = std::make_unique<JsonFilePreferenceStore>(path, JsonFilePreferenceStore::Writing::inBackground);
    // setStore takes over the ownership. The plain pointer is kept to set the write hook and is
    // valid until the store is exchanged.
    JsonFilePreferenceStore* behind = file.get();
    Preferences::setStore(std::move(file));
    int told = 0;
    Preferences::setLateFailureReport([&told](WriteFailure::Cause, const QString&) { ++told; });
    // Runs on an early return from a failed ASSERT too. The report callback refers to told, which
    // is declared earlier and so still exists when the last reports are delivered here.
    const auto restore = qScopeGuard([] {
        Preferences::setStore(std::make_unique<MemoryPreferenceStore>());
        // Reports of this store's writes still on their way are heard here, not later.
        QCoreApplication::sendPostedEvents();
        Preferences::setLateFailureReport({});
    });
    // Atomic because the hook may be called from the thread that writes the file while the test
    // changes the value.
    std::atomic_bool full = true;
    // Returning false makes the write fail as a full disk would.
    behind->setWriteHook([&full](const QByteArray&) { return !full.load(); });

    // An unrelated setting made on the window's thread is refused by the full disk
    // and told once.
    EXPECT_TRUE(Preferences::store().setBool(QStringLiteral("flag_v1"), true));
    // The setter above has already returned true; the refusal arrives later through the event
    // loop, which this wait keeps running for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&told] { return told == 1; }, 5000));
    full = false;
    // The disk takes writes again. The earlier refusal of flag_v1 must not count against this
    // deletion, which waits for its own copy.
    EXPECT_EQ(DatabaseManager::deleteMatch(*first.id), WriteResult::saved);
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
    EXPECT_EQ(TrashService::rawEntries().size(), 1);

    full = true;
    // The copy does not reach the disk, so the match stays and both the entry and the payload are
    // withdrawn.
    EXPECT_EQ(DatabaseManager::deleteMatch(*second.id), WriteResult::failed);
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
    EXPECT_EQ(TrashService::rawEntries().size(), 1);
    // The one payload left belongs to the first match.
    EXPECT_EQ(Preferences::store().keys().filter(TrashService::kPayloadPrefix).size(), 1);
    // Delivers any report still waiting before told is compared; otherwise a second report would
    // go unnoticed.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(told, 1);

    full = false;
    EXPECT_EQ(DatabaseManager::deleteMatch(*second.id), WriteResult::saved);
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
    // Opens the file afresh, so the check sees what is on the disk and not what the first store
    // holds in memory.
    JsonFilePreferenceStore reopened(path);
    EXPECT_EQ(TrashIndex::read(reopened).entries().size(), 2);
    // The refused setting was not carried along by the later writes of the trash copies.
    EXPECT_FALSE(reopened.contains(QStringLiteral("flag_v1")));
}

TEST_F(TrashServiceTest, PurgeHappensExactlyAtTheRetention)
{
    EXPECT_EQ(TrashService::recordCatalogItem(exercise("c1", "Bagher")), WriteResult::saved);
    // The retention counts from the stored deletion time, which is cut to milliseconds, so the
    // limits start from that and not from the raw clock.
    const qint64 deleted = deletedNowMicros();

    // With the default of 15 days the entry stays after 14 days and 23 hours and one microsecond
    // before the limit, and goes at exactly 15 days.
    const struct {
        qint64 at;
        int left;
    } cases[] = {
        { deleted + 14 * kDay + 23 * 3600LL * 1000000, 1 },
        { deleted + 15 * kDay - 1, 1 },
        { deleted + 15 * kDay, 0 },
    };
    // The times must rise, because list() purges for good and one entry serves all three cases.
    for (const auto& c : cases) {
        clock().setMicros(c.at);
        EXPECT_EQ(TrashService::list().size(), c.left) << c.at - deleted;
    }
    EXPECT_TRUE(keysStartingWith(TrashService::kPayloadPrefix).isEmpty());
    // An entry that was never synced is reported as expired too. Its id is the clock in
    // microseconds with a number behind it.
    EXPECT_EQ(exitsText(), R"([{"local_id":"1763152265123456_0","reason":"expired"}])");
}

TEST_F(TrashServiceTest, LoweringTheRetentionPurgesAtTheNextPurge)
{
    // The longest retention, so nothing expires while the two entries age.
    EXPECT_EQ(TrashService::setRetentionDays(30), WriteResult::saved);
    EXPECT_EQ(TrashService::recordCatalogItem(exercise("c1", "Old")), WriteResult::saved);
    clock().advanceMicros(2 * kDay);
    EXPECT_EQ(TrashService::recordCatalogItem(exercise("c2", "Young")), WriteResult::saved);
    clock().advanceMicros(6 * kDay); // 8 and 6 days old
    EXPECT_EQ(TrashService::purgeExpired(), 0);
    // Changing the setting removes nothing by itself; the purge below still finds one to take. At
    // 7 days the entry of 8 days goes and the one of 6 stays.
    EXPECT_EQ(TrashService::setRetentionDays(7), WriteResult::saved);
    EXPECT_EQ(TrashService::purgeExpired(), 1);
    EXPECT_EQ(only().title, QStringLiteral("Young"));
}

TEST_F(TrashServiceTest, RetentionIsSevenFifteenOrThirty)
{
    EXPECT_EQ(TrashService::retentionDays(), 15);
    // Writes a value the setter would not accept. Reading answers with the default 15 and leaves
    // the stored 10 alone.
    store->setInt(TrashService::kRetentionKey, 10);
    EXPECT_EQ(TrashService::retentionDays(), 15);
    EXPECT_EQ(TrashService::setRetentionDays(10), WriteResult::refused);
    // The refused call has not written anything, not even a corrected value.
    EXPECT_EQ(store->getInt(TrashService::kRetentionKey), 10);
    for (int days : { 7, 15, 30 }) {
        EXPECT_EQ(TrashService::setRetentionDays(days), WriteResult::saved);
        EXPECT_EQ(TrashService::retentionDays(), days);
    }
}

TEST_F(TrashServiceTest, UnreadableIndexElementsAreKeptInPlace)
{
    EXPECT_EQ(TrashService::recordCatalogItem(exercise("c1", "A")), WriteResult::saved);
    EXPECT_EQ(TrashService::recordCatalogItem(exercise("c2", "B")), WriteResult::saved);
    Json index = *json::parse(stored(TrashIndex::kKey));
    // The index is now A, 42, the boat entry, B. The number is no object at all, and the other has
    // an unknown kind although its id is well formed.
    index.insert(index.begin() + 1, Json(42));
    index.insert(index.begin() + 2, *json::parse(QByteArray(R"({"id":"9_9","kind":"boat","deletedAt":1})")));
    store->setString(TrashIndex::kKey, json::dump(index));
    store->setString(TrashService::payloadKey(QStringLiteral("9_9")), QStringLiteral("{}"));

    EXPECT_EQ(TrashService::list().size(), 2);
    // Recording adds C at the end and the removal below takes A out, so two rewrites have to carry
    // the unreadable elements along.
    EXPECT_EQ(TrashService::recordCatalogItem(exercise("c3", "C")), WriteResult::saved);
    const QString first = TrashService::rawEntries().first().id;
    EXPECT_EQ(TrashService::remove(first), WriteResult::saved);

    const Json after = *json::parse(stored(TrashIndex::kKey));
    ASSERT_EQ(after.size(), 4u);
    // 42, boat, B and C remain, in their order. The team and sheet lists differ: they move
    // unreadable elements behind the readable ones.
    EXPECT_EQ(after[0], Json(42));
    EXPECT_EQ(after[1]["kind"], "boat");
    EXPECT_EQ(json::requireString(after[2], "title"), QStringLiteral("B"));
    EXPECT_EQ(json::requireString(after[3], "title"), QStringLiteral("C"));
    // The payload of an unreadable entry is not taken for a leftover.
    EXPECT_TRUE(store->contains(TrashService::payloadKey(QStringLiteral("9_9"))));
}

TEST_F(TrashServiceTest, UnreadableIndexTextIsSetAsideBeforeItIsReplaced)
{
    store->setString(TrashIndex::kKey, QStringLiteral("[{\"id\":"));
    EXPECT_TRUE(TrashService::list().isEmpty());
    EXPECT_EQ(stored(TrashIndex::kKey), QStringLiteral("[{\"id\":")); // reading alone writes nothing

    ASSERT_EQ(TrashService::recordCatalogItem(exercise("c1", "A")), WriteResult::saved);
    EXPECT_EQ(stored(TrashIndex::kKey + QStringLiteral("_corrupt")), QStringLiteral("[{\"id\":"));
    EXPECT_EQ(TrashService::list().size(), 1);

    // This parses, but an object is not a list and counts as unreadable too. The first copy's key
    // holds another text, so this one gets _corrupt_2.
    store->setString(TrashIndex::kKey, QStringLiteral("{\"not\":\"a list\"}"));
    ASSERT_EQ(TrashService::recordCatalogItem(exercise("c2", "B")), WriteResult::saved);
    EXPECT_EQ(stored(TrashIndex::kKey + QStringLiteral("_corrupt")), QStringLiteral("[{\"id\":"));
    EXPECT_EQ(stored(TrashIndex::kKey + QStringLiteral("_corrupt_2")), QStringLiteral("{\"not\":\"a list\"}"));

    // No copy aside, no replacement: the item is not recorded and its payload not left behind.
    store->setString(TrashIndex::kKey, QStringLiteral("oops"));
    // Refuses only the copies aside, while the index and payload keys could still be written.
    store->failsKey = [](const QString& key) { return key.contains(QStringLiteral("_corrupt")); };
    const auto payloadsBefore = keysStartingWith(TrashService::kPayloadPrefix);
    EXPECT_EQ(TrashService::recordCatalogItem(exercise("c3", "C")), WriteResult::failed);
    EXPECT_EQ(stored(TrashIndex::kKey), QStringLiteral("oops"));
    // The payload of c3 must be gone again, since no index entry would ever name it.
    EXPECT_EQ(keysStartingWith(TrashService::kPayloadPrefix), payloadsBefore);
}

TEST_F(TrashServiceTest, EmptyRemovesEveryPayloadAndQueuesEmptied)
{
    EXPECT_EQ(TrashService::recordCatalogItem(exercise("c1", "A")), WriteResult::saved);
    EXPECT_EQ(TrashService::recordCatalogItem(exercise("c2", "B")), WriteResult::saved);
    // Both entries were made at the same clock time, so the second differs just in its ending, _1.
    // One synced and one unsynced entry are emptied together.
    EXPECT_EQ(TrashService::markSynced(QStringLiteral("1763152265123456_1")), WriteResult::saved);
    store->setString(TrashService::payloadKey(QStringLiteral("5_5")), QStringLiteral("{}")); // named by no entry

    // Counts entries, not payloads: three payloads go, but 5_5 belongs to no entry.
    EXPECT_EQ(TrashService::empty(), 2);
    EXPECT_TRUE(TrashService::list().isEmpty());
    // The index key itself is removed, not left as an empty list.
    EXPECT_FALSE(store->contains(TrashIndex::kKey));
    EXPECT_TRUE(keysStartingWith(TrashService::kPayloadPrefix).isEmpty());
    // The synced and the unsynced entry are queued alike, and the payload without an entry leaves
    // no record.
    EXPECT_EQ(exitsText(),
        R"([{"local_id":"1763152265123456_0","reason":"emptied"},)"
        R"({"local_id":"1763152265123456_1","reason":"emptied"}])");

    EXPECT_EQ(TrashService::recordCatalogItem(exercise("c3", "C")), WriteResult::saved);
    // With the flag set the test asks for more: no key beginning with trash_ may remain
    // afterwards.
    EXPECT_EQ(TrashService::empty(true), 1);
    EXPECT_TRUE(keysStartingWith(QStringLiteral("trash_")).isEmpty());
}

} // namespace
