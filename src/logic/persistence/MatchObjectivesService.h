#pragma once

#include "logic/persistence/WriteResult.h"
#include "models/MatchObjectives.h"

#include <QString>
#include <optional>

// Each team's default match objectives, used when a match has none of its own.
// Unguarded.
class MatchObjectivesService {
public:
    // Nothing when none is stored or the stored text does not read as objectives.
    static std::optional<MatchObjectives> loadTeamDefault(const QString& teamId);
    static WriteResult saveTeamDefault(const QString& teamId, const MatchObjectives& objectives);
};
