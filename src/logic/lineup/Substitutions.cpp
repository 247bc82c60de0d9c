/*
 * Lists who can be exchanged in a set and records the exchange in its lineup. Both operations
 * start from the court situation, which gives the lineup and its present rotation, and both work
 * on rotation players: record translates a libero into the player it covers before it substitutes.
 */
#include "logic/lineup/Substitutions.h"

#include "logic/rules/MatchRules.h"
#include "logic/scouting/CourtSituation.h"
#include "models/Match.h"

#include <algorithm>

Substitutions::Choices Substitutions::choicesOf(const Match& match, int setNumber)
{
    Choices choices;
    const CourtSituation court = CourtSituation::of(match, setNumber);
    if (!court.hasLineup())
        return choices;
    const Lineup& lineup = *court.lineup;
    for (qint64 id : lineup.rotatedZones(court.rotation))
        if (const Player* player = match.playerById(id))
            choices.onCourt.push_back(player);
    // The bench test needs only membership, so the order of these six does not matter, unlike the
    // rotated list above.
    const std::vector<qint64> six = lineup.onCourt();
    for (const Player& player : match.players) {
        const bool onCourt = std::find(six.begin(), six.end(), player.id) != six.end();
        const bool libero = std::any_of(
            lineup.liberos.begin(), lineup.liberos.end(), [&](const LiberoSlot& slot) { return slot.id == player.id; });
        if (!onCourt && !libero)
            choices.bench.push_back(&player);
    }
    return choices;
}

Substitutions::Outcome Substitutions::record(Match& match, int setNumber, qint64 out, qint64 in)
{
    Outcome outcome;
    const CourtSituation court = CourtSituation::of(match, setNumber);
    if (!court.hasLineup())
        return outcome;
    const std::vector<qint64> six = court.lineup->onCourt();
    if (std::find(six.begin(), six.end(), out) == six.end()) {
        // A libero standing in: the substitution is of the player it replaced.
        const std::vector<qint64> zones = court.zones();
        // The two lists match by position: a libero at index 4 of the zones covers the player at
        // index 4 of the rotated six. The size check keeps the index within range.
        const std::vector<qint64> rotated = court.lineup->rotatedZones(court.rotation);
        const auto it = std::find(zones.begin(), zones.end(), out);
        if (it != zones.end() && rotated.size() == zones.size())
            out = rotated[size_t(it - zones.begin())];
    }
    // The number of points won so far places the substitution: after 12 rallies it is stored with
    // 12.
    outcome.at = int(setPointWinners(match, setNumber).size());
    Lineup* lineup = match.lineupOfSet(setNumber);
    outcome.recorded = lineup->substitute(out, in, outcome.at);
    outcome.out = out;
    outcome.count = int(lineup->subs.size());
    return outcome;
}
