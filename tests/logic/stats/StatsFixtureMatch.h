/*
 * Builds one fixed match from a script of actions and hands out its set numbers, as shared input
 * for the engine and renderer tests. Each call returns a new match by value, so tests share no
 * state. The expected figures in those tests are literals worked out from this script: changing an
 * action, a score or the notes means recounting them.
 */
#pragma once

#include "models/Match.h"

#include <utility>

// A small scouted match whose figures were worked out by hand (see StatsEngineTest).
//
// Roster: 7 Mario Rossi (id 1, captain), 10 Luca Bianchi (id 2), 3 Anna Verdi (id 3,
// no actions). Sets: 1 (25-20), 2 (18-25, with notes), 3 (0-0, no actions).
//
// Set 1  Rossi:   serve # + =, attack # # =, reception +
//        Bianchi: reception # / =, attack -, block # =, serve !
// Set 2  Rossi:   serve #, attack / +
//        Bianchi: serve - =, reception ! -
namespace statsfixture {

// These ids link a scripted action to its player and are separate from the shirt numbers.
inline constexpr qint64 kRossi = 1;
inline constexpr qint64 kBianchi = 2;
inline constexpr qint64 kVerdi = 3;

inline Match match()
{
    Match m;
    m.ourTeamName = QStringLiteral("Volley KELM");
    m.opponentName = QStringLiteral("Olimpia");
    m.date = DateTime::fromParts(2025, 11, 8, 18, 0);
    m.players.emplace_back(kRossi, QStringLiteral("Mario Rossi"), 7);
    m.players.emplace_back(kBianchi, QStringLiteral("Luca Bianchi"), 10);
    m.players.emplace_back(kVerdi, QStringLiteral("Anna Verdi"), 3);
    m.sets.push_back(MatchSet { 1, 25, 20, std::nullopt });
    // The only set with notes, which makes its section taller than the others in the renderer
    // tests.
    m.sets.push_back(MatchSet { 2, 18, 25, QStringLiteral("Rotazione 3 in difficoltà\nseconda riga") });
    // Stays without points and actions so that tests can see an unplayed set being left out.
    m.sets.push_back(MatchSet { 3, 0, 0, std::nullopt });

    using S = Skill;
    using E = Evaluation;
    const std::tuple<qint64, int, S, E> script[] = {
        { kRossi, 1, S::serve, E::perfect },
        { kBianchi, 1, S::reception, E::perfect },
        { kRossi, 1, S::serve, E::plus },
        { kBianchi, 1, S::reception, E::slash },
        { kRossi, 1, S::serve, E::error },
        { kBianchi, 1, S::reception, E::error },
        { kRossi, 1, S::attack, E::perfect },
        { kBianchi, 1, S::attack, E::minus },
        { kRossi, 1, S::attack, E::perfect },
        { kBianchi, 1, S::block, E::perfect },
        { kRossi, 1, S::attack, E::error },
        { kBianchi, 1, S::block, E::error },
        { kRossi, 1, S::reception, E::plus },
        { kBianchi, 1, S::serve, E::neutral },
        { kRossi, 2, S::serve, E::perfect },
        { kBianchi, 2, S::serve, E::minus },
        { kRossi, 2, S::attack, E::slash },
        { kBianchi, 2, S::serve, E::error },
        { kRossi, 2, S::attack, E::plus },
        { kBianchi, 2, S::reception, E::neutral },
        { kBianchi, 2, S::reception, E::minus },
    };
    // Each action comes 20 seconds after the one before, the first at 18:00:20 and the last of the
    // 21 at 18:07:00, so the times keep the order of the script.
    DateTime t = m.date;
    for (const auto& [player, set, skill, rating] : script) {
        t = t.addSecs(20);
        VolleyballAction a;
        a.skill = skill;
        a.evaluation = rating;
        a.timestamp = t;
        a.playerId = player;
        a.setId = set;
        m.addAction(a);
    }
    return m;
}

// Returns 1, 2, 3 in stored order, with the unplayed set 3 included; leaving it out is up to the
// callee.
inline std::vector<int> setNumbers(const Match& m)
{
    std::vector<int> out;
    for (const MatchSet& s : m.sets)
        out.push_back(s.setNumber);
    return out;
}

} // namespace statsfixture
