/*
 * Checks that wiping local data erases the user's data and leaves settings alone. The fixture
 * fills the preference store and the match database, mostly through the real services, and each
 * test then calls LocalDataWipe and reads the result back through those services or as raw keys.
 * The split between data and settings is written down once, in isDataKey, and kept() is its
 * complement. The tests cover the full wipe, read-only mode, a damaged guest registry, refusal and
 * failure part-way, the naming of set-aside copies, and a set-aside preference file.
 */
#include "logic/persistence/LocalDataWipe.h"

#include "TrashTestFixture.h"
#include "logic/persistence/ChecklistProgressService.h"
#include "logic/persistence/SoundSettingsService.h"
#include "logic/persistence/TeamDataService.h"
#include "logic/persistence/TrashIndex.h"

#include <QFile>

namespace {

class LocalDataWipeTest : public TrashStoreTest {
protected:
    void SetUp() override
    {
        TrashStoreTest::SetUp();
        // Each team has its part: t1 is active and owns the matches, t2 is deleted below to fill
        // the trash, and t3 becomes the followed team.
        EXPECT_EQ(TeamsService::replaceAll(
            { team("t1", "Lions"), team("t2", "Bears"), team("t3", "Guests") }, QStringLiteral("t1")), WriteResult::saved);
        savedMatch("Lions", "Owls", 5, "t1");
        const Match gone = savedMatch("Lions", "Wolves", 6, "t1");
        EXPECT_EQ(DatabaseManager::deleteMatch(*gone.id), WriteResult::saved);
        EXPECT_EQ(ScheduleService::saveAll({ event("ev1", "t1"), event("ev2", "t2") }), WriteResult::saved);
        EXPECT_EQ(ScheduleService::remove(QStringLiteral("ev2")), WriteResult::saved);
        EXPECT_EQ(TrainingSheetService::saveSheets({ sheet("s1", "t1") }), WriteResult::saved);
        EXPECT_EQ(TrainingSheetService::saveCatalog({ exercise("c1", "Bagher") }), WriteResult::saved);
        EXPECT_EQ(ChecklistProgressService::save(QStringLiteral("s1"), { QStringLiteral("Bagher") }, { 0 }), WriteResult::saved);
        EXPECT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t2"), true), WriteResult::saved);
        // Both this call and the next take the entry at index 0, so the entry removed is the one
        // just marked synced. Of the three deletions above (a match, ev2 and t2), two entries stay
        // listed.
        EXPECT_EQ(TrashService::markSynced(TrashService::rawEntries().at(0).id), WriteResult::saved);
        EXPECT_EQ(TrashService::remove(TrashService::rawEntries().at(0).id), WriteResult::saved); // a pending exit
        EXPECT_EQ(GuestTeamsService::add(follower("t3")), WriteResult::saved);

        // Copies set aside by tolerant reading, and a payload no entry names.
        for (const char* key : { "teams_v1_corrupt", "schedule_events_v1_corrupt", "schedule_events_v1_corrupt_2",
                 "training_sheets_v1_corrupt", "trash_index_v1_corrupt", "guest_teams_v1_corrupt",
                 "match_objectives_default_v1_t1_corrupt" })
            store->setString(QString::fromLatin1(key), QStringLiteral("[{\"name\":\"Rossi\",\"phone\":\"333\"}"));
        store->setString(TrashService::payloadKey(QStringLiteral("5_5")), QStringLiteral("{\"birth\":\"2001\"}"));

        // Settings and other state the wipe keeps.
        EXPECT_EQ(SoundSettingsService::save(
            SoundSettings { false, 0.3, false, QStringLiteral("beep"), QStringLiteral("confetti") }), WriteResult::saved);
        EXPECT_EQ(TrashService::setRetentionDays(30), WriteResult::saved);
        EXPECT_EQ(TrainingSheetService::saveSortMode(QStringLiteral("date")), WriteResult::saved);
        store->setString(QStringLiteral("app_language"), QStringLiteral("de"));
        // A readable default is a setting and must survive, while the copy with the same name plus
        // "_corrupt", written above, counts as data and must go.
        store->setString(QStringLiteral("match_objectives_default_v1_t1"), QStringLiteral("{\"attack\":40}"));
        store->setBool(QStringLiteral("match_uid_migrated_v1"), true);
        store->setBool(QStringLiteral("scouting_matrix_input_v1"), true);
        store->setBool(QStringLiteral("notif_events_v1"), false);
        store->setString(QStringLiteral("cloud_device_id_v1"), QStringLiteral("dev-1"));
        store->setString(QStringLiteral("update_snooze_until"), QStringLiteral("2025-12-01"));
        store->setString(QStringLiteral("chat_last_read_x"), QStringLiteral("2025-11-01"));
    }

    // Decides what the wipe must erase. A new data key has to be added here too: left out, it
    // counts as a setting, and the comparison of kept() before and after fails once the wipe
    // removes it. Set-aside copies are judged by the wipe's own recogniser, which has a separate
    // test below.
    static bool isDataKey(const QString& key)
    {
        static const QStringList data = {
            QStringLiteral("teams_v1"),
            QStringLiteral("active_team_id_v1"),
            QStringLiteral("team_profile_v1"),
            QStringLiteral("schedule_events_v1"),
            QStringLiteral("training_sheets_v1"),
            QStringLiteral("exercise_catalog_v1"),
            QStringLiteral("training_checklist_v1"),
            QStringLiteral("guest_teams_v1"),
            QStringLiteral("trash_index_v1"),
            QStringLiteral("trash_exits_v1"),
        };
        return data.contains(key) || key.startsWith(TrashService::kPayloadPrefix) || LocalDataWipe::isAsideCopyKey(key);
    }

    std::map<QString, QString> kept() const
    {
        std::map<QString, QString> out = all();
        std::erase_if(out, [](const auto& item) { return isDataKey(item.first); });
        return out;
    }
};

TEST_F(LocalDataWipeTest, ErasesAllDataAndEveryCopyButKeepsTheSettings)
{
    // These preconditions give the later checks their meaning: an empty trash or no pending exits
    // at the start would let the emptiness checks pass without the wipe doing anything.
    ASSERT_FALSE(TrashService::pendingExits().empty());
    ASSERT_EQ(TrashService::list().size(), 2);
    const auto settingsBefore = kept();
    const SoundSettings soundBefore = SoundSettingsService::load();
    ASSERT_EQ(settingsBefore.count(QStringLiteral("teams_migrated_v1")), 1u);

    ASSERT_EQ(LocalDataWipe::wipeAll(), WriteResult::saved);

    EXPECT_TRUE(TeamsService::loadAll().isEmpty());
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
    EXPECT_TRUE(ScheduleService::load().isEmpty());
    EXPECT_TRUE(TrainingSheetService::loadSheets().isEmpty());
    EXPECT_TRUE(TrainingSheetService::loadCatalog().isEmpty());
    EXPECT_TRUE(TrashService::list().isEmpty());
    EXPECT_TRUE(TrashService::pendingExits().empty());
    EXPECT_EQ(stored(QStringLiteral("guest_teams_v1")), QStringLiteral("{}"));

    QStringList leftovers;
    for (const auto& [key, value] : all()) {
        // The guest registry is the one data key allowed to remain, because the wipe leaves it as
        // an empty object instead of removing it.
        if (isDataKey(key) && key != QStringLiteral("guest_teams_v1"))
            leftovers << key;
    }
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(u' ').toStdString();

    // Comparing whole maps catches a setting that was lost or changed, and also an unknown key
    // that the wipe added.
    EXPECT_EQ(kept(), settingsBefore);
    EXPECT_EQ(SoundSettingsService::load(), soundBefore);
    EXPECT_EQ(TrashService::retentionDays(), 30);
    EXPECT_EQ(store->getBool(QStringLiteral("teams_migrated_v1")), true);
    EXPECT_TRUE(DatabaseManager::isOpen());
}

TEST_F(LocalDataWipeTest, RunsWhileAFollowedTeamIsActiveAndEndsReadOnlyMode)
{
    // The fixture registered t3 as followed, so making it active turns read-only mode on, and the
    // wipe has to get through its own writes regardless.
    EXPECT_EQ(TeamsService::setActive(QStringLiteral("t3")), WriteResult::saved);
    ASSERT_TRUE(ReadOnlyMode::active());
    ASSERT_EQ(LocalDataWipe::wipeAll(), WriteResult::saved);
    EXPECT_FALSE(ReadOnlyMode::active());
    // Zero shows that no trusted scope outlives the call; the failure test checks the same on the
    // early return.
    EXPECT_EQ(ReadOnlyMode::trustedDepth(), 0);
    EXPECT_TRUE(TeamsService::loadAll().isEmpty());
    // The next team made is an ordinary, writable active team.
    const auto created = TeamsService::create(QStringLiteral("New"));
    ASSERT_TRUE(created.has_value());
    EXPECT_FALSE(ReadOnlyMode::active());
}

TEST_F(LocalDataWipeTest, UnreadableGuestRegistryIsReplacedByAnEmptyOne)
{
    store->setString(QStringLiteral("guest_teams_v1"), QStringLiteral("{oops"));
    ASSERT_EQ(LocalDataWipe::wipeAll(), WriteResult::saved);
    EXPECT_EQ(stored(QStringLiteral("guest_teams_v1")), QStringLiteral("{}"));
    EXPECT_TRUE(GuestTeamsService::registryReadable());
    // Setting the unreadable text aside, as tolerant reading does, would keep a copy of the very
    // data being erased.
    EXPECT_FALSE(store->contains(QStringLiteral("guest_teams_v1_corrupt")));
}

TEST_F(LocalDataWipeTest, RefusedInDemoModeAndStoppedByAFailingStep)
{
    const auto before = all();
    {
        // The inner block ends the demo session before the store is compared with its earlier
        // state.
        DemoMode::Session demo;
        EXPECT_EQ(LocalDataWipe::wipeAll(), WriteResult::refused);
    }
    EXPECT_EQ(all(), before);

    // Failing on the teams key stops the wipe in the middle, which pins its order: matches and
    // schedule go before the teams, the trash after them. The two trash entries from the fixture
    // are therefore still there.
    store->failsKey = [](const QString& key) { return key == QStringLiteral("teams_v1"); };
    EXPECT_EQ(LocalDataWipe::wipeAll(), WriteResult::failed);
    EXPECT_EQ(ReadOnlyMode::trustedDepth(), 0);
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty()); // the steps before stay done
    EXPECT_TRUE(ScheduleService::load().isEmpty());
    EXPECT_EQ(TrashService::rawEntries().size(), 2); // the steps after were not reached
}

TEST_F(LocalDataWipeTest, RecognisesTheCopiesSetAside)
{
    for (const char* key :
        { "teams_v1_corrupt", "trash_index_v1_corrupt_12", "match_objectives_default_v1_t1_corrupt" })
        EXPECT_TRUE(LocalDataWipe::isAsideCopyKey(QString::fromLatin1(key))) << key;
    // A copy's name needs something before "_corrupt", and after it either nothing or an
    // underscore and digits alone. So "x_corrupt_" fails for lack of a number and "x_corrupt_2a"
    // for the letter after it.
    for (const char* key : { "teams_v1", "corrupt", "x_corrupt_", "x_corrupted", "x_corrupt_2a" })
        EXPECT_FALSE(LocalDataWipe::isAsideCopyKey(QString::fromLatin1(key))) << key;
}

TEST_F(LocalDataWipeTest, RemovesTheCopyOfAnUnreadablePreferenceFile)
{
    const QString path = tempPath(QStringLiteral("preferences.json"));
    {
        // The file object closes at the end of this block, so the truncated JSON is on disk before
        // a store opens the same path.
        QFile broken(path);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("{\"teams_v1\": [ {\"teamName\": \"Lions\"");
    }
    // Cleared because the store it points to is replaced on the next line.
    store = nullptr;
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(path));
    Preferences::store().setString(QStringLiteral("app_language"), QStringLiteral("de")); // sets the old file aside
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".unreadable")));

    ASSERT_EQ(LocalDataWipe::wipeAll(), WriteResult::saved);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".unreadable")));
    // The setting was written after the old file was set aside, so it lives in the new file and
    // must outlast the removal of the copy.
    EXPECT_EQ(Preferences::store().getString(QStringLiteral("app_language")), QStringLiteral("de"));
}

} // namespace
