#pragma once

#include "core/Json.h"
#include "logic/collab/CollabResult.h"
#include "logic/collab/TeamProposal.h"
#include "logic/collab/TeamSubscription.h"
#include "platform/cloud/CloudError.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class BackendClient;

// The client side of a shared team's change proposals: members propose, the owner
// decides, the author may withdraw while pending. The server decides who may do
// what; its refusals come back as the messages below, in the effective language.
// A device that another device took the account from decides nothing.
class TeamProposalService {
public:
    static constexpr int kLoadLimit = 200;

    TeamProposalService();
    explicit TeamProposalService(BackendClient& client);

    // The newest proposals, newest first; unreadable rows are skipped and logged.
    void load(const QString& onlineTeamId, CollabCallback<QList<TeamProposal>> done) const;
    void propose(const Json& currentValue, const QString& label, const std::optional<QString>& note,
        const Json& proposedValue, const ProposalTarget& target, const QString& onlineTeamId,
        CollabCallback<TeamProposal> done) const;
    void decide(const QString& proposalId, ProposalStatus decision, const std::optional<QString>& note,
        CollabCallback<TeamProposal> done) const;
    void withdraw(const QString& proposalId, CollabCallback<TeamProposal> done) const;
    // Asks the server to mark old pending proposals as no longer valid; never fails.
    void expireOld(const QString& onlineTeamId, std::function<void()> done = {}) const;

    std::unique_ptr<TeamSubscription> subscribe(const QString& onlineTeamId, std::function<void()> changed) const;

    static QString messageFor(const CloudError& error, const QString& fallback);

private:
    void decision(const QString& procedure, const QJsonObject& parameters, CollabCallback<TeamProposal> done) const;

    BackendClient* client_;
};
