#pragma once

#include "app/SyncOutcomes.h"
#include "logic/persistence/WriteResult.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class AppLocalizations;
class QObject;
class QWidget;

// One thing start-up found that the user must read before anything else.
struct StartupNotice {
    QString title;
    QString body;
    // The user has read it (the notice is not repeated after this).
    std::function<void()> acknowledged;
};

// What the main flow calls of the cloud side, the update check and the
// reminders. Each routine may be left empty (the part is not configured), and the
// main flow then skips that call.
struct MainFlowServices {
    using SyncDone = std::function<void(AutoSyncOutcome)>;
    using Done = std::function<void()>;
    using PullGate = SyncPullGate;

    // One automatic sync; reports its outcome, never fails. A newer cloud copy is taken
    // in only while `mayPull` says yes, asked when it is found.
    std::function<void(PullGate mayPull, SyncDone)> autoSync;
    // Publishes pending shared-team changes; refreshes followed copies when asked.
    std::function<void(bool refresh)> sharedTeamTick;
    std::function<void(bool force)> presenceTouch;
    // Claims the account's session for this device.
    std::function<void(Done)> startSession;
    // Reports whether this device holds the account's session: once at once, then on
    // every change, for as long as `context` lives.
    std::function<void(QObject* context, std::function<void(bool active)>)> watchSession;
    std::function<void(QWidget* context)> checkForUpdate;
    std::function<void()> flushPendingReschedule;
    std::function<void()> publishPending;
    std::function<void()> refreshReadOnly;
    // Asks (at most once per owner and account) what to do with another account's
    // data; reports the choice.
    std::function<void(QWidget* context, std::function<void(OtherAccountChoice)>)> askOtherAccount;
    // The answers to a conflict: this device's data go up, or the cloud's come down.
    // Each reports why it failed, ready to show, or nothing when it went through.
    using Answered = std::function<void(const std::optional<QString>& problem)>;
    std::function<void(Answered)> pushSnapshot;
    std::function<void(Answered)> pullSnapshot;
    // The answer to a cloud copy emptied on another device: this device is emptied too
    // (the copy is taken in as the truth for the account's own data).
    std::function<void(Answered)> takeEmptiedCopy;
    // The banner's take-over: claims the account's session for this device and reports
    // why it still belongs to the other device, or nothing once it is this device's.
    std::function<void(Answered)> takeOverSession;
    // How many items the last automatic download could not take in (once; then 0).
    std::function<int()> takeSkippedOnPull;
    // Connects the stores' change signal to the shared-team dirty mark.
    std::function<void()> installChangeHook;
    // Installs the test that allows refreshing followed copies after a remote publish.
    std::function<void(std::function<bool()> gate)> installRefreshGate;

    // What start-up found that the user must read and acknowledge before anything
    // else: a preference file set aside, stored lists that cannot be read, a restore
    // cut off and then completed or rolled back. In the language given.
    std::function<std::vector<StartupNotice>(const AppLocalizations&)> takeStartupNotices;
    // Whether the guest-team registry cannot be read (every save is refused then);
    // answers true once per store, so the user is asked once.
    std::function<bool()> takeGuestRegistryDamaged;
    // The way out of it: the damaged registry is copied aside and starts empty.
    std::function<WriteResult()> setGuestRegistryAside;

    // Wired to the application's real services.
    static MainFlowServices standard();
};
