/*
 * Derives where the team stands in a set and answers zone and player queries through the set's
 * lineup. of() gathers lineup, rotation, serving side and middles once, and the queries reuse
 * them, so a situation taken before a point does not follow the match afterwards.
 */
#include "logic/scouting/CourtSituation.h"

#include "logic/rules/MatchRules.h"
#include "models/Match.h"

CourtSituation CourtSituation::of(const Match& match, int setNumber)
{
    CourtSituation situation;
    if (!match.liveScouting)
        return situation;
    situation.lineup = match.lineupOfSet(setNumber);
    if (!situation.lineup)
        return situation;
    // Without a rotation state the lineup still counts, at rotation 0 with the own team serving.
    if (const auto state = rotationOfSet(match, setNumber)) {
        situation.rotation = state->rotation;
        situation.weServe = state->weServe;
    }
    situation.middleIds = situation.lineup->middleIds(match.players);
    return situation;
}

int CourtSituation::zoneOf(qint64 playerId) const
{
    return lineup ? lineup->zoneOf(playerId, rotation, middleIds, weServe) : 0;
}

std::vector<qint64> CourtSituation::zones() const
{
    return lineup ? lineup->zonesAt(rotation, middleIds, weServe) : std::vector<qint64>{};
}

std::vector<const Player*> CourtSituation::gridPlayers(const Match& match, bool showFullRoster) const
{
    std::vector<const Player*> out;
    if (!lineup || showFullRoster) {
        // These pointers lead into match.players, so adding or removing players can invalidate
        // them.
        out.reserve(match.players.size());
        for (const auto& player : match.players)
            out.push_back(&player);
        return out;
    }
    for (qint64 id : zones())
        if (const Player* player = match.playerById(id))
            out.push_back(player);
    return out;
}
