// Texts that send the user to a settings entry ("Settings → About") name it as the
// running application shows it: the drawer's settings entry and the settings page's
// tiles, read from the real screens in each language.
#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "features/archive/ArchiveDrawer.h"
#include "features/archive/MatchArchiveScreen.h"
#include "features/onboarding/SpotlightDriver.h"
#include "features/settings/SettingsScreen.h"
#include "features/settings/SettingsTile.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/tours/ScreenTours.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/HintCard.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightOverlay.h"

#include <QLabel>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// Starts each test with one team in the database and the tour marked as seen, the state in which
// the test expects the archive as its first screen. The application is not built here: the test
// builds a new one for each language.
class SettingsPathTextsTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Falcons")).has_value());
        ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
        // Both timings are static, so they hold for every tour run in this test. TearDown puts
        // them back, or later tests in the same process would inherit them.
        ScreenTours::setWaitStep(1ms);
        SpotlightOverlay::setDefaultTimings({0ms, 10ms, 5ms});
    }

    void TearDown() override
    {
        // The application goes first and its pending events run while the database is still open;
        // only then are the shared settings restored and the database closed.
        app_.reset();
        uitest::processEvents();
        SpotlightOverlay::setDefaultTimings({});
        ScreenTours::resetForTests();
        DatabaseManager::close();
        VkTest::TearDown();
    }

    // Null when the flow shows some other screen. The test asserts it once after each start and
    // relies on it from then on.
    MatchArchiveScreen* archive() const { return qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen()); }

    // Polls for up to 10 seconds until the page on top is a Page. A timeout records a failure and
    // returns null, so callers must check the result. EXPECT is needed here because ASSERT can
    // only be used in functions that return void.
    template <typename Page>
    Page* top() const
    {
        Page* page = nullptr;
        EXPECT_TRUE(uitest::waitUntil([&] { return (page = qobject_cast<Page*>(app_->navigator()->top())) != nullptr; }, 10s));
        return page;
    }

    std::unique_ptr<VolleyKelmApp> app_;
};

TEST_F(SettingsPathTextsTest, TheTourAndTheTrashHintNameTheEntriesAsTheScreensShowThem)
{
    for (const char* code : { "en", "de", "ja", "fr", "pl", "tr" }) {
        const QString language = QString::fromLatin1(code);
        SCOPED_TRACE(code);
        // The language is chosen before the window is built, so the screens are made with its
        // texts from the start.
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1008, 652);
        app_->show();
        uitest::processEvents();
        ASSERT_TRUE(archive());

        // The how-to tour, up to its step on the menu's settings entry.
        QString stepTitle;
        QString stepBody;
        QString entryShown;
        // Records only the first step seen with the drawer open, since stepTitle is filled from
        // then on. Each call answers with next, so the tour runs through to its end.
        SpotlightDriver driver([&](const QString& title, int) {
            ArchiveDrawer* drawer = archive()->drawer();
            if (drawer->isOpen() && stepTitle.isEmpty()) {
                stepTitle = title;
                stepBody = SpotlightDriver::visibleOverlay()->findChild<QLabel*>(QStringLiteral("spotlight-body"))->text();
                entryShown = drawer->entry(QStringLiteral("settings"))
                                 ->findChild<QLabel*>(QStringLiteral("archive-drawer-label"))
                                 ->text();
                uitest::shoot(app_.get(), QStringLiteral("howto-settings-step-%1-1008x652").arg(language));
            }
            return SpotlightDriver::Press::next;
        });
        // Stays empty while the tour runs and then holds its result, so the wait below can tell
        // "not finished" from "finished with false". The lambda has a name because its coroutine
        // reaches the captures through the closure, which must outlive every suspension.
        std::optional<bool> finished;
        auto run = [&]() -> QCoro::Task<> { finished = co_await ScreenTours::run(QStringLiteral("howto")); };
        run();
        ASSERT_TRUE(uitest::waitUntil([&] { return finished.has_value(); }, 20s));
        EXPECT_TRUE(*finished);
        ASSERT_FALSE(entryShown.isEmpty());
        EXPECT_EQ(stepTitle, entryShown);
        EXPECT_TRUE(stepBody.contains(entryShown)) << stepBody.toStdString();
        // The drawer is opened again below, so the tour must first have left no page on the
        // navigator and the drawer closed.
        ASSERT_TRUE(uitest::waitUntil([&] { return app_->navigator()->depth() == 0 && !archive()->drawer()->isOpen(); }, 10s));

        // Settings, then its trash tile: the privacy hint leads to the about tile.
        archive()->openDrawer();
        uitest::processEvents();
        archive()->drawer()->entry(QStringLiteral("settings"))->click();
        SettingsScreen* settings = top<SettingsScreen>();
        ASSERT_TRUE(settings);
        // Read from the hub before the trash page covers it, so that the hint is compared with the
        // title really shown.
        const QString about = settings->tile(SettingsScreen::about)->title();
        settings->tile(SettingsScreen::trash)->click();
        QWidget* trash = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] { return (trash = app_->navigator()->top()) != settings; }, 10s));
        // The page fills itself once its list is read.
        QString hint;
        // The cards are looked up afresh on every poll because they may not exist yet at the first
        // one. The arrow picks out the hint that gives a path.
        EXPECT_TRUE(uitest::waitUntil([&] {
            for (HintCard* card : trash->findChildren<HintCard*>()) {
                if (card->isVisible() && card->text().contains(QStringLiteral(" → ")))
                    hint = card->text();
            }
            return !hint.isEmpty();
        }, 10s));
        // In English the entry "Settings" and the tile "About" require the hint to contain
        // "Settings → About".
        EXPECT_TRUE(hint.contains(entryShown + QStringLiteral(" → ") + about)) << hint.toStdString();
        uitest::shoot(app_.get(), QStringLiteral("trash-privacy-hint-%1-1008x652").arg(language));
        // Assigning a new application to app_ would build it before the old one is destroyed.
        // Resetting first keeps the two languages' windows apart.
        app_.reset();
        uitest::processEvents();
    }
}

} // namespace
