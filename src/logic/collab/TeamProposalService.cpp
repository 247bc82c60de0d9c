/*
 * Carries proposal actions to the backend client and hands each outcome to a callback. propose,
 * decide and withdraw only build parameters; the private decision method sends them and turns the
 * reply into a TeamProposal or a failure text. load and expireOld reach the backend on their own,
 * and subscribe joins the team's shared channel. Errors that users see pass through messageFor.
 * The object holds only a pointer to the client, so the client must still exist whenever a method
 * is called.
 */
#include "logic/collab/TeamProposalService.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/cloud/SessionService.h"
#include "logic/collab/CollabRows.h"
#include "platform/ConsoleLog.h"
#include "platform/cloud/BackendClient.h"

TeamProposalService::TeamProposalService() : client_(&BackendClient::current()) {}

TeamProposalService::TeamProposalService(BackendClient& client) : client_(&client) {}

// Picks the text in a fixed order: a lost account first, then the first code found in the message,
// then the caller's fallback.
QString TeamProposalService::messageFor(const CloudError& error, const QString& fallback)
{
    const AppLocalizations& t = AppLocale::texts();
    // A decision made from a device that lost the account: it is read-only now.
    if (auto takenOver = SessionService::takenOverAnswer(error))
        return *takenOver;
    const QString& text = error.message;
    // Codes are searched as substrings, so INVALID_ stands for a whole family: a message
    // containing INVALID_NOTE gets the proposalErrInvalid text. The first hit wins, so a longer
    // code that contains a listed one has to stand before it.
    const std::pair<const char*, QString> codes[] = {
        { "OWNER_EDITS_DIRECTLY", t.proposalErrOwnerDirect() },
        { "NOT_ALLOWED", t.proposalErrNotAllowed() },
        { "ALREADY_DECIDED", t.proposalErrAlreadyDecided() },
        { "NO_CHANGE", t.proposalErrNoChange() },
        { "TOO_MANY_PENDING", t.proposalErrTooMany() },
        { "RATE_LIMIT", t.proposalErrRate() },
        { "INVALID_", t.proposalErrInvalid() },
    };
    for (const auto& [code, message] : codes) {
        if (text.contains(QLatin1String(code)))
            return message;
    }
    return fallback;
}

void TeamProposalService::load(const QString& onlineTeamId, CollabCallback<QList<TeamProposal>> done) const
{
    if (!client_->isInitialized()) {
        // Reported before load returns, so callers must be ready for the callback to run inside
        // their own call.
        done(CollabResult<QList<TeamProposal>>::failure(AppLocale::texts().proposalErrLoadFailed()));
        return;
    }
    // The fallback text is looked up when an error arrives, not when the load starts.
    loadNewestTeamRows<TeamProposal>(*client_, QStringLiteral("team_proposals"), onlineTeamId, kLoadLimit, QStringLiteral("Proposte"),
        [](const CloudError& error) { return messageFor(error, AppLocale::texts().proposalErrLoadFailed()); }, std::move(done));
}

void TeamProposalService::propose(const Json& currentValue, const QString& label, const std::optional<QString>& note,
    const Json& proposedValue, const ProposalTarget& target, const QString& onlineTeamId,
    CollabCallback<TeamProposal> done) const
{
    // Tested ahead of the JSON conversions below; decision tests it again for decide and withdraw,
    // which do not.
    if (!client_->isInitialized()) {
        done(CollabResult<TeamProposal>::failure(AppLocale::texts().proposalErrFailed()));
        return;
    }
    QJsonObject parameters;
    parameters.insert(QStringLiteral("p_team"), onlineTeamId);
    parameters.insert(QStringLiteral("p_target"), collab_rows::fromJson(target.toJson()));
    parameters.insert(QStringLiteral("p_target_key"), target.key());
    parameters.insert(QStringLiteral("p_current"), collab_rows::fromJson(currentValue));
    parameters.insert(QStringLiteral("p_proposed"), collab_rows::fromJson(proposedValue));
    // A missing note travels as an explicit JSON null, so the key is present either way; a note
    // that is present but empty goes out as an empty string.
    parameters.insert(QStringLiteral("p_note"), note ? QJsonValue(*note) : QJsonValue(QJsonValue::Null));
    parameters.insert(QStringLiteral("p_label"), label);
    parameters.insert(QStringLiteral("p_base_updated_at"), QJsonValue(QJsonValue::Null));
    decision(QStringLiteral("propose_change"), parameters, std::move(done));
}

void TeamProposalService::decide(const QString& proposalId, ProposalStatus decision,
    const std::optional<QString>& note, CollabCallback<TeamProposal> done) const
{
    // A decision is the owner's data changing: only the device that holds the account makes it.
    if (!SessionService::isActive()) {
        done(CollabResult<TeamProposal>::failure(SessionService::takenOverText()));
        return;
    }
    QJsonObject parameters;
    parameters.insert(QStringLiteral("p_id"), proposalId);
    parameters.insert(QStringLiteral("p_decision"), proposal_status::name(decision));
    parameters.insert(QStringLiteral("p_note"), note ? QJsonValue(*note) : QJsonValue(QJsonValue::Null));
    // The parameter named decision hides the method of the same name, hence the explicit this.
    this->decision(QStringLiteral("decide_proposal"), parameters, std::move(done));
}

// Sends the id alone and leaves the check for an initialized client to decision.
void TeamProposalService::withdraw(const QString& proposalId, CollabCallback<TeamProposal> done) const
{
    decision(QStringLiteral("withdraw_proposal"), QJsonObject { { QStringLiteral("p_id"), proposalId } },
        std::move(done));
}

void TeamProposalService::decision(
    const QString& procedure, const QJsonObject& parameters, CollabCallback<TeamProposal> done) const
{
    if (!client_->isInitialized()) {
        done(CollabResult<TeamProposal>::failure(AppLocale::texts().proposalErrFailed()));
        return;
    }
    // The lambda copies done and does not capture this, which works because messageFor is static.
    // The service object may therefore be gone by the time the reply arrives.
    client_->rpc(procedure, parameters, [done](CloudResult<QJsonValue> result) {
        const QString fallback = AppLocale::texts().proposalErrFailed();
        if (!result) {
            done(CollabResult<TeamProposal>::failure(messageFor(result.error(), fallback)));
            return;
        }
        try {
            done(TeamProposal::fromRow(collab_rows::rowOf(result.value())));
        } catch (const JsonFormatError&) {
            // The call itself succeeded here and only its row could not be read, so the change may
            // already be stored on the server although the caller sees a failure.
            done(CollabResult<TeamProposal>::failure(fallback));
        }
    });
}

// Errors are only logged and done runs either way, so a caller can chain the next step, such as a
// load, without handling failure. An empty done is skipped because calling an empty std::function
// throws.
void TeamProposalService::expireOld(const QString& onlineTeamId, std::function<void()> done) const
{
    if (!client_->isInitialized()) {
        if (done)
            done();
        return;
    }
    client_->rpc(QStringLiteral("expire_proposals"), QJsonObject { { QStringLiteral("p_team"), onlineTeamId } },
        [done](CloudResult<QJsonValue> result) {
            if (!result)
                ConsoleLog::write(QStringLiteral("expire_proposals: ") + result.error().message);
            if (done)
                done();
        });
}

// The prefix and the team id form the channel name: team 42 listens on team_proposals_42. The
// result is null for an uninitialized client or an empty id. The caller has to keep the returned
// object, since destroying it ends the notifications.
std::unique_ptr<TeamSubscription> TeamProposalService::subscribe(
    const QString& onlineTeamId, std::function<void()> changed) const
{
    return TeamSubscription::open(*client_, QStringLiteral("team_proposals_"), QStringLiteral("team_proposals"),
        onlineTeamId, std::move(changed));
}
