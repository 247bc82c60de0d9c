/*
 * Merges an edited lineup with the history its set already has, and puts a lineup into the match
 * in place of those with the same set number.
 */
#include "logic/lineup/LineupEdit.h"

#include "models/Match.h"

#include <algorithm>

Lineup LineupEdit::keepingSetHistory(const Lineup* existing, Lineup edited)
{
    if (existing) {
        edited.subs = existing->subs;
        edited.manualRotation = existing->manualRotation;
    }
    return edited;
}

void LineupEdit::store(Match& match, Lineup lineup)
{
    const int set = lineup.setId;
    auto& lineups = match.lineups;
    lineups.erase(std::remove_if(lineups.begin(), lineups.end(), [set](const Lineup& l) { return l.setId == set; }),
        lineups.end());
    lineups.push_back(std::move(lineup));
}
