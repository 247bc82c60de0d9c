#include "logic/datahub/DataHubLoad.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/players/StoredMatchWalk.h"

#include <QDebug>

namespace {

// Everything but the matches, read on the calling thread.
DataHubLoad fromOtherStores(const std::optional<TeamProfile>& active)
{
    DataHubLoad load;
    load.sheetCount = int(TrainingSheetService::loadSheets().size());
    load.catalogCount = int(TrainingSheetService::loadCatalog().size());
    load.teams = TeamsService::loadAll();
    if (active)
        load.activeTeamId = active->id;
    return load;
}

} // namespace

DataHubLoad DataHubLoad::fromStores()
{
    const std::vector<Match> matches = DatabaseManager::getAllMatches();
    const std::optional<TeamProfile> active = TeamsService::loadActive();
    const int events = int(ScheduleService::load().size());
    DataHubLoad load = fromOtherStores(active);
    load.summary = DataHubSummary::fromMatches(matches, active, events);
    return load;
}

void DataHubLoad::start(QObject* context, std::function<void(DataHubLoad)> done)
{
    if (DemoMode::active() || !DatabaseManager::isOpen()) {
        done(fromStores());
        return;
    }
    const std::optional<TeamProfile> active = TeamsService::loadActive();
    const int events = int(ScheduleService::load().size());
    StoredMatchWalk::answer<std::optional<DataHubLoad>>(
        context,
        [path = DatabaseManager::filePath(), load = fromOtherStores(active), active, events](
            const std::atomic_bool& stop) mutable -> std::optional<DataHubLoad> {
            DataHubSummary::Builder summary;
            const StoredMatchWalk::Result walked = StoredMatchWalk::run(
                path, {}, [&summary](const Match& match) { summary.add(match); }, stop);
            if (!walked.done()) {
                if (walked.outcome == StoredMatchWalk::Result::Outcome::failed)
                    qWarning().noquote() << "Data hub read on a worker failed: " + walked.error;
                return std::nullopt;
            }
            load.summary = std::move(summary).finish(active, events);
            return std::move(load);
        },
        [done = std::move(done)](std::optional<DataHubLoad> load) { done(load ? std::move(*load) : fromStores()); });
}
