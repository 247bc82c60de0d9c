#pragma once

#include "logic/players/PlayerStatsData.h"

#include <QString>
#include <optional>

class AppLocalizations;

struct TeamPlayer;

// A player's season as the statistics page reads it from the stores. Unlike
// PlayerStatsData::load, a match archive that cannot be read is an error the page
// names, not a season without matches.
struct PlayerSeasonLoad {
    std::optional<PlayerStatsData> data;
    QString error; // what the page shows when there is no data

    bool ok() const { return data.has_value(); }

    static PlayerSeasonLoad run(const TeamPlayer& player, const AppLocalizations& texts);
};
