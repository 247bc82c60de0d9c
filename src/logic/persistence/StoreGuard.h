#pragma once

// Which store writes are refused right now. Demo mode refuses every guarded write;
// read-only mode (a followed team is active) refuses the writes of team data, unless
// a trusted-write scope is open.
class StoreGuard {
public:
    // Saves and deletions of single records: teams, events, sheets, catalog items.
    static bool refusesRecordWrite();
    // Bulk and housekeeping writes (replace all, clear, active team, sort mode).
    static bool refusesBulkWrite();
};
