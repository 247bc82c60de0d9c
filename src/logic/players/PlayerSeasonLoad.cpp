#include "logic/players/PlayerSeasonLoad.h"

#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamPlayer.h"

PlayerSeasonLoad PlayerSeasonLoad::run(const TeamPlayer& player, const AppLocalizations& texts)
{
    PlayerSeasonLoad load;
    const std::vector<Match> matches = DatabaseManager::getPlayedMatchesOfActiveTeam();
    if (!DemoMode::active() && DatabaseManager::lastReadFailed()) {
        load.error = texts.archDatabaseUnavailable();
        return load;
    }
    const QList<ScheduleEvent> events = ScheduleService::loadForActiveTeam();
    const std::optional<TeamProfile> team = TeamsService::loadActive();
    load.data = PlayerStatsData::build(matches, events, player.number, player.id, team ? team->teamName : QString());
    return load;
}
