/*
 * Keeps an account active on one device at a time and sends the presence ping. A claim writes this
 * device's id into the account's `active_sessions` row; a realtime channel then compares the ids
 * it hears for that row with this device's own. Changes of hand go through setActive(), which
 * switches the read-only mode and signals the change. Work that needs a claimed account waits in
 * `afterClaim_` until the claim is answered. The state sits in one shared instance, and answers
 * arrive later, so they are matched against the current user or channel before they count.
 */
#include "logic/cloud/SessionService.h"

#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/Random.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/settings/AppVersion.h"
#include "platform/ConsoleLog.h"
#include "platform/PreferenceStore.h"
#include "platform/cloud/BackendClient.h"
#include "platform/cloud/RealtimeClient.h"

#include <memory>
#include <utility>

namespace {

// The time of the last ping in microseconds, shared by touch() and both resets. Empty means that
// nothing holds back the next ping.
std::optional<qint64>& lastPresence()
{
    static std::optional<qint64> at;
    return at;
}

} // namespace

SessionService& SessionService::instance()
{
    static SessionService service;
    return service;
}

QString SessionService::deviceId()
{
    SessionService& self = instance();
    if (self.deviceId_)
        return *self.deviceId_;
    PreferenceStore& prefs = Preferences::store();
    const QString key = QString::fromLatin1(kDeviceIdKey);
    // An empty stored text counts as no id, so a new one is made and stored over it.
    if (const auto stored = prefs.getString(key); stored && !stored->isEmpty()) {
        self.deviceId_ = *stored;
        return *stored;
    }
    // Time and random number together keep apart two devices that make their id in the same
    // microsecond, as in 1700000000000000-12345.
    const QString made = QString::number(Clock::nowMicros()) + u'-' + QString::number(Random::below(2147483648u));
    if (prefs.setString(key, made)) {
        self.deviceId_ = made;
        return made;
    }
    // The store refuses: an id for this run only.
    self.deviceId_ = QString::number(Clock::nowMicros());
    return *self.deviceId_;
}

void SessionService::setActive(bool active)
{
    // The device turns read-only before anyone hears of the change, so that no
    // listener can still write for a device that no longer holds the account.
    ReadOnlyMode::setAccountElsewhere(!active);
    // The read-only mode above is set even when the state stays the same, but the signal goes out
    // on a real change alone: hearing the same holder twice does not wake the listeners again.
    if (active_ == active)
        return;
    active_ = active;
    Q_EMIT activeChanged(active);
}

void SessionService::start(std::function<void()> done)
{
    claim([done](const std::optional<CloudError>&) {
        if (done)
            done();
    });
}

void SessionService::takeOver(std::function<void(std::optional<QString>)> done)
{
    claim([done](const std::optional<CloudError>& failed) {
        if (!done)
            return;
        // A claim that failed while the device counted as active leaves it active, so there is no
        // reason to show.
        if (!failed || isActive()) {
            done(std::nullopt);
            return;
        }
        const AppLocalizations& t = AppLocale::texts();
        // Why the account is still the other device's, in the words that say what helps.
        if (failed->sessionEnded())
            done(t.acctSyncLoginRequired());
        else if (failed->kind == CloudError::Kind::server)
            done(t.acctSyncErrGeneric(failed->message));
        else
            done(t.acctSomethingWentWrong());
    });
}

void SessionService::claim(std::function<void(const std::optional<CloudError>&)> done)
{
    BackendClient& client = BackendClient::current();
    const auto user = client.isInitialized() ? client.sessionUser() : std::nullopt;
    // Without a client or a signed-in user there is nothing to claim: `done` runs before claim()
    // returns and gets no error.
    if (!user) {
        if (done)
            done(std::nullopt);
        return;
    }
    const QString id = deviceId();
    const QString userId = user->id;
    // Set before the request leaves, so that whenClaimed() calls made meanwhile queue behind this
    // claim instead of starting a second one.
    instance().claimingUser_ = userId;
    const QJsonObject row{{QStringLiteral("user_id"), userId},
                          {QStringLiteral("device_id"), id},
                          {QStringLiteral("device_label"), QString::fromLatin1(kDeviceLabel)},
                          {QStringLiteral("updated_at"), Clock::nowUtc().toIso()}};
    // The upsert is keyed on `user_id`: an account has one row, and a later claim replaces the
    // device id of an earlier one. That change of the row is what the other device hears.
    client.from(QStringLiteral("active_sessions"))
        .upsert({row}, QStringLiteral("user_id"), [userId, id, done](CloudResult<QJsonArray> r) {
            if (!r.ok())
                ConsoleLog::write(QStringLiteral("Sessione: registrazione del dispositivo non riuscita: ") + r.error().message);
            SessionService& self = instance();
            // A device that cannot reach the backend counts as the active one, unless it
            // knows another device holds the account: a claim that failed did not take it
            // back, and the device stays read-only with its banner.
            const bool keptElsewhere = !r.ok() && !self.active_;
            if (!keptElsewhere)
                self.setActive(true);
            // Listening starts after a failed claim too, so that a later change of holder still
            // reaches this device.
            self.subscribe(userId, id);
            // stop() clears `claimingUser_` and a claim for another user replaces it; an answer
            // that comes after either must not mark its own user as claimed.
            if (self.claimingUser_ == userId) {
                if (!keptElsewhere)
                    self.claimedUser_ = userId;
                self.claimingUser_.reset();
            }
            if (done)
                done(r.ok() ? std::nullopt : std::optional<CloudError>(r.error()));
            // The waiters run after a failed claim as well, so none is left hanging. The list is
            // emptied first: a waiter that calls whenClaimed() again adds to the new list, not to
            // the one being walked.
            for (const auto& waiting : std::exchange(self.afterClaim_, {}))
                waiting();
        });
}

void SessionService::whenClaimed(std::function<void()> done)
{
    BackendClient& client = BackendClient::current();
    const auto user = client.isInitialized() ? client.sessionUser() : std::nullopt;
    SessionService& self = instance();
    // With nobody signed in there is no claim to wait for, so `done` runs at once and has to cope
    // with the absent user itself.
    if (!user || self.claimedUser_ == user->id) {
        done();
        return;
    }
    // Queued before start(), so that the answer to that claim finds it in the list. A claim
    // already on its way for this user is joined rather than repeated.
    self.afterClaim_.append(std::move(done));
    if (self.claimingUser_ != user->id)
        start();
}

bool SessionService::refusedAsTakenOver(const CloudError& error)
{
    // Both the kind and the text must match: a lost connection says nothing about who holds the
    // account and must not turn the device read-only.
    if (error.kind != CloudError::Kind::server || !error.message.contains(QLatin1String("SESSION_TAKEN_OVER")))
        return false;
    instance().setActive(false);
    return true;
}

std::optional<QString> SessionService::takenOverAnswer(const CloudError& error)
{
    // The check also marks this device inactive when it matches, so calling this for the text
    // alone still changes the state.
    if (!refusedAsTakenOver(error))
        return std::nullopt;
    return takenOverText();
}

QString SessionService::takenOverText()
{
    return takenOverText(AppLocale::texts());
}

QString SessionService::takenOverText(const AppLocalizations& texts)
{
    return texts.mainOtherDeviceBanner();
}

void SessionService::subscribe(const QString& userId, const QString& deviceId)
{
    BackendClient& client = BackendClient::current();
    if (!client.isInitialized())
        return;
    // The previous channel is left first, or its handler would go on comparing holders for the
    // earlier claim.
    if (channel_)
        channel_->unsubscribe();
    const QString name = QStringLiteral("active_session_") + userId;
    RealtimeChannel* channel = client.realtime().channel(name);
    // A channel of that name still held is left and joined anew with this device's id.
    if (channel->state() != RealtimeChannel::State::closed) {
        channel->unsubscribe();
        channel = client.realtime().channel(name);
    }
    channel->onChange(ChangeBinding::on(QStringLiteral("active_sessions")).whereEquals(QStringLiteral("user_id"), userId),
                      [deviceId](const RealtimeChange& change) {
                          // A deletion carries no new row and changes nothing.
                          const QJsonValue holder = change.newRecord.value(QStringLiteral("device_id"));
                          if (!holder.isString())
                              return;
                          // Counted so that a read of the row already on its way can tell that it
                          // was overtaken.
                          ++instance().claimsHeard_;
                          instance().setActive(holder.toString() == deviceId);
                      });
    // A claim made while the connection was down never travels: once joined again, the row
    // itself says which device holds the account. (The first join follows this device's own
    // claim, which the row holds.)
    auto joinedBefore = std::make_shared<bool>(false);
    // The channel is also the context object, so Qt drops the connection when the channel is
    // destroyed. The flag sits behind a shared pointer because the handler is a const lambda and
    // the value must last from one join to the next.
    QObject::connect(channel, &RealtimeChannel::stateChanged, channel, [channel, userId, deviceId, joinedBefore](RealtimeChannel::State state) {
        SessionService& self = instance();
        if (state != RealtimeChannel::State::joined || self.channel_ != channel)
            return;
        // std::exchange returns the old value: the first join gets false and stops here, the
        // second gets true and reads the row.
        if (!std::exchange(*joinedBefore, true))
            return;
        const int heard = self.claimsHeard_;
        BackendClient::current()
            .from(QStringLiteral("active_sessions"))
            .select(QStringLiteral("device_id"))
            .eq(QStringLiteral("user_id"), userId)
            .fetchFirst([deviceId, heard](CloudResult<std::optional<QJsonObject>> r) {
                SessionService& self = instance();
                // Example: `heard` is 3 when the read leaves, and a claim arriving before the
                // answer makes the counter 4. The answer may name the earlier holder, so it is
                // dropped. A failed read or an absent row leaves the state alone too.
                if (!r.ok() || !r.value() || self.claimsHeard_ != heard)
                    return;
                const QJsonValue holder = r.value()->value(QStringLiteral("device_id"));
                if (holder.isString())
                    self.setActive(holder.toString() == deviceId);
            });
    });
    channel->subscribe();
    channel_ = channel;
}

void SessionService::stop()
{
    SessionService& self = instance();
    if (self.channel_)
        self.channel_->unsubscribe();
    self.channel_ = nullptr;
    // The next sign-in claims the account again before it writes.
    self.claimedUser_.reset();
    self.claimingUser_.reset();
    // Comes last, so that listeners of the signal find the channel and the claims already cleared.
    self.setActive(true);
}

void SessionService::resetForTests()
{
    SessionService& self = instance();
    self.channel_ = nullptr;
    self.deviceId_.reset();
    self.active_ = true;
    ReadOnlyMode::setAccountElsewhere(false);
    self.claimedUser_.reset();
    self.claimingUser_.reset();
    self.afterClaim_.clear();
    lastPresence().reset();
}

void PresenceService::touch(bool force)
{
    BackendClient& client = BackendClient::current();
    if (!client.isInitialized() || !client.sessionUser())
        return;
    const qint64 now = Clock::nowMicros();
    // Example: after a ping at second 10, an unforced touch at second 25 is dropped (15,000,000 is
    // below 30,000,000), while one at second 40 goes out, as the difference then equals the limit.
    if (!force && lastPresence() && now - *lastPresence() < kThrottleMicros)
        return;
    // Set before the call, so touches started meanwhile are throttled.
    lastPresence() = now;
    client.rpc(QStringLiteral("touch_presence"),
               QJsonObject{{QStringLiteral("p_platform"), QString::fromLatin1(SessionService::kDeviceLabel)},
                           {QStringLiteral("p_version"), AppVersion::current()}},
               [now](CloudResult<QJsonValue> r) {
                   if (r.ok())
                       return;
                   // The stamp is taken back only while it is still this ping's own: a later
                   // forced touch has set another, which must go on throttling.
                   ConsoleLog::write(QStringLiteral("Presenza: invio non riuscito: ") + r.error().message);
                   // The next touch goes through, whatever its force.
                   if (lastPresence() == now)
                       lastPresence().reset();
               });
}

void PresenceService::resetForTests()
{
    lastPresence().reset();
}
