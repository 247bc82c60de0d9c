#include "logic/persistence/OneTimeMigrations.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/rules/MatchRules.h"
#include "platform/PreferenceStore.h"

#include <QDebug>
#include <QHash>

namespace {

bool flagSet(const char* key) { return Preferences::store().getBool(QString::fromLatin1(key)).value_or(false); }

void setFlag(const char* key) { Preferences::store().setBool(QString::fromLatin1(key), true); }

bool isReadOnlyTeam(const std::optional<QString>& teamId, const QSet<QString>& readOnly)
{
    return teamId && readOnly.contains(*teamId);
}

// A migration never creates a team: on old data the home side may be the opponent.
// A save refused by a guard changed nothing and is not a failure to retry.
bool save(Match& match)
{
    DatabaseManager::SaveOptions options;
    options.mayCreateTeam = false;
    return DatabaseManager::saveMatch(match, options) != WriteResult::failed;
}

} // namespace

std::vector<Match>* MigrationMatches::get()
{
    if (!read_) {
        read_ = true;
        std::vector<Match> all = DatabaseManager::getAllMatches();
        if (DatabaseManager::lastReadFailed())
            qWarning().noquote() << "Migrazioni: archivio partite non leggibile, rimandate al prossimo avvio";
        else
            matches_ = std::move(all);
    }
    return matches_ ? &*matches_ : nullptr;
}

void MigrationMatches::release()
{
    read_ = false;
    matches_.reset();
}

TeamLinkResult TeamLinkMigration::run(MigrationMatches& stored)
{
    TeamLinkResult result;
    if (flagSet(kFlag))
        return result;
    const QSet<QString> readOnly = GuestTeamsService::readOnlyIds();
    std::optional<QString> target;
    for (const auto& team : TeamsService::loadAll()) {
        if (!readOnly.contains(team.id)) {
            target = team.id;
            break;
        }
    }
    if (!target)
        return result;  // linked at a later start, once there is a team
    std::vector<Match>* matches = stored.get();
    if (!matches)
        return result;

    bool failed = false;
    for (auto& match : *matches) {
        if (match.teamId)
            continue;
        match.teamId = target;
        if (save(match))
            ++result.matches;
        else
            failed = true;
    }

    QList<ScheduleEvent> events = ScheduleService::load();
    for (auto& event : events) {
        if (!event.teamId) {
            event = event.withTeam(target);
            ++result.events;
        }
    }
    if (result.events > 0 && ScheduleService::saveAll(events) == WriteResult::failed)
        failed = true;

    QList<TrainingSheet> sheets = TrainingSheetService::loadSheets();
    for (auto& sheet : sheets) {
        if (!sheet.teamId) {
            sheet = sheet.withTeam(target);
            ++result.sheets;
        }
    }
    if (result.sheets > 0 && TrainingSheetService::saveSheets(sheets) == WriteResult::failed)
        failed = true;

    if (!failed)
        setFlag(kFlag);
    return result;
}

int MatchSideMigration::run(MigrationMatches& stored)
{
    if (flagSet(kFlag))
        return 0;
    const auto teams = TeamsService::loadAll();
    if (teams.isEmpty())
        return 0;
    QHash<QString, QString> names;
    for (const auto& team : teams)
        names.insert(team.id, team.teamName);
    const QSet<QString> readOnly = GuestTeamsService::readOnlyIds();
    std::vector<Match>* matches = stored.get();
    if (!matches)
        return 0;

    int count = 0;
    bool failed = false;
    for (auto& match : *matches) {
        if (match.myTeamIsHome || isReadOnlyTeam(match.teamId, readOnly))
            continue;
        const QString name = match.teamId ? names.value(*match.teamId) : QString();
        const auto side = match.resolveMyTeamIsHome(name);
        if (!side)
            continue;
        match.myTeamIsHome = side;
        if (save(match))
            ++count;
        else
            failed = true;
    }
    if (!failed)
        setFlag(kFlag);
    return count;
}

int LiveAwayScoreMigration::run(MigrationMatches& stored)
{
    if (flagSet(kFlag))
        return 0;
    const QSet<QString> readOnly = GuestTeamsService::readOnlyIds();
    std::vector<Match>* matches = stored.get();
    if (!matches)
        return 0;
    int total = 0;
    bool failed = false;
    for (auto& match : *matches) {
        if (isReadOnlyTeam(match.teamId, readOnly) || !match.liveScouting || match.myTeamIsHome != false)
            continue;
        int swapped = 0;
        for (auto& set : match.sets) {
            if (set.ourScore == set.opponentScore)
                continue;
            const SetScore derived = derivedSetScore(match, set.setNumber);
            if (set.ourScore == derived.us && set.opponentScore == derived.them) {
                std::swap(set.ourScore, set.opponentScore);
                ++swapped;
            }
        }
        if (swapped == 0)
            continue;
        if (save(match))
            total += swapped;
        else
            failed = true;
    }
    if (!failed)
        setFlag(kFlag);
    return total;
}

int MatchUidMigration::run(MigrationMatches& stored)
{
    if (flagSet(kFlag))
        return 0;
    const QSet<QString> readOnly = GuestTeamsService::readOnlyIds();
    std::vector<Match>* matches = stored.get();
    if (!matches)
        return 0;
    int count = 0;
    bool failed = false;
    ReadOnlyMode::suspendDuring([&] {
        for (auto& match : *matches) {
            if (match.uid || isReadOnlyTeam(match.teamId, readOnly))
                continue;
            match.uid = Match::newUid();
            if (save(match))
                ++count;
            else
                failed = true;
        }
    });
    if (!failed)
        setFlag(kFlag);
    return count;
}
