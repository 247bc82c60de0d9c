#pragma once

#include "core/DateTime.h"
#include "models/Match.h"

#include <QString>
#include <vector>

// The combined statistics of several matches: one roster merged by shirt number
// inside a match that is never stored.
class MultiMatchStats {
public:
    // One player per shirt number, sorted by number: the id and name of the first
    // roster player met with that number (matches in order, each roster in order),
    // no roles, and the actions of every player with that number, in match order.
    // The actions are the matches' own objects, read and never changed.
    static std::vector<Player> mergePlayers(const std::vector<Match>& matches);
    // The number of stored sets over all the matches.
    static int setCount(const std::vector<Match>& matches);
    // "TOTALE" against "<N>_PARTITE", dated `now`, with the merged players and no sets.
    static Match syntheticMatch(const std::vector<Match>& matches, const DateTime& now);
    // "Report_Globale_<N>_Partite.xlsx"
    static QString workbookFileName(int matchCount);
};
