#pragma once

#include "core/Json.h"
#include "logic/collab/ProposalTarget.h"

#include <QString>
#include <optional>

class AppLocalizations;
struct Match;
struct ScheduleEvent;
struct TeamPlayer;

// The short text of a proposal's value (current, proposed or local) as cards,
// confirmations and the suggest sheets show it, in the catalog's language.
QString formatProposalValue(const AppLocalizations& t, const std::optional<ProposalTarget>& target, const Json& value);

// Whether a date-time chosen with the pickers, which stop at the minute, names the same
// minute as the current value: a stored time with seconds is not a change when the
// pickers are left as they opened. Values that are not both date-times compare as
// ProposalApplier::same does.
bool sameToTheMinute(const Json& proposed, const Json& current);

// What a proposal changes, named the same way by the suggest sheets and the proposal
// cards: "#7 Anna Neri", "Volley Test - Lupi", an event's title or else its day.
QString proposalSubject(const Match& match);
QString proposalSubject(const TeamPlayer& player);
QString proposalSubject(const AppLocalizations& t, const ScheduleEvent& event);
