#pragma once

#include <optional>
#include <vector>

struct Match;

// Which sets the scout may record into. A set is played when its stored score is
// not 0-0 or a player has an action in it (point events alone do not count). The
// set after the last played one stays open until an official match has a winner
// (three finished sets for one side, MatchScore); a friendly match always keeps the
// next set open.
struct OpenSets {
    int lastPlayedSet = 0;  // 0 when nothing was played
    int lastOpenSet = 1;

    static bool played(const Match& match, int setNumber);
    static OpenSets of(const Match& match);

    // A friendly match gets every missing set from 1 to the last open set, 0-0, so
    // that the selector can offer it (only in memory: the next save writes it).
    // Official matches keep the sets of their set-up. True when sets were added.
    bool appendMissingSets(Match& match) const;

    // The set numbers the selector offers, ascending and without repeats: the
    // match's sets that were played, lie within the open sets or are the current one.
    std::vector<int> selectorSets(const Match& match, int currentSet) const;

    // Where the screen should move when the current set lies beyond the open sets
    // and holds nothing (for instance after undoing everything in it): the last open
    // set, at least 1. Nothing when the current set may stay.
    std::optional<int> correctedCurrentSet(const Match& match, int currentSet) const;

    // Where the screen opens: the first open set that is not finished (MatchScore:
    // the set-end rule, on the score of its touches or on the one stored when it was
    // closed). A set in progress whose running score was stored on leaving is not
    // finished, so the match goes on in it. A decided match opens on its last open
    // set; never below 1.
    int firstUnfinishedSet(const Match& match) const;
};
