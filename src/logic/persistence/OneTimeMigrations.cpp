/*
 * Applies four one-time changes to stored data: a team for items without one, our side of a match,
 * the score order of live away matches, and a uid. Each step leaves at once if its flag is set,
 * otherwise gives MigrationMatches a test on summaries and a change for the loaded match, and sets
 * its flag only if nothing failed. Steps given the same MigrationMatches share one list of
 * summaries, refreshed after each save, so a side recorded by one step is seen by a later step
 * that looks for away matches.
 */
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

// Null means the archive could not be read; an empty archive gives an empty list. read_ is set
// before reading, so a failed read is not repeated by the following steps until release is called.
std::vector<MatchSummary>* MigrationMatches::summaries()
{
    if (!read_) {
        read_ = true;
        std::vector<MatchSummary> all = DatabaseManager::getAllMatchSummaries();
        if (DatabaseManager::lastReadFailed())
            qWarning().noquote() << "Migrazioni: archivio partite non leggibile, rimandate al prossimo avvio";
        else
            summaries_ = std::move(all);
    }
    return summaries_ ? &*summaries_ : nullptr;
}

// mayChange picks candidates from the summary alone, so the other matches are never loaded. change
// then decides on the full match and returns how many changes it made, 0 meaning there is nothing
// to save. A match that fails to load or save only marks the outcome as failed, and the loop goes
// on with the rest.
std::optional<MigrationMatches::Outcome> MigrationMatches::update(
    const std::function<bool(const MatchSummary&)>& mayChange, const std::function<int(Match&)>& change)
{
    std::vector<MatchSummary>* all = summaries();
    if (!all)
        return std::nullopt;
    Outcome outcome;
    for (MatchSummary& summary : *all) {
        if (!mayChange(summary))
            continue;
        std::optional<Match> match = DatabaseManager::loadMatch(summary.id);
        if (!match) {
            // Gone meanwhile, or unreadable now: the step looks again at the next start.
            outcome.failed = true;
            continue;
        }
        const int changed = change(*match);
        if (changed == 0)
            continue;
        if (!save(*match)) {
            outcome.failed = true;
            continue;
        }
        outcome.changed += changed;
        // The new summary takes back the id this entry was loaded by, so that later steps can load
        // the same match with it.
        const qint64 id = summary.id;
        summary = MatchSummary::of(*match);
        summary.id = id;
    }
    return outcome;
}

std::optional<MigrationMatches::Outcome> MigrationMatches::update(Lacking lacking,
    const std::function<bool(const MatchSummary&)>& mayChange, const std::function<int(Match&)>& change)
{
    // If the store reports that every match already has the team or side asked for, the empty
    // outcome (no changes, no failure) lets the caller set its flag without reading any summaries.
    // The answer is kept for the next step. Once the summaries have been read they are used
    // instead, since they follow the saves and every_ does not.
    if (!read_) {
        if (!every_)
            every_ = DatabaseManager::whatEveryMatchHas();
        if (lacking == Lacking::team ? every_->team : every_->side)
            return Outcome{};
    }
    return update(mayChange, change);
}

void MigrationMatches::release()
{
    read_ = false;
    every_.reset();
    summaries_.reset();
}

TeamLinkResult TeamLinkMigration::run(MigrationMatches& stored)
{
    TeamLinkResult result;
    if (flagSet(kFlag))
        return result;
    const QSet<QString> readOnly = GuestTeamsService::readOnlyIds();
    std::optional<QString> target;
    // The first team that is not read-only receives everything that has no team.
    for (const auto& team : TeamsService::loadAll()) {
        if (!readOnly.contains(team.id)) {
            target = team.id;
            break;
        }
    }
    if (!target)
        return result;  // linked at a later start, once there is a team
    const std::optional<MigrationMatches::Outcome> linked = stored.update(MigrationMatches::Lacking::team,
        [](const MatchSummary& summary) { return !summary.teamId; },
        [&target](Match& match) {
            // Checked again because the summary may have been read well before the match.
            if (match.teamId)
                return 0;
            match.teamId = target;
            return 1;
        });
    if (!linked)
        return result;
    result.matches = linked->changed;
    bool failed = linked->failed;

    QList<ScheduleEvent> events = ScheduleService::load();
    for (auto& event : events) {
        if (!event.teamId) {
            event = event.withTeam(target);
            ++result.events;
        }
    }
    // A failure here does not stop the sheets below; it only keeps the flag unset. The repeat at a
    // later start touches just the items that still have no team.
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
    // The flag stays unset, so the step runs again once there are teams.
    if (teams.isEmpty())
        return 0;
    QHash<QString, QString> names;
    for (const auto& team : teams)
        names.insert(team.id, team.teamName);
    const QSet<QString> readOnly = GuestTeamsService::readOnlyIds();
    const std::optional<MigrationMatches::Outcome> sided = stored.update(MigrationMatches::Lacking::side,
        [&readOnly](const MatchSummary& summary) {
            return !summary.myTeamIsHome && !isReadOnlyTeam(summary.teamId, readOnly);
        },
        [&names, &readOnly](Match& match) {
            if (match.myTeamIsHome || isReadOnlyTeam(match.teamId, readOnly))
                return 0;
            const QString name = match.teamId ? names.value(*match.teamId) : QString();
            // A side that cannot be resolved is not a failure: the match stays without one and
            // does not hold the flag back. A match without a team, or whose team is not in the
            // list, is resolved with an empty name.
            const auto side = match.resolveMyTeamIsHome(name);
            if (!side)
                return 0;
            match.myTeamIsHome = side;
            return 1;
        });
    if (!sided)
        return 0;
    if (!sided->failed)
        setFlag(kFlag);
    return sided->changed;
}

int LiveAwayScoreMigration::run(MigrationMatches& stored)
{
    if (flagSet(kFlag))
        return 0;
    const QSet<QString> readOnly = GuestTeamsService::readOnlyIds();
    // Whether a match was scouted live is not in its summary: every away match is read.
    const std::optional<MigrationMatches::Outcome> fixed = stored.update(
        [&readOnly](const MatchSummary& summary) {
            // True only for a recorded away side; a summary with no side does not compare equal to
            // false.
            return summary.myTeamIsHome == false && !isReadOnlyTeam(summary.teamId, readOnly);
        },
        [&readOnly](Match& match) {
            if (isReadOnlyTeam(match.teamId, readOnly) || !match.liveScouting || match.myTeamIsHome != false)
                return 0;
            int swapped = 0;
            for (auto& set : match.sets) {
                // Swapping equal scores would alter nothing yet count as a change and cause a
                // save.
                if (set.ourScore == set.opponentScore)
                    continue;
                const SetScore derived = derivedSetScore(match, set.setNumber);
                // Only a set stored exactly as derived is swapped: with us 25 and them 20, a
                // stored 25-20 becomes 20-25. That no longer matches, so a repeat after a partial
                // failure does not swap it back.
                if (set.ourScore == derived.us && set.opponentScore == derived.them) {
                    std::swap(set.ourScore, set.opponentScore);
                    ++swapped;
                }
            }
            return swapped;
        });
    if (!fixed)
        return 0;
    if (!fixed->failed)
        setFlag(kFlag);
    return fixed->changed;
}

int MatchUidMigration::run(MigrationMatches& stored)
{
    if (flagSet(kFlag))
        return 0;
    const QSet<QString> readOnly = GuestTeamsService::readOnlyIds();
    std::optional<MigrationMatches::Outcome> given;
    // save does not treat a refusal by a guard as a failure, so refused saves here would let the
    // flag be set with no uid stored. Matches of read-only teams are still left out by both
    // functions below.
    ReadOnlyMode::suspendDuring([&] {
        given = stored.update(
            [&readOnly](const MatchSummary& summary) { return !summary.uid && !isReadOnlyTeam(summary.teamId, readOnly); },
            [&readOnly](Match& match) {
                if (match.uid || isReadOnlyTeam(match.teamId, readOnly))
                    return 0;
                match.uid = Match::newUid();
                return 1;
            });
    });
    // Also covers an archive that could not be read, which leaves the flag unset for another try.
    if (!given)
        return 0;
    if (!given->failed)
        setFlag(kFlag);
    return given->changed;
}
