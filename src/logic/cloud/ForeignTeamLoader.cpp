/*
 * Cuts a backup document or the local stores down to one team and imports such a cut as that
 * team's copy. Both kinds of cut share the same four arrays, so a cut taken from the local stores
 * can go back in through importSubset. replaceCopy relies on this: it keeps a local cut before
 * deleting the old copy and imports it again if the new one fails. Write failures come back as a
 * WriteResult or a text, while importSubset lets exceptions through to its caller.
 */
#include "logic/cloud/ForeignTeamLoader.h"

#include "logic/backup/BackupService.h"
#include "logic/backup/DocumentSignature.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamDataService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"
#include "models/TrainingSheet.h"

namespace {

constexpr int kVersionWithoutOne = 7;

// A missing or non-array section gives an empty array and items that are not objects are skipped,
// so odd input shrinks the cut instead of throwing. Ids match only as JSON strings: a numeric 12
// does not match the team "12".
Json objectsOfTeam(const Json& payload, const char* key, const QString& teamId, const char* idKey)
{
    Json out = Json::array();
    if (!payload.is_object() || !payload.contains(key) || !payload[key].is_array())
        return out;
    const std::string id = teamId.toStdString();
    for (const Json& item : payload[key]) {
        if (!item.is_object())
            continue;
        const auto found = item.find(idKey);
        if (found != item.end() && found->is_string() && found->get<std::string>() == id)
            out.push_back(item);
    }
    return out;
}

} // namespace

std::optional<Json> ForeignTeamLoader::subsetFor(const Json& payload, const QString& teamId)
{
    Json teams = objectsOfTeam(payload, "teams", teamId, "id");
    if (teams.empty())
        return std::nullopt;
    Json subset = Json::object();
    // The payload is an object by now: any other kind would have given no teams and ended above.
    subset["version"] = payload.contains("version") ? payload["version"] : Json(kVersionWithoutOne);
    subset["teams"] = std::move(teams);
    subset["matches"] = objectsOfTeam(payload, "matches", teamId, "teamId");
    subset["schedule"] = objectsOfTeam(payload, "schedule", teamId, "teamId");
    subset["trainingSheets"] = objectsOfTeam(payload, "trainingSheets", teamId, "teamId");
    return subset;
}

// An id found in no store still gives a cut, with four empty arrays, so the result alone does not
// tell whether the team exists; replaceCopy checks that before it calls this.
Json ForeignTeamLoader::localSubset(const QString& teamId)
{
    Json subset = Json::object();
    Json teams = Json::array();
    for (const TeamProfile& team : TeamsService::loadAll()) {
        if (team.id == teamId)
            teams.push_back(team.toJson());
    }
    Json matches = Json::array();
    for (const Match& match : DatabaseManager::getAllMatches()) {
        if (match.teamId == teamId)
            matches.push_back(match.toJson());
    }
    Json schedule = Json::array();
    for (const ScheduleEvent& event : ScheduleService::load()) {
        if (event.teamId == teamId)
            schedule.push_back(event.toJson());
    }
    Json sheets = Json::array();
    for (const TrainingSheet& sheet : TrainingSheetService::loadSheets()) {
        if (sheet.teamId == teamId)
            sheets.push_back(sheet.toJson());
    }
    subset["teams"] = std::move(teams);
    subset["matches"] = std::move(matches);
    subset["schedule"] = std::move(schedule);
    subset["trainingSheets"] = std::move(sheets);
    return subset;
}

QString ForeignTeamLoader::localSubsetSignature(const QString& teamId)
{
    return DocumentSignature::of(localSubset(teamId));
}

BackupResult ForeignTeamLoader::importSubset(const Json& subset, const QString& teamId)
{
    const BackupPreview preview = BackupService::buildPreview(subset);
    BackupService::ImportOptions options;
    // The local stores also hold the matches and events of other teams, so the cut is merged in
    // and must not replace the whole lists.
    options.replaceMatches = false;
    options.replaceEvents = false;
    options.allowReadOnlyTeams = true;
    options.foreignTeamId = teamId;
    return BackupService::importFromPreview(preview, options);
}

std::optional<QString> ForeignTeamLoader::replaceCopy(const Json& subset, const QString& teamId)
{
    try {
        // The scope object lives until the method returns, so the deletion, the import and the
        // restoring import all run under it.
        ReadOnlyMode::TrustedWrites trusted;
        std::optional<Json> previous;
        const QList<TeamProfile> teams = TeamsService::loadAll();
        if (std::any_of(teams.begin(), teams.end(), [&](const TeamProfile& t) { return t.id == teamId; })) {
            // Taken before the deletion, since afterwards nothing else here could bring the old
            // copy back. It stays empty for a team not held yet, and a failed import then has
            // nothing to restore.
            previous = localSubset(teamId);
            if (TeamDataService::deleteTeamAndData(teamId) != WriteResult::saved)
                return QStringLiteral("la copia precedente non si cancella");
        }
        try {
            (void)importSubset(subset, teamId);
        } catch (const std::exception& error) {
            QString why = QStringLiteral("importazione fallita: ") + QString::fromUtf8(error.what());
            if (previous) {
                try {
                    (void)importSubset(*previous, teamId);
                } catch (const std::exception& again) {
                    // Both causes are kept in one text, the import's first, so the log shows that
                    // the old copy is gone too.
                    why += QStringLiteral("; copia precedente non ripristinata: ") + QString::fromUtf8(again.what());
                }
            }
            return why;
        }
        return std::nullopt;
    } catch (const std::exception& error) {
        // Reached by exceptions from outside the two imports, such as reading the stores or
        // deleting the old copy; the import's own are turned into text above.
        return QStringLiteral("copia non sostituita: ") + QString::fromUtf8(error.what());
    }
}

WriteResult ForeignTeamLoader::removeCopy(const QString& teamId)
{
    const WriteResult deleted = ReadOnlyMode::suspendDuring([&teamId] { return TeamDataService::deleteTeamAndData(teamId, false); });
    // A deletion that did not end in saved is returned as it is, and the guest record stays.
    return deleted == WriteResult::saved ? GuestTeamsService::remove(teamId) : deleted;
}
