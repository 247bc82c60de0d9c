#pragma once

#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "features/account/SyncConflictDialog.h"
#include "widgets/BackHandler.h"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class GuidedTour;
class OpenMatch;
class OtherDeviceBanner;
class QStackedLayout;
class QTimer;

enum class AppState { archive, setup, active };

// The main flow's durations, shortened by tests.
struct MainFlowTimings {
    static constexpr std::chrono::milliseconds kSyncInterval{45000};
    static constexpr qint64 kExitWindowMicros = 2000000;  // a second back press within it closes
    static constexpr std::chrono::milliseconds kPressAgainDuration{2000};

    std::chrono::milliseconds syncInterval = kSyncInterval;
    qint64 exitWindowMicros = kExitWindowMicros;
    std::chrono::milliseconds pressAgainDuration = kPressAgainDuration;
};

// The home of the window: one of three whole-window states (the match archive,
// the match set-up, the live match), the periodic sync pass, the reactions to the
// application going to the background and coming back, the other-device banner,
// the floating chat button, and what a back request does.
class MainAppFlow : public QWidget, public BackHandler {
    Q_OBJECT
public:
    MainAppFlow(MainFlowServices services, MainFlowScreens screens, MainFlowTimings timings = MainFlowTimings(), QWidget* parent = nullptr);
    ~MainAppFlow() override;

    AppState state() const { return state_; }
    // The archive is what the user sees: the flow is in its archive state and no page
    // is pushed over it. Pulls and the conflict question wait for it.
    bool archiveOnScreen() const;
    std::shared_ptr<Match> currentMatch() const { return match_; }
    bool editingFromArchive() const { return editFromArchive_; }
    QWidget* currentScreen() const { return screen_; }
    int archiveKey() const { return archiveKey_; }
    bool syncTimerActive() const;
    bool otherDeviceBannerShown() const;
    OtherDeviceBanner* otherDeviceBanner() const { return banner_; }
    GuidedTour* guidedTour() const { return tours_; }

    // The routines the state screens get.
    void openMatch(std::shared_ptr<Match> match);
    void editMatch(std::shared_ptr<Match> match);
    void newMatch();
    void matchSaved(std::shared_ptr<Match> saved);  // the set-up's onSaved
    void leaveSetup();                              // the set-up's onBack
    void exitMatch();                               // the live page's onExit
    void askToEditMatch();                          // the live page's onEdit: asks first
    void editLiveMatch();                           // after the question was confirmed
    // Pushes an area's page over the archive; `closed` runs when it is left.
    bool openArea(const QString& area, std::function<void()> closed);

    // One step back: what the current screen has open closes first, then the set-up
    // and the live page return to the archive. False in the archive with nothing
    // left to close.
    bool goBack();
    // The back rule: one step back; in the archive a second press within the exit
    // window closes the application.
    bool handleBack() override;

    // One sync pass. It takes in a newer cloud copy only while the archive is on
    // screen, unless `pullAnywhere`.
    void runAutoSync(bool pullAnywhere);
    // Builds the archive afresh (its data reloaded) under a new key.
    void rebuildArchive();
    // Whether this device holds the account's session; while it does not, the
    // banner offers to take it back.
    void setSessionActive(bool active);
    // The button that floats over every state (the team chat's); owned from now on.
    void setFloatingButton(QWidget* button);
    QWidget* floatingButton() const { return floating_; }
    // Rebuilds the current screen in the language now in effect.
    void retranslate();

    // Lifecycle reactions.
    void applicationPaused();
    void applicationResumed();
    // Runs once after the first frame: update check, session, presence, first sync.
    void firstFrameShown();

    // How the application is closed on the second back press (tests observe it).
    void setQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }

Q_SIGNALS:
    void stateChanged(AppState state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void switchTo(AppState state);
    // Whether something (the archive's drawer) covers the floating button.
    void coverFloatingButton(bool covered);
    // Asks the screen under the floating button to keep its content clear of it.
    void giveRoomToFloatingButton();
    void buildScreen();
    void startSyncTimer();
    void showConflictDialog(SyncConflictDialog::Question question);
    void askOtherAccount();
    // Offers the way out of a damaged guest registry, then runs `then`.
    void askAboutGuestRegistry(std::function<void()> then);
    void tellStartupNotices(std::vector<StartupNotice> notices, std::function<void()> then);
    void takeOverSession();
    void clearNotices();

    MainFlowServices services_;
    MainFlowScreens screens_;
    MainFlowTimings timings_;
    AppState state_ = AppState::archive;
    std::shared_ptr<Match> match_;
    // The owner of match_ while it is the live match (and while the set-up edits it).
    std::shared_ptr<OpenMatch> owner_;
    std::optional<qint64> lastBackPressMicros_;
    int archiveKey_ = 0;
    bool otherAccountAsking_ = false;
    bool conflictDialogOpen_ = false;
    bool editFromArchive_ = false;
    bool firstFrameDone_ = false;
    std::function<void()> quit_;

    QTimer* syncTimer_;
    OtherDeviceBanner* banner_;
    GuidedTour* tours_ = nullptr;
    QWidget* screenArea_;
    QStackedLayout* screenStack_;
    QPointer<QWidget> screen_;
    QPointer<QWidget> floating_;
};
