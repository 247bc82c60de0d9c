/*
 * Follows a damaged registry of followed teams from blocked writes to recovery, through the alert
 * the user sees. The fixture opens a real database, stores a truncated registry in the preferences
 * and refreshes ReadOnlyMode, after which saving a match is refused. Building the shell raises the
 * alert once per run; dismissing it leaves the stored text alone, while setting the registry aside
 * copies it to a second key and lets matches be saved again. The mark that the alert was shown
 * outlives a single shell, so it is reset around each test and once in the middle.
 */
#include "app/GuestRegistryAlert.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/AlertDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QString kRegistry = QStringLiteral("guest_teams_v1");
// Cut off after the key "teamId", with no value and both braces still open, so it cannot be parsed
// as JSON.
const QString kDamaged = QStringLiteral("{\"t1\": {\"teamId\"");

// The real shell over a real database, with a damaged registry of followed teams.
class GuestRegistryAlertTest : public VkTest {
protected:
    // The order matters: the database and the team are made while the registry is still intact,
    // and the damage comes last. Marking the tour as seen keeps a first-start welcome from
    // competing with the alert.
    void SetUp() override
    {
        VkTest::SetUp();
        GuestRegistryAlert::resetForTests();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(Preferences::store().setString(AppLocale::preferenceKey(), QStringLiteral("de")));
        AppLocale::load();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Falchi")).has_value());
        ASSERT_TRUE(Preferences::store().setString(kRegistry, kDamaged));
        // The damaged text went straight into the preferences, so the write block has to be worked
        // out again from what is stored now.
        ReadOnlyMode::refresh();
    }
    void TearDown() override
    {
        // The shell goes first, while the database it works on is still open.
        app_.reset();
        uitest::processEvents();
        DatabaseManager::close();
        ReadOnlyMode::resetForTests();
        GuestRegistryAlert::resetForTests();
        VkTest::TearDown();
    }

    // Shows a fresh shell and returns its alert, or null when there is none or it is hidden. A
    // second call replaces the previous shell, so an alert pointer from an earlier call must not
    // be used afterwards.
    AlertDialog* build()
    {
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
        AlertDialog* alert = app_->findChild<AlertDialog*>(QStringLiteral("guest-registry-alert"));
        return alert && alert->isVisible() ? alert : nullptr;
    }

    // Tries one ordinary write; its result tells whether matches can be saved at the moment.
    static WriteResult saveAMatch()
    {
        Match match;
        match.ourTeamName = QStringLiteral("Falchi");
        match.opponentName = QStringLiteral("Tigri");
        return DatabaseManager::saveMatch(match);
    }

    std::unique_ptr<VolleyKelmApp> app_;
};

TEST_F(GuestRegistryAlertTest, TheUserIsToldOnceAndSettingAsideKeepsACopy)
{
    EXPECT_EQ(saveAMatch(), WriteResult::refused);
    AlertDialog* alert = build();
    ASSERT_NE(alert, nullptr);
    const AppLocalizations& de = lookupAppLocalizations(QStringLiteral("de"));
    EXPECT_EQ(alert->findChild<QLabel*>(QStringLiteral("alert-title"))->text(), de.dataGuestRegistryTitle());
    // The button is found by its German label, so this also checks that the alert follows the
    // chosen language. It stays null if no label matches.
    QPushButton* setAside = nullptr;
    for (QPushButton* button : alert->findChildren<QPushButton*>()) {
        if (button->text() == de.dataGuestRegistrySetAside())
            setAside = button;
    }
    ASSERT_NE(setAside, nullptr);

    // Leaving it for now changes nothing, and a new shell in the same run does not ask again.
    alert->reject();
    uitest::processEvents();
    EXPECT_EQ(Preferences::store().getString(kRegistry), kDamaged);
    EXPECT_EQ(build(), nullptr);

    // Clearing the mark stands in for a new run of the application, in which the user is asked
    // again.
    GuestRegistryAlert::resetForTests();
    alert = build();
    ASSERT_NE(alert, nullptr);
    for (QPushButton* button : alert->findChildren<QPushButton*>()) {
        if (button->text() == de.dataGuestRegistrySetAside())
            QTest::mouseClick(button, Qt::LeftButton);
    }
    uitest::processEvents();
    // The copy must equal the damaged text exactly, so nothing the user had is lost when the
    // registry becomes readable again.
    EXPECT_EQ(Preferences::store().getString(kRegistry + QStringLiteral("_corrupt")), kDamaged);
    EXPECT_TRUE(GuestTeamsService::registryReadable());
    EXPECT_FALSE(ReadOnlyMode::blocksWrites());
    EXPECT_EQ(saveAMatch(), WriteResult::saved);
}

} // namespace
