#pragma once

#include "core/Json.h"
#include "logic/persistence/WriteResult.h"

// The block of application settings that a backup carries: the chosen language and
// the two scouting switches. Unguarded.
class AppSettingsService {
public:
    // {"language": code or "auto", "scoutingMatrixInput", "scoutingTrajectoryFirst"}
    static Json toJson();
    // Applies what it understands: a supported language code (or "auto" to follow the
    // device) and boolean switches; anything else is ignored.
    static WriteResult fromJson(const Json& block);
};
