#pragma once

#include "core/Json.h"
#include "logic/collab/CollabResult.h"
#include "logic/collab/TeamProposal.h"

#include <QString>
#include <optional>

class AppLocalizations;

enum class ApplyOutcome { ready, applied, alreadyApplied, changedSince, notFound, notApplicable, invalid };

// How a proposal compares with the owner's local data. `current` is the local value
// for ready, alreadyApplied and changedSince, null otherwise.
struct ApplyCheck {
    ApplyOutcome outcome = ApplyOutcome::notApplicable;
    Json current;
};

// Writes an accepted proposal into the owner's local data and publishes the team
// again. Only a proposal about the team under review is ever written: its target
// must name that team's local id, so a proposal sent to one shared team can never
// change (or publish) another of the owner's teams.
class ProposalApplier {
public:
    static ApplyCheck check(const TeamProposal& proposal, const QString& reviewedLocalTeamId);
    // Writes the proposed value after checking it against the field's rules (with
    // `force`, also when the local value changed since the proposal was made). A save
    // that did not land fails with the message for the user, and so does every apply
    // while another device holds the account.
    static CollabResult<ApplyOutcome> apply(
        const TeamProposal& proposal, const QString& reviewedLocalTeamId, bool force = false);
    // Publishes the local team as the online team's shared data. A document without
    // the team is never published: followers would lose everything.
    // It goes out through the shared-team service, as every publication of the account does.
    static void republish(const QString& localTeamId, const QString& onlineTeamId, CollabCallback<CollabDone> done);

    // Which player, match or event the proposal is about, as this device's data name
    // it ("#7 Anna Neri", "Volley Test - Lupi", an event's title or day); nothing when
    // the entity is not here.
    static std::optional<QString> subject(const ProposalTarget& target, const AppLocalizations& t);

    // Numbers within 1e-9 of each other, otherwise equal JSON texts.
    static bool same(const Json& a, const Json& b);
};
