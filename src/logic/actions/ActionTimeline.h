#pragma once

#include "logic/actions/ActionListFilter.h"
#include "models/Match.h"

#include <optional>
#include <vector>

// Who is looking at the list. A viewer of a followed team without the right to see
// actions is shown none of them: a copy of the match on the device is no reason to
// show what the team keeps from its followers.
struct ActionVisibility {
    bool viewerOnly = false;
    bool seeActions = true;

    bool hidesEverything() const { return viewerOnly && !seeActions; }
    // The process-wide read-only state as the screens see it now.
    static ActionVisibility current();
};

// One row of the action list: an action (shared with the match) or a copy of a
// point event (point events are values; equal ones are interchangeable).
struct ActionListItem {
    ActionPtr action;
    std::optional<GenericEvent> generic;

    bool isAction() const { return bool(action); }
    DateTime timestamp() const { return action ? action->timestamp : generic->timestamp; }
    int setNumber() const { return action ? action->setId : generic->setId; }
    std::optional<int> videoSeconds() const { return action ? action->videoSeconds : generic->videoSeconds; }
};

// The action list's content and its filter choices, worked out from the match on
// every call: nothing is cached, so a correction shows at once.
class ActionTimeline {
public:
    // The matching actions and (while shown) point events, newest first.
    static std::vector<ActionListItem> build(
        const Match& match, const ActionListFilter& filter, const ActionVisibility& visibility);

    // The match holds something the viewer may see (tells "nothing recorded" from
    // "nothing matches the filters").
    static bool holdsAnyItem(const Match& match, const ActionVisibility& visibility);
    static bool holdsGenericPoints(const Match& match, const ActionVisibility& visibility);

    // The distinct set numbers of the actions, joined by those of the point events
    // while these are shown, ascending.
    static std::vector<int> setChoices(const Match& match, bool withGenericPoints, const ActionVisibility& visibility);
    // The match's player ids in roster order.
    static std::vector<qint64> playerChoices(const Match& match);
    // The distinct rotation indexes of all actions (every set, no filter), ascending.
    static std::vector<int> rotationsPresent(const Match& match, const ActionVisibility& visibility);
};
