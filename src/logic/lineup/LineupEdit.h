#pragma once

#include "models/Lineup.h"

struct Match;

// Storing a lineup the editor answered for a set.
class LineupEdit {
public:
    // The lineup the set keeps: the edited starting six, first serve, liberos and
    // setter, with the substitutions and the manual rotation the set already had.
    // Editing mid-set thus corrects the start without losing who came on after how
    // many rallies, and the current rotation stays where it was (unless the first
    // serve itself was corrected, which changes the side-outs counted since).
    static Lineup keepingSetHistory(const Lineup* existing, Lineup edited);

    // Replaces every lineup of the set with `lineup`, appended at the end of the list.
    static void store(Match& match, Lineup lineup);
};
