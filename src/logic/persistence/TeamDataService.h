#pragma once

#include "logic/persistence/WriteResult.h"

#include <QString>

// How much data a team holds, for the question asked before deleting it.
struct TeamDataCounts {
    int events = 0;
    int matches = 0;
    int sheets = 0;

    bool operator==(const TeamDataCounts&) const = default;
};

// Deletes one team together with its matches, calendar events and training sheets.
// Owns no data: every write goes through the stores and their guards.
class TeamDataService {
public:
    static TeamDataCounts counts(const QString& teamId);

    // With `trash` the team and all it holds are first kept as one trash item; when
    // that copy cannot be written nothing is deleted and the result says so. A step
    // that fails stops the deletion and is reported (the steps before it stay done).
    // Refused, changing nothing, in demo mode and while a followed team is active
    // outside a trusted-write scope: deleting only the team record would leave its
    // data behind where nothing can reach it.
    static WriteResult deleteTeamAndData(const QString& teamId, bool trash = false);
};
