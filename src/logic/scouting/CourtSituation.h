#pragma once

#include <QSet>
#include <QtGlobal>
#include <vector>

struct Lineup;
struct Match;
struct Player;

// Where the team stands in one set of a live-scouted match: the set's lineup, the
// rotation reached by side-outs (plus the manual correction), who serves next and
// which middle blockers are on court. Everything the scouting screen needs to place
// a player in a zone, derived again from the match whenever it is asked.
//
// A match scouted afterwards, or a set without a lineup, has no situation: no
// lineup, rotation 0, the own team serving, no middles.
struct CourtSituation {
    const Lineup* lineup = nullptr;  // points into the match; valid until the match's lineups change
    qint64 rotation = 0;             // not reduced modulo 6
    bool weServe = true;
    QSet<qint64> middleIds;

    static CourtSituation of(const Match& match, int setNumber);

    bool hasLineup() const { return lineup != nullptr; }
    // The player's zone 1..6, or 0 without a lineup or when the player is not on
    // court (bench, or replaced by a libero).
    int zoneOf(qint64 playerId) const;
    // The ids in zones 1..6 with liberos in place; empty without a lineup.
    std::vector<qint64> zones() const;

    // The players the screen's strip offers: the whole roster in roster order
    // without a lineup or when the full roster is asked for; otherwise the six on
    // court in zone order (ids that name no match player are left out).
    std::vector<const Player*> gridPlayers(const Match& match, bool showFullRoster) const;
};
