#include "app/MainAppFlow.h"

#include "app/FloatingRoom.h"

#include "app/OtherDeviceBanner.h"
#include "core/Clock.h"
#include "features/account/SyncConflictDialog.h"
#include "features/archive/ArchiveDrawer.h"
#include "features/onboarding/GuidedTour.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/DataEpoch.h"
#include "logic/persistence/DemoMode.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/persistence/TourPause.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/ScreenErrorBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QVBoxLayout>

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "platform/BackgroundWork.h"

MainAppFlow::MainAppFlow(MainFlowServices services, MainFlowScreens screens, MainFlowTimings timings, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      screens_(std::move(screens)),
      timings_(timings),
      quit_([] { QCoreApplication::quit(); }),
      syncTimer_(new QTimer(this)),
      banner_(new OtherDeviceBanner(this)),
      screenArea_(new QWidget(this)),
      screenStack_(new QStackedLayout(screenArea_))
{
    setObjectName(QStringLiteral("main-app-flow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(banner_);
    column->addWidget(screenArea_, 1);
    banner_->hide();
    connect(banner_, &OtherDeviceBanner::takeOverRequested, this, &MainAppFlow::takeOverSession);
    if (services_.watchSession)
        services_.watchSession(this, [this](bool active) { setSessionActive(active); });

    connect(syncTimer_, &QTimer::timeout, this, [this] { runAutoSync(false); });
    // Data replaced behind the screens (a trash restore, a refreshed followed team):
    // the archive reloads.
    connect(DataEpoch::instance(), &DataEpoch::changed, this, &MainAppFlow::rebuildArchive);

    if (services_.refreshReadOnly)
        services_.refreshReadOnly();
    // Both stay installed for the life of the process; the gate answers false
    // once the main flow is gone.
    if (services_.installChangeHook)
        services_.installChangeHook();
    if (services_.installRefreshGate) {
        QPointer<MainAppFlow> self(this);
        // Never during a guided tour: the refresh would judge demo data; the sync pass
        // that follows the tour refreshes instead.
        services_.installRefreshGate(
            [self] { return self && self->archiveOnScreen() && !DemoMode::active(); });
    }
    startSyncTimer();
    buildScreen();
    if (screens_.floatingButton)
        setFloatingButton(screens_.floatingButton(this));

    // The archive is the home of the guided tours.
    GuidedTour::Hooks tourHooks;
    tourHooks.home = [this]() -> QWidget* { return state_ == AppState::archive ? screen_.data() : nullptr; };
    tourHooks.reloadHome = [this] { rebuildArchive(); };
    tourHooks.screens = screens_.tourScreens;
    tourHooks.practicePage = screens_.practicePage;
    tours_ = new GuidedTour(std::move(tourHooks), this);
}

MainAppFlow::~MainAppFlow()
{
    syncTimer_->stop();
}

bool MainAppFlow::archiveOnScreen() const
{
    if (state_ != AppState::archive)
        return false;
    // The calendar, the data hub, the account and the other areas are pages pushed
    // over the archive: the flow stays in its archive state while they are shown.
    const PageNavigator* navigator = PageNavigator::of(this);
    return !navigator || navigator->depth() == 0;
}

bool MainAppFlow::syncTimerActive() const
{
    return syncTimer_->isActive();
}

bool MainAppFlow::otherDeviceBannerShown() const
{
    return !banner_->isHidden();
}

void MainAppFlow::startSyncTimer()
{
    syncTimer_->stop();
    syncTimer_->start(int(timings_.syncInterval.count()));
}

void MainAppFlow::switchTo(AppState state)
{
    state_ = state;
    buildScreen();
    Q_EMIT stateChanged(state_);
}

void MainAppFlow::buildScreen()
{
    QPointer<MainAppFlow> self(this);
    std::function<QWidget*()> build;
    switch (state_) {
    case AppState::archive: {
        ArchiveRoutines routines;
        routines.open = [self](std::shared_ptr<Match> m) { if (self) self->openMatch(std::move(m)); };
        routines.edit = [self](std::shared_ptr<Match> m) { if (self) self->editMatch(std::move(m)); };
        routines.newMatch = [self] { if (self) self->newMatch(); };
        routines.openArea = [self](const QString& area, std::function<void()> closed) {
            return self && self->openArea(area, std::move(closed));
        };
        routines.hasArea = [self](const QString& area) { return self && self->screens_.areas.contains(area); };
        routines.archiveKey = archiveKey_;
        if (screens_.archive)
            build = [this, routines] { return screens_.archive(routines, screenArea_); };
        break;
    }
    case AppState::setup: {
        SetupRoutines routines;
        routines.match = match_;
        if (!editFromArchive_)
            routines.owner = owner_;
        routines.onSaved = [self](std::shared_ptr<Match> saved) { if (self) self->matchSaved(std::move(saved)); };
        routines.onBack = [self] { if (self) self->leaveSetup(); };
        if (screens_.setup)
            build = [this, routines] { return screens_.setup(routines, screenArea_); };
        break;
    }
    case AppState::active: {
        LiveRoutines routines;
        routines.match = match_;
        routines.owner = owner_;
        routines.onEdit = [self] { if (self) self->askToEditMatch(); };
        routines.onExit = [self] { if (self) self->exitMatch(); };
        if (screens_.live)
            build = [this, routines] { return screens_.live(routines, screenArea_); };
        break;
    }
    }

    QWidget* next = build ? ScreenErrorBox::guard(build, screenArea_) : new QWidget(screenArea_);
    if (screen_) {
        // Its notices go with it now, not when it is deleted: until then an undo
        // pressed on one would still reach it.
        if (NoticeHost* host = NoticeHost::of(this))
            host->endScopesIn(screen_);
        // The old screen may be the one whose routine brought us here: it goes
        // once its event handler has returned.
        screenStack_->removeWidget(screen_);
        screen_->hide();
        screen_->deleteLater();
    }
    screen_ = next;
    screenStack_->addWidget(next);
    screenStack_->setCurrentWidget(next);
    coverFloatingButton(false);
    giveRoomToFloatingButton();
    // The archive's drawer slides over the whole archive: the floating button steps
    // aside while it is open.
    if (auto* drawer = next->findChild<ArchiveDrawer*>())
        connect(drawer, &ArchiveDrawer::openChanged, this, &MainAppFlow::coverFloatingButton);
    if (floating_)
        floating_->raise();
}

void MainAppFlow::giveRoomToFloatingButton()
{
    if (!screen_)
        return;
    int left = 0;
    int right = 0;
    if (floating_ && floating_->isVisible()) {
        const int room = floating_->width() + 8;
        (floating_->geometry().center().x() < screenArea_->width() / 2 ? left : right) = room;
    }
    giveFloatingRoom(screen_, left, right);
}

bool MainAppFlow::eventFilter(QObject* watched, QEvent* event)
{
    // The floating button came, went or docked elsewhere: the screen under it makes room.
    if (watched == floating_
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Move))
        giveRoomToFloatingButton();
    return QWidget::eventFilter(watched, event);
}

void MainAppFlow::coverFloatingButton(bool covered)
{
    if (floating_ && floating_->metaObject()->indexOfMethod("setCovered(bool)") >= 0)
        QMetaObject::invokeMethod(floating_, "setCovered", Q_ARG(bool, covered));
}

void MainAppFlow::openMatch(std::shared_ptr<Match> match)
{
    match_ = std::move(match);
    owner_ = std::make_shared<OpenMatch>(match_);
    switchTo(AppState::active);
}

bool MainAppFlow::openArea(const QString& area, std::function<void()> closed)
{
    PageNavigator* navigator = PageNavigator::of(this);
    const auto build = screens_.areas.value(area);
    if (!navigator || !build)
        return false;
    QWidget* page = ScreenErrorBox::guard([&build, navigator] { return build(navigator); }, navigator);
    if (closed) {
        // The navigator deletes a page when it is left; the archive may be gone by then.
        connect(page, &QObject::destroyed, this, [closed = std::move(closed)] { closed(); });
    }
    navigator->push(page);
    return true;
}

void MainAppFlow::editMatch(std::shared_ptr<Match> match)
{
    match_ = std::move(match);
    owner_.reset();
    editFromArchive_ = true;
    switchTo(AppState::setup);
}

void MainAppFlow::newMatch()
{
    match_.reset();
    owner_.reset();
    editFromArchive_ = false;
    switchTo(AppState::setup);
}

void MainAppFlow::matchSaved(std::shared_ptr<Match> saved)
{
    if (editFromArchive_) {
        editFromArchive_ = false;
        match_.reset();
        switchTo(AppState::archive);
        return;
    }
    match_ = std::move(saved);
    // The set-up that edited the live match stored it through its owner, which keeps it.
    if (!owner_ || owner_->shared() != match_)
        owner_ = std::make_shared<OpenMatch>(match_);
    switchTo(AppState::active);
}

void MainAppFlow::leaveSetup()
{
    editFromArchive_ = false;
    switchTo(AppState::archive);
}

void MainAppFlow::exitMatch()
{
    match_.reset();
    owner_.reset();
    switchTo(AppState::archive);
}

void MainAppFlow::askToEditMatch()
{
    QString title;
    QString body;
    QString edit;
    const AppLocalizations& t = AppLocale::textsOf(this);
    title = t.mainEditMatchTitle();
    body = t.mainEditMatchBody();
    edit = LocaleCase::upper(t, t.commonEdit());
    auto* dialog = new AlertDialog(title, body, this);
    dialog->setObjectName(QStringLiteral("edit-match-dialog"));
    QPointer<MainAppFlow> self(this);
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text,
                      nullptr);
    dialog->addButton(edit, AlertDialog::ButtonStyle::text,
                      [self] {
                          if (self)
                              self->editLiveMatch();
                      },
                      AppColors::color(AppColors::warningOrange));
    dialog->open();
}

void MainAppFlow::editLiveMatch()
{
    if (state_ != AppState::active)
        return;
    clearNotices();
    switchTo(AppState::setup);
}

bool MainAppFlow::goBack()
{
    // The live page leaves the way its own back arrow does, so that its tabs can finish
    // first; the archive closes its drawer or ends its selection first.
    if (state_ == AppState::active || state_ == AppState::archive)
        if (auto* page = dynamic_cast<BackHandler*>(screen_.data()); page && page->handleBack())
            return true;
    if (state_ == AppState::archive)
        return false;
    // No question: the live match was saved after every change.
    match_.reset();
    owner_.reset();
    editFromArchive_ = false;
    switchTo(AppState::archive);
    return true;
}

bool MainAppFlow::handleBack()
{
    if (goBack())
        return true;
    const qint64 now = Clock::nowMicros();
    if (!lastBackPressMicros_ || now - *lastBackPressMicros_ > timings_.exitWindowMicros) {
        lastBackPressMicros_ = now;
        if (NoticeHost* host = NoticeHost::of(this)) {
            Notice notice;
            notice.text = AppLocale::textsOf(this).mainPressAgainToExit();
            notice.duration = timings_.pressAgainDuration;
            host->show(std::move(notice));
        }
        return true;
    }
    if (quit_)
        quit_();
    return true;
}

void MainAppFlow::runAutoSync(bool pullAnywhere)
{
    QPointer<MainAppFlow> self(this);
    // Asked when a newer cloud copy is found, not when the pass starts: a page opened
    // over the archive meanwhile keeps the data under it as they are.
    const MainFlowServices::PullGate mayPull = [self, pullAnywhere] {
        return self && (pullAnywhere || self->archiveOnScreen());
    };
    // Never on the demo data of a guided tour: one pass follows the tour instead.
    if (TourPause::holdBack(QStringLiteral("sync-pass"), [self] {
            if (self)
                self->runAutoSync(false);
        }))
        return;
    auto afterSync = [self, mayPull, services = services_](AutoSyncOutcome outcome) {
        // The shared-team tick and the presence ping run on their own (after a
        // guided tour that began meanwhile).
        if (services.sharedTeamTick)
            TourPause::runOrDefer(QStringLiteral("shared-team-tick"),
                                  [services, mayPull] { services.sharedTeamTick(mayPull()); });
        if (services.presenceTouch)
            TourPause::runOrDefer(QStringLiteral("presence"), [services] { services.presenceTouch(false); });
        if (!self)
            return;
        switch (outcome) {
        case AutoSyncOutcome::pulled:
            self->rebuildArchive();
            // Items of the cloud copy that could not be taken in are told once.
            if (services.takeSkippedOnPull && services.takeSkippedOnPull() > 0)
                AppFeedback::problem(self, AppLocale::textsOf(self).acctSyncIncomplete());
            break;
        case AutoSyncOutcome::conflict:
        case AutoSyncOutcome::deletedHere:
        case AutoSyncOutcome::emptiedElsewhere:
            // Only the archive on screen asks, never over a page the user is busy
            // with; a later pass there finds it again.
            if (self->archiveOnScreen())
                self->showConflictDialog(outcome == AutoSyncOutcome::deletedHere    ? SyncConflictDialog::Question::deletedHere
                        : outcome == AutoSyncOutcome::emptiedElsewhere ? SyncConflictDialog::Question::emptiedElsewhere
                                                                       : SyncConflictDialog::Question::bothChanged);
            break;
        case AutoSyncOutcome::otherAccount:
            self->askOtherAccount();
            break;
        case AutoSyncOutcome::notLoggedIn:
        case AutoSyncOutcome::nothing:
        case AutoSyncOutcome::pushed:
        case AutoSyncOutcome::error:
            break;
        }
    };
    if (services_.autoSync)
        services_.autoSync(mayPull, afterSync);
    else
        afterSync(AutoSyncOutcome::notLoggedIn);
}

void MainAppFlow::showConflictDialog(SyncConflictDialog::Question question)
{
    // One question at a time: a pass every 45 seconds would otherwise stack
    // dialogs while the first one waits for an answer.
    if (conflictDialogOpen_)
        return;
    conflictDialogOpen_ = true;
    QPointer<MainAppFlow> self(this);
    auto services = services_;
    // A side that could not be written is told: the user believes his answer was carried out.
    auto tellProblem = [self](const std::optional<QString>& problem) {
        if (self && problem)
            AppFeedback::problem(self, *problem);
    };
    SyncConflictDialog::ask(this, [self, services, question, tellProblem](SyncConflictDialog::Choice choice) {
        if (self)
            self->conflictDialogOpen_ = false;
        if (choice == SyncConflictDialog::Choice::thisDevice && services.pushSnapshot)
            services.pushSnapshot([self, question, tellProblem](const std::optional<QString>& problem) {
                tellProblem(problem);
                if (self && !problem && question == SyncConflictDialog::Question::deletedHere)
                    AppFeedback::info(self, AppLocale::textsOf(self).mainSyncWipedEmptied());
                if (self && !problem && question == SyncConflictDialog::Question::emptiedElsewhere)
                    AppFeedback::info(self, AppLocale::textsOf(self).acctUploadedToCloud());
            });
        const bool emptyHere = question == SyncConflictDialog::Question::emptiedElsewhere;
        const auto take = emptyHere ? services.takeEmptiedCopy : services.pullSnapshot;
        if (choice == SyncConflictDialog::Choice::cloud && take)
            take([self, tellProblem, emptyHere](const std::optional<QString>& problem) {
                tellProblem(problem);
                if (!self)
                    return;
                if (!problem && emptyHere)
                    AppFeedback::info(self, AppLocale::textsOf(self).mainSyncEmptiedHere());
                self->rebuildArchive();
            });
    }, question);
}

void MainAppFlow::tellStartupNotices(std::vector<StartupNotice> notices, std::function<void()> then)
{
    if (notices.empty()) {
        then();
        return;
    }
    const StartupNotice notice = notices.front();
    notices.erase(notices.begin());
    auto* dialog = new AlertDialog(notice.title, notice.body, this);
    dialog->setObjectName(QStringLiteral("startup-notice"));
    QPointer<MainAppFlow> self(this);
    // Only an answer counts as read: the notice stays until then, before the welcome.
    auto next = [self, rest = std::move(notices), then, acknowledged = notice.acknowledged] {
        if (acknowledged)
            acknowledged();
        if (self)
            self->tellStartupNotices(rest, then);
    };
    dialog->addButton(AppLocale::textsOf(this).commonOk(), AlertDialog::ButtonStyle::filled, next);
    dialog->setOnDismiss(next);
    dialog->open();
}

void MainAppFlow::askAboutGuestRegistry(std::function<void()> then)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(t.appGuestRegistryTitle(), t.appGuestRegistryBody(), this);
    dialog->setObjectName(QStringLiteral("guest-registry-dialog"));
    QPointer<MainAppFlow> self(this);
    const auto setAside = services_.setGuestRegistryAside;
    dialog->addButton(t.appGuestRegistryLater(), AlertDialog::ButtonStyle::text, then);
    dialog->addButton(t.appGuestRegistrySetAside(), AlertDialog::ButtonStyle::filled, [self, setAside, then] {
        const WriteResult result = setAside ? setAside() : WriteResult::failed;
        if (self) {
            const AppLocalizations& texts = AppLocale::textsOf(self);
            if (result == WriteResult::saved) {
                // Read-only mode may have ended: the archive offers new matches again.
                if (self->state_ == AppState::archive)
                    self->rebuildArchive();
                AppFeedback::success(self, texts.appGuestRegistrySetAsideDone());
            } else {
                AppFeedback::problem(self, texts.appGuestRegistrySetAsideFailed());
            }
        }
        then();
    });
    dialog->setOnDismiss(then);
    dialog->open();
}

void MainAppFlow::askOtherAccount()
{
    if (otherAccountAsking_)
        return;
    if (!services_.askOtherAccount)
        return;
    otherAccountAsking_ = true;
    QPointer<MainAppFlow> self(this);
    services_.askOtherAccount(this, [self](OtherAccountChoice choice) {
        // After "later" the question stays quiet until the application restarts.
        if (!self || choice == OtherAccountChoice::later)
            return;
        self->rebuildArchive();
        self->otherAccountAsking_ = false;
    });
}

void MainAppFlow::rebuildArchive()
{
    ++archiveKey_;
    if (state_ == AppState::archive)
        buildScreen();
}

void MainAppFlow::setSessionActive(bool active)
{
    banner_->setVisible(!active);
}

void MainAppFlow::takeOverSession()
{
    QPointer<MainAppFlow> self(this);
    auto afterClaim = [self] {
        // Taking over may pull whatever the other device changed, in any state.
        if (self)
            self->runAutoSync(true);
    };
    if (services_.takeOverSession) {
        // A claim that failed leaves the account with the other device: the banner stays
        // and the notice says why.
        services_.takeOverSession([self, afterClaim](const std::optional<QString>& problem) {
            if (!self)
                return;
            if (problem) {
                AppFeedback::problem(self, *problem);
                return;
            }
            afterClaim();
        });
        return;
    }
    if (services_.startSession)
        services_.startSession(afterClaim);
    else
        afterClaim();
}

void MainAppFlow::setFloatingButton(QWidget* button)
{
    if (floating_ && floating_ != button)
        floating_->deleteLater();
    floating_ = button;
    if (!button)
        return;
    button->setParent(screenArea_);
    button->installEventFilter(this);
    button->show();
    button->raise();
    giveRoomToFloatingButton();
}

void MainAppFlow::retranslate()
{
    banner_->retranslate();
    buildScreen();
}

void MainAppFlow::applicationPaused()
{
    // During a guided tour these would work on the demo data; they follow the tour.
    const MainFlowServices services = services_;
    if (services.flushPendingReschedule)
        TourPause::runOrDefer(QStringLiteral("reschedule-flush"), services.flushPendingReschedule);
    if (services.autoSync)
        TourPause::runOrDefer(QStringLiteral("sync-on-pause"),
                              [services] { services.autoSync([] { return false; }, [](AutoSyncOutcome) {}); });
    if (services.publishPending)
        TourPause::runOrDefer(QStringLiteral("shared-publish"), services.publishPending);
    syncTimer_->stop();
}

void MainAppFlow::applicationResumed()
{
    update();
    const MainFlowServices services = services_;
    if (services.presenceTouch)
        TourPause::runOrDefer(QStringLiteral("presence"), [services] { services.presenceTouch(true); });
    runAutoSync(false);
    startSyncTimer();
    // The demo team is no followed copy: judged during a tour, the check would open
    // a read-only team for writing.
    if (services.refreshReadOnly)
        TourPause::runOrDefer(QStringLiteral("read-only-check"), services.refreshReadOnly);
}

void MainAppFlow::firstFrameShown()
{
    if (firstFrameDone_)
        return;
    firstFrameDone_ = true;
    QPointer<MainAppFlow> self(this);
    auto welcome = [self] {
        if (self && self->screens_.offerWelcome)
            self->tours_->offerWelcome();
    };
    // Saves are refused while the registry cannot be read: without a word the user
    // would only see changes that do not stay.
    auto registry = [self, welcome] {
        if (!self)
            return;
        if (self->services_.takeGuestRegistryDamaged && self->services_.takeGuestRegistryDamaged())
            self->askAboutGuestRegistry(welcome);
        else
            welcome();
    };
    // Data that start-up could not read, or a restore it had to finish or undo:
    // starting as a first run without a word would look like lost data.
    // Telling whether the stored lists can be read goes through each of them, the
    // calendar's tens of megabytes too: a worker reads them, the window answers
    // meanwhile, and the notices come as soon as it is done.
    if (services_.takeStartupNotices) {
        (void)QtConcurrent::run(&BackgroundWork::pool(), [take = services_.takeStartupNotices, texts = &AppLocale::textsOf(this)] {
            return take(*texts);
        }).then(this, [self, registry](std::vector<StartupNotice> notices) {
            if (self)
                self->tellStartupNotices(std::move(notices), registry);
        });
    } else {
        tellStartupNotices({}, registry);
    }
    if (services_.checkForUpdate)
        services_.checkForUpdate(this);
    auto afterSession = [self] {
        if (!self)
            return;
        if (self->services_.presenceTouch)
            self->services_.presenceTouch(true);
        self->runAutoSync(true);
    };
    if (services_.startSession)
        services_.startSession(afterSession);
    else
        afterSession();
}

void MainAppFlow::clearNotices()
{
    if (NoticeHost* host = NoticeHost::of(this))
        host->clear();
}
