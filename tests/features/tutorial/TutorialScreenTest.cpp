/*
 * Runs the whole application on files in the test's configuration folder and checks the tutorial
 * hub and what can be started from it: guides, practice pages, help and tours. The fixture clears
 * state that outlives a test, stores one team and one match, and leaves building the application
 * to each test, because store, language and size have to be chosen before. openTutorial() then
 * walks to the hub, and the tests follow its buttons, watching the navigator's depth and top page,
 * the notice shown and the bytes stored.
 */
#include "features/tutorial/TutorialScreen.h"

#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "features/help/FaqScreen.h"
#include "features/onboarding/GuidedTour.h"
#include "features/onboarding/SpotlightDriver.h"
#include "features/settings/SettingsScreen.h"
#include "features/settings/SettingsTile.h"
#include "features/tutorial/GuideScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TourPause.h"
#include "logic/persistence/TrashService.h"
#include "logic/tours/ScreenTours.h"
#include "logic/tours/TourRequest.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// An absent file gives a marker instead of an empty array, so a comparison also notices a file
// that appears or disappears.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// The application with its real screens and services on a database file and a
// preference file, the tutorial reached as a user reaches it: the drawer's
// settings, then the tutorial tile.
class TutorialScreenTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // These switches are static and would carry over from an earlier test in the same process,
        // so they are reset before anything reads them.
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        TourPause::resetForTests();
        TourRequest::resetForTests();
        ScreenTours::resetForTests();
        // Short waits and short spotlight timings let a whole tour run within a test. TearDown
        // puts the timings back to their defaults, as they too are static.
        ScreenTours::setWaitStep(1ms);
        SpotlightOverlay::setDefaultTimings({0ms, 10ms, 5ms});
        preferencesFile_ = configDir() + QStringLiteral("/preferences.json");
        QDir().mkpath(configDir());
        // The store has to be in place before the tour is marked as seen below, because the mark
        // is kept in it.
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(preferencesFile_));
        ASSERT_TRUE(DatabaseManager::init());
        DatabaseManager::serveDemoMatches();
        TrashService::installRecorders();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a half-filled store.
        ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Falchi")).has_value());
        Match match;
        match.opponentName = QStringLiteral("Tigri");
        match.ourTeamName = QStringLiteral("Falchi");
        match.date = DateTime::fromParts(2025, 11, 1, 18, 0);
        ASSERT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
    }
    void TearDown() override
    {
        // The application goes first, while the services and the database its screens work with
        // are still there. Only after its last events have run are the recorders removed and the
        // database closed.
        app_.reset();
        uitest::processEvents();
        TrashService::removeRecorders();
        DatabaseManager::setDemoMatchesProvider(nullptr);
        DatabaseManager::close();
        ScreenTours::resetForTests();
        TourPause::resetForTests();
        TourRequest::resetForTests();
        SpotlightOverlay::setDefaultTimings({});
        DemoMode::resetForTests();
        VkTest::TearDown();
    }

    void buildApp(const QString& language = QStringLiteral("en"), QSize size = QSize(1024, 700))
    {
        (void)AppLocale::select(language);
        MainFlowServices services;
        // Stands in for the automatic sync and reports at once that there was nothing to do, so no
        // test depends on a network. The callback may be empty, hence the check.
        services.autoSync = [](MainFlowServices::PullGate, MainFlowServices::SyncDone done) {
            if (done)
                done(AutoSyncOutcome::nothing);
        };
        app_ = std::make_unique<VolleyKelmApp>(services, MainFlowScreens::standard());
        app_->resize(size);
        app_->show();
        uitest::processEvents();
    }

    // Returns null as soon as one step of the way fails: the settings do not open, another page is
    // on top, or the tile is disabled. Callers have to check the result before they use it.
    TutorialScreen* openTutorial()
    {
        if (!app_->flow()->openArea(QStringLiteral("settings"), {}))
            return nullptr;
        uitest::processEvents();
        auto* settings = qobject_cast<SettingsScreen*>(app_->navigator()->top());
        if (!settings || !settings->tile(SettingsScreen::tutorial)->isEnabled())
            return nullptr;
        settings->tile(SettingsScreen::tutorial)->click();
        uitest::processEvents();
        return qobject_cast<TutorialScreen*>(app_->navigator()->top());
    }

    QString noticeText() const
    {
        NoticeHost* host = app_->notices();
        // Any missing link, be it host, notice or card, ends in an empty string, so a test that
        // expects a message fails instead of crashing.
        const FeedbackCard* card = host && host->current() ? host->current()->findChild<FeedbackCard*>() : nullptr;
        return card ? card->message() : QString();
    }

    QByteArray storedBytes() const
    {
        // SQLite can keep committed changes in the "-wal" file until they are moved into the
        // database file. Without that file in the sum a write could go unnoticed.
        return fileBytes(DatabaseManager::filePath()) + fileBytes(DatabaseManager::filePath() + QStringLiteral("-wal"))
            + fileBytes(preferencesFile_);
    }

    bool waitForTourEnd(int timeoutMs = 30000)
    {
        // The spy sees only signals sent after it was made, so this must be called before the
        // event loop has had a chance to finish the tour. wait() runs the loop itself and returns
        // false when the time is up.
        QSignalSpy finished(app_->flow()->guidedTour(), &GuidedTour::tourFinished);
        return finished.wait(timeoutMs);
    }

    QString preferencesFile_;
    std::unique_ptr<VolleyKelmApp> app_;
};

TEST_F(TutorialScreenTest, TheSettingsOpenTheHubWithItsThirteenCardsInOrder)
{
    buildApp();
    TutorialScreen* hub = openTutorial();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->topBar()->titleLabel()->text(), QStringLiteral("TUTORIAL"));
    QStringList cards;
    QStringList practice;
    // findChildren() returns the buttons in the order of the widget tree, which is what the
    // comparison of the card order rests on.
    for (QAbstractButton* button : hub->findChildren<QAbstractButton*>()) {
        // The prefix is 14 characters long, so "tutorial-card-squadra" leaves "squadra"; the
        // practice prefix below has 18.
        if (button->objectName().startsWith(QStringLiteral("tutorial-card-")))
            cards << button->objectName().mid(14);
        if (button->objectName().startsWith(QStringLiteral("tutorial-practice-")))
            practice << button->objectName().mid(18);
    }
    EXPECT_EQ(cards, (QStringList{"squadra", "partita", "calendario", "allenamenti", "statistiche", "dati", "cloud",
                         "online", "chat", "notifiche", "traiettorie", "video", "cestino"}));
    // Every tour card offers its practice; no guide card does.
    EXPECT_EQ(practice, (QStringList{"squadra", "partita", "calendario", "allenamenti", "statistiche", "dati"}));
    EXPECT_EQ(hub->practiceButton(QStringLiteral("partita"))->toolTip(), QStringLiteral("Try it yourself"));
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    auto* meta = hub->card(QStringLiteral("partita"))->findChild<QLabel*>(QStringLiteral("tutorial-card-meta"));
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->text(), en.miscTutChapMatchSummary() + QStringLiteral("  ·  23 steps"));
    EXPECT_TRUE(uitest::clippedTexts(hub).isEmpty()) << uitest::clippedTexts(hub).join(QLatin1Char('|')).toStdString();

    // A guide card opens its viewer above the hub; closing it shows the hub where it was.
    auto* scroll = hub->findChild<QScrollArea*>(QStringLiteral("tutorialScroll"));
    // The hub is scrolled to its end first. At position 0 the later comparison would also hold if
    // the hub had jumped back to its top.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const int scrolled = scroll->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    hub->card(QStringLiteral("traiettorie"))->click();
    auto* guide = qobject_cast<GuideScreen*>(app_->navigator()->top());
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->title(), en.guideTrajTitle());
    EXPECT_EQ(guide->colour(), QColor(0x6A, 0x1B, 0x9A));
    EXPECT_EQ(guide->stepCount(), 4);
    guide->skipButton()->click();
    uitest::processEvents();
    // The same hub object must be on top again, not a new one, as only the old one can have kept
    // its scroll position.
    EXPECT_EQ(app_->navigator()->top(), hub);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);

    // The practice button opens the chapter's practice pages, the FAQ card the help page.
    hub->practiceButton(QStringLiteral("dati"))->click();
    auto* practiceScreen = qobject_cast<GuideScreen*>(app_->navigator()->top());
    ASSERT_NE(practiceScreen, nullptr);
    EXPECT_EQ(practiceScreen->title(), QStringLiteral("Try it yourself"));
    EXPECT_EQ(practiceScreen->colour(), QColor(0x45, 0x5A, 0x64));
    EXPECT_EQ(practiceScreen->stepCount(), 2);
    app_->requestBack();
    uitest::processEvents();
    EXPECT_EQ(app_->navigator()->top(), hub);
    hub->faqCard()->click();
    EXPECT_NE(qobject_cast<FaqScreen*>(app_->navigator()->top()), nullptr);
    app_->requestBack();
    uitest::processEvents();
    EXPECT_EQ(app_->navigator()->top(), hub);
}

TEST_F(TutorialScreenTest, ShowingTheTipsAgainForgetsEveryDismissalAndSaysSo)
{
    buildApp();
    TutorialScreen* hub = openTutorial();
    ASSERT_NE(hub, nullptr);
    const QString restored = lookupAppLocalizations(QStringLiteral("en")).miscTutHintsRestored();

    // Two dismissals, so that forgetting just one of them would be noticed.
    ASSERT_EQ(OnboardingService::dismissHint(QStringLiteral("sheets-hint")), WriteResult::saved);
    ASSERT_EQ(OnboardingService::dismissHint(QStringLiteral("archive-hint")), WriteResult::saved);
    hub->restoreHintsButton()->click();
    EXPECT_TRUE(OnboardingService::dismissedHints().isEmpty());
    EXPECT_EQ(noticeText(), restored);
    // Stored, not only forgotten in memory.
    EXPECT_FALSE(fileBytes(preferencesFile_).contains("sheets-hint"));

    // Also when nothing was dismissed.
    app_->notices()->clear();
    // The first notice has been cleared before this click. Otherwise its text would still be found
    // and the check would pass without a new notice.
    hub->restoreHintsButton()->click();
    EXPECT_EQ(noticeText(), restored);
}

TEST_F(TutorialScreenTest, AStoreThatCannotWriteKeepsTheTipsHiddenAndSaysSo)
{
    Preferences::setStore(std::make_unique<MemoryPreferenceStore>());
    // The reference is taken after the store was handed over, and it stays usable only until
    // another store is set.
    auto& store = static_cast<MemoryPreferenceStore&>(Preferences::store());
    // SetUp put this mark into the file store, which has just been replaced, so the new store
    // needs it again before the application is built.
    ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    ASSERT_EQ(OnboardingService::dismissHint(QStringLiteral("sheets-hint")), WriteResult::saved);
    buildApp();
    TutorialScreen* hub = openTutorial();
    ASSERT_NE(hub, nullptr);
    // Writing fails only from here on, because the dismissal above had to be saved first. The
    // dismissal must then survive in memory too: memory may not run ahead of what is stored.
    store.setFailWrites(true);
    hub->restoreHintsButton()->click();
    EXPECT_EQ(OnboardingService::dismissedHints(), QSet<QString>{QStringLiteral("sheets-hint")});
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    EXPECT_NE(noticeText(), en.miscTutHintsRestored());
    EXPECT_EQ(noticeText(), en.acctProfileSaveFailedRetry());
}

TEST_F(TutorialScreenTest, ATourCardRunsItsChapterOnTheDemoTeamThenItsPracticeAndStoresNothing)
{
    buildApp();
    // Taken once the application is up, so what it writes while starting does not count as a
    // change made by the tour.
    const QByteArray before = storedBytes();
    TutorialScreen* hub = openTutorial();
    ASSERT_NE(hub, nullptr);

    QStringList demoTeams;
    // Answers each stop of the tour with "next" and notes whether demo mode was on at that moment,
    // as "1" or "0". It has to exist before the card is clicked and until the tour has ended.
    SpotlightDriver driver([&](const QString&, int) {
        demoTeams << QString::number(DemoMode::active());
        return SpotlightDriver::Press::next;
    });
    QPointer<TutorialScreen> alive(hub);
    hub->card(QStringLiteral("squadra"))->click();
    // The settings pages close at once: the tour runs from the archive.
    EXPECT_EQ(app_->navigator()->depth(), 0);
    // Read before events run again, while the request is still waiting to be picked up.
    EXPECT_EQ(TourRequest::pendingChapter(), QStringLiteral("squadra"));
    ASSERT_TRUE(waitForTourEnd()) << driver.titles.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(alive.isNull());
    // Without this check a tour with no stops would pass the next one, since an empty list
    // contains no "0" either.
    EXPECT_FALSE(driver.titles.isEmpty());
    EXPECT_FALSE(demoTeams.contains(QStringLiteral("0")));

    // Run to its end, the chapter opens its practice pages over the archive.
    ASSERT_EQ(app_->navigator()->depth(), 1);
    auto* practice = qobject_cast<GuideScreen*>(app_->navigator()->top());
    ASSERT_NE(practice, nullptr);
    EXPECT_EQ(practice->title(), QStringLiteral("Try it yourself"));
    EXPECT_EQ(practice->colour(), QColor(0x00, 0x89, 0x7B));
    EXPECT_EQ(practice->stepCount(), 3);
    // Three pages take three clicks: two turn the page, the third is made on the last page and
    // closes the viewer.
    practice->mainButton()->click();
    practice->mainButton()->click();
    practice->mainButton()->click();
    uitest::processEvents();
    EXPECT_EQ(app_->navigator()->depth(), 0);
    EXPECT_FALSE(DemoMode::active());

    // The application is destroyed before the second reading, so anything it writes while shutting
    // down is compared as well.
    app_.reset();
    uitest::processEvents();
    EXPECT_EQ(storedBytes(), before);
}

TEST_F(TutorialScreenTest, TheEssentialsButtonClosesTheSettingsAndAsksForTheFullTour)
{
    buildApp();
    TutorialScreen* hub = openTutorial();
    ASSERT_NE(hub, nullptr);
    SpotlightDriver driver([](const QString&, int) { return SpotlightDriver::Press::skip; });
    // The counter is compared with its value before the click, so its starting value does not
    // matter.
    const int tick = TourRequest::tick();
    hub->fullTourButton()->click();
    EXPECT_EQ(app_->navigator()->depth(), 0);
    EXPECT_EQ(TourRequest::tick(), tick + 1);
    // A request without a chapter stands for the full tour; a tour card leaves its chapter's name
    // here.
    EXPECT_FALSE(TourRequest::pendingChapter().has_value());
    ASSERT_TRUE(waitForTourEnd());
    // The driver skips at the first stop, so exactly one title may have been seen. A skipped full
    // tour also leaves no practice pages open, which the depth of 0 shows.
    EXPECT_EQ(driver.titles, QStringList{QStringLiteral("Welcome to Volley K.E.L.M.")});
    EXPECT_EQ(app_->navigator()->depth(), 0);
}

TEST_F(TutorialScreenTest, ScreenshotsOfTheHubInThreeLanguages)
{
    for (const char* code : {"de", "ja", "en"}) {
        // Three languages in two sizes make six rounds, and the picture names carry both, as in
        // "tutorial-hub-de-1024".
        for (const QSize size : {QSize(1024, 700), QSize(1600, 1000)}) {
            buildApp(QString::fromLatin1(code), size);
            TutorialScreen* hub = openTutorial();
            ASSERT_NE(hub, nullptr) << code;
            EXPECT_TRUE(uitest::clippedTexts(hub).isEmpty())
                << code << ": " << uitest::clippedTexts(hub).join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(uitest::shoot(app_.get(),
                QStringLiteral("tutorial-hub-%1-%2").arg(QString::fromLatin1(code)).arg(size.width()))
                             .isNull());
            // Destroyed here and not left to the next buildApp(), which would create the new
            // application before letting go of the old one, so that two would exist at once.
            app_.reset();
            uitest::processEvents();
        }
    }
}

} // namespace
