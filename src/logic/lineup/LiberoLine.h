#pragma once

#include <QtGlobal>
#include <optional>

struct Match;
struct Player;

// The libero row of the lineup bar: the set's (first) libero and whether a libero
// stands in a zone in the present rotation and serving side. The libero leaves
// and returns as the rotation brings the players it covers to the back row.
struct LiberoLine {
    qint64 liberoId = 0; // the libero of the lineup's first slot
    const Player* libero = nullptr; // nullptr when that id is not a player of the match
    bool onCourt = false; // the libero of any slot stands in a zone now

    // Nothing for a match scouted afterwards, a set without a lineup or a lineup
    // without a libero.
    static std::optional<LiberoLine> of(const Match& match, int setNumber);
};
