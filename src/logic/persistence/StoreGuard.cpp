/*
 * Keeps no state of its own: both answers are computed from the current modes at each call.
 */
#include "logic/persistence/StoreGuard.h"

#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ReadOnlyMode.h"

bool StoreGuard::refusesRecordWrite()
{
    return DemoMode::active() || ReadOnlyMode::blocksWrites();
}

bool StoreGuard::refusesBulkWrite()
{
    return DemoMode::active();
}
