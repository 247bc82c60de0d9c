#pragma once

#include "core/DateTime.h"
#include "models/Match.h"

#include <QStringList>
#include <vector>

// A small official match for the scouting tests: five sets still 0-0, nine players (shirts 1..9; 3 and 6 are
// middles, 9 the libero, 7 and 8 on the bench once a lineup exists) and helpers
// that record touches and points one second apart, as a scout would.
class ScoutingMatchBuilder {
public:
    ScoutingMatchBuilder()
    {
        match.ourTeamName = QStringLiteral("Volley KELM");
        match.opponentName = QStringLiteral("Opponents");
        match.date = DateTime::fromParts(2025, 11, 14, 20, 30);
        for (int set = 1; set <= 5; ++set)
            match.sets.push_back(MatchSet{set, 0, 0, std::nullopt});
        for (qint64 id = 1; id <= 9; ++id) {
            QStringList roles;
            if (id == 3 || id == 6)
                roles << QStringLiteral("Centrale");
            if (id == 9)
                roles << QStringLiteral("Libero");
            match.players.emplace_back(id, QStringLiteral("Player %1").arg(id), int(id) * 2 + 1, roles);
        }
    }

    DateTime next() { return match.date.addSecs(++seconds); }

    ActionPtr act(int set, Skill skill, Evaluation evaluation, qint64 player = 1)
    {
        VolleyballAction a;
        a.skill = skill;
        a.evaluation = evaluation;
        a.playerId = player;
        a.setId = set;
        a.timestamp = next();
        return match.addAction(a);
    }

    void point(int set, GenericKind kind) { match.genericEvents.push_back(GenericEvent{kind, next(), set, std::nullopt}); }

    // Rallies won by the user's team (kills) and lost (opponent points).
    void won(int set, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            act(set, Skill::attack, Evaluation::perfect, 2);
    }
    void lost(int set, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            point(set, GenericKind::oppPoint);
    }

    Lineup& lineup(int set, bool firstServe = true, int manualRotation = 0)
    {
        match.liveScouting = true;
        Lineup l;
        l.setId = set;
        l.start = {1, 2, 3, 4, 5, 6};
        l.firstServe = firstServe;
        l.manualRotation = manualRotation;
        match.lineups.push_back(l);
        return match.lineups.back();
    }

    Match match;
    int seconds = 0;
};
