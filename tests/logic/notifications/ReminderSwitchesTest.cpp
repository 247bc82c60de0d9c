#include "logic/notifications/NotificationSettingsService.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

namespace {

class ReminderSwitchesTest : public VkTest {};

TEST_F(ReminderSwitchesTest, MissingKeysReadAsOnAndSavesWriteTheFiveKeys)
{
    EXPECT_EQ(NotificationSettingsService::load(), NotificationSettings{});
    ASSERT_TRUE(prefs().setBool(QStringLiteral("notif_medcerts_v1"), false));
    EXPECT_EQ(NotificationSettingsService::load(), (NotificationSettings{true, true, false, true, true}));

    const NotificationSettings saved{false, true, true, false, true};
    ASSERT_EQ(NotificationSettingsService::save(saved), WriteResult::saved);
    EXPECT_EQ(prefs().getBool(QStringLiteral("notif_events_v1")), false);
    EXPECT_EQ(prefs().getBool(QStringLiteral("notif_birthdays_v1")), true);
    EXPECT_EQ(prefs().getBool(QStringLiteral("notif_attendance_v1")), false);
    EXPECT_EQ(NotificationSettingsService::load(), saved);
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
    EXPECT_THROW(NotificationSettings::fromJson(Json::parse(R"({"events":"no"})")), JsonFormatError);
    EXPECT_EQ(NotificationSettings{}.copyWith({.attendance = false}).toJson().dump(),
              R"({"events":true,"birthdays":true,"medCerts":true,"attendance":false,"scores":true})");
}

} // namespace
