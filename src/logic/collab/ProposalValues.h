#pragma once

#include "core/Json.h"
#include "logic/collab/ProposalTarget.h"

#include <QString>
#include <optional>

class AppLocalizations;

// The short text of a proposal's value (current, proposed or local) as cards,
// confirmations and the suggest sheets show it, in the catalog's language.
QString formatProposalValue(const AppLocalizations& t, const std::optional<ProposalTarget>& target, const Json& value);
