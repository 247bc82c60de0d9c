/*
 * Runs the guided tour through the whole application shell and checks what it shows, what it holds
 * back and what it leaves behind. The fixture points the shell at a real database and preference
 * file in the test's configuration folder, puts lambdas that append a word to a shared list in
 * place of the service hooks, and stores a little real data. A test builds the shell, sets up a
 * SpotlightDriver whose callback sees a step's title and index and answers next or skip, asks for
 * a tour, and then waits on the tour's finished signal while the event loop runs. The driver must
 * exist before that wait, since nothing else answers the steps. The parameterised part at the end
 * repeats the walk in a small window and measures the cards.
 */
#include "features/onboarding/GuidedTour.h"
#include "app/MainAppFlow.h"
#include "app/MainNavigationScreen.h"
#include "app/VolleyKelmApp.h"
#include "features/onboarding/SpotlightDriver.h"
#include "features/onboarding/WelcomeSheet.h"
#include "features/setup/MatchSetupScreen.h"
#include "features/stats/StatsTableScreen.h"
#include "l10n/AppLocale.h"
#include "logic/demo/DemoData.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/RescheduleRequest.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TourPause.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashService.h"
#include "logic/tours/AppTour.h"
#include "logic/tours/ScreenTours.h"
#include "logic/tours/SpotlightLayout.h"
#include "logic/tours/TourRequest.h"
#include "logic/tours/TutorialChapters.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightTour.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A file that cannot be opened gives a marker text instead of an empty array, so a before and
// after comparison also notices a file that appeared, vanished or became empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// The real shell on a real database file and preference file, with the cloud and
// reminder hooks counted.
class GuidedTourTest : public VkTest {
protected:
    // The tour state lives in process-wide statics, so it is reset before anything is built. The
    // preference store and the database come next, because storeRealData() writes through the
    // services and therefore runs last. A failed assertion here, or in that helper, keeps
    // GoogleTest from running the test body.
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        TourPause::resetForTests();
        TourRequest::resetForTests();
        ScreenTours::resetForTests();
        // The waits and overlay timings are cut to a few milliseconds, which keeps a tour of some
        // two dozen steps well inside the time limits the tests pass to waitForTourEnd().
        ScreenTours::setWaitStep(1ms);
        SpotlightOverlay::setDefaultTimings({ 0ms, 10ms, 5ms });
        preferencesFile_ = configDir() + QStringLiteral("/preferences.json");
        QDir().mkpath(configDir());
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(preferencesFile_));
        ASSERT_TRUE(DatabaseManager::init());
        DatabaseManager::serveDemoMatches();
        TrashService::installRecorders();
        // The hook captures the fixture, so TearDown() has to clear it before the fixture goes
        // away.
        RescheduleRequest::setHook([this] { calls_ << QStringLiteral("reschedule"); });
        storeRealData();
    }
    // Undoes SetUp() for the next test in the same process. The shell goes first, while the hooks,
    // the recorders and the database it was built on are still in place.
    void TearDown() override
    {
        // This must not be left to the destructor: members are destroyed in reverse order, so
        // calls_ and practiceAsked_ would be gone before the shell whose lambdas write to them.
        app_.reset();
        uitest::processEvents();
        RescheduleRequest::setHook(nullptr);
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

    // Stores one team, one match, one event and one training sheet. The amounts differ from the
    // demo data, which has 7 matches, 3 events and 2 sheets, so a count alone tells which data a
    // screen is reading.
    void storeRealData()
    {
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Falchi")).has_value());
        Match match;
        match.opponentName = QStringLiteral("Tigri");
        match.ourTeamName = QStringLiteral("Falchi");
        match.date = DateTime::fromParts(2025, 11, 1, 18, 0);
        ASSERT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
        ScheduleEvent event;
        event.id = QStringLiteral("ev-real");
        event.date = DateTime::fromParts(2025, 11, 20);
        event.gymName = QStringLiteral("PalaFalchi");
        ASSERT_EQ(ScheduleService::addOrUpdate(event), WriteResult::saved);
        TrainingSheet sheet;
        sheet.id = QStringLiteral("sheet-real");
        sheet.title = QStringLiteral("Legs");
        ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(sheet), WriteResult::saved);
        // Whatever the saves above triggered is dropped, so that later counts hold only what a
        // test caused.
        calls_.clear();
    }

    MainFlowServices services()
    {
        MainFlowServices s;
        s.autoSync = [this](MainFlowServices::PullGate mayPull, MainFlowServices::SyncDone done) {
            // The gate is asked at the moment of the call, and its answer becomes part of the
            // entry: "sync(pull)" or "sync(push)". The pass then completes at once, within the
            // same call, with the outcome that nothing was exchanged.
            calls_ << QStringLiteral("sync(%1)").arg(mayPull() ? "pull" : "push");
            if (done)
                done(AutoSyncOutcome::nothing);
        };
        s.sharedTeamTick = [this](bool) { calls_ << QStringLiteral("tick"); };
        s.presenceTouch = [this](bool) { calls_ << QStringLiteral("presence"); };
        s.flushPendingReschedule = [this] { calls_ << QStringLiteral("flush"); };
        s.publishPending = [this] { calls_ << QStringLiteral("publish"); };
        // The gate is kept rather than called, so that a test can ask it during a tour and again
        // afterwards.
        s.installRefreshGate = [this](std::function<bool()> gate) { refreshGate_ = std::move(gate); };
        s.refreshReadOnly = [this] {
            calls_ << QStringLiteral("readOnly");
            ReadOnlyMode::refresh();
        };
        return s;
    }

    // Keeps the standard screens except the practice page, which becomes a plain label. The
    // requested chapter is noted, and the object name lets a test recognise the page on top of the
    // navigator.
    MainFlowScreens screens()
    {
        MainFlowScreens s = MainFlowScreens::standard();
        s.practicePage = [this](const QString& chapter, QWidget* parent) -> QWidget* {
            practiceAsked_ << chapter;
            auto* page = new QLabel(QStringLiteral("practice ") + chapter, parent);
            page->setObjectName(QStringLiteral("practice"));
            return page;
        };
        return s;
    }

    // Starts the shell in English, because the tests compare step titles with the English texts.
    // The events of the first frame are processed before calls_ is cleared, so calls made while
    // starting up are not counted. Anything a test needs at start-up, such as the mark that the
    // tour was seen, must be stored before this call.
    void build()
    {
        app_ = std::make_unique<VolleyKelmApp>(services(), screens());
        AppLocale::setContextLanguage(app_.get(), QStringLiteral("en"));
        app_->resize(900, 700);
        app_->show();
        uitest::processEvents();
        calls_.clear();
    }

    // Spins the event loop until the tour reports its end, or returns false on timeout. The spy is
    // created here, so it misses a signal sent earlier: call this straight after asking for the
    // tour, without processing events in between.
    bool waitForTourEnd(int timeoutMs = 10000)
    {
        QSignalSpy finished(app_->flow()->guidedTour(), &GuidedTour::tourFinished);
        return finished.wait(timeoutMs);
    }

    // Reads the write-ahead log along with the main file, since SQLite can keep committed changes
    // in the log until a checkpoint copies them over. Comparing the main file alone could miss a
    // write.
    QByteArray databaseBytes() const
    {
        return fileBytes(DatabaseManager::filePath()) + fileBytes(DatabaseManager::filePath() + QStringLiteral("-wal"));
    }

    QString preferencesFile_;
    std::unique_ptr<VolleyKelmApp> app_;
    QStringList calls_;
    QStringList practiceAsked_;
    // Empty until the shell installs its gate, so it may only be called after build(); calling an
    // empty std::function throws.
    std::function<bool()> refreshGate_;
};

TEST_F(GuidedTourTest, TheFullTourRunsTheScreensOwnToursOnDemoDataAndLeavesTheStoredFilesAsTheyWere)
{
    // Marking the tour as seen keeps the welcome sheet from being offered. It is done before the
    // snapshots below, so the mark is part of the expected preference file.
    ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    build();
    const QByteArray databaseBefore = databaseBytes();
    const QByteArray preferencesBefore = fileBytes(preferencesFile_);
    ASSERT_FALSE(databaseBefore.isEmpty());
    const int archiveBefore = app_->flow()->archiveKey();
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));

    // The user goes through every step; at the first step of each screen the test
    // looks at what the user sees and tries what the screens or the background might write.
    QStringList seen;
    // The callback runs at each step while waitForTourEnd() spins the event loop. It collects its
    // findings as text in seen, and one comparison after the tour then checks both their content
    // and their order.
    SpotlightDriver driver([&](const QString& title, int) {
        if (title == en.archTourNewTitle()) {
            seen << QStringLiteral("archive demo=%1 team=%2 matches=%3 events=%4 sheets=%5")
                        .arg(DemoMode::active())
                        .arg(TeamsService::loadActive()->id)
                        .arg(DatabaseManager::getMatchesOfActiveTeam().size())
                        .arg(ScheduleService::load().size())
                        .arg(TrainingSheetService::loadSheets().size());
            // A demo match is changed and saved, and demo records are removed, to try the write
            // paths from inside the tour. The results go in as the numbers of their WriteResult
            // values.
            Match match = DatabaseManager::getMatchesOfActiveTeam().front();
            match.opponentName = QStringLiteral("Changed");
            seen << QStringLiteral("writes %1 %2 %3 %4")
                        .arg(int(DatabaseManager::saveMatch(match)))
                        .arg(int(ScheduleService::remove(QStringLiteral("demo-e1"))))
                        .arg(int(TrainingSheetService::deleteSheet(QStringLiteral("demo-sheet-1"))))
                        .arg(int(TeamsService::save(DemoData::team())));
            // These four calls imitate a reschedule request, a sync pass, and the application
            // going to the background and back. The expected entry ends right after its colon
            // because calls_ must still be empty: the work is held back until the tour ends.
            RescheduleRequest::raise();
            app_->flow()->runAutoSync(true);
            app_->flow()->applicationPaused();
            app_->flow()->applicationResumed();
            seen << QStringLiteral("background during tour: ") + calls_.join(QLatin1Char(','));
            seen << QStringLiteral("followed teams may refresh: %1").arg(refreshGate_());
        } else if (title == en.scoutTourPlayersTitle()) {
            // Depth counts the pages above the archive, so 1 means that the scouting page lies
            // directly on it. If another kind of page is on top, the cast gives null and the entry
            // shows "-" instead of crashing.
            PageNavigator* navigator = app_->navigator();
            auto* page = qobject_cast<MainNavigationScreen*>(navigator->top());
            seen << QStringLiteral("scouting depth=%1 opponent=%2")
                        .arg(navigator->depth())
                        .arg(page ? page->match()->opponentName : QStringLiteral("-"));
        } else if (title == en.statsTourReadTitle()) {
            auto* table = qobject_cast<StatsTableScreen*>(app_->navigator()->top());
            seen << QStringLiteral("table depth=%1 page=%2 panel=%3")
                        .arg(app_->navigator()->depth())
                        .arg(table != nullptr)
                        .arg(table && table->panelAnchor() != nullptr);
        }
        // Pressing next on all steps, including those with no check of their own, carries the tour
        // to its end.
        return SpotlightDriver::Press::next;
    });
    // Asking without a chapter starts the full tour. On a timeout the message lists the titles
    // reached so far, which shows where it got stuck.
    TourRequest::ask();
    ASSERT_TRUE(waitForTourEnd(60000)) << driver.titles.join(QLatin1Char('|')).toStdString();

    const QString opponent1 = AppLocale::texts().miscDemoOpp1();
    EXPECT_EQ(seen,
        (QStringList {
            QStringLiteral("archive demo=1 team=demo-team matches=7 events=3 sheets=2"),
            // A demo match save pretends success; the others are refused.
            QStringLiteral("writes 0 1 1 1"),
            QStringLiteral("background during tour: "),
            QStringLiteral("followed teams may refresh: 0"),
            QStringLiteral("scouting depth=1 opponent=") + opponent1,
            QStringLiteral("table depth=1 page=1 panel=1"),
        }));
    // Welcome, the archive's menu and new-match steps, the first three scouting steps,
    // the roster's two steps, the table's first step, and the archive's way to the
    // tutorials ending in the goodbye.
    EXPECT_EQ(driver.titles,
        (QStringList { QStringLiteral("Welcome to Volley K.E.L.M."), en.archTourMenuTitle(), en.archTourNewTitle(),
            en.scoutTourPlayersTitle(), en.scoutTourSkillsTitle(), en.scoutTourEvalsTitle(), en.teamTourTeamTitle(),
            en.teamTourAddTitle(), en.statsTourReadTitle(), en.howToMenuTitle(), en.howToSettingsTitle(),
            QStringLiteral("Every topic has a full tutorial") }));

    // Over: demo mode off, every page closed, the archive rebuilt on the real data.
    EXPECT_FALSE(DemoMode::active());
    EXPECT_FALSE(AppTour::running());
    EXPECT_EQ(app_->navigator()->depth(), 0);
    // The key has to grow, not just differ from the snapshot taken before the tour.
    EXPECT_GT(app_->flow()->archiveKey(), archiveBefore);
    EXPECT_EQ(TeamsService::loadActive()->teamName, QStringLiteral("Falchi"));
    EXPECT_EQ(DatabaseManager::getMatchesOfActiveTeam().size(), 1u);

    // The held-back background work ran once each after the tour.
    uitest::processEvents();
    // Exactly one entry each: zero would mean that held-back work was lost, two that it ran again.
    for (const char* call : { "reschedule", "flush", "publish", "readOnly", "tick" })
        EXPECT_EQ(calls_.count(QString::fromLatin1(call)), 1) << call;
    // The resume's own ping and the one after the sync pass, as outside a tour.
    EXPECT_EQ(calls_.count(QStringLiteral("presence")), 2);
    // Two sync passes came through after the tour, one that was allowed to pull and one that was
    // not.
    EXPECT_EQ(calls_.count(QStringLiteral("sync(pull)")), 1);
    EXPECT_EQ(calls_.count(QStringLiteral("sync(push)")), 1);
    EXPECT_TRUE(refreshGate_());

    // The shell is destroyed before the files are compared, so anything it writes while closing
    // counts too. The database stays open until TearDown(), because closing the last connection
    // can checkpoint the log and change the bytes without any new data.
    app_.reset();
    uitest::processEvents();
    EXPECT_EQ(databaseBytes(), databaseBefore);
    EXPECT_EQ(fileBytes(preferencesFile_), preferencesBefore);
}

// The driver answers skip at the first step, so the list of titles shows whether anything
// followed.
TEST_F(GuidedTourTest, SkippingTheWelcomeStepOpensNothing)
{
    ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    build();
    SpotlightDriver driver([](const QString&, int) { return SpotlightDriver::Press::skip; });
    TourRequest::ask();
    ASSERT_TRUE(waitForTourEnd());
    // The archive's own tour, next in line, never showed.
    EXPECT_EQ(driver.titles, QStringList { QStringLiteral("Welcome to Volley K.E.L.M.") });
    EXPECT_EQ(app_->navigator()->depth(), 0);
    EXPECT_FALSE(DemoMode::active());
}

// Runs the same chapter twice on one shell, first to the end and then skipped early, so the second
// half also shows that a finished chapter can be started again.
TEST_F(GuidedTourTest, TheMatchChapterWalksTheSetUpLiveAndTableScreensThenOpensItsPractice)
{
    ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    build();
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    QStringList pages;
    // Notes the class of the page on top when the scouting or table tour begins. Set-up steps add
    // nothing, which the skipped run below relies on.
    auto notePage = [&](const QString& title) {
        if (title == en.scoutTourPlayersTitle() || title == en.statsTourReadTitle())
            pages << QString::fromLatin1(app_->navigator()->top()->metaObject()->className());
    };

    // Each screen's own detailed tour runs: the set-up's seven steps, the scouting
    // screen's plain steps and its four more, the table's six.
    auto driver = std::make_unique<SpotlightDriver>([&](const QString& title, int) {
        notePage(title);
        return SpotlightDriver::Press::next;
    });
    TourRequest::ask(QStringLiteral("partita"));
    // Twenty-four steps, each measured and outlined.
    ASSERT_TRUE(waitForTourEnd(60000)) << driver->titles.join(QLatin1Char('|')).toStdString();
    // One tour each for the set-up, scouting and table screens.
    EXPECT_EQ(driver->tours, 3);
    const QStringList titles = driver->titles;
    // Removed before the second driver is created, so that only one of them answers the steps. The
    // titles are copied out first because they go with it.
    driver.reset();
    ASSERT_GE(titles.size(), 8);
    // Titles count from 0: the seven set-up steps take 0 to 6, so scouting starts at 7. With 24
    // steps and six for the table, scouting fills 7 to 17 and the table starts at 18.
    EXPECT_EQ(titles.indexOf(en.scoutTourPlayersTitle()), 7);
    const qsizetype table = titles.indexOf(en.statsTourReadTitle());
    EXPECT_EQ(titles[table - 1], en.scoutTourLineupTitle());
    EXPECT_EQ(titles.mid(table),
        (QStringList { en.statsTourReadTitle(), en.statsTourSetsTitle(), en.statsTourExportTitle(),
            en.statsTourEffTitle(), en.statsTourPanelTitle(), en.statsTourRotTitle() }));
    EXPECT_EQ(pages, (QStringList { QStringLiteral("MainNavigationScreen"), QStringLiteral("StatsTableScreen") }));
    EXPECT_EQ(practiceAsked_, QStringList { QStringLiteral("partita") });
    // Depth 1 shows that the practice page stands alone and the tour's own pages are closed. It is
    // an assertion because the next lines use the top page.
    ASSERT_EQ(app_->navigator()->depth(), 1);
    EXPECT_EQ(app_->navigator()->top()->objectName(), QStringLiteral("practice"));
    // Back to the archive, so that the depth of 0 expected after the second run is not spoiled by
    // this page.
    app_->navigator()->pop();

    // Skipped on the set-up screen: the chapter stops there and no practice opens.
    pages.clear();
    // Index 1 is the second step, still among the seven of the set-up screen, so neither title
    // that notePage() looks for is reached.
    SpotlightDriver skipping([&](const QString& title, int index) {
        notePage(title);
        return index == 1 ? SpotlightDriver::Press::skip : SpotlightDriver::Press::next;
    });
    TourRequest::ask(QStringLiteral("partita"));
    ASSERT_TRUE(waitForTourEnd());
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_EQ(skipping.tours, 1);
    // Still the single request from the first run.
    EXPECT_EQ(practiceAsked_.size(), 1);
    EXPECT_EQ(app_->navigator()->depth(), 0);
    EXPECT_FALSE(DemoMode::active());
}

// Starts without marking the tour as seen, unlike most tests here, so that the sheet is offered.
TEST_F(GuidedTourTest, TheWelcomeSheetIsOfferedOnTheFirstStartOnly)
{
    build(); // the application's first frame offers the sheet
    ASSERT_TRUE(uitest::waitUntil([this] { return app_->findChild<WelcomeSheet*>() != nullptr; }, std::chrono::milliseconds(2000)));
    auto* sheet = app_->findChild<WelcomeSheet*>();
    ASSERT_NE(sheet, nullptr);
    // Marked before the user answers: however the sheet goes, it is not offered again.
    EXPECT_TRUE(OnboardingService::tourSeen());

    // The driver is in place before the click, ready to skip the first step that the button's tour
    // shows.
    SpotlightDriver driver([](const QString&, int) { return SpotlightDriver::Press::skip; });
    sheet->tourButton()->click();
    ASSERT_TRUE(waitForTourEnd());
    EXPECT_EQ(driver.titles, QStringList { QStringLiteral("Welcome to Volley K.E.L.M.") });

    // A restart on the same preference file offers nothing.
    app_.reset();
    // A new store on the same path takes the place of the old one, so the mark has to come from
    // the file and not from what the first store held in memory.
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(preferencesFile_));
    build();
    uitest::processEvents(); // what the start-up queued for the end of its frame
    EXPECT_EQ(app_->findChild<WelcomeSheet*>(), nullptr);
}

TEST_F(GuidedTourTest, DismissingTheWelcomeSheetStartsNoTour)
{
    build();
    ASSERT_TRUE(uitest::waitUntil([this] { return app_->findChild<WelcomeSheet*>() != nullptr; }, std::chrono::milliseconds(2000)));
    auto* sheet = app_->findChild<WelcomeSheet*>();
    ASSERT_NE(sheet, nullptr);
    // Closes the dialog without using its tour button.
    sheet->reject();
    uitest::processEvents(); // what the start-up queued for the end of its frame
    EXPECT_EQ(SpotlightDriver::visibleOverlay(), nullptr);
    EXPECT_FALSE(DemoMode::active());
    EXPECT_FALSE(app_->flow()->guidedTour()->busy());
}

// Saves one picture per language and checks the card's position along the way. The shell is built
// anew for each language.
TEST_F(GuidedTourTest, ScreenshotsOfTheWelcomeStepOverTheShell)
{
    ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    for (const char* code : { "it", "en" }) {
        SCOPED_TRACE(code);
        build();
        // build() sets English, so the language is changed afterwards and the texts already on
        // screen are renewed by retranslate().
        AppLocale::setContextLanguage(app_.get(), QString::fromLatin1(code));
        app_->flow()->retranslate();
        uitest::processEvents();
        TourRequest::ask();
        // Visible is not enough: the card is measured and drawn only once the overlay reports
        // itself ready. The null check comes first because there may be no overlay yet.
        ASSERT_TRUE(uitest::waitUntil(
            [] { return SpotlightDriver::visibleOverlay() && SpotlightDriver::visibleOverlay()->isReady(); }, std::chrono::milliseconds(3000)));
        SpotlightOverlay* overlay = SpotlightDriver::visibleOverlay();
        // The welcome step points at no target, so its card stands in the middle of the window:
        // 700 high puts the centre at 350, give or take 1.
        EXPECT_TRUE(overlay->holes().isEmpty());
        EXPECT_NEAR(overlay->cardGeometry().center().y(), app_->height() / 2.0, 1);
        EXPECT_TRUE(uitest::renderToPng(app_.get(),
            uitest::screenshotDir() + QStringLiteral("/guided-tour-welcome-%1.png").arg(QString::fromLatin1(code))));
        // Ends the tour without a driver. The spy starts only after this call, so it relies on the
        // finish being signalled in a later turn of the event loop.
        overlay->closeWith(false);
        ASSERT_TRUE(waitForTourEnd());
        // build() creates the new shell before its assignment releases the old one, so without
        // this reset two shells would exist side by side for a moment.
        app_.reset();
        uitest::processEvents();
    }
}

// Every tour the user can start, run through on the real shell in a laptop's window
// (a 1024x700 screen less the window's frame), in three languages: each card stands
// whole in the window, between, above or below its targets wherever 170 are free
// there and then covers none of them; a text longer than that room scrolls inside a
// card as tall as the room, with two lines in view at least.
struct TourOnALaptop {
    const char* language;
    const char* tour; // a chapter, "full" for the full tour, or a screen's own tour key
};

// GoogleTest finds this by its name and argument type, and prints a failing case as "de/partita"
// instead of raw bytes.
void PrintTo(const TourOnALaptop& p, std::ostream* out)
{
    *out << p.language << '/' << p.tour;
}

// Inherits the whole fixture, so each pair of language and tour starts with fresh files and a
// fresh shell.
class GuidedTourOnALaptop : public GuidedTourTest, public testing::WithParamInterface<TourOnALaptop> {};

// Faults are collected as text instead of being asserted on the spot, so one run reports the
// faults of all its steps, each with its title and number.
TEST_P(GuidedTourOnALaptop, EveryCardStandsWholeAboveOrBelowItsTargets)
{
    const QString language = QString::fromLatin1(GetParam().language);
    const QString tour = QString::fromLatin1(GetParam().tour);
    ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    build();
    AppLocale::setContextLanguage(app_.get(), language);
    app_->flow()->retranslate();
    // The frame takes 16 of the 1024 pixels across and 48 of the 700 down.
    app_->resize(1008, 652);
    uitest::processEvents();

    QStringList faults;
    int steps = 0;
    SpotlightDriver driver([&](const QString& title, int index) {
        SpotlightOverlay* overlay = SpotlightDriver::visibleOverlay();
        ++steps;
        const QRectF card = overlay->cardGeometry();
        const QString where = QStringLiteral("%1 (step %2): ").arg(title).arg(index + 1);
        const QSizeF size(overlay->size());
        // Works out the placement again from the overlay's size and targets, to know which of the
        // rules below applies to this step.
        const SpotlightLayout::CardPlacement placement = SpotlightLayout::placeCard(size, overlay->holes());
        auto* body = overlay->findChild<QScrollArea*>(QStringLiteral("spotlight-body-area"));
        if (body->verticalScrollBar()->maximum() > 0) {
            // A wanted height of 1e6 makes cardRect() return the tallest card this placement
            // allows. Rounding down forgives a fraction of a pixel: with room for 170.6, a
            // scrolling card of 170 passes and one of 169 is a fault.
            if (card.height() < std::floor(SpotlightLayout::cardRect(placement, size, 1e6).height()))
                faults << where + QStringLiteral("its text scrolls in a card that could grow");
            if (body->viewport()->height() < 2 * body->widget()->fontMetrics().lineSpacing())
                faults << where + QStringLiteral("less than two lines of its text in view");
        }
        for (const QString& cut : uitest::clippedTexts(overlay->card()))
            faults << where + cut;
        if (!QRectF(overlay->rect()).contains(card))
            faults << where + QStringLiteral("the card leaves the window");
        // Only a step whose targets leave no room anywhere has its card over them.
        if (placement.mode != SpotlightLayout::CardMode::centered) {
            // Rectangles that only share an edge do not intersect in Qt, so a card ending at 300
            // may touch a target that starts at 300. The reported number is the height of the
            // overlap.
            for (const QRectF& hole : overlay->holes()) {
                if (card.intersects(hole))
                    faults << where
                            + QStringLiteral("the card covers a target by %1 px").arg(card.intersected(hole).height());
            }
        } else if (std::abs(card.center().y() - size.height() / 2) > 1) {
            // Only the vertical centre is checked, with 1 pixel of tolerance: 326 in an overlay
            // 652 high.
            faults << where + QStringLiteral("the card is not centred");
        }
        // The list grows over the whole tour, so the last entry's prefix tells whether this step
        // added to it. That gives one picture for a faulty step, however many faults it has, and
        // none for a good step that follows it.
        if (!faults.isEmpty() && faults.constLast().startsWith(where))
            uitest::shoot(app_.get(), QStringLiteral("tour-fault-%1-%2-%3").arg(language, tour).arg(index + 1));
        return SpotlightDriver::Press::next;
    });
    if (tour == QStringLiteral("full") || AppTour::isChapter(tour)) {
        // "full" is a word of this test only and is turned into an empty optional, the request for
        // the full tour. A chapter is passed on by its key.
        TourRequest::ask(tour == QStringLiteral("full") ? std::optional<QString>() : std::optional<QString>(tour));
        ASSERT_TRUE(waitForTourEnd(100000)) << driver.titles.join(QLatin1Char('|')).toStdString();
    } else {
        // Neither the full tour nor a chapter, so the screen's own tour is run directly and no
        // finished signal is awaited. waitFor() spins the event loop until the coroutine ends,
        // which lets the driver press the buttons.
        EXPECT_TRUE(QCoro::waitFor(ScreenTours::run(tour)));
    }
    // Without this, a tour that showed nothing would pass, since no steps means no faults.
    EXPECT_GE(steps, 2);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // A chapter shows as many steps as its tile in the tutorial announces, a step whose
    // part the page did not build among them.
    if (AppTour::isChapter(tour)) {
        // The count comes from the chapter list in the shell's current language, and only the
        // entry with this tour's key is compared.
        for (const TutorialChapter& chapter : TutorialChapters::all(AppLocale::textsOf(app_.get()))) {
            if (chapter.key == tour)
                EXPECT_EQ(steps, chapter.stepCount) << driver.titles.join(QLatin1Char('|')).toStdString();
        }
    }
}

// Pairs 3 languages with 8 tours, which makes 24 cases.
std::vector<TourOnALaptop> toursOnALaptop()
{
    std::vector<TourOnALaptop> all;
    for (const char* language : { "en", "de", "ja" }) {
        for (const char* tour :
            { "full", "archive", "squadra", "partita", "calendario", "allenamenti", "statistiche", "dati" })
            all.push_back({ language, tour });
    }
    return all;
}

// Names a case like "en_full". GoogleTest accepts only letters, digits and underscores here and
// needs the names to be unique, so new tour keys must keep to that.
INSTANTIATE_TEST_SUITE_P(AllTours, GuidedTourOnALaptop, testing::ValuesIn(toursOnALaptop()),
    [](const testing::TestParamInfo<TourOnALaptop>& info) {
        return std::string(info.param.language) + "_" + info.param.tour;
    });

} // namespace
