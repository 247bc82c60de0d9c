/*
 * Writes a sheet result onto an action, testing both flights before the first assignment so that a
 * refusal leaves nothing half written.
 */
#include "logic/court/TrajectoryResult.h"

#include "models/VolleyballAction.h"

bool applyTrajectoryResult(VolleyballAction& action, const TrajectoryResult& result)
{
    if ((result.trajectory && !result.trajectory->isFinite()) || (result.trajectory2 && !result.trajectory2->isFinite()))
        return false;
    action.trajectory = result.trajectory;
    action.trajectory2 = result.trajectory2;
    action.serveType = result.serveType;
    action.netTouch = result.netTouch;
    return true;
}
