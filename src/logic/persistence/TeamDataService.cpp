/*
 * Gathers a team's matches, events and sheets by filtering the full lists of their separate
 * stores, either to count them or to delete them. Deletion runs in a fixed order: guard, optional
 * trash copy, matches, events, sheets, and the team record last. No transaction spans the stores,
 * so a failure midway leaves the team in the list and the deletion can be asked for again.
 */
#include "logic/persistence/TeamDataService.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/StoreGuard.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashService.h"

#include <QDebug>
#include <algorithm>

namespace {

template <class List> List ofTeam(const List& records, const QString& teamId)
{
    List out;
    for (const auto& r : records) {
        if (r.teamId == teamId)
            out.push_back(r);
    }
    return out;
}

// A sheet may have no team; it then differs from the given id and stays in the list that is saved
// back.
template <class List> List notOfTeam(const List& records, const QString& teamId)
{
    List out;
    for (const auto& r : records) {
        if (r.teamId != teamId)
            out.push_back(r);
    }
    return out;
}

} // namespace

TeamDataCounts TeamDataService::counts(const QString& teamId)
{
    TeamDataCounts c;
    c.matches = int(ofTeam(DatabaseManager::getAllMatches(), teamId).size());
    c.events = int(ofTeam(ScheduleService::load(), teamId).size());
    c.sheets = int(ofTeam(TrainingSheetService::loadSheets(), teamId).size());
    return c;
}

WriteResult TeamDataService::deleteTeamAndData(const QString& teamId, bool trash)
{
    if (StoreGuard::refusesRecordWrite())
        return WriteResult::refused;
    // Without the database the team's matches can be neither kept nor deleted.
    if (!DatabaseManager::isOpen())
        return WriteResult::failed;

    // Everything is read before the first deletion, so the trash copy and the deletion work on the
    // same records.
    const std::vector<Match> matches = ofTeam(DatabaseManager::getAllMatches(), teamId);
    const QList<ScheduleEvent> allEvents = ScheduleService::load();
    const QList<TrainingSheet> allSheets = TrainingSheetService::loadSheets();
    const QList<ScheduleEvent> events = ofTeam(allEvents, teamId);
    const QList<TrainingSheet> sheets = ofTeam(allSheets, teamId);

    if (trash) {
        const QList<TeamProfile> teams = TeamsService::loadAll();
        const auto team
            = std::find_if(teams.begin(), teams.end(), [&teamId](const TeamProfile& t) { return t.id == teamId; });
        if (team != teams.end()) {
            const WriteResult kept = TrashService::recordTeam(*team, matches, events, sheets);
            if (kept != WriteResult::saved) {
                qWarning().noquote() << "Squadra non eliminata: copia nel cestino non salvata:" << teamId;
                return kept;
            }
        }
    }

    for (const Match& match : matches) {
        // Matches are deleted by their row id, so one without an id is passed over.
        if (!match.id)
            continue;
        const WriteResult result = DatabaseManager::deleteMatch(*match.id, false);
        if (result != WriteResult::saved)
            return result;
    }
    if (!events.isEmpty()) {
        // The store takes the whole list, so the deletion saves what remains: of five events with
        // two of this team, three are written back.
        const WriteResult result = ScheduleService::saveAll(notOfTeam(allEvents, teamId));
        if (result != WriteResult::saved)
            return result;
    }
    if (!sheets.isEmpty()) {
        const WriteResult result = TrainingSheetService::saveSheets(notOfTeam(allSheets, teamId));
        if (result != WriteResult::saved)
            return result;
    }
    return TeamsService::remove(teamId);
}
