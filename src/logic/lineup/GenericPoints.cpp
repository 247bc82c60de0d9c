/*
 * Adds and removes point events directly in the match's list. New events go to the end, so the
 * search for the last one runs backwards from there.
 */
#include "logic/lineup/GenericPoints.h"

#include "models/Match.h"

GenericEvent GenericPoints::add(Match& match, int setNumber, bool forUs, const DateTime& now)
{
    GenericEvent event { forUs ? GenericKind::ourPoint : GenericKind::oppPoint, now, setNumber, std::nullopt };
    match.genericEvents.push_back(event);
    return event;
}

std::optional<GenericEvent> GenericPoints::removeLast(Match& match, int setNumber, bool forUs)
{
    auto& events = match.genericEvents;
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->setId != setNumber || genericKindScoresForUs(it->kind) != forUs)
            continue;
        // Copied first, because erasing destroys the entry that the iterator refers to.
        GenericEvent removed = *it;
        // Exactly this entry goes, not an equal one earlier in the list.
        events.erase(std::next(it).base());
        return removed;
    }
    return std::nullopt;
}
