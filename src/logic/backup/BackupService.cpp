/*
 * Gathers the app's stores into one JSON document for a backup file, and turns such a file back
 * into a preview an import can start from. For an export, prepareExport builds a plan without the
 * matches, passes its document through the preview's own reading and asks for a path; writeExport
 * then writes the plan, so it needs the job prepareExport returned. For an import, a path or bytes
 * become a BackupMatchSource that previewSource checks and counts, and importFromPreview hands the
 * preview to BackupImporter. One filter, keeps(), decides what belongs in a file, both for the
 * document and for the matches written later.
 */
#include "logic/backup/BackupService.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/backup/BackupFileWriter.h"
#include "logic/backup/BackupImporter.h"
#include "logic/backup/BackupUnreadable.h"
#include "logic/notifications/NotificationSettingsService.h"
#include "logic/persistence/AppSettingsService.h"
#include "logic/persistence/ChecklistProgressService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/MatchObjectivesService.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/SoundSettingsService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "models/ExerciseCatalogItem.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"
#include "models/TrainingSheet.h"
#include "platform/ConsoleLog.h"
#include "platform/FileDialogs.h"
#include "platform/PreferenceStore.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace {

const QString kFilter = QStringLiteral("JSON (*.json)");

// Whether an item belongs in the file. The two modes treat an item without a team in opposite
// ways: a one-team file leaves it out, a full backup keeps it.
bool keeps(const std::optional<QString>& itemTeam, const std::optional<QString>& onlyTeamId, const QSet<QString>& guests)
{
    // The guest set plays no part here, so a guest team can still be exported on its own.
    if (onlyTeamId)
        return itemTeam && *itemTeam == *onlyTeamId;
    return !itemTeam || !guests.contains(*itemTeam);
}

// What the restored lists take in the preference file at the least: each entry as its
// record writes it (unknown keys dropped, unreadable entries left out), all of a list
// as one compact text stored as a JSON string, where every quote and backslash is
// escaped. Keys the file holds besides only add to it.
qint64 storedListBytesAtLeast(const Json& document, qint64 limit)
{
    // Counting stops once past `limit`: the answer is only compared with it, and a calendar
    // far over the size would otherwise be encoded whole only to be refused.
    qint64 total = 0;
    // `written` turns an entry into its model and back, so the size is that of the stored record
    // and not of the text in the file.
    auto list = [&document, &total, limit](const char* key, auto written) {
        const auto it = document.find(key);
        if (total > limit || it == document.end() || !it->is_array())
            return;
        // The quotes around the stored string. The list's own brackets are left out, and each
        // entry below adds one byte for a comma: three entries need two commas and two brackets, 4
        // bytes, and count as 3. The sum so stays a lower bound.
        total += 2;
        for (const Json& entry : *it) {
            if (total > limit)
                return;
            try {
                // Without the quotes around the whole list, counted once above.
                total += PreferenceStore::storedTextBytes(QByteArray::fromStdString(written(entry).dump())) - 2 + 1;
            } catch (const std::exception&) {
                // The restore leaves it out or refuses the file for it.
            }
        }
    };
    list("teams", [](const Json& e) { return TeamProfile::fromJson(e).toJson(); });
    list("schedule", [](const Json& e) { return ScheduleEvent::fromJson(e).toJson(); });
    list("trainingSheets", [](const Json& e) { return TrainingSheet::fromJson(e).toJson(); });
    list("exerciseCatalog", [](const Json& e) { return ExerciseCatalogItem::fromJson(e).toJson(); });
    return total;
}

// Entries of a top-level list. A missing or null key counts as 0, while a value of another type
// throws, so a damaged section is not shown as an empty one.
int arrayCount(const Json& document, const char* key)
{
    const auto it = document.find(key);
    if (it == document.end() || it->is_null())
        return 0;
    if (!it->is_array())
        throw JsonFormatError(std::string("\"") + key + "\" is not a list");
    return int(it->size());
}

} // namespace

// The whole document with its matches decoded in memory; exportPlan is the variant that leaves
// them to the writer.
Json BackupService::buildPayload(const std::optional<QString>& onlyTeamId) { return assemble(onlyTeamId, true, nullptr); }

// One team's document, or nothing when the id is empty, no stored profile has it, or the stores
// cannot be read. That last failure is logged and not passed on, so a caller cannot tell the three
// apart.
std::optional<Json> BackupService::sharedTeamDocument(const QString& localTeamId)
{
    if (localTeamId.isEmpty())
        return std::nullopt;
    try {
        Json document = buildPayload(localTeamId);
        const auto teams = document.find("teams");
        // assemble writes "teams" only when a profile passed the filter, so a missing key means
        // the id matches no stored team.
        if (teams == document.end() || !teams->is_array() || teams->empty())
            return std::nullopt;
        return document;
    } catch (const std::exception& error) {
        ConsoleLog::write(QStringLiteral("Backup: dati della squadra %1 non leggibili (%2)").arg(localTeamId, QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

// The file's bytes in memory, with no dialog and without the import's check that prepareExport
// makes. The cap on the number of matches is reset; the limits on one match's size and depth stay
// as exportPlan set them.
QByteArray BackupService::buildFile(const std::optional<QString>& onlyTeamId, Json* withoutMatches)
{
    BackupFileWriter::Plan plan = exportPlan(onlyTeamId);
    plan.maxBytes = 0;
    plan.maxMatches = 0;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BackupFileWriter::write(plan, buffer);
    // Moved out only now: the writer needs the document until write() has returned.
    if (withoutMatches)
        *withoutMatches = std::move(plan.document);
    return buffer.buffer();
}

// Describes an export without loading stored matches: the plan names the database file for the
// writer. Demo mode is the exception, where the matches are put in the plan itself.
BackupFileWriter::Plan BackupService::exportPlan(const std::optional<QString>& onlyTeamId)
{
    BackupFileWriter::Plan plan;
    QSet<QString> guests;
    plan.document = assemble(onlyTeamId, false, &guests);
    if (DemoMode::active())
        plan.matches = DatabaseManager::getAllMatches();
    else
        plan.databasePath = DatabaseManager::filePath();
    // Captures copies, since the plan outlives this call: it travels inside an ExportJob and is
    // used when writeExport runs.
    plan.keeps = [onlyTeamId, guests](const std::optional<QString>& teamId) { return keeps(teamId, onlyTeamId, guests); };
    // The team's member as a compact match text spells it: for the id abc, "teamId":"abc" with no
    // space after the colon. A change in how matches are stored would have to be followed here.
    if (onlyTeamId)
        plan.teamMarker = "\"teamId\":" + json::dump(json::fromQString(*onlyTeamId)).toUtf8();
    // The import streams the matches, each within kMaxMatchBytes; the rest of the
    // document is checked against its own cap before the file is chosen.
    plan.maxBytes = 0;
    plan.maxMatchBytes = kMaxMatchBytes;
    plan.maxMatches = kMaxMatches;
    // The file's own levels above a match: the document and its match list.
    plan.maxMatchDepth = kMaxDepth - 2;
    return plan;
}

// Reads the stores, drops what the file must not hold, then writes the sections. With
// `withMatches` false the database is not asked for matches and "matches" is an empty list.
// `guestsOut`, when given, receives the guest ids used, which stay empty for a one-team file.
Json BackupService::assemble(const std::optional<QString>& onlyTeamId, bool withMatches, QSet<QString>* guestsOut)
{
    std::vector<Match> matches = withMatches ? DatabaseManager::getAllMatches() : std::vector<Match>();
    QList<ScheduleEvent> events = ScheduleService::load();
    QList<TeamProfile> teams = TeamsService::loadAll();
    QList<TrainingSheet> sheets = TrainingSheetService::loadSheets();
    const QList<ExerciseCatalogItem> catalog = TrainingSheetService::loadCatalog();
    const NotificationSettings reminders = NotificationSettingsService::load();
    const std::optional<QString> sortMode = TrainingSheetService::loadSortMode();
    std::optional<QString> activeId = TeamsService::activeId();
    const SoundSettings sound = SoundSettingsService::load();
    const Json checklist = ChecklistProgressService::loadRaw();
    const Json onboarding = OnboardingService::toJson();

    QSet<QString> guests;
    if (!onlyTeamId) {
        guests = GuestTeamsService::ids();
        // A guest team's profile is filtered out below, so it cannot be the file's active team
        // either.
        if (activeId && guests.contains(*activeId))
            activeId.reset();
    }
    std::erase_if(matches, [&](const Match& m) { return !keeps(m.teamId, onlyTeamId, guests); });
    events.removeIf([&](const ScheduleEvent& e) { return !keeps(e.teamId, onlyTeamId, guests); });
    sheets.removeIf([&](const TrainingSheet& s) { return !keeps(s.teamId, onlyTeamId, guests); });
    teams.removeIf([&](const TeamProfile& t) { return !keeps(t.id, onlyTeamId, guests); });
    // A one-team file names its own team as the active one, whichever is active in the app, and
    // none when its profile is not stored.
    if (onlyTeamId)
        activeId = teams.isEmpty() ? std::nullopt : onlyTeamId;

    // Points into `teams`, so that list must not change before "teamProfile" is written.
    const TeamProfile* profile = nullptr;
    for (const TeamProfile& team : teams) {
        if (activeId && team.id == *activeId) {
            profile = &team;
            break;
        }
    }

    Json doc = Json::object();
    doc["version"] = kVersion;
    // "matches" and "schedule" are written even when empty; the lists of teams, sheets and
    // exercises appear only with entries in them.
    Json& matchList = doc["matches"] = Json::array();
    for (const Match& match : matches)
        matchList.push_back(match.toJson());
    Json& eventList = doc["schedule"] = Json::array();
    for (const ScheduleEvent& event : events)
        eventList.push_back(event.toJson());
    if (!teams.isEmpty()) {
        Json& teamList = doc["teams"] = Json::array();
        for (const TeamProfile& team : teams)
            teamList.push_back(team.toJson());
    }
    // The active profile is written a second time beside "teams". teamsInBackup looks at this copy
    // only when a document has no "teams" list.
    if (profile) {
        doc["activeTeamId"] = json::fromQString(profile->id);
        doc["teamProfile"] = profile->toJson();
    }
    if (!sheets.isEmpty()) {
        Json& list = doc["trainingSheets"] = Json::array();
        for (const TrainingSheet& sheet : sheets)
            list.push_back(sheet.toJson());
    }
    // The catalog is not tied to a team: a one-team file carries all of it, like the reminder and
    // sound settings, the checklist and the onboarding state.
    if (!catalog.isEmpty()) {
        Json& list = doc["exerciseCatalog"] = Json::array();
        for (const ExerciseCatalogItem& item : catalog)
            list.push_back(item.toJson());
    }
    doc["notificationSettings"] = reminders.toJson();
    doc["soundSettings"] = sound.toJson();
    // The one section kept for a full backup alone.
    if (!onlyTeamId)
        doc["appSettings"] = AppSettingsService::toJson();
    if (checklist.is_object() && !checklist.empty())
        doc["checklistProgress"] = checklist;
    doc["onboarding"] = onboarding;
    if (sortMode)
        doc["trainingSheetsSort"] = json::fromQString(*sortMode);
    // Keyed by team id and gathered from the filtered list, so no objectives are written for a
    // team the file leaves out.
    Json objectives = Json::object();
    for (const TeamProfile& team : teams) {
        if (const auto stored = MatchObjectivesService::loadTeamDefault(team.id)) {
            try {
                objectives[team.id.toStdString()] = stored->toJson();
            } catch (const JsonFormatError&) {
                // Objectives that cannot be written back are treated as absent.
            }
        }
    }
    if (!objectives.empty())
        doc["matchObjectivesDefaults"] = std::move(objectives);
    // Last, because the filters above use the set. exportPlan gives the same set to the match
    // filter, so document and matches agree on who is a guest.
    if (guestsOut)
        *guestsOut = std::move(guests);
    return doc;
}

// Names of the teams a full backup leaves out, the label first and the team name when the label is
// blank. A guest id without a stored profile gives no name.
QStringList BackupService::guestTeamNames()
{
    const QSet<QString> guests = GuestTeamsService::ids();
    QStringList names;
    if (guests.isEmpty())
        return names;
    for (const TeamProfile& team : TeamsService::loadAll()) {
        if (!guests.contains(team.id))
            continue;
        const QString label = team.label.value_or(QString()).trimmed();
        names.append(label.isEmpty() ? team.teamName : label);
    }
    return names;
}

// Text indented by two spaces, with characters beyond ASCII written as they are. Malformed UTF-8
// in a string becomes U+FFFD; the library's default handling would throw and stop the export.
QByteArray BackupService::fileBytes(const Json& document)
{
    // Straight to UTF-8: a season's file is tens of megabytes, too many for a detour through UTF-16.
    const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// A file name part of ASCII letters, digits and underscores. Each run of other characters becomes
// one underscore, and those at the ends are removed: "U.S. Città" gives U_S_Citt. A name without
// ASCII letters or digits gives an empty text, which the caller has to replace.
QString BackupService::slug(const QString& name)
{
    QString out;
    bool inRun = false;
    for (const QChar c : name.trimmed()) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (keep) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            out += u'_';
            inRun = true;
        }
    }
    while (out.startsWith(u'_'))
        out.remove(0, 1);
    while (out.endsWith(u'_'))
        out.chop(1);
    return out.left(40);
}

QString BackupService::suggestedFileName(const Json& document, bool oneTeam)
{
    if (!oneTeam)
        return QStringLiteral("VolleyKELM_Backup.json");
    QString name;
    const auto teams = document.find("teams");
    if (teams != document.end() && teams->is_array() && !teams->empty() && teams->front().is_object()) {
        const Json& team = teams->front();
        const auto label = team.find("label");
        // A label of blanks only counts as none and lets the team name through. The untrimmed text
        // can be passed on, since slug() trims it.
        if (label != team.end() && label->is_string() && !json::toQString(*label).trimmed().isEmpty())
            name = json::toQString(*label);
        else if (const auto teamName = team.find("teamName"); teamName != team.end() && teamName->is_string())
            name = json::toQString(*teamName);
    }
    const QString s = slug(name);
    return QStringLiteral("VolleyKELM_Backup_") + (s.isEmpty() ? QStringLiteral("squadra") : s)
        + QStringLiteral(".json");
}

// Both halves of an export in one call. A dismissed dialog gives a default-constructed result,
// while refusals and write errors arrive as exceptions.
BackupExportResult BackupService::exportFullBackup(const std::optional<QString>& teamId, QWidget* parent)
{
    const std::optional<ExportJob> job = prepareExport(teamId, parent);
    return job ? writeExport(*job) : BackupExportResult();
}

// The half of an export that needs the user. Returns nothing when the dialog is dismissed, and
// throws when the document is refused or there is no dialog to show.
std::optional<BackupService::ExportJob> BackupService::prepareExport(const std::optional<QString>& teamId,
                                                                     QWidget* parent)
{
    ExportJob job;
    job.plan = exportPlan(teamId);
    // Everything but the matches goes through the import's own reading now: what it
    // would refuse is refused before anything is written. The matches are checked
    // against the caps while they are written.
    try {
        // The document's match list is empty, so the match count is still to be filled in by
        // writeExport. counts() lets go of the document decoded for this check.
        job.preview = previewBytes(fileBytes(job.plan.document)).counts();
    } catch (const BackupUnreadable& error) {
        throw BackupTooLarge(BackupTooLarge::Cap::file, error.cause().toStdString());
    }
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        throw std::runtime_error("no file dialog is available");
    const std::optional<QString> path = dialogs->pickSavePath(
        parent, AppLocale::texts().dataBackupSaveDialog(), suggestedFileName(job.plan.document, teamId.has_value()),
        kFilter);
    if (!path || path->isEmpty())
        return std::nullopt;
    job.path = *path;
    // Guests are left out of a full backup only; a one-team export does not look at the guest set.
    if (!teamId)
        job.guestTeamsLeftOut = guestTeamNames();
    return job;
}

// The half that needs no widget: it works from the job alone and reports through `progress`.
// Errors from the writer pass through to the caller.
BackupExportResult BackupService::writeExport(const ExportJob& job, const JsonProgress& progress)
{
    const BackupFileWriter::Written written = BackupFileWriter::writeFile(job.plan, job.path, progress);
    BackupExportResult result;
    result.saved = true;
    result.path = job.path;
    result.guestTeamsLeftOut = job.guestTeamsLeftOut;
    result.preview = job.preview;
    // The number the writer really wrote replaces the preview's, which was taken from a document
    // without matches.
    result.preview->matchCount = int(written.matches);
    return result;
}

// Returns nothing both for a dismissed dialog and for an empty file.
std::optional<BackupPreview> BackupService::previewBackup(QWidget* parent)
{
    const std::optional<QString> path = pickFile(parent);
    if (!path)
        return std::nullopt;
    return previewFile(*path);
}

std::optional<QString> BackupService::pickFile(QWidget* parent)
{
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        throw std::runtime_error("no file dialog is available");
    const std::optional<QString> path = dialogs->openFile(parent, AppLocale::texts().dataImportBackup(), kFilter);
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

// Throws when the file cannot be opened, but gives no preview for one of zero bytes, so the caller
// has to handle the two separately.
std::optional<BackupPreview> BackupService::previewFile(const QString& path, const JsonProgress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BackupUnreadable(QStringLiteral("the file cannot be opened: ") + file.errorString(), true);
    if (file.size() == 0)
        return std::nullopt;
    // The file was opened only for these two checks; the source carries its path, and the reading
    // starts from that.
    file.close();
    return previewSource(BackupMatchSource{path, {}}, progress);
}

// The same reading as for a file, from bytes in memory. prepareExport runs its own output through
// here.
BackupPreview BackupService::previewBytes(const QByteArray& utf8, const JsonProgress& progress)
{
    return previewSource(BackupMatchSource{{}, utf8}, progress);
}

// Caps for decoding one match. The levels around it are taken off the file's depth: with
// `entryDepth` 2, for the document and its match list, kMaxDepth - 2 remain, the same depth
// exportPlan allows the writer.
JsonCaps BackupService::matchEntryCaps(int entryDepth)
{
    return JsonCaps{JsonLimits{kMaxMatchBytes, kMaxDepth - entryDepth}, kMaxMatchValues, {}};
}

// Limits for the pass over the whole file, with values inside matches capped apart from those
// elsewhere. A new section that the preview or the import reads must be added to the kept keys, or
// it is dropped before either sees it.
BackupFileReader::Limits BackupService::fileLimits()
{
    BackupFileReader::Limits limits{kMaxFileBytes, kMaxMatches, kMaxMatchBytes, kMaxDepth};
    limits.maxOtherValues = kMaxValues;
    limits.maxMatchValues = kMaxMatchValues;
    // The keys the preview and the import read; a newer version's own keys are
    // checked and dropped as any other.
    limits.keptKeys = {"version", "matches", "schedule", "teams", "teamProfile", "activeTeamId", "trainingSheets",
                       "exerciseCatalog", "notificationSettings", "soundSettings", "appSettings", "checklistProgress",
                       "onboarding", "trainingSheetsSort", "matchObjectivesDefaults"};
    return limits;
}

// Works in two passes: the reader checks and counts the matches and returns the rest of the
// document, then that rest is parsed under its own caps. Failures come out as BackupUnreadable,
// except a cancelled read, which keeps its own type.
BackupPreview BackupService::previewSource(const BackupMatchSource& source, const JsonProgress& progress)
{
    // For the rest of the document only, hence no entry for "matches": their number is limited
    // through fileLimits().
    JsonCaps caps{JsonLimits{kMaxFileBytes, kMaxDepth}, kMaxValues, {}};
    caps.lists = {{"schedule", kMaxEvents, "calendar events"},
                  {"teams", kMaxTeams, "teams"},
                  {"trainingSheets", kMaxSheets, "training sheets"},
                  {"exerciseCatalog", kMaxExercises, "exercises"}};
    const BackupFileReader::Limits limits = fileLimits();
    try {
        // The preview shows counts, so the matches are checked and counted, not
        // copied or decoded: each within the caps the restore decodes it with, so
        // that a file the restore would refuse is refused here.
        const BackupFileReader::Outline outline = BackupFileReader::read(source, limits, 0, {}, progress);
        // A callback returning false cancels. This is the chance to stop between the two passes.
        if (progress && !progress(1.0))
            throw JsonReadCancelled();
        BackupPreview preview;
        // A bare list has no other sections, so `data` stays an empty array and the matches are
        // reached through `matchSource`.
        if (outline.bareList) {
            preview.data = Json::array();
        } else {
            // The parser refuses malformed UTF-8 itself: outside strings any byte above
            // ASCII is a syntax error, inside them every sequence is checked. This is
            // read after the file: its progress stays full meanwhile, and it can still
            // be stopped.
            preview = buildPreview(json::parseCapped(outline.rest, caps, progress ? [&progress](double) {
                return progress(1.0);
            } : JsonProgress()));
        }
        // The preference file refuses a write past its size; the matches would then
        // have been restored without the rest.
        if (preview.data.is_object() && storedListBytesAtLeast(preview.data, JsonFilePreferenceStore::kMaxFileBytes)
                                                  > JsonFilePreferenceStore::kMaxFileBytes)
            throw BackupUnreadable(QStringLiteral("the teams, calendar and training sheets would take more than %1 bytes "
                                                  "of the preference file")
                                       .arg(JsonFilePreferenceStore::kMaxFileBytes),
                                   BackupUnreadable::Reason::tooLargeForStore);
        // The reader's count replaces the one buildPreview took from the rest. The preview gets
        // its own copy of the source, because the argument may be a temporary, as in previewFile.
        if (outline.listed) {
            preview.matchCount = int(outline.matchEntries);
            preview.matchSource = std::make_shared<const BackupMatchSource>(source);
        }
        return preview;
    } catch (const BackupUnreadable&) {
        // Handlers are tried in order, so these two come first: the general one below would
        // replace the reason with a plain text and turn a cancel into an unreadable file.
        throw;
    } catch (const JsonReadCancelled&) {
        throw;
    } catch (const std::exception& error) {
        throw BackupUnreadable(QString::fromUtf8(error.what()));
    }
}

// The document's team objects. The pointers lead into `document` and hold only while it lives
// unchanged.
std::vector<const Json*> BackupService::teamsInBackup(const Json& document)
{
    std::vector<const Json*> out;
    if (!document.is_object())
        return out;
    const auto teams = document.find("teams");
    if (teams != document.end() && !teams->is_null()) {
        if (!teams->is_array())
            throw JsonFormatError("\"teams\" is not a list");
        // Entries that are not objects are passed over, so the result can be shorter than the
        // list.
        for (const Json& team : *teams) {
            if (team.is_object())
                out.push_back(&team);
        }
        // A list that is present decides, even when empty: "teams": [] beside a "teamProfile"
        // gives no team, while a null "teams" falls through to the profile.
        return out;
    }
    const auto profile = document.find("teamProfile");
    if (profile != document.end() && profile->is_object())
        out.push_back(&*profile);
    return out;
}

// The label, else the team name, else a localized placeholder. Blank texts and values that are not
// strings count as missing.
QString BackupService::teamDisplayName(const Json& team)
{
    auto text = [&team](const char* key) {
        const auto it = team.find(key);
        return it != team.end() && it->is_string() ? json::toQString(*it).trimmed() : QString();
    };
    QString name = text("label");
    if (name.isEmpty())
        name = text("teamName");
    return name.isEmpty() ? AppLocale::texts().dataUnnamedTeam() : name;
}

// Counts the sections of a decoded document and keeps it. A bare list is taken as matches only;
// any other top-level value that is not an object is refused.
BackupPreview BackupService::buildPreview(Json document)
{
    BackupPreview preview;
    if (document.is_array()) {
        preview.matchCount = int(document.size());
        preview.data = std::move(document);
        return preview;
    }
    if (!document.is_object())
        throw JsonFormatError("the file holds neither a backup object nor a list of matches");
    preview.matchCount = arrayCount(document, "matches");
    preview.eventCount = arrayCount(document, "schedule");
    preview.sheetCount = arrayCount(document, "trainingSheets");
    preview.exerciseCount = arrayCount(document, "exerciseCatalog");
    // Has to come before the move below, since the pointers lead into `document`.
    for (const Json* team : teamsInBackup(document))
        preview.teamNames.append(teamDisplayName(*team));
    preview.data = std::move(document);
    return preview;
}

BackupResult BackupService::importFromPreview(const BackupPreview& preview, const ImportOptions& options)
{
    return BackupImporter(options).run(preview);
}

// Shorthand for the three common choices; the other options keep the defaults of ImportOptions.
BackupResult BackupService::importFromPreview(const BackupPreview& preview, bool replaceMatches, bool replaceEvents,
                                              bool allowReadOnlyTeams)
{
    ImportOptions options;
    options.replaceMatches = replaceMatches;
    options.replaceEvents = replaceEvents;
    options.allowReadOnlyTeams = allowReadOnlyTeams;
    return importFromPreview(preview, options);
}
