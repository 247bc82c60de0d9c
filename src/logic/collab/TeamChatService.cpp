/*
 * Loads, sends, deletes and counts one online team's chat lines through the backend client, and
 * keeps a read mark per team in the device's preferences. load, send, remove and unreadCount first
 * check that the client is initialized; if it is not, they answer through the callback before
 * returning. Backend errors of the first three become one localized text in messageFor. markRead
 * and unreadCount meet only in the stored mark: the first writes it in milliseconds, the second
 * asks the server for rows created after it.
 */
#include "logic/collab/TeamChatService.h"

#include "core/DateTime.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/collab/CollabRows.h"
#include "logic/cloud/CloudAccess.h"
#include "logic/cloud/SessionService.h"
#include "platform/ConsoleLog.h"
#include "platform/PreferenceStore.h"
#include "platform/cloud/BackendClient.h"

#include <QPointer>

namespace {

// Both the reader and the writer of the mark must build the key here; another prefix would orphan
// the marks already stored.
QString readKey(const QString& onlineTeamId)
{
    return QLatin1String(TeamChatService::kLastReadPrefix) + onlineTeamId;
}

} // namespace

TeamChatService::TeamChatService() : client_(&BackendClient::current()) {}

// Only the address is kept, so the client must outlive the service.
TeamChatService::TeamChatService(BackendClient& client) : client_(&client) {}

std::optional<QString> TeamChatService::currentUserId() const
{
    return cloudaccess::userId(*client_);
}

QString TeamChatService::messageFor(const CloudError& error, const QString& fallback)
{
    // Checked first, so a takeover answer wins over the codes and the fallback.
    if (const std::optional<QString> takenOver = SessionService::takenOverAnswer(error))
        return *takenOver;
    const AppLocalizations& t = AppLocale::texts();
    const QString& text = error.message;
    // The codes are searched for anywhere in the error text, case-sensitively, and the first match
    // decides.
    if (text.contains(QLatin1String("NOT_ALLOWED")))
        return t.chatErrNotAllowed();
    if (text.contains(QLatin1String("RATE_LIMIT")))
        return t.chatErrRateLimit();
    if (text.contains(QLatin1String("INVALID_BODY")))
        return t.chatErrInvalidBody();
    return fallback;
}

void TeamChatService::load(const QString& onlineTeamId, CollabCallback<QList<TeamMessage>> done) const
{
    if (!client_->isInitialized()) {
        done(CollabResult<QList<TeamMessage>>::failure(AppLocale::texts().chatErrLoadFailed()));
        return;
    }
    // The error mapper reads the catalog when the failure arrives, so its text follows the
    // language in effect then.
    loadNewestTeamRows<TeamMessage>(*client_, QStringLiteral("team_messages"), onlineTeamId, kLoadLimit, QStringLiteral("Chat"),
        [](const CloudError& error) { return messageFor(error, AppLocale::texts().chatErrLoadFailed()); }, std::move(done));
}

void TeamChatService::send(const QString& onlineTeamId, const QString& body, const std::optional<QString>& targetKey,
    const std::optional<QString>& targetLabel, CollabCallback<TeamMessage> done,
    const std::optional<QString>& clientId) const
{
    const AppLocalizations& t = AppLocale::texts();
    // Sending also needs a signed-in user, unlike loading and removing, which check only the
    // client.
    if (!client_->isInitialized() || !currentUserId()) {
        done(CollabResult<TeamMessage>::failure(t.chatErrSendFailed()));
        return;
    }
    const QString trimmed = body.trimmed();
    // Measured after trimming, so outer blanks do not count towards the limit. QString counts
    // UTF-16 units: an emoji outside the basic plane takes two.
    if (trimmed.isEmpty() || trimmed.size() > kMaxBody) {
        done(CollabResult<TeamMessage>::failure(t.chatErrInvalidBody()));
        return;
    }
    QJsonObject parameters;
    parameters.insert(QStringLiteral("p_team"), onlineTeamId);
    parameters.insert(QStringLiteral("p_body"), trimmed);
    parameters.insert(QStringLiteral("p_target_key"), targetKey ? QJsonValue(*targetKey) : QJsonValue(QJsonValue::Null));
    parameters.insert(
        QStringLiteral("p_target_label"), targetLabel ? QJsonValue(*targetLabel) : QJsonValue(QJsonValue::Null));
    // Left out altogether when absent, whereas the two target parameters are sent as explicit
    // nulls.
    if (clientId)
        parameters.insert(QStringLiteral("p_client_id"), *clientId);
    // The handler captures the callback but not the service, so the service may be gone when the
    // answer comes.
    client_->rpc(QStringLiteral("send_message"), parameters, [done](CloudResult<QJsonValue> result) {
        const QString fallback = AppLocale::texts().chatErrSendFailed();
        if (!result) {
            done(CollabResult<TeamMessage>::failure(messageFor(result.error(), fallback)));
            return;
        }
        // Here the call itself succeeded, but a row that cannot be read is still reported as a
        // failed send.
        try {
            done(TeamMessage::fromRow(collab_rows::rowOf(result.value())));
        } catch (const JsonFormatError&) {
            done(CollabResult<TeamMessage>::failure(fallback));
        }
    });
}

void TeamChatService::remove(const QString& messageId, CollabCallback<CollabDone> done) const
{
    if (!client_->isInitialized()) {
        done(CollabResult<CollabDone>::failure(AppLocale::texts().chatErrDeleteFailed()));
        return;
    }
    client_->rpc(QStringLiteral("delete_message"), QJsonObject { { QStringLiteral("p_id"), messageId } },
        [done](CloudResult<QJsonValue> result) {
            if (!result) {
                done(CollabResult<CollabDone>::failure(
                    messageFor(result.error(), AppLocale::texts().chatErrDeleteFailed())));
                return;
            }
            // Success alone counts; the content of the answer is not looked at.
            done(CollabDone {});
        });
}

void TeamChatService::unreadCount(const QString& onlineTeamId, std::function<void(int)> done) const
{
    const std::optional<QString> user = currentUserId();
    if (!client_->isInitialized() || !user) {
        done(0);
        return;
    }
    TableQuery query = client_->from(QStringLiteral("team_messages"));
    // Only the number of rows matters, so just the ids are fetched, and no more than the cap.
    query.select(QStringLiteral("id"))
        .eq(QStringLiteral("team_id"), onlineTeamId)
        .where(RestFilter::neq(QStringLiteral("author_id"), *user))
        .limit(kUnreadCap);
    // Without a stored mark there is no time filter, and all messages matching the author filter
    // count, up to the cap.
    if (const std::optional<qint64> lastRead = Preferences::store().getInt(readKey(onlineTeamId))) {
        // The stored milliseconds go back to microseconds and the comparison is strict. A newest
        // message at 5,000,001 µs is stored as 5001 ms and read back as 5,001,000 µs, so it no
        // longer counts.
        query.where(RestFilter::gt(
            QStringLiteral("created_at"), DateTime::fromMicrosSinceEpoch(*lastRead * 1000, true).toIso()));
    }
    query.fetch([done](CloudResult<QJsonArray> result) { done(result ? int(std::min<qsizetype>(result.value().size(), kUnreadCap)) : 0); });
}

void TeamChatService::markRead(const QString& onlineTeamId, const QList<TeamMessage>& loaded)
{
    // The maximum is searched for, so the order of the list does not matter; -1 survives for an
    // empty list, and then nothing is written.
    qint64 newest = -1;
    for (const TeamMessage& message : loaded)
        newest = std::max(newest, message.createdAt.toMicrosSinceEpoch());
    if (newest < 0)
        return;
    // Milliseconds rounded up: the server keeps microseconds, and the newest message
    // itself must not count as unread.
    const qint64 millis = (newest + 999) / 1000;
    // The mark only moves forward: passing a list of older messages does not make newer ones
    // unread again.
    if (const std::optional<qint64> before = Preferences::store().getInt(readKey(onlineTeamId)); before && *before >= millis)
        return;
    // A failed write leaves the old mark: the badge then counts a little too much.
    (void)Preferences::store().setInt(readKey(onlineTeamId), millis);
}

// The caller owns the returned subscription.
std::unique_ptr<TeamSubscription> TeamChatService::subscribe(const QString& onlineTeamId, std::function<void()> changed) const
{
    return TeamSubscription::open(*client_, QStringLiteral("team_chat_"), QStringLiteral("team_messages"), onlineTeamId,
        std::move(changed));
}
