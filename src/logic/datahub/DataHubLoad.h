#pragma once

#include "logic/datahub/DataHubSummary.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QObject;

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
    // The same load on a worker thread, the matches counted one at a time after the
    // other stores: `done` is called once on the
    // thread of `context`, never after `context` is destroyed. In demo mode, or when
    // the interface could not open the archive, the answer comes at once from
    // fromStores; so it does when the worker cannot read the file.
    static void start(QObject* context, std::function<void(DataHubLoad)> done);
};
