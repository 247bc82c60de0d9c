#pragma once

#include "models/Match.h"

#include <string>

// A live-scouted match for the analysis panel, built step by step.
//
// Roster: ids 1..8, shirt numbers 1..8; id 1 is the setter ("Palleggiatore"),
// ids 7 and 8 sit on the bench. Rallies are point events ('W' won, 'L' lost) one
// second apart; shots are serves or attacks with a trajectory.
namespace analysisfixture {

inline constexpr qint64 kSetter = 1;
inline constexpr qint64 kBench = 7;

class MatchBuilder {
public:
    MatchBuilder()
    {
        match.ourTeamName = QStringLiteral("Volley KELM");
        match.opponentName = QStringLiteral("Olimpia Teodora");
        match.date = DateTime::fromParts(2025, 11, 8, 18, 0);
        match.liveScouting = true;
        match.trackTrajectories = true;
        for (qint64 id = 1; id <= 8; ++id) {
            match.players.emplace_back(id, QStringLiteral("Player %1").arg(id), int(id),
                                       id == kSetter ? QStringList{QStringLiteral("Palleggiatore")} : QStringList{});
        }
    }

    // The lineup of a set with the six ids 1..6 in zone order, the setter first.
    Lineup& lineup(int set, bool firstServe, std::optional<qint64> setter = kSetter)
    {
        Lineup l;
        l.setId = set;
        l.start = {1, 2, 3, 4, 5, 6};
        l.firstServe = firstServe;
        l.setterId = setter;
        match.lineups.push_back(l);
        return match.lineups.back();
    }

    void rallies(int set, const std::string& sequence)
    {
        for (char c : sequence) {
            const GenericKind kind = c == 'W' ? GenericKind::ourPoint : GenericKind::oppPoint;
            match.genericEvents.push_back(GenericEvent{kind, next(), set, std::nullopt});
        }
    }

    ActionPtr action(int set, Skill skill, Evaluation rating, qint64 player = 4,
                     std::optional<Trajectory> trajectory = std::nullopt)
    {
        VolleyballAction a;
        a.skill = skill;
        a.evaluation = rating;
        a.playerId = player;
        a.setId = set;
        a.timestamp = next();
        a.trajectory = trajectory;
        return match.addAction(a);
    }

    ActionPtr shot(int set, Skill skill, Evaluation rating, double sx, double sy, double ex, double ey)
    {
        return action(set, skill, rating, 4, Trajectory{sx, sy, ex, ey});
    }

    void score(int set, int ours, int theirs) { match.sets.push_back(MatchSet{set, ours, theirs, std::nullopt}); }

    Match match;

private:
    DateTime next() { return match.date.addSecs(++seconds_); }
    int seconds_ = 0;
};

} // namespace analysisfixture
