#include "logic/datahub/DataHubLoad.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"

DataHubLoad DataHubLoad::fromStores()
{
    const std::vector<Match> matches = DatabaseManager::getAllMatches();
    const std::optional<TeamProfile> active = TeamsService::loadActive();
    const int events = int(ScheduleService::load().size());
    DataHubLoad load;
    load.sheetCount = int(TrainingSheetService::loadSheets().size());
    load.catalogCount = int(TrainingSheetService::loadCatalog().size());
    load.teams = TeamsService::loadAll();
    if (active)
        load.activeTeamId = active->id;
    load.summary = DataHubSummary::fromMatches(matches, active, events);
    return load;
}
