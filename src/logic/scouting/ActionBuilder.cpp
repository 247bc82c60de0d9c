/*
 * Fills a recorded action from the scout's input, then adds the court position the match gives at
 * the time of the call.
 */
#include "logic/scouting/ActionBuilder.h"

#include "logic/rules/MatchRules.h"
#include "logic/scouting/CourtSituation.h"
#include "models/Match.h"

VolleyballAction ActionBuilder::build(const Match& match, int setNumber, qint64 playerId, Skill skill,
                                      Evaluation evaluation, const DateTime& timestamp)
{
    VolleyballAction action;
    action.skill = skill;
    action.evaluation = evaluation;
    action.playerId = playerId;
    action.setId = setNumber;
    action.timestamp = timestamp;

    const CourtSituation court = CourtSituation::of(match, setNumber);
    if (court.hasLineup()) {
        const int zone = court.zoneOf(playerId);
        // Zone 0 means the player is off court: zone and rotation are then both left at their
        // defaults.
        if (zone != 0) {
            action.zone = zone;
            action.rotationIndex = rotationKey(court.rotation);
        }
    }
    return action;
}
