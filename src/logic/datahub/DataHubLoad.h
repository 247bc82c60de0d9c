#pragma once

#include "logic/datahub/DataHubSummary.h"

#include <QList>
#include <QString>
#include <optional>

// One load of the data hub: the summary of every match plus what its sections read
// from the other stores (all teams, guest copies included, in stored order).
struct DataHubLoad {
    DataHubSummary summary;
    QList<TeamProfile> teams;
    std::optional<QString> activeTeamId;
    int sheetCount = 0; // training sheets of every team
    int catalogCount = 0; // catalog exercises

    // Reads the match database, the active team, the calendar, the sheets, the
    // catalog and the teams, in this order. The stores never throw for unreadable
    // data: a list read only in part comes back shorter and is counted as it is.
    static DataHubLoad fromStores();
};
