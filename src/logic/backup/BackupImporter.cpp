#include "logic/backup/BackupImporter.h"

#include "logic/backup/BackupImportError.h"

#include "logic/notifications/NotificationSettingsService.h"
#include "logic/persistence/AppSettingsService.h"
#include "logic/persistence/ChecklistProgressService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/MatchObjectivesService.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/RestoreJournal.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/SoundSettingsService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "platform/ConsoleLog.h"

#include <QSet>
#include <functional>
#include <set>
#include <utility>

namespace {

QString what(const std::exception& error) { return QString::fromUtf8(error.what()); }

// Absent and null count as empty; any other non-list is no backup.
const Json* listOf(const Json& document, const char* key)
{
    const auto it = document.find(key);
    if (it == document.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw BackupImportError(std::string("\"") + key + "\" is not a list");
    return &*it;
}

const Json* blockOf(const Json& document, const char* key, bool (Json::*kind)() const noexcept, const char* kindName)
{
    const auto it = document.find(key);
    if (it == document.end() || it->is_null())
        return nullptr;
    if (!((*it).*kind)())
        throw BackupImportError(std::string("\"") + key + "\" is not " + kindName);
    return &*it;
}

// Club rosters number players 1 to 99, each number once per team.
std::optional<QString> rosterFault(const TeamProfile& team)
{
    QSet<int> seen;
    for (const TeamPlayer& player : team.players) {
        if (player.number < 1 || player.number > 99)
            return QStringLiteral("shirt number %1 is outside 1-99").arg(player.number);
        if (seen.contains(player.number))
            return QStringLiteral("shirt number %1 is given twice").arg(player.number);
        seen.insert(player.number);
    }
    return std::nullopt;
}

// Identifies one match across devices when it has no uid in common: its team, both
// names, date, number of actions and set scores.
std::string matchKey(const Match& match, const QString& teamId)
{
    Json key = Json::array();
    key.push_back(teamId.isEmpty() ? Json() : json::fromQString(teamId));
    key.push_back(json::fromQString(match.ourTeamName));
    key.push_back(json::fromQString(match.opponentName));
    key.push_back(json::fromQString(match.date.toIso()));
    key.push_back(match.allActions.size());
    Json sets = Json::array();
    for (const MatchSet& set : match.sets)
        sets.push_back(set.toJson());
    key.push_back(std::move(sets));
    return key.dump();
}

} // namespace

struct BackupImporter::Decoded {
    bool legacy = false;
    bool hasTeams = false;
    QList<TeamProfile> teams;
    std::optional<QString> documentActiveId;
    bool hasMatchList = false;
    int matchEntries = 0;
    int unreadableMatches = 0;
    std::vector<Match> matches;
    QList<ScheduleEvent> events;
    QList<TrainingSheet> sheets;
    QList<ExerciseCatalogItem> exercises;
    std::optional<NotificationSettings> reminders;
    const Json* checklist = nullptr;
    const Json* onboarding = nullptr;
    std::optional<SoundSettings> sound;
    const Json* appSettings = nullptr;
    std::optional<QString> sortMode;
    std::vector<std::pair<QString, MatchObjectives>> objectives;
};

BackupImporter::BackupImporter(BackupService::ImportOptions options) : options_(std::move(options)) {}

BackupResult BackupImporter::run(const Json& document)
{
    if (!options_.allowReadOnlyTeams)
        protected_ = GuestTeamsService::readOnlyIds();
    Decoded d;
    decode(document, d);
    RestoreJournal journal;
    if (d.legacy) {
        writeMatches(d);
        commit(journal);
        return result_;
    }
    writeTeams(d);
    writeMatches(d);
    writeEvents(d);
    writeSheetsAndCatalog(d);
    writeSettings(d);
    commit(journal);
    return result_;
}

void BackupImporter::commit(RestoreJournal& journal)
{
    RestoreJournal::MatchWrite write;
    if (matchWrite_) {
        write = [this](const QString& mark) { return DatabaseManager::insertMatches(toStore_, replaces_, mark); };
    }
    const WriteResult written = journal.commit(write);
    if (written != WriteResult::saved) {
        for (const Match& match : toStore_)
            ConsoleLog::write(QStringLiteral("Ripristino: partita non salvata (") + match.date.toIso() + u')');
        throw BackupImportError(written == WriteResult::refused ? "the matches cannot be changed right now"
                                                                : "the backup could not be stored; nothing was changed");
    }
    if (matchWrite_)
        result_.matches += int(toStore_.size());
}

QString BackupImporter::mapped(const std::optional<QString>& teamId) const
{
    if (!teamId)
        return QString();
    return teamMap_.value(*teamId, *teamId);
}

bool BackupImporter::isProtected(const std::optional<QString>& teamId) const
{
    return teamId && protected_.contains(mapped(teamId));
}

bool BackupImporter::isForeignItem(const std::optional<QString>& teamId) const
{
    return options_.foreignTeamId && (!teamId || *teamId != *options_.foreignTeamId);
}

void BackupImporter::decode(const Json& document, Decoded& d)
{
    const Json* matchList = nullptr;
    if (document.is_array()) {
        d.legacy = true;
        matchList = &document;
    } else if (!document.is_object()) {
        throw BackupImportError("the document is neither a backup object nor a list of matches");
    } else {
        matchList = listOf(document, "matches");
    }

    if (matchList) {
        d.hasMatchList = !matchList->empty();
        d.matchEntries = int(matchList->size());
        BackupService::ReadMatches read
            = options_.readMatches ? std::move(*options_.readMatches) : BackupService::readMatchList(*matchList);
        d.matches = std::move(read.matches);
        d.unreadableMatches = read.unreadable;
    }
    if (d.legacy)
        return;

    // Settings blocks of the wrong kind make the document unusable as a whole.
    const Json* reminders = blockOf(document, "notificationSettings", &Json::is_object, "an object");
    d.checklist = blockOf(document, "checklistProgress", &Json::is_object, "an object");
    d.onboarding = blockOf(document, "onboarding", &Json::is_object, "an object");
    const Json* sound = blockOf(document, "soundSettings", &Json::is_object, "an object");
    const Json* objectives = blockOf(document, "matchObjectivesDefaults", &Json::is_object, "an object");
    const Json* sort = blockOf(document, "trainingSheetsSort", &Json::is_string, "text");
    const Json* events = listOf(document, "schedule");
    const Json* sheets = listOf(document, "trainingSheets");
    const Json* catalog = listOf(document, "exerciseCatalog");

    std::vector<const Json*> teams;
    try {
        teams = BackupService::teamsInBackup(document);
    } catch (const JsonFormatError& error) {
        throw BackupImportError(error.what());
    }
    d.hasTeams = !teams.empty();
    for (const Json* entry : teams) {
        try {
            TeamProfile team = TeamProfile::fromJson(*entry);
            const auto id = json::optString(*entry, "id");
            if (options_.foreignTeamId && (!id || *id != *options_.foreignTeamId)) {
                // Another account's document may carry only the team it was shared for.
                ++result_.skipped;
                continue;
            }
            if (const auto fault = rosterFault(team)) {
                ConsoleLog::write(QStringLiteral("Ripristino: squadra scartata (") + *fault + u')');
                ++result_.skipped;
                continue;
            }
            // An entry without its own id is told apart by an empty original id.
            if (!id || id->isEmpty())
                team.id = QString();
            d.teams.append(team);
        } catch (const std::exception& error) {
            ConsoleLog::write(QStringLiteral("Ripristino: squadra illeggibile nel file (") + what(error) + u')');
        }
    }
    if (const auto active = document.find("activeTeamId"); active != document.end() && active->is_string())
        d.documentActiveId = json::toQString(*active);

    if (events) {
        for (size_t i = 0; i < events->size(); ++i) {
            try {
                d.events.append(ScheduleEvent::fromJson((*events)[i]));
            } catch (const std::exception& error) {
                throw BackupImportError("calendar event " + std::to_string(i + 1) + ": " + error.what());
            }
        }
    }
    if (sheets) {
        for (const Json& entry : *sheets) {
            try {
                d.sheets.append(TrainingSheet::fromJson(entry));
            } catch (const std::exception& error) {
                ++result_.skipped;
                ConsoleLog::write(QStringLiteral("Ripristino: scheda illeggibile nel file (") + what(error) + u')');
            }
        }
    }
    if (catalog) {
        for (const Json& entry : *catalog) {
            try {
                ExerciseCatalogItem item = ExerciseCatalogItem::fromJson(entry);
                if (item.name.trimmed().isEmpty()) {
                    ++result_.skipped;
                    ConsoleLog::write(QStringLiteral("Ripristino: esercizio senza nome, scartato"));
                    continue;
                }
                d.exercises.append(item);
            } catch (const std::exception& error) {
                ++result_.skipped;
                ConsoleLog::write(QStringLiteral("Ripristino: esercizio illeggibile nel file (") + what(error) + u')');
            }
        }
    }

    // A block whose own contents cannot be read is passed over, as it always was.
    if (reminders) {
        try {
            d.reminders = NotificationSettings::fromJson(*reminders);
        } catch (const std::exception&) {
        }
    }
    if (sound) {
        try {
            d.sound = SoundSettings::fromJson(*sound);
        } catch (const std::exception&) {
        }
    }
    if (const auto app = document.find("appSettings"); app != document.end() && app->is_object())
        d.appSettings = &*app;
    if (sort)
        d.sortMode = json::toQString(*sort);
    if (objectives) {
        for (const auto& [teamId, value] : objectives->items()) {
            try {
                if (!value.is_object())
                    throw JsonFormatError("not an object");
                d.objectives.emplace_back(QString::fromStdString(teamId), MatchObjectives::fromJson(value));
            } catch (const std::exception&) {
            }
        }
    }
}

void BackupImporter::writeTeams(Decoded& d)
{
    if (!d.hasTeams)
        return;
    QList<TeamProfile> local = TeamsService::loadAll();
    int counted = 0;
    for (TeamProfile team : d.teams) {
        const QString ownId = team.id;
        int match = -1;
        for (int i = 0; i < local.size(); ++i) {
            const bool same = !ownId.isEmpty()
                ? local[i].id == ownId
                : !options_.foreignTeamId
                    && local[i].teamName.trimmed().toLower() == team.teamName.trimmed().toLower();
            if (same) {
                match = i;
                break;
            }
        }
        if (ownId.isEmpty())
            team.id = TeamProfile::newTeamId();
        if ((match >= 0 && protected_.contains(local[match].id)) || protected_.contains(team.id)) {
            ++result_.skipped;
            continue;
        }
        if (match < 0) {
            local.append(team);
        } else {
            team.id = local[match].id;
            local[match] = team;
        }
        touched_.insert(team.id);
        teamMap_.insert(ownId.isEmpty() ? team.id : ownId, team.id);
        ++counted;
    }
    // Another account's document never chooses which of the user's teams is active.
    const std::optional<QString> active
        = d.documentActiveId && !options_.foreignTeamId ? d.documentActiveId : TeamsService::activeId();
    const WriteResult written = TeamsService::replaceAll(local, active);
    if (written != WriteResult::saved)
        throw BackupImportError(written == WriteResult::refused ? "the teams cannot be changed right now"
                                                                : "the teams could not be stored");
    result_.teams += counted;
}

void BackupImporter::writeMatches(Decoded& d)
{
    if (!d.hasMatchList)
        return;
    if (options_.replaceMatches && d.unreadableMatches > 0) {
        result_.skipped += d.matchEntries;
        ConsoleLog::write(QStringLiteral("Ripristino: sostituzione annullata, nulla è stato toccato"));
        return;
    }
    result_.skipped += d.unreadableMatches;
    std::vector<Match> incoming;
    incoming.reserve(d.matches.size());
    for (Match& match : d.matches) {
        if (isProtected(match.teamId) || isForeignItem(match.teamId)) {
            ++result_.skipped;
            continue;
        }
        incoming.push_back(std::move(match));
    }

    std::vector<Match> toStore;
    QSet<QString> uids;
    std::function<bool(const MatchSummary&)> replaces;
    if (options_.replaceMatches) {
        // A match of the document replaces the stored copy with its uid, whichever
        // team it is under, so a replace never leaves two copies of one match; a
        // copy held by a protected team stays, and the document's one is not taken.
        QSet<QString> protectedUids;
        if (!protected_.isEmpty()) {
            for (const MatchSummary& stored : DatabaseManager::getAllMatchSummaries()) {
                if (stored.uid && isProtected(stored.teamId))
                    protectedUids.insert(*stored.uid);
            }
        }
        for (Match& match : incoming) {
            if (match.uid && protectedUids.contains(*match.uid)) {
                ++result_.skipped;
                continue;
            }
            if (match.uid && uids.contains(*match.uid))
                continue;
            if (match.uid)
                uids.insert(*match.uid);
            toStore.push_back(std::move(match));
        }
        const QSet<QString> guests = GuestTeamsService::ids();
        const QSet<QString> touched = touched_;
        const QSet<QString> kept = protected_;
        replaces = [uids, guests, touched, kept](const MatchSummary& stored) {
            if (stored.teamId && kept.contains(*stored.teamId))
                return false;
            if (stored.uid && uids.contains(*stored.uid))
                return true;
            if (!touched.isEmpty())
                return stored.teamId && touched.contains(*stored.teamId);
            return !stored.teamId || !guests.contains(*stored.teamId);
        };
    } else {
        std::set<std::string> keys;
        for (const Match& stored : DatabaseManager::getAllMatches()) {
            if (stored.uid)
                uids.insert(*stored.uid);
            keys.insert(matchKey(stored, stored.teamId.value_or(QString())));
        }
        for (Match& match : incoming) {
            if (match.uid) {
                if (uids.contains(*match.uid))
                    continue;
                uids.insert(*match.uid);
            }
            if (!keys.insert(matchKey(match, mapped(match.teamId))).second)
                continue;
            toStore.push_back(std::move(match));
        }
    }
    if (toStore.empty() && !options_.replaceMatches)
        return;
    matchWrite_ = true;
    DatabaseManager::prepareForInsert(toStore);
    toStore_ = std::move(toStore);
    replaces_ = std::move(replaces);
}

void BackupImporter::writeEvents(Decoded& d)
{
    if (d.events.isEmpty())
        return;
    const std::optional<QString> activeId = TeamsService::activeId();
    QList<ScheduleEvent> incoming;
    for (const ScheduleEvent& event : std::as_const(d.events)) {
        const ScheduleEvent placed = event.teamId || !activeId || options_.foreignTeamId ? event : event.withTeam(activeId);
        if (isProtected(placed.teamId) || isForeignItem(placed.teamId)) {
            ++result_.skipped;
            continue;
        }
        incoming.append(placed);
    }

    const QList<ScheduleEvent> stored = ScheduleService::load();
    QSet<QString> ids;
    QList<ScheduleEvent> all;
    int added = 0;
    if (options_.replaceEvents) {
        // Event ids are unique across teams: an imported event takes the place of the
        // stored one with its id, and a file that names one id twice gives one event.
        QSet<QString> protectedIds;
        for (const ScheduleEvent& event : stored) {
            if (isProtected(event.teamId))
                protectedIds.insert(event.id);
        }
        QList<ScheduleEvent> fresh;
        for (const ScheduleEvent& event : std::as_const(incoming)) {
            if (protectedIds.contains(event.id)) {
                ++result_.skipped;
                continue;
            }
            if (ids.contains(event.id))
                continue;
            ids.insert(event.id);
            fresh.append(event);
        }
        const QSet<QString> guests = GuestTeamsService::ids();
        for (const ScheduleEvent& event : stored) {
            if (ids.contains(event.id))
                continue;
            const bool keep = touched_.isEmpty() ? event.teamId && guests.contains(*event.teamId)
                                                 : !event.teamId || !touched_.contains(*event.teamId);
            if (keep)
                all.append(event);
        }
        all.append(fresh);
        added = int(fresh.size());
    } else {
        all = stored;
        for (const ScheduleEvent& event : stored)
            ids.insert(event.id);
        for (const ScheduleEvent& event : std::as_const(incoming)) {
            if (ids.contains(event.id))
                continue;
            ids.insert(event.id);
            all.append(event);
            ++added;
        }
        if (added == 0)
            return;
    }
    const WriteResult written = ScheduleService::saveAll(all);
    if (written == WriteResult::saved) {
        result_.events += added;
    } else {
        result_.skipped += added;
        ConsoleLog::write(QStringLiteral("Ripristino: calendario non salvato"));
    }
}

void BackupImporter::writeSheetsAndCatalog(Decoded& d)
{
    const std::optional<QString> activeId = TeamsService::activeId();
    QList<TrainingSheet> sheets;
    for (const TrainingSheet& sheet : std::as_const(d.sheets)) {
        if (isProtected(sheet.teamId) || isForeignItem(sheet.teamId)) {
            ++result_.skipped;
            continue;
        }
        sheets.append(sheet.teamId || !activeId ? sheet : sheet.withTeam(activeId));
    }
    if (!sheets.isEmpty()) {
        const auto merged = TrainingSheetService::mergeSheets(sheets);
        if (merged.result == WriteResult::saved)
            result_.sheets += int(sheets.size());
        else
            result_.skipped += int(sheets.size());
    }

    QList<ExerciseCatalogItem> items = d.exercises;
    if (options_.foreignTeamId) {
        // Another account's catalog adds exercises; it never rewrites the user's own.
        QSet<QString> own;
        for (const ExerciseCatalogItem& item : TrainingSheetService::loadCatalog())
            own.insert(item.id);
        items.removeIf([&own](const ExerciseCatalogItem& item) { return own.contains(item.id); });
    }
    if (!items.isEmpty()) {
        const auto merged = TrainingSheetService::mergeCatalog(items);
        if (merged.result == WriteResult::saved)
            result_.exercises += int(items.size());
        else
            result_.skipped += int(items.size());
    }
}

void BackupImporter::writeSettings(Decoded& d)
{
    if (!options_.foreignTeamId) {
        if (d.reminders)
            (void)NotificationSettingsService::save(*d.reminders);
        if (d.checklist)
            (void)ChecklistProgressService::writeRaw(*d.checklist);
        if (d.onboarding)
            (void)OnboardingService::fromJson(*d.onboarding);
        if (d.sound)
            (void)SoundSettingsService::save(*d.sound);
        if (d.appSettings)
            (void)AppSettingsService::fromJson(*d.appSettings);
        if (d.sortMode && TrainingSheetService::saveSortMode(*d.sortMode) == WriteResult::failed)
            throw BackupImportError("the sort mode of the training sheets could not be stored");
    }
    for (const auto& [teamId, objectives] : d.objectives) {
        const QString id = mapped(teamId);
        if (protected_.contains(id) || isForeignItem(teamId))
            continue;
        (void)MatchObjectivesService::saveTeamDefault(id, objectives);
    }
}
