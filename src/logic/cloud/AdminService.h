#pragma once

#include "core/DateTime.h"
#include "core/Json.h"
#include "logic/cloud/ProfileService.h"
#include "logic/cloud/ServiceResult.h"
#include "models/GuestTeam.h"
#include "platform/cloud/CloudError.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

// One team of another user that an administrator may load.
struct GuestSquadraOption {
    QString teamId; // the owner's local team id, also the id of the local copy
    QString name;
    QString ownerId;
    std::optional<QString> ownerName;

    bool operator==(const GuestSquadraOption&) const = default;
};

// Why an administrator operation failed, as a text that screens show unchanged.
// `cloudError` keeps the client's error when the way to the server failed.
struct AdminException {
    QString message;
    std::optional<CloudError> cloudError;

    bool isTransport() const { return cloudError && cloudError->isTransport(); }
};

template <typename T>
using AdminResult = ServiceResult<T, AdminException>;
using AdminStatus = AdminResult<CloudDone>;
template <typename T>
using AdminCallback = std::function<void(AdminResult<T>)>;

// An administrator's access to other users' teams: the list of their teams, the
// administered copy of one of them on this device (a writable guest team), and the
// upload of its changes into the owner's whole-data backup. Static operations over
// the backend client; local data change only through the stores and the team-subset
// import. Every answer arrives later, on the user-interface thread.
//
// The administrator gate is the client's courtesy; the server decides what an account
// may read and write. The list comes from a server procedure that names the teams of
// the backups without handing over the backups, and an upload only lands when the
// owner's backup is still the version that was read.
class AdminService {
public:
    // Every team of every other user, sorted by name. Empty without backend or
    // without a signed-in user. Does not check the administrator role (its caller does).
    static void availableGuestSquadre(AdminCallback<QList<GuestSquadraOption>> done);
    // The list out of snapshot rows ({"user_id", "teams": [team objects]}), first
    // occurrence of owner + team id winning, sorted by name in lower case.
    static QList<GuestSquadraOption> guestOptionsFromSnapshots(const QList<QJsonObject>& rows, const QString& userId,
                                                               const QMap<QString, QString>& onlineNames,
                                                               const QMap<QString, QString>& ownerNames,
                                                               const QString& fallbackName);
    // Every profile row the server lets the user read; empty without backend.
    static void allProfiles(AdminCallback<QList<Profile>> done);

    // Loads the option's team as an administered copy and makes it the active team.
    static void loadGuestSquadra(const GuestSquadraOption& option, AdminCallback<CloudDone> done);
    // Replaces an administered copy with the owner's current data, keeping the active
    // team. The role is checked by the caller.
    static void refreshGuest(const GuestTeam& guest, AdminCallback<CloudDone> done);
    // True when an unedited administered copy is older than the owner's newest data.
    static void isGuestStale(const GuestTeam& guest, std::function<void(bool)> done);
    // Whether the copy was changed on this device since it was loaded or uploaded.
    static bool isGuestModified(const QString& teamId);
    // Throws away the copy's changes: the owner's current data replace it and it
    // becomes the active team. Nothing when there is no such copy.
    static void discardGuestChanges(const QString& teamId, AdminCallback<CloudDone> done);
    // Writes the copy's changes into the owner's backup, unless the owner's backup
    // changed after it was read (the upload then fails and can be tried again).
    static void pushGuestChanges(const QString& teamId, AdminCallback<CloudDone> done);

    // --- the upload's merge, exposed for its checks ---
    // The owner's team entry with the local entry over it: what this application keeps
    // of a team, player or staff member comes from the local entry (so a cleared field
    // is cleared), keys it does not know stay as the owner had them; players and staff
    // are matched by id, and those missing locally go.
    static Json mergeTeam(const Json& ownerTeam, const Json& localTeam);
    // The owner's document with the team and its matches, events and sheets replaced by
    // the local subset's (the team moves to the end of the list); everything else kept.
    static Json mergedDocument(const Json& ownerDocument, const QString& teamId, const Json& localSubset);
    // Whether published data win over the backup subset (equal times keep the backup).
    static bool publishedWins(bool hasBackupSubset, const std::optional<DateTime>& backupAt,
                              const std::optional<DateTime>& publishedAt);
    // A time as the guest record keeps it: UTC, milliseconds (microseconds when not
    // zero) and "Z"; "" for none.
    static QString timeText(const std::optional<DateTime>& at);
};
