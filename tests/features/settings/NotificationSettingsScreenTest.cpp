#include "features/settings/NotificationSettingsScreen.h"

#include "app/InitServices.h"
#include "support/Waits.h"

#include "features/settings/SettingsScreen.h"
#include "features/settings/SettingsSwitch.h"
#include "features/settings/SettingsTile.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/RescheduleRequest.h"
#include "logic/settings/ReminderStatus.h"
#include "platform/PreferenceStore.h"
#include "SettingsTestWindow.h"

#include <QFrame>
#include <QLayout>
#include <QPushButton>

namespace {

// Stands in for the reminder service behind the settings' hook: it schedules one
// reminder per switch that is on, and can be told that notifications cannot be shown.
struct FakeReminders {
    bool reachable = true;
    bool testShown = true; // a reachable service that still fails to show the test
    int reschedules = 0;
    int tests = 0;

    void install()
    {
        ReminderStatus::Hooks hooks;
        hooks.pendingCount = [](std::function<void(std::optional<int>)> done) {
            const ReminderSwitches switches = ReminderSwitches::load();
            done(int(std::count(switches.on.begin(), switches.on.end(), true)));
        };
        hooks.permission = [this](std::function<void(bool)> done) { done(reachable); };
        hooks.sendTest = [this](std::function<void(bool)> done) {
            ++tests;
            done(reachable && testShown);
        };
        hooks.rescheduleAll = [this](std::function<void()> done) {
            ++reschedules;
            done();
        };
        ReminderStatus::install(std::move(hooks));
    }
};

class NotificationSettingsScreenTest : public SettingsTestWindow {
protected:
    NotificationSettingsScreen* openPage(const QString& language)
    {
        buildApp(language);
        auto* hub = qobject_cast<SettingsScreen*>(openArea(QStringLiteral("settings")));
        if (!hub)
            return nullptr;
        hub->tile(SettingsScreen::notifications)->click();
        uitest::processEvents();
        return qobject_cast<NotificationSettingsScreen*>(app_->navigator()->top());
    }

    FakeReminders reminders_;
};

TEST_F(NotificationSettingsScreenTest, SwitchesAreStoredAtOnceAndTheRemindersScheduledAgain)
{
    reminders_.install();
    prefs().setBool(ReminderSwitches::preferenceKey(ReminderSwitches::birthdays), false);
    NotificationSettingsScreen* page = openPage(QStringLiteral("en"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->switchOf(ReminderSwitches::events)->isChecked());
    EXPECT_FALSE(page->switchOf(ReminderSwitches::birthdays)->isChecked());
    EXPECT_EQ(page->statusText(), QStringLiteral("4 notifications scheduled"));

    for (int kind = 0; kind < ReminderSwitches::kCount; ++kind) {
        if (page->switchOf(ReminderSwitches::Kind(kind))->isChecked())
            page->switchOf(ReminderSwitches::Kind(kind))->click();
    }
    for (int kind = 0; kind < ReminderSwitches::kCount; ++kind)
        EXPECT_EQ(prefs().getBool(ReminderSwitches::preferenceKey(ReminderSwitches::Kind(kind))), false);
    EXPECT_EQ(reminders_.reschedules, 4);
    EXPECT_EQ(page->statusText(), QStringLiteral("0 notifications scheduled"));
    page->switchOf(ReminderSwitches::scores)->click();
    EXPECT_EQ(page->statusText(), QStringLiteral("1 notification scheduled"));
    EXPECT_EQ(prefs().getBool(QStringLiteral("notif_scores_v1")), true);
}

TEST_F(NotificationSettingsScreenTest, WithoutTheServiceTheCountIsUnknownAndNoTestCanBeSent)
{
    int raised = 0;
    RescheduleRequest::setHook([&raised] { ++raised; });
    NotificationSettingsScreen* page = openPage(QStringLiteral("de"));
    ASSERT_NE(page, nullptr);
    const AppLocalizations& de = lookupAppLocalizations(QStringLiteral("de"));
    EXPECT_EQ(page->statusText(), de.settingsNotifCountUnknown());
    EXPECT_FALSE(page->testButton()->isEnabled());
    // Every kind is on when nothing was stored.
    for (int kind = 0; kind < ReminderSwitches::kCount; ++kind)
        EXPECT_TRUE(page->switchOf(ReminderSwitches::Kind(kind))->isChecked());
    // The change still reaches the reminders through the stores' own request.
    page->switchOf(ReminderSwitches::medCerts)->click();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(prefs().getBool(QStringLiteral("notif_medcerts_v1")), false);
    RescheduleRequest::setHook(nullptr);
}

TEST_F(NotificationSettingsScreenTest, NotificationsThatCannotBeShownAreSaidSoAndATestReportsItsFailure)
{
    reminders_.reachable = false;
    reminders_.install();
    NotificationSettingsScreen* page = openPage(QStringLiteral("en"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->serviceMissing());
    // The banner leads the list and the status line names the missing service.
    QWidget* first = page->body()->layout()->itemAt(0)->widget();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("serviceMissingBanner"));
    EXPECT_EQ(page->statusText(), QStringLiteral("No notification service: reminders won't be shown"));

    // The failed test blames the missing service, as the page does, not a setting.
    page->testButton()->click();
    EXPECT_EQ(reminders_.tests, 1);
    EXPECT_EQ(noticeText(), QStringLiteral("No notification service: reminders won't be shown"));

    reminders_.reachable = true;
    page->testButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Test notification sent: check your notification center."));
}

// With a service that answered, a test it could not show points at the computer's
// notification settings.
TEST_F(NotificationSettingsScreenTest, ATestTheServiceCouldNotShowPointsAtTheSettings)
{
    reminders_.testShown = false;
    reminders_.install();
    NotificationSettingsScreen* page = openPage(QStringLiteral("de"));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->serviceMissing());
    page->testButton()->click();
    EXPECT_EQ(noticeText(), lookupAppLocalizations(QStringLiteral("de")).settingsNotifTestFailed());
}

// The application's own wiring on a desktop whose notification service cannot be
// reached (the tests run without a session bus): the page speaks of the missing
// service, never of a refused permission.
TEST_F(NotificationSettingsScreenTest, WithoutANotificationServiceTheRealWiringSaysTheServiceIsMissing)
{
    const InitServices init = InitServices::standard();
    (void)init;
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        NotificationSettingsScreen* page = openPage(language);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(uitest::waitUntil([&] { return page->serviceMissing(); }));
        const AppLocalizations& t = lookupAppLocalizations(language);
        EXPECT_EQ(page->statusText(), t.settingsNotifServiceMissingStatus());
        EXPECT_TRUE(uitest::showsText(page, t.settingsNotifServiceMissing()));
        EXPECT_FALSE(uitest::showsText(page, t.miscNotifBlockedOs()));
        EXPECT_TRUE(uitest::clippedTexts(page).isEmpty()) << uitest::clippedTexts(page).join(u'\n').toStdString();
        // A test notification fails for the reason the page gives.
        ASSERT_TRUE(page->testButton()->isEnabled());
        page->testButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }));
        EXPECT_EQ(noticeText(), t.settingsNotifServiceMissingStatus());
        uitest::shoot(app_.get(), QStringLiteral("notifications-no-service-") + language);
        app_.reset();
        uitest::processEvents();
    }
}

TEST_F(NotificationSettingsScreenTest, ASwitchThatCannotBeStoredIsReported)
{
    reminders_.install();
    NotificationSettingsScreen* page = openPage(QStringLiteral("en"));
    ASSERT_NE(page, nullptr);
    prefs().setFailWrites(true);
    page->switchOf(ReminderSwitches::events)->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Couldn't save. Please try again."));
}

} // namespace
