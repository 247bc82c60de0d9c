#pragma once

#include "logic/scouting/SetEndRule.h"

#include <QString>
#include <optional>
#include <utility>

struct Match;
struct MatchSet;

// Closing a set of a live-scouted match: its derived score goes into the stored set
// (in the stored Home/Away order), its notes are kept, and the scout moves on to
// the next set unless an official match is decided.
class SetClosing {
public:
    // The set a closing writes to: the last entry of the match's sets with that number.
    static MatchSet* storedSet(Match& match, int setNumber);
    static const MatchSet* storedSet(const Match& match, int setNumber);

    // The stored (ourScore, opponentScore) the derived score becomes, or nothing
    // when there is nothing to write: a match scouted afterwards, no such set, a
    // derived 0-0 (never overwrites a typed score) or a stored score that already
    // equals it.
    static std::optional<std::pair<int, int>> scoreToStore(const Match& match, int setNumber);
    // Writes scoreToStore into the set; true when the set changed.
    static bool writeDerivedScore(Match& match, int setNumber);

    // The derived score as the notes sheet shows it, the user's team first: "25–23".
    static QString scoreText(const Match& match, int setNumber);

    // Stores the notes typed for the set, trimmed; an empty text removes them.
    // False when the match has no such set.
    static bool setNotes(Match& match, int setNumber, const QString& typed);

    enum class Next {
        matchOver, // an official match with three set wins for one side: stay on the set
        nextSet, // move on to setNumber + 1
        stay, // the fifth set of an official match without a winner
    };
    struct After {
        Next next = Next::stay;
        SetWins wins; // from the stored scores, the user's team first
    };
    // Where the scout goes once the set was closed through the set-end question.
    static After afterClosing(const Match& match, int setNumber);
};
