/*
 * Tests list items against the filters, which combine as "and": the first active filter that
 * differs rejects the item.
 */
#include "logic/actions/ActionListFilter.h"

bool ActionListFilter::matches(const VolleyballAction& action) const
{
    if (setNumber && action.setId != *setNumber)
        return false;
    if (playerId && action.playerId != *playerId)
        return false;
    if (skill && action.skill != *skill)
        return false;
    if (rating && action.evaluation != *rating)
        return false;
    // Both sides are optionals, so a missing index differs even from an active filter on rotation
    // 0.
    if (rotation && action.rotationIndex != rotation)
        return false;
    return true;
}

bool ActionListFilter::matches(const GenericEvent& event) const
{
    return showGenericPoints && (!setNumber || event.setId == *setNumber);
}
