#pragma once

#include "core/MatchEnums.h"

#include <QString>
#include <optional>

struct Match;

// A correction of one player's count of one skill and rating in one set: the
// match is changed so that it holds exactly the typed number of such actions
// (the newest surplus ones are removed, bare actions stamped now are added) and is
// then saved whole. The whole-match figures are never edited, so a set is required.
struct ManualCountEdit {
    static constexpr int kMaxDigits = 3;
    static constexpr int kMaxCount = 999;

    qint64 playerId = 0;
    Skill skill = Skill::serve;
    Evaluation rating = Evaluation::perfect;
    int setNumber = 1;

    // What the count field holds when submitted: one to three ASCII digits ("007"
    // is 7). Nothing for empty or any other text, which leaves the editor open.
    static std::optional<int> parseCount(const QString& typed);

    // Sets the player's count (Player::setManualCount) and rebuilds the match's list
    // of all actions. False, with nothing changed, when the match has no such player
    // or the count is outside 0..999.
    bool applyTo(Match& match, int count) const;

    enum class [[nodiscard]] Outcome {
        saved, // changed in memory and stored (or, in demo mode, only in memory)
        refused, // the active team is a read-only copy: nothing changed
        saveFailed, // changed in memory, but the store could not write it
        invalid, // no such player or a count outside 0..999: nothing changed
    };
    // Applies the count and saves the whole match with DatabaseManager::saveMatch.
    // Read-only mode is checked first, so a correction never changes a copy that
    // cannot be stored.
    Outcome commit(Match& match, int count) const;
};
