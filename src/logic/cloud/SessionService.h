#pragma once

#include "platform/cloud/CloudError.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AppLocalizations;
class RealtimeChannel;

// One device at a time per account. Starting claims the account's row of
// `active_sessions` for this device and listens to that row: when another device
// claims it, this device is no longer active: it turns read-only at once (no edits,
// no proposal decisions, no publication, no backup upload) and the main flow offers
// to take the session back. Never fails to its callers.
class SessionService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDeviceIdKey = "device_id_v1";
    // The platform this build names in the account's device row and presence.
    static constexpr const char* kDeviceLabel = "linux";

    static SessionService& instance();

    // This device's id: microseconds "-" a random number, made once and stored.
    static QString deviceId();
    // Claims the account for this device (when a session user exists) and starts
    // listening; `done` runs once the claim was answered, whatever the answer.
    static void start(std::function<void()> done = {});
    // The user's take-over: claims the account like start(). Answers nothing once this
    // device holds it, else why it does not (the device then stays read-only).
    static void takeOver(std::function<void(std::optional<QString>)> done);
    // Runs `done` once the signed-in account was claimed from this sign-in: at once when
    // it was (whatever happened since), else after claiming it. The server refuses a
    // publication or a backup written from a sign-in that never claimed the account.
    static void whenClaimed(std::function<void()> done);
    // Whether the server refused a write because another sign-in holds the account. Such
    // an answer also tells this device that it lost the account, should the
    // announcement never have reached it.
    static bool refusedAsTakenOver(const CloudError& error);
    // The one answer to a write refused for that reason, in the effective language:
    // the banner's own words. Nothing for any other error.
    static std::optional<QString> takenOverAnswer(const CloudError& error);
    // The banner's words, in the effective language or in those `texts`.
    static QString takenOverText();
    static QString takenOverText(const AppLocalizations& texts);
    // Stops listening and marks the device active again (sign-out).
    static void stop();
    static bool isActive() { return instance().active_; }

    // Forgets the device id in memory, the channel and the state.
    static void resetForTests();

Q_SIGNALS:
    void activeChanged(bool active);

private:
    SessionService() = default;
    void setActive(bool active);
    void subscribe(const QString& userId, const QString& deviceId);
    // Claims the account's row for this device; `done` gets the claim's failure, if any.
    static void claim(std::function<void(const std::optional<CloudError>&)> done);

    bool active_ = true;
    std::optional<QString> deviceId_;
    QPointer<RealtimeChannel> channel_;
    // The account claimed since the last sign-in, and the one a claim is on its way for.
    std::optional<QString> claimedUser_;
    std::optional<QString> claimingUser_;
    QList<std::function<void()>> afterClaim_;
    // Counts the claims heard on the channel, so that a read of the row older than one is dropped.
    int claimsHeard_ = 0;
};

// The presence ping: at most one per 30 seconds unless forced; a failed ping lets
// the next one through. Never fails to its callers.
class PresenceService {
public:
    static constexpr qint64 kThrottleMicros = 30LL * 1000 * 1000;

    static void touch(bool force = false);
    static void resetForTests();
};
