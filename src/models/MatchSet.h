#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>

// One set's stored score. `ourScore` belongs to the side named Match::ourTeamName
// and `opponentScore` to Match::opponentName; which of them is the user's team
// follows Match::myTeamIsHome (see Match::scoreFromMySide).
struct MatchSet {
    int setNumber = 1;  // from 1; actions, point events and lineups call it setId
    int ourScore = 0;
    int opponentScore = 0;
    std::optional<QString> notes;

    // Throws JsonFormatError: the three numbers are required JSON integers, `notes`
    // a string or null.
    static MatchSet fromJson(const Json& obj);
    // The three numbers, then `notes` only when set and not empty.
    Json toJson() const;

    bool isZeroZero() const { return ourScore == 0 && opponentScore == 0; }
    bool operator==(const MatchSet&) const = default;
};
