#pragma once

#include "logic/players/PlayerStatsData.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

class AppLocalizations;

// The active team's season as the player pages read it from the stores: its played
// matches, its calendar and the team. A match archive that cannot be read is an
// error the pages name, not a season without matches.
struct SeasonRecords {
    std::vector<Match> matches;
    QList<ScheduleEvent> events;
    std::optional<TeamProfile> team;
    QString error; // set when the match archive could not be read

    bool ok() const { return error.isEmpty(); }

    static SeasonRecords read(const AppLocalizations& texts);
};

// One player's season from those records.
struct PlayerSeasonLoad {
    std::optional<PlayerStatsData> data;
    QString error; // what the page shows when there is no data

    bool ok() const { return data.has_value(); }

    static PlayerSeasonLoad run(const TeamPlayer& player, const AppLocalizations& texts);
};
