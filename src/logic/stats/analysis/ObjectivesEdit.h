#pragma once

#include "logic/persistence/WriteResult.h"
#include "models/MatchObjectives.h"

#include <optional>

struct Match;

// Confirmed targets from the editor, applied to the open match and stored.
//
// The match keeps its own targets in memory whatever the stores answer, so the open
// screen shows what was confirmed; what the stores answered is returned so that the
// screen says it when a save was refused or failed.
struct ObjectivesEdit {
    MatchObjectives values;
    bool saveAsTeamDefault = false;
    // The synthetic match of combined statistics: it has no row and no team, so it
    // is changed in memory only.
    bool aggregate = false;

    struct [[nodiscard]] Outcome {
        bool applied = false;                     // the match now has these targets
        std::optional<WriteResult> matchSave;     // none when not attempted
        std::optional<WriteResult> defaultSave;   // none when not asked for

        // Something asked for was not stored.
        bool anyNotSaved() const;
    };

    // Nothing changes while the active team is a read-only copy. The team default is
    // written only for a match with a team and never in demo or read-only mode.
    Outcome commit(Match& match) const;
};
