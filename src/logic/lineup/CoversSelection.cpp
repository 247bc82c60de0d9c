/*
 * Keeps the chosen ids in order, under three rules: each is offered, none appears twice, and there
 * are at most two. The constructor and toggle() are the places that add ids, and both check all
 * three.
 */
#include "logic/lineup/CoversSelection.h"

#include <algorithm>

CoversSelection::CoversSelection(const std::vector<qint64>& initial, const std::vector<qint64>& offered)
    : offered_(offered)
{
    for (qint64 id : initial) {
        const bool isOffered = std::find(offered_.begin(), offered_.end(), id) != offered_.end();
        if (isOffered && !isSelected(id) && !isFull())
            selected_.push_back(id);
    }
}

bool CoversSelection::toggle(qint64 id)
{
    const auto it = std::find(selected_.begin(), selected_.end(), id);
    if (it != selected_.end()) {
        selected_.erase(it);
        return true;
    }
    // Releasing is handled above, so a full selection still lets a chosen id go.
    if (isFull() || std::find(offered_.begin(), offered_.end(), id) == offered_.end())
        return false;
    selected_.push_back(id);
    return true;
}

bool CoversSelection::isSelected(qint64 id) const
{
    return std::find(selected_.begin(), selected_.end(), id) != selected_.end();
}

bool CoversSelection::isEnabled(qint64 id) const
{
    return isSelected(id) || !isFull();
}
