#pragma once

#include "logic/cloud/SyncOutcomes.h"
#include "core/Json.h"
#include "logic/backup/BackupResult.h"
#include "platform/cloud/BackendClient.h"

#include <QString>
#include <functional>
#include <optional>

// Why an upload or a download of the whole-data backup did not happen. The message
// is ready to show, in the effective language.
struct CloudSyncFailure {
    enum class Kind {
        loginRequired,   // no client or no session user
        localReadFailed, // a store was read only in part: uploading would damage the cloud copy
        otherAccount,    // the local data belong to another account and are not empty
        otherDevice,     // another device holds the account: this one uploads nothing
        table,           // the backend refused the read or the write
        transport,       // the backend could not be reached, or stopped answering
        import,          // the cloud copy could not be imported (nothing was written)
        wipe,            // the local data could not be removed
        emptiedElsewhere, // the automatic pass found an emptied cloud copy over data here: it asks
    };
    Kind kind = Kind::transport;
    QString message;
};

// Why a pass moved nothing.
enum class IdleReason {
    inStep,        // the cloud copy already holds this device's data
    nothingToSync, // neither this device nor the cloud holds any data
    otherDevice,   // another device holds the account's session
    anotherPass,   // a pass is already running
    demoData,      // a guided tour shows its sample data
};

// What is known of the cloud copy without downloading it.
struct CloudSnapshotInfo {
    bool exists = false;                // the account has a backup row
    std::optional<qint64> updatedAtMs;  // its update time, when it can be read
    QString deviceLabel;                // the platform that wrote it
};

// An answer of the sync: a value, or why there is none.
template <typename T>
struct CloudSyncAnswer {
    std::optional<T> value;
    std::optional<CloudSyncFailure> failure;
    bool ok() const { return !failure.has_value(); }
};

// Keeps one whole-data backup of the signed-in account in the backend, in step with
// the local data: each automatic pass decides whether to upload, to download, to ask
// (both sides changed) or to do nothing, from the signature and the cloud time of the
// last clean upload or download (the baseline).
//
// The rules that keep one true set of data across devices:
//  - a cloud copy that cannot be probed is an error, never a reason to upload;
//  - any cloud time other than the baseline's counts as newer, whatever the clocks of
//    the devices say;
//  - empty local data are never uploaded over a cloud copy without the user's word,
//    and when data were removed here since the last sync (a "delete all data"), the
//    automatic pass asks instead of bringing them back;
//  - a download taken because nothing changed here since the last sync makes the
//    cloud copy the truth for the account's own data: teams, sheets and exercises
//    that are no longer in it were deleted on another device and are removed here too
//    (followed and administered copies are left alone); a download the user asked
//    for merges, and what it kept that the cloud lacks goes up with the next pass;
//  - a download that skipped unreadable items still records its baseline, so the
//    same items do not raise a conflict on every pass; they are reported once;
//  - replacing this device's data by the account's downloads first and removes the
//    local data only once the download is in hand.
class CloudSyncService {
public:
    static constexpr const char* kSigKey = "cloud_sync_sig_v1";
    static constexpr const char* kTimeKey = "cloud_sync_time_ms_v1";
    static constexpr const char* kOwnerKey = "cloud_sync_owner_v1";
    static constexpr const char* kOwnerEmailKey = "cloud_sync_owner_email_v1";
    static constexpr const char* kPromptedKey = "cloud_sync_prompted_v1";

    using OutcomeDone = std::function<void(AutoSyncOutcome)>;
    using PullGate = SyncPullGate;
    // The outcome, and for `nothing` why nothing moved.
    using NowDone = std::function<void(AutoSyncOutcome, IdleReason)>;
    // Given the rest of a pass that has read this device's data and the cloud row, and
    // runs it when it likes.
    using PassHold = std::function<void(std::function<void()> decide)>;

    // The signed-in (not anonymous) user, when the client is initialised.
    static std::optional<CloudUser> currentUser();

    // One automatic pass; never fails (an outcome of `error` instead). A pass while
    // another runs, while another device holds the session or during a guided tour's
    // demo data does nothing. After pushed, pulled or nothing the trash follows.
    static void autoSync(PullGate mayPull, OutcomeDone done);
    static void autoSync(bool allowPull, OutcomeDone done);
    // "Sync now": the same decision, at once, reporting a conflict instead of
    // overwriting either side, and saying why when nothing moved.
    static void syncNow(NowDone done);
    // A pass, or one of the user's answers below, is under way. A pass started meanwhile
    // does nothing; one that read either side before an answer began or ended decides
    // nothing, so a question already answered is never asked again from what it read.
    static bool running();

    // Uploads the local data as they are, over the cloud copy: the user's answer when
    // both sides changed ("this device"). The automatic pass never calls it. The
    // answer is false in demo mode (nothing was sent); refused while another device
    // holds the account.
    static void pushSnapshot(std::function<void(CloudSyncAnswer<bool>)> done);
    // Downloads and imports the cloud copy (matches and events replaced); nothing when
    // there is none. `authoritative`: the cloud copy is the truth for own data (see
    // above); otherwise teams, sheets and exercises are merged.
    static void pullSnapshot(bool authoritative, std::function<void(CloudSyncAnswer<BackupResult>)> done);
    // The cloud copy's facts; nothing without a user or row, or on a failure.
    static void remoteInfo(std::function<void(CloudSyncAnswer<CloudSnapshotInfo>)> done);

    // Replaces the local data by the account's cloud copy: the copy is downloaded and
    // checked first, the local data are removed only after that. Nothing (and local
    // data left empty) when the account has no cloud copy.
    static void useAccountDataInstead(std::function<void(CloudSyncAnswer<BackupResult>)> done);

    // The cloud part of signing out: the session ends, followed copies go, the device
    // session is released. `done` runs when it is over; it never fails.
    static void signOut(std::function<void()> done);

    // The items that the last automatic download could not import, once: the next
    // call answers 0.
    static int takeSkippedReport();
    // Why the last pass ended in `error`, when it knows more than "no connection"
    // (a store read only in part); once.
    static std::optional<QString> takeLastProblem();

    static bool isLocalEmpty(const Json& document);
    static bool localHasUnsyncedChanges();
    static std::optional<QString> localDataOwner();
    static bool belongsToOtherAccount(const QString& userId, const std::optional<QString>& owner);
    // The recorded owner's e-mail (possibly empty) when the local data are another
    // account's and not empty; nothing otherwise.
    static std::optional<QString> otherAccountOwnerLabel();
    static bool otherAccountPrompted();
    static void markOtherAccountPrompted();
    static void claimLocalDataFor(const QString& userId, const QString& email);
    // Removes the baseline after a sign-out when nobody owns the local data.
    static void resetState();
    // Removes the guest copies of teams that the document holds as own teams.
    static void adoptOwnTeams(const Json& document);
    // Deletes every followed (read-only) guest team with its data.
    static void purgeFollowedCopies();

    // The readable text of a refused table read or write.
    static QString friendlyError(const CloudError& error);

    // Every pass stops before its decision and hands the rest to `hold`; none when empty.
    static void holdPassesForTests(PassHold hold);
    static void resetForTests();
};
