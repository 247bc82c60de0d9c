#pragma once

#include "core/MatchEnums.h"
#include "models/GenericEvent.h"
#include "models/VolleyballAction.h"

#include <QtGlobal>
#include <optional>

// What the action list is asked to show: each filter is off while empty. Point
// events listen only to the set filter, and only while they are shown at all.
struct ActionListFilter {
    std::optional<int> setNumber;
    std::optional<qint64> playerId;
    std::optional<Skill> skill;
    std::optional<Evaluation> rating;
    std::optional<int> rotation; // rotation index 0..5
    bool showGenericPoints = false;

    // An action without a rotation index never passes an active rotation filter.
    bool matches(const VolleyballAction& action) const;
    bool matches(const GenericEvent& event) const;
    bool anyActive() const { return setNumber || playerId || skill || rating || rotation; }

    bool operator==(const ActionListFilter&) const = default;
};
