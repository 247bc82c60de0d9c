/*
 * Checks that the five reminder switches survive a trip through the preference store and through
 * JSON, with a missing value read as on. A write hook on a real JSON file counts the writes and
 * can refuse them, which brings out what a failed save and a staged save leave behind.
 */
#include "logic/notifications/NotificationSettingsService.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

namespace {

class ReminderSwitchesTest : public VkTest {};

TEST_F(ReminderSwitchesTest, MissingKeysReadAsOnAndSavesWriteTheFiveKeys)
{
    EXPECT_EQ(NotificationSettingsService::load(), NotificationSettings{});
    ASSERT_TRUE(prefs().setBool(QStringLiteral("notif_medcerts_v1"), false));
    // Only medCerts, the third switch, was stored, as off; the four without a key keep their
    // default of on.
    EXPECT_EQ(NotificationSettingsService::load(), (NotificationSettings{true, true, false, true, true}));

    const NotificationSettings saved{false, true, true, false, true};
    ASSERT_EQ(NotificationSettingsService::save(saved), WriteResult::saved);
    EXPECT_EQ(prefs().getBool(QStringLiteral("notif_events_v1")), false);
    EXPECT_EQ(prefs().getBool(QStringLiteral("notif_birthdays_v1")), true);
    EXPECT_EQ(prefs().getBool(QStringLiteral("notif_attendance_v1")), false);
    EXPECT_EQ(NotificationSettingsService::load(), saved);
}

// The preference file holds the calendar as well and is rewritten whole on every
// write: a change of the switches is one write, all five or none of them.
TEST_F(ReminderSwitchesTest, ASaveWritesThePreferenceFileOnceAndWhole)
{
    const QString path = tempPath(QStringLiteral("config/preferences.json"));
    auto file = std::make_unique<JsonFilePreferenceStore>(path);
    JsonFilePreferenceStore* store = file.get();
    int writes = 0;
    bool failing = false;
    store->setWriteHook([&](const QByteArray&) {
        ++writes;
        // Returning false makes the store treat the write as failed. The count goes up first, so
        // refused writes are counted too.
        return !failing;
    });
    Preferences::setStore(std::move(file));

    const NotificationSettings saved{false, true, false, true, false};
    ASSERT_EQ(NotificationSettingsService::save(saved), WriteResult::saved);
    EXPECT_EQ(writes, 1);
    // A second store opened on the same path reads what is on disk, not what the first one holds
    // in memory.
    EXPECT_EQ(JsonFilePreferenceStore(path).getBool(QStringLiteral("notif_scores_v1")), false);

    failing = true;
    EXPECT_EQ(NotificationSettingsService::save(NotificationSettings{}), WriteResult::failed);
    EXPECT_EQ(writes, 2);
    // A refused write must leave the old switches in force, so that load() does not report values
    // the file never received.
    EXPECT_EQ(NotificationSettingsService::load(), saved);
    failing = false;

    // A restore stages the switches with everything else and writes them once at its end.
    store->beginStaging();
    ASSERT_EQ(NotificationSettingsService::save(NotificationSettings{}), WriteResult::saved);
    EXPECT_EQ(writes, 2);
    // Staged values are already visible to load() although the file is untouched: writes stays at
    // 2 until commitStaged() makes it 3.
    EXPECT_EQ(NotificationSettingsService::load(), NotificationSettings{});
    ASSERT_TRUE(store->commitStaged());
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(JsonFilePreferenceStore(path).getBool(QStringLiteral("notif_events_v1")), true);
}

TEST_F(ReminderSwitchesTest, JsonFormReadsMissingAndNullAsOn)
{
    const struct {
        const char* json;
        NotificationSettings expected;
    } cases[] = {
        {"{}", {}},
        {R"({"events":false})", {false, true, true, true, true}},
        {R"({"scores":null,"medCerts":false})", {true, true, false, true, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotificationSettings::fromJson(Json::parse(c.json)), c.expected) << c.json;
    // A value of the wrong type is an error, unlike null or a missing key, which fall back to on.
    EXPECT_THROW(NotificationSettings::fromJson(Json::parse(R"({"events":"no"})")), JsonFormatError);
    EXPECT_EQ(NotificationSettings{}.copyWith({.attendance = false}).toJson().dump(),
              R"({"events":true,"birthdays":true,"medCerts":true,"attendance":false,"scores":true})");
}

} // namespace
