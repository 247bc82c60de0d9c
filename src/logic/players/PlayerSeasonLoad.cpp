#include "logic/players/PlayerSeasonLoad.h"

#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "models/TeamPlayer.h"

SeasonRecords SeasonRecords::read(const AppLocalizations& texts)
{
    SeasonRecords records;
    records.matches = DatabaseManager::getPlayedMatchesOfActiveTeam();
    // Demo matches come from memory and never fail; the flag may still be left
    // from an earlier read of the file.
    if (!DemoMode::active() && DatabaseManager::lastReadFailed()) {
        records.matches.clear();
        records.error = texts.archDatabaseUnavailable();
        return records;
    }
    records.events = ScheduleService::loadForActiveTeam();
    records.team = TeamsService::loadActive();
    return records;
}

PlayerSeasonLoad PlayerSeasonLoad::run(const TeamPlayer& player, const AppLocalizations& texts)
{
    PlayerSeasonLoad load;
    const SeasonRecords records = SeasonRecords::read(texts);
    if (!records.ok()) {
        load.error = records.error;
        return load;
    }
    load.data = PlayerStatsData::build(records.matches, records.events, player.number, player.id,
        records.team ? records.team->teamName : QString());
    return load;
}
