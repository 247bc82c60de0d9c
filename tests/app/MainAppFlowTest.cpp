/*
 * Exercises the screen flow of the whole app from the outside: a fixture builds a VolleyKelmApp
 * from fake services and label-only screens, and the tests then call the routines the flow handed
 * to those screens, as a user's click would. The fake services mostly append a short word to a
 * shared call list, so a test checks both what was called and in which order. Sync passes and the
 * other-account question stay pending until a test completes them, which lets it choose the
 * outcome and the moment. The app has to be built before any routine is used, because the routine
 * structs are filled only when the flow creates a screen.
 */
#include "app/MainAppFlow.h"
#include "app/OtherDeviceBanner.h"
#include "app/VolleyKelmApp.h"
#include "core/Clock.h"
#include "logic/persistence/DataEpoch.h"
#include "models/Match.h"
#include "platform/AppLifecycle.h"
#include "platform/ConsoleLog.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/ScreenErrorBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Gives a new object on each call, and the tests compare shared pointers. Two matches against
// "Virtus" are therefore still different matches, which is how a test tells a saved version from
// the one being edited.
std::shared_ptr<Match> makeMatch(const QString& opponent)
{
    auto match = std::make_shared<Match>();
    match->ourTeamName = QStringLiteral("Volley KELM");
    match->opponentName = opponent;
    return match;
}

// Holds the app, the fakes and what they recorded. The callbacks capture this, so they may run
// only while the fixture's members are alive; TearDown sees to that.
class MainAppFlowTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // Installed before build(), so that lines logged while the first screen is being made are
        // caught too.
        ConsoleLog::setSink([this](const QString& line) { lines_ << line; });
    }

    void TearDown() override
    {
        // The app goes first, while the sink and the recording members still exist. As the first
        // declared member, app_ would otherwise be destroyed last, after the lists its callbacks
        // write to. The sink holds this as well, so it must be gone before the fixture is.
        app_.reset();
        ConsoleLog::setSink({});
        VkTest::TearDown();
    }

    // Makes two kinds of fakes: those that finish inside the call (session, push, pull) and those
    // that park their callback for the test to fire later (autoSync, askOtherAccount).
    MainFlowServices services()
    {
        MainFlowServices s;
        // mayPull is asked when the pass starts, so the recorded word shows what the flow allowed
        // at that moment. The pass then stays open until finishSync() reports an outcome; a pass
        // without a callback is recorded but not queued.
        s.autoSync = [this](MainFlowServices::PullGate mayPull, MainFlowServices::SyncDone done) {
            calls_ << QStringLiteral("autoSync(%1)").arg(mayPull() ? "pull" : "push");
            if (done)
                pendingSyncs_.push_back(std::move(done));
        };
        // The flag is written as a number, so a refresh appears in the list as "tick(1)" and a
        // plain tick as "tick(0)".
        s.sharedTeamTick = [this](bool refresh) { calls_ << QStringLiteral("tick(%1)").arg(refresh); };
        s.presenceTouch = [this](bool force) { calls_ << QStringLiteral("presence(%1)").arg(force); };
        // Completes before returning, so whatever the flow does once the session is claimed is
        // already in calls_ when the triggering call comes back.
        s.startSession = [this](MainFlowServices::Done done) {
            calls_ << QStringLiteral("session");
            done();
        };
        s.checkForUpdate = [this](QWidget*) { calls_ << QStringLiteral("update"); };
        s.flushPendingReschedule = [this] { calls_ << QStringLiteral("flush"); };
        s.publishPending = [this] { calls_ << QStringLiteral("publish"); };
        s.refreshReadOnly = [this] { calls_ << QStringLiteral("readOnly"); };
        // Leaves the question open until a test calls pendingAnswer_. There is one slot, so a
        // second question would replace the first answer callback.
        s.askOtherAccount = [this](QWidget*, std::function<void(OtherAccountChoice)> answer) {
            calls_ << QStringLiteral("askOtherAccount");
            pendingAnswer_ = std::move(answer);
        };
        s.pushSnapshot = [this](MainFlowServices::Answered done) {
            calls_ << QStringLiteral("push");
            done(std::nullopt);
        };
        s.pullSnapshot = [this](MainFlowServices::Answered done) {
            calls_ << QStringLiteral("pull");
            done(std::nullopt);
        };
        // Keeps the gate in the fixture, so it can still be called after the app has been
        // destroyed.
        s.installRefreshGate = [this](std::function<bool()> gate) { gate_ = std::move(gate); };
        return s;
    }

    // Each main screen factory stores the routines it receives and returns a label whose object
    // name identifies the screen; screenName() reads that name back.
    MainFlowScreens screens()
    {
        MainFlowScreens s;
        s.archive = [this](const ArchiveRoutines& r, QWidget* parent) {
            // The routines are stored and the build counted before the possible throw, so a failed
            // archive still leaves archive_ usable and still counts as a build.
            archive_ = r;
            ++archiveBuilds_;
            if (failArchive_)
                throw std::runtime_error("archivio rotto");
            auto* w = new QLabel(QStringLiteral("archive %1").arg(r.archiveKey), parent);
            w->setObjectName(QStringLiteral("archive"));
            return w;
        };
        s.setup = [this](const SetupRoutines& r, QWidget* parent) {
            setup_ = r;
            auto* w = new QLabel(QStringLiteral("setup"), parent);
            w->setObjectName(QStringLiteral("setup"));
            return w;
        };
        s.live = [this](const LiveRoutines& r, QWidget* parent) {
            live_ = r;
            auto* w = new QLabel(QStringLiteral("live"), parent);
            w->setObjectName(QStringLiteral("live"));
            return w;
        };
        // The one area that exists here; any other name, such as "calendar", is unknown to the
        // flow.
        s.areas.insert(QStringLiteral("roster"), [](QWidget* parent) {
            auto* w = new QLabel(QStringLiteral("roster"), parent);
            w->setObjectName(QStringLiteral("roster"));
            return w;
        });
        return s;
    }

    // Shows the window and runs the event loop once, so a test starts with the first screen in
    // place. Anything that affects the first screen, such as failArchive_, must be set before this
    // call. The quit handler only counts, so a close request can be checked without ending the
    // test.
    void build(MainFlowTimings timings = MainFlowTimings())
    {
        app_ = std::make_unique<VolleyKelmApp>(services(), screens(), timings);
        app_->resize(900, 600);
        flow()->setQuitHandler([this] { ++quits_; });
        app_->show();
        uitest::processEvents();
    }

    MainAppFlow* flow() const { return app_->flow(); }
    QString screenName() const { return flow()->currentScreen() ? flow()->currentScreen()->objectName() : QString(); }

    // Completes the oldest open pass. The callback is taken out of the queue before it runs,
    // because it may start another pass and so change the vector. The assertion leaves only this
    // helper, not the calling test.
    void finishSync(AutoSyncOutcome outcome)
    {
        ASSERT_FALSE(pendingSyncs_.empty());
        auto done = pendingSyncs_.front();
        pendingSyncs_.erase(pendingSyncs_.begin());
        done(outcome);
        uitest::processEvents();
    }

    // A closed dialog can remain a child of the app until it is deleted, so only visible ones
    // count as open.
    QList<AlertDialog*> openDialogs(const QString& name) const
    {
        QList<AlertDialog*> open;
        for (AlertDialog* d : app_->findChildren<AlertDialog*>(name))
            if (d->isVisible())
                open << d;
        return open;
    }

    std::unique_ptr<VolleyKelmApp> app_;
    QStringList calls_;
    QStringList lines_;
    // Completion callbacks of started passes, oldest first.
    std::vector<MainFlowServices::SyncDone> pendingSyncs_;
    std::function<void(OtherAccountChoice)> pendingAnswer_;
    std::function<bool()> gate_;
    // Routines from the latest build of each screen. They are overwritten on a rebuild but not
    // cleared when the screen is left, so a test can still call archive_ while another screen is
    // showing.
    ArchiveRoutines archive_;
    SetupRoutines setup_;
    LiveRoutines live_;
    int archiveBuilds_ = 0;
    int quits_ = 0;
    bool failArchive_ = false;
};

TEST_F(MainAppFlowTest, StartsInTheArchiveWithTheSyncTimerAndTheWindowTitle)
{
    build();
    EXPECT_EQ(flow()->state(), AppState::archive);
    EXPECT_EQ(screenName(), QStringLiteral("archive"));
    EXPECT_EQ(flow()->currentMatch(), nullptr);
    EXPECT_TRUE(flow()->syncTimerActive());
    EXPECT_EQ(app_->window()->windowTitle(), QStringLiteral("Volley KELM"));
    // Stops the test here if no gate was installed, since calling an empty std::function throws.
    ASSERT_TRUE(gate_);
    EXPECT_TRUE(gate_());
    EXPECT_TRUE(calls_.contains(QStringLiteral("readOnly")));
}

TEST_F(MainAppFlowTest, AfterTheFirstFrameItChecksForUpdatesClaimsTheSessionAndSyncsWithPull)
{
    build();
    // The start-up work does not have to be finished when build() returns, so the test waits for
    // its last step.
    ASSERT_TRUE(uitest::waitUntil([&] { return calls_.contains(QStringLiteral("autoSync(pull)")); }));
    const qsizetype update = calls_.indexOf(QStringLiteral("update"));
    const qsizetype session = calls_.indexOf(QStringLiteral("session"));
    const qsizetype presence = calls_.indexOf(QStringLiteral("presence(1)"));
    const qsizetype sync = calls_.indexOf(QStringLiteral("autoSync(pull)"));
    // indexOf gives -1 for a missing entry. With the first index at least 0 and each next one
    // larger, the chain proves that all four calls happened as well as their order.
    EXPECT_TRUE(update >= 0 && update < session && session < presence && presence < sync) << calls_.join(", ").toStdString();
}

TEST_F(MainAppFlowTest, AnAreaOpensOverTheArchiveAndReportsWhenItIsLeft)
{
    build();
    ASSERT_TRUE(archive_.openArea && archive_.hasArea);
    EXPECT_TRUE(archive_.hasArea(QStringLiteral("roster")));
    EXPECT_FALSE(archive_.hasArea(QStringLiteral("calendar")));
    // An unknown area is refused with false, and the empty callback is never needed.
    EXPECT_FALSE(archive_.openArea(QStringLiteral("calendar"), {}));

    int closed = 0;
    ASSERT_TRUE(archive_.openArea(QStringLiteral("roster"), [&closed] { ++closed; }));
    // The navigator counts only pages pushed over the main screen, so one open area means depth 1
    // with the archive still below it.
    ASSERT_EQ(app_->navigator()->depth(), 1);
    EXPECT_EQ(app_->navigator()->top()->objectName(), QStringLiteral("roster"));
    EXPECT_EQ(closed, 0);
    app_->navigator()->pop();
    uitest::processEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(screenName(), QStringLiteral("archive"));
}

TEST_F(MainAppFlowTest, StatesChangeAsTheRoutinesSay)
{
    build();
    const auto planned = makeMatch(QStringLiteral("Pallavolo Nord"));

    // Open from the archive: live.
    archive_.open(planned);
    EXPECT_EQ(flow()->state(), AppState::active);
    EXPECT_EQ(flow()->currentMatch(), planned);
    EXPECT_EQ(live_.match, planned);
    live_.onExit();
    EXPECT_EQ(flow()->state(), AppState::archive);
    EXPECT_EQ(flow()->currentMatch(), nullptr);

    // Edit from the archive: back to the archive after saving.
    archive_.edit(planned);
    EXPECT_EQ(flow()->state(), AppState::setup);
    EXPECT_TRUE(flow()->editingFromArchive());
    EXPECT_EQ(setup_.match, planned);
    // Saves a different object than the one edited. Having come from the archive, the flow goes
    // back there and keeps neither as its current match.
    setup_.onSaved(makeMatch(QStringLiteral("Pallavolo Nord (saved)")));
    EXPECT_EQ(flow()->state(), AppState::archive);
    EXPECT_FALSE(flow()->editingFromArchive());
    EXPECT_EQ(flow()->currentMatch(), nullptr);

    // A new match becomes the live match once saved.
    archive_.newMatch();
    EXPECT_EQ(flow()->state(), AppState::setup);
    // setup_ still held the planned match from the edit above, so null shows that the set-up
    // screen was built anew without one.
    EXPECT_EQ(setup_.match, nullptr);
    const auto saved = makeMatch(QStringLiteral("Virtus"));
    setup_.onSaved(saved);
    EXPECT_EQ(flow()->state(), AppState::active);
    EXPECT_EQ(flow()->currentMatch(), saved);

    // Leaving the set-up through its back routine returns to the archive.
    archive_.newMatch();
    // Starts an edit while the set-up is already open, so the editing mark is set and the check
    // after onBack() has something to see cleared.
    archive_.edit(planned);
    setup_.onBack();
    EXPECT_EQ(flow()->state(), AppState::archive);
    EXPECT_FALSE(flow()->editingFromArchive());
}

TEST_F(MainAppFlowTest, EditingFromTheLivePageAsksFirstAndReturnsToTheLivePage)
{
    build();
    const auto match = makeMatch(QStringLiteral("Virtus"));
    archive_.open(match);
    // Put up only so that the later move to the set-up has a visible notice to clear.
    app_->notices()->show(Notice{QStringLiteral("old notice")});

    live_.onEdit();
    uitest::processEvents();
    QList<AlertDialog*> dialogs = openDialogs(QStringLiteral("edit-match-dialog"));
    ASSERT_EQ(dialogs.size(), 1);
    // The buttons come in creation order: index 0 is checked to be Cancel by its label, and index
    // 1 is the one that goes on to the set-up.
    const QList<QPushButton*> buttons = dialogs.first()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), AlertDialog::standardLabel(QDialogButtonBox::Cancel).toUpper());

    // Cancel keeps the live page.
    buttons[0]->click();
    uitest::processEvents();
    EXPECT_EQ(flow()->state(), AppState::active);

    live_.onEdit();
    uitest::processEvents();
    // Looked up again because the cancelled dialog is no longer open and its pointer must not be
    // reused.
    dialogs = openDialogs(QStringLiteral("edit-match-dialog"));
    ASSERT_EQ(dialogs.size(), 1);
    dialogs.first()->findChildren<QPushButton*>()[1]->click();
    uitest::processEvents();
    EXPECT_EQ(flow()->state(), AppState::setup);
    EXPECT_EQ(setup_.match, match);
    EXPECT_EQ(app_->notices()->current(), nullptr);  // visible notices cleared

    // Same names but another object, so the last check proves that the live page took over the
    // saved version and not the match it had before.
    const auto savedVersion = makeMatch(QStringLiteral("Virtus"));
    setup_.onSaved(savedVersion);
    EXPECT_EQ(flow()->state(), AppState::active);
    EXPECT_EQ(flow()->currentMatch(), savedVersion);
}

TEST_F(MainAppFlowTest, BackLeavesSetupAndLiveForTheArchiveWithoutAQuestion)
{
    build();
    archive_.open(makeMatch(QStringLiteral("Virtus")));
    app_->requestBack();
    EXPECT_EQ(flow()->state(), AppState::archive);
    EXPECT_EQ(flow()->currentMatch(), nullptr);
    EXPECT_TRUE(openDialogs(QStringLiteral("edit-match-dialog")).isEmpty());

    archive_.edit(makeMatch(QStringLiteral("Nord")));
    app_->requestBack();
    EXPECT_EQ(flow()->state(), AppState::archive);
    EXPECT_FALSE(flow()->editingFromArchive());
    // Back requests that leave a screen do not count towards closing the app.
    EXPECT_EQ(quits_, 0);
}

TEST_F(MainAppFlowTest, InTheArchiveASecondPressWithinTwoSecondsCloses)
{
    build();
    struct Case {
        qint64 gapMicros;
        bool closes;
    };
    // The limit is inclusive: 1,500,000 µs and exactly 2,000,000 µs close the app, while 2,500,000
    // µs counts as a new first press. Time comes from the test clock, so nothing really waits.
    for (const Case& c : {Case{1500000, true}, Case{2000000, true}, Case{2500000, false}}) {
        app_->notices()->clear();
        // Without this gap, the last press of one case could pair with the first press of the next
        // and close the app too early.
        clock().advanceSeconds(60);  // far from any earlier press
        quits_ = 0;
        app_->requestBack();
        ASSERT_NE(app_->notices()->current(), nullptr);
        EXPECT_EQ(app_->notices()->currentDuration(), 2000ms);
        // Removing the first notice by hand means a notice seen after the second press must be a
        // new one. It also shows that elapsed time decides, not whether the notice is still
        // visible.
        app_->notices()->clear();
        clock().advanceMicros(c.gapMicros);
        app_->requestBack();
        EXPECT_EQ(quits_, c.closes ? 1 : 0) << c.gapMicros;
        // Too late: the notice is shown again instead.
        EXPECT_EQ(app_->notices()->current() != nullptr, !c.closes) << c.gapMicros;
    }
}

TEST_F(MainAppFlowTest, EscAltLeftAndTheMouseBackButtonAreBackRequests)
{
    build();
    app_->activateWindow();
    QWidget* target = flow()->currentScreen();
    ASSERT_NE(target, nullptr);
    auto* page = new QLabel(QStringLiteral("pushed page"));
    app_->navigator()->push(page);
    uitest::processEvents();

    // A page on top closes first.
    QTest::keyClick(page, Qt::Key_Escape);
    uitest::processEvents();
    EXPECT_EQ(app_->navigator()->depth(), 0);

    archive_.open(makeMatch(QStringLiteral("Virtus")));
    QTest::keyClick(flow()->currentScreen(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(flow()->state(), AppState::archive);

    archive_.open(makeMatch(QStringLiteral("Virtus")));
    // The press alone triggers the request, so the state is checked before the button is released.
    QTest::mousePress(flow()->currentScreen(), Qt::BackButton);
    EXPECT_EQ(flow()->state(), AppState::archive);
    // Released where the pointer now stands: a button left held would go with every later
    // mouse event of this process.
    QTest::mouseRelease(app_.get(), Qt::BackButton);

    // A plain Left is no back request.
    archive_.open(makeMatch(QStringLiteral("Virtus")));
    QTest::keyClick(flow()->currentScreen(), Qt::Key_Left);
    EXPECT_EQ(flow()->state(), AppState::active);
}

TEST_F(MainAppFlowTest, TheTimerPassPullsOnlyInTheArchive)
{
    MainFlowTimings timings;
    // Short enough for several timer passes to occur within the test's waits.
    timings.syncInterval = 30ms;
    build(timings);
    ASSERT_TRUE(uitest::waitUntil([&] { return !pendingSyncs_.empty(); }));
    // Forgets the passes recorded so far, so the next wait needs a fresh one. No pass is ever
    // completed in this test, which also shows that an open pass does not hold back the next.
    calls_.clear();
    ASSERT_TRUE(uitest::waitUntil([&] { return calls_.contains(QStringLiteral("autoSync(pull)")); }));

    archive_.open(makeMatch(QStringLiteral("Virtus")));
    // Drops the pulls recorded in the archive; from here on, a single "autoSync(pull)" would fail
    // the test.
    calls_.clear();
    ASSERT_TRUE(uitest::waitUntil([&] { return calls_.contains(QStringLiteral("autoSync(push)")); }));
    EXPECT_FALSE(calls_.contains(QStringLiteral("autoSync(pull)")));
}

TEST_F(MainAppFlowTest, APassThatPulledRebuildsTheArchiveAndTicksWithoutWaiting)
{
    build();
    flow()->runAutoSync(true);
    const int keyBefore = flow()->archiveKey();
    const int buildsBefore = archiveBuilds_;
    calls_.clear();
    // One pulled outcome raises the archive key by one, builds the archive once more and hands it
    // the new key, then ticks with refresh before touching presence.
    finishSync(AutoSyncOutcome::pulled);
    EXPECT_EQ(flow()->archiveKey(), keyBefore + 1);
    EXPECT_EQ(archiveBuilds_, buildsBefore + 1);
    EXPECT_EQ(archive_.archiveKey, keyBefore + 1);
    EXPECT_EQ(calls_, (QStringList{"tick(1)", "presence(0)"}));

    // Data replaced behind the screens rebuild it too.
    DataEpoch::bump();
    // Checked without running the event loop, so the rebuild has to happen inside bump(). The key
    // is now two above its starting value: one for the pulled pass, one for the bump.
    EXPECT_EQ(flow()->archiveKey(), keyBefore + 2);
    EXPECT_EQ(archiveBuilds_, buildsBefore + 2);
}

TEST_F(MainAppFlowTest, AConflictAsksOnceAtATimeAndOnlyInTheArchive)
{
    build();
    // Discards passes left over from start-up, so finishSync() completes the ones started below.
    pendingSyncs_.clear();
    flow()->runAutoSync(true);
    flow()->runAutoSync(true);
    finishSync(AutoSyncOutcome::conflict);
    finishSync(AutoSyncOutcome::conflict);
    QList<AlertDialog*> dialogs = openDialogs(QStringLiteral("sync-conflict-dialog"));
    // Two passes reported a conflict, but the second found the question already open.
    ASSERT_EQ(dialogs.size(), 1);

    // "The cloud" pulls and rebuilds the archive.
    const int key = flow()->archiveKey();
    // Index 2 is the button for the cloud copy.
    dialogs.first()->findChildren<QPushButton*>()[2]->click();
    uitest::processEvents();
    EXPECT_TRUE(calls_.contains(QStringLiteral("pull")));
    EXPECT_EQ(flow()->archiveKey(), key + 1);

    // Once answered, a later pass may ask again; on the live page it does not.
    flow()->runAutoSync(true);
    finishSync(AutoSyncOutcome::conflict);
    dialogs = openDialogs(QStringLiteral("sync-conflict-dialog"));
    ASSERT_EQ(dialogs.size(), 1);
    QTest::keyClick(dialogs.first(), Qt::Key_Escape);  // closed without a choice: later
    uitest::processEvents();
    // contains() compares whole entries, so "autoSync(push)" does not match. calls_ was not
    // cleared in this test, so this covers the answered dialog as well as the dismissed one.
    EXPECT_FALSE(calls_.contains(QStringLiteral("push")));

    archive_.open(makeMatch(QStringLiteral("Virtus")));
    flow()->runAutoSync(false);
    finishSync(AutoSyncOutcome::conflict);
    EXPECT_TRUE(openDialogs(QStringLiteral("sync-conflict-dialog")).isEmpty());
}

TEST_F(MainAppFlowTest, TheOtherAccountQuestionStopsAfterLaterAndRepeatsAfterAnyOtherAnswer)
{
    build();
    pendingSyncs_.clear();
    flow()->runAutoSync(true);
    finishSync(AutoSyncOutcome::otherAccount);
    EXPECT_EQ(calls_.count(QStringLiteral("askOtherAccount")), 1);
    // While it is open, further passes do not ask again.
    flow()->runAutoSync(true);
    finishSync(AutoSyncOutcome::otherAccount);
    EXPECT_EQ(calls_.count(QStringLiteral("askOtherAccount")), 1);

    const int key = flow()->archiveKey();
    // Adopting rebuilds the archive, hence the key one higher, and ends the open question so that
    // a later pass may ask again.
    pendingAnswer_(OtherAccountChoice::adopted);
    EXPECT_EQ(flow()->archiveKey(), key + 1);
    flow()->runAutoSync(true);
    finishSync(AutoSyncOutcome::otherAccount);
    EXPECT_EQ(calls_.count(QStringLiteral("askOtherAccount")), 2);

    pendingAnswer_(OtherAccountChoice::later);
    // Three more passes leave the total at 2: after "later", the question stays away even though
    // no question is open.
    for (int i = 0; i < 3; ++i) {
        flow()->runAutoSync(true);
        finishSync(AutoSyncOutcome::otherAccount);
    }
    EXPECT_EQ(calls_.count(QStringLiteral("askOtherAccount")), 2);
}

TEST_F(MainAppFlowTest, GoingToTheBackgroundFlushesAndStopsComingBackRestarts)
{
    build();
    calls_.clear();
    app_->lifecycle()->applicationStateChanged(Qt::ApplicationInactive);  // focus lost: nothing
    EXPECT_TRUE(calls_.isEmpty());

    app_->lifecycle()->applicationStateChanged(Qt::ApplicationHidden);
    // The exact order matters: the pending reschedule is flushed before the sync pass starts, and
    // publishing comes last. The pass may not pull, although the archive is showing.
    EXPECT_EQ(calls_, (QStringList{"flush", "autoSync(push)", "publish"}));
    EXPECT_FALSE(flow()->syncTimerActive());

    calls_.clear();
    app_->lifecycle()->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(calls_, (QStringList{"presence(1)", "autoSync(pull)", "readOnly"}));
    EXPECT_TRUE(flow()->syncTimerActive());

    // A minimised window counts as the background too; on the live page the resume pass does not pull.
    archive_.open(makeMatch(QStringLiteral("Virtus")));
    calls_.clear();
    app_->lifecycle()->windowVisibilityChanged(QWindow::Minimized);
    // Only the first call is compared here; the full sequence was checked above with the hidden
    // state.
    EXPECT_EQ(calls_.first(), QStringLiteral("flush"));
    calls_.clear();
    app_->lifecycle()->windowVisibilityChanged(QWindow::Windowed);
    EXPECT_TRUE(calls_.contains(QStringLiteral("autoSync(push)")));
    EXPECT_FALSE(calls_.contains(QStringLiteral("autoSync(pull)")));
}

TEST_F(MainAppFlowTest, TheBannerShowsInEveryStateAndTakingOverSyncsWithPull)
{
    build();
    flow()->setSessionActive(false);
    EXPECT_TRUE(flow()->otherDeviceBannerShown());
    archive_.open(makeMatch(QStringLiteral("Virtus")));
    EXPECT_TRUE(flow()->otherDeviceBannerShown());
    EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/flow-banner.png")));

    calls_.clear();
    flow()->otherDeviceBanner()->takeOverButton()->click();
    // Even on the live page the take-over pass may pull.
    EXPECT_EQ(calls_.mid(0, 2), (QStringList{"session", "autoSync(pull)"}));
    flow()->setSessionActive(true);
    EXPECT_FALSE(flow()->otherDeviceBannerShown());
}

TEST_F(MainAppFlowTest, TheRefreshGateIsOpenOnlyInTheArchiveWhileTheFlowLives)
{
    build();
    ASSERT_TRUE(gate_);
    EXPECT_TRUE(gate_());
    archive_.open(makeMatch(QStringLiteral("Virtus")));
    EXPECT_FALSE(gate_());
    live_.onExit();
    EXPECT_TRUE(gate_());
    app_.reset();
    // The flow is gone, yet the gate must still be callable and answer false, so it may not depend
    // on a living flow.
    EXPECT_FALSE(gate_());
}

TEST_F(MainAppFlowTest, TheFloatingButtonStaysOverEveryState)
{
    build();
    auto* button = new QPushButton(QStringLiteral("chat"));
    flow()->setFloatingButton(button);
    // Two rounds, because every state change puts in a new screen that could end up above the
    // button.
    for (int i = 0; i < 2; ++i) {
        archive_.newMatch();
        setup_.onSaved(makeMatch(QStringLiteral("Virtus")));
        ASSERT_NE(flow()->currentScreen(), nullptr);
        const QObjectList siblings = button->parentWidget()->children();
        // Sibling widgets are stacked in child order, later ones on top, so a higher index means
        // the button lies over the screen.
        EXPECT_GT(siblings.indexOf(button), siblings.indexOf(flow()->currentScreen()));
        EXPECT_TRUE(button->isVisible());
        live_.onExit();
    }
}

TEST_F(MainAppFlowTest, AScreenThatFailsToBuildShowsTheErrorBoxAndIsLogged)
{
    // Must come before build(), which already creates the archive.
    failArchive_ = true;
    build();
    ASSERT_NE(flow()->currentScreen(), nullptr);
    EXPECT_NE(qobject_cast<ScreenErrorBox*>(flow()->currentScreen()), nullptr);
    // The logged line carries the text of the exception that the factory threw.
    EXPECT_TRUE(lines_.contains(QStringLiteral("Errore Qt: archivio rotto")));
    // The rest keeps working.
    archive_.open(makeMatch(QStringLiteral("Virtus")));
    EXPECT_EQ(screenName(), QStringLiteral("live"));
}

} // namespace
