/*
 * Gathers what the data hub shows, either at once on the calling thread or through a worker. Both
 * ways read the active team, the event count and the other stores, and close the summary with that
 * same team and count. They differ in the matches: fromStores holds them all in a vector, while
 * start feeds them row by row to a builder.
 */
#include "logic/datahub/DataHubLoad.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/KeptMatchRead.h"
#include "logic/persistence/MatchCardFill.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/players/StoredMatchWalk.h"

#include <QDebug>

namespace {

// Everything but the matches.
DataHubLoad fromOtherStores(const std::optional<TeamProfile>& active)
{
    DataHubLoad load;
    load.sheetCount = int(TrainingSheetService::loadSheets().size());
    load.catalogCount = int(TrainingSheetService::loadCatalog().size());
    load.teams = TeamsService::loadAll();
    // Without an active team the id stays unset, which differs from an empty id.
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
    // Demo data is not in the file a worker would read. On this path `done` runs before start
    // returns, so the caller must be ready for it by then.
    if (DemoMode::active() || !DatabaseManager::isOpen()) {
        done(fromStores());
        return;
    }
    // The load, and whether some matches had no kept figures to count from.
    using Counted = std::pair<DataHubLoad, bool>;
    StoredMatchWalk::answer<std::optional<Counted>>(
        context,
        [path = DatabaseManager::filePath()](const std::atomic_bool& stop) -> std::optional<Counted> {
            // A club's teams with their certificates, or a calendar of years, take
            // long to read: the page answers meanwhile.
            const std::optional<TeamProfile> active = TeamsService::loadActive();
            const int events = int(ScheduleService::load().size());
            DataHubLoad load = fromOtherStores(active);
            DataHubSummary::Builder summary;
            // Each row is folded into the builder and then let go. The callback relies on the read
            // giving every row its figures.
            const KeptMatchRead::Result read = KeptMatchRead::forEach(path, { std::nullopt, false, true, false },
                [&summary](const KeptMatchRead::Row& row) { summary.add(row.summary.date, *row.figures); }, stop);
            // An unfinished read drops the partial summary, so half-counted totals never reach the
            // page. Just a failure is logged; any other early end is silent.
            if (!read.done()) {
                if (read.outcome == KeptMatchRead::Result::Outcome::failed)
                    qWarning().noquote() << "Data hub read on a worker failed: " + read.error;
                return std::nullopt;
            }
            load.summary = std::move(summary).finish(active, events);
            // The flag is true as soon as one match had to be counted from its text.
            return Counted { std::move(load), read.fromText > 0 };
        },
        [done = std::move(done)](std::optional<Counted> load) {
            if (load && load->second)
                MatchCardFill::buildFigures();  // the next opening reads them kept
            // With no load from the worker, the stores are read again here, this time on the
            // thread that gets the answer.
            done(load ? std::move(load->first) : fromStores());
        });
}
