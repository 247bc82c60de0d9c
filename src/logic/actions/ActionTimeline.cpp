/*
 * Merges a match's actions and point events into one list, newest first, and works out which
 * choices the list's filters can offer. The viewer's visibility is checked before the items are
 * read, so a viewer who may not see actions gets empty results from the functions that take it.
 * The choices come from the whole match, not from the filtered list, so an active filter does not
 * shrink them.
 */
#include "logic/actions/ActionTimeline.h"

#include "logic/persistence/ReadOnlyMode.h"

#include <algorithm>
#include <set>

ActionVisibility ActionVisibility::current()
{
    return { ReadOnlyMode::viewerOnly(), ReadOnlyMode::seeActions() };
}

std::vector<ActionListItem> ActionTimeline::build(
    const Match& match, const ActionListFilter& filter, const ActionVisibility& visibility)
{
    std::vector<ActionListItem> items;
    if (visibility.hidesEverything())
        return items;
    for (const ActionPtr& action : match.allActions) {
        // Null entries in allActions are skipped, here and in the loops below.
        if (action && filter.matches(*action))
            items.push_back({ action, std::nullopt });
    }
    for (const GenericEvent& event : match.genericEvents) {
        if (filter.matches(event))
            items.push_back({ nullptr, event });
    }
    // The sort is stable, so items with equal timestamps keep the order they were added in:
    // actions before point events, each in the match's own order.
    std::stable_sort(items.begin(), items.end(),
        [](const ActionListItem& a, const ActionListItem& b) { return a.timestamp() > b.timestamp(); });
    return items;
}

bool ActionTimeline::holdsAnyItem(const Match& match, const ActionVisibility& visibility)
{
    return !visibility.hidesEverything() && (!match.allActions.empty() || !match.genericEvents.empty());
}

bool ActionTimeline::holdsGenericPoints(const Match& match, const ActionVisibility& visibility)
{
    return !visibility.hidesEverything() && !match.genericEvents.empty();
}

std::vector<int> ActionTimeline::setChoices(
    const Match& match, bool withGenericPoints, const ActionVisibility& visibility)
{
    if (visibility.hidesEverything())
        return {};
    // The set drops duplicates and sorts upwards: actions from sets 2, 1 and 2 give 1, 2.
    std::set<int> sets;
    for (const ActionPtr& action : match.allActions) {
        if (action)
            sets.insert(action->setId);
    }
    if (withGenericPoints) {
        for (const GenericEvent& event : match.genericEvents)
            sets.insert(event.setId);
    }
    return { sets.begin(), sets.end() };
}

std::vector<qint64> ActionTimeline::playerChoices(const Match& match)
{
    // Taken from the roster in its stored order, so a player without any action is offered too.
    std::vector<qint64> ids;
    for (const Player& player : match.players)
        ids.push_back(player.id);
    return ids;
}

std::vector<int> ActionTimeline::rotationsPresent(const Match& match, const ActionVisibility& visibility)
{
    if (visibility.hidesEverything())
        return {};
    std::set<int> rotations;
    for (const ActionPtr& action : match.allActions) {
        // Tests that an index is present, so rotation index 0 is kept.
        if (action && action->rotationIndex)
            rotations.insert(*action->rotationIndex);
    }
    return { rotations.begin(), rotations.end() };
}
