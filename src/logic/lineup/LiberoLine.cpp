/*
 * Reads a set's libero from the court situation. There is no result without a lineup or a libero
 * slot.
 */
#include "logic/lineup/LiberoLine.h"

#include "logic/scouting/CourtSituation.h"
#include "models/Match.h"

#include <algorithm>

std::optional<LiberoLine> LiberoLine::of(const Match& match, int setNumber)
{
    const CourtSituation court = CourtSituation::of(match, setNumber);
    if (!court.hasLineup() || court.lineup->liberos.empty())
        return std::nullopt;
    const std::vector<qint64> zones = court.zones();
    LiberoLine line;
    line.liberoId = court.lineup->liberos.front().id;
    line.libero = match.playerById(line.liberoId);
    // The id comes from the first slot, but any slot's libero standing in a zone makes this true.
    line.onCourt = std::any_of(court.lineup->liberos.begin(), court.lineup->liberos.end(),
        [&](const LiberoSlot& slot) { return std::find(zones.begin(), zones.end(), slot.id) != zones.end(); });
    return line;
}
