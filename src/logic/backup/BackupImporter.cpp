#include "logic/backup/BackupImporter.h"

#include "logic/backup/BackupImportError.h"
#include "logic/backup/BackupImportUnreadable.h"

#include "logic/notifications/NotificationSettingsService.h"
#include "logic/persistence/AppSettingsService.h"
#include "logic/persistence/ChecklistProgressService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/MatchObjectivesService.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/RestoreJournal.h"
#include "platform/PreferenceStore.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/SoundSettingsService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/backup/BackupFileReader.h"
#include "logic/backup/BackupUnreadable.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "models/MatchJsonReader.h"
#include "models/MatchTextWriter.h"
#include "platform/ConsoleLog.h"

#include <QFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <functional>
#include <set>
#include <utility>

namespace {

QString what(const std::exception& error) { return QString::fromUtf8(error.what()); }

using Kind = BackupImportError::Kind;

// A write of the restore failed; the disk being full is told apart, as the user can
// do something about it.
[[noreturn]] void notStored(const DatabaseManager::BulkInsert* writer = nullptr)
{
    throw BackupImportError("the backup could not be stored; nothing was changed",
                            writer && writer->diskFull() ? Kind::diskFull : Kind::notStored);
}

[[noreturn]] void refusedOrNotStored(WriteResult written, const char* what)
{
    if (written == WriteResult::refused)
        throw BackupImportError(std::string(what) + " cannot be changed right now", Kind::refused);
    notStored();
}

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

// One stage of the match pipeline: its work runs on a thread of its own, one piece
// at a time in the order handed, while the stage before gets the next piece ready.
// A failure is thrown by the next hand() or wait(); work under way is always
// waited for.
class BackupImporter::Stage {
public:
    Stage() = default;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    ~Stage()
    {
        if (pending_.isValid())
            pending_.waitForFinished();
    }

    void hand(std::function<void()> work)
    {
        wait();
        pending_ = QtConcurrent::run([this, work = std::move(work)] {
            try {
                work();
            } catch (...) {
                failure_ = std::current_exception();
            }
        });
    }

    void wait()
    {
        if (pending_.isValid())
            pending_.waitForFinished();
        pending_ = QFuture<void>();
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    QFuture<void> pending_;
    std::exception_ptr failure_;
};

struct BackupImporter::Decoded {
    bool legacy = false;
    bool hasTeams = false;
    QList<TeamProfile> teams;
    std::optional<QString> documentActiveId;
    bool hasMatchList = false;
    int matchEntries = 0;
    const Json* matchList = nullptr;  // a document held in memory keeps its matches here
    // The calendar, checked by readCalendar() and decoded an event at a time by the
    // join: a club's tens of thousands of events are never held decoded.
    const Json* eventList = nullptr;
    bool eventsRead = false;
    // Each event's id and team, as read.
    std::vector<std::pair<QString, std::optional<QString>>> eventKeys;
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

// The teams as the restore leaves them, planned before the matches are read so that
// each match finds its team; written by prepare().
struct BackupImporter::TeamPlan {
    bool write = false;  // the document's teams are written
    QList<TeamProfile> teams;
    std::optional<QString> active;
    int counted = 0;
    int skipped = 0;
    // A match without a team, met while no team is active, makes one named after it.
    bool mayCreate = false;
    std::vector<TeamProfile> created;
};

// The document's calendar joined with the stored one, written out as the list's text
// off the interface's thread; staged by prepare().
struct BackupImporter::CalendarJoin {
    bool readsStore = false;  // false: the document has no calendar to join
    quint64 readAt = 0;  // ScheduleService::writeCount() when the stored list was read
    std::optional<QString> activeId;  // the team an event without one joins
    std::optional<ScheduleService::Rewrite> rewrite;  // nothing: the calendar stays as it is
    int added = 0;
    int skipped = 0;
};

BackupImporter::BackupImporter(BackupService::ImportOptions options) : options_(std::move(options)) {}

BackupImporter::~BackupImporter() = default;

BackupResult BackupImporter::run(const BackupPreview& preview)
{
    plan(preview);
    readCalendar();
    writeMatches();
    joinCalendar();
    prepare();
    commitMatches();
    BackupResult result = complete();
    settle();
    settled();
    return result;
}

void BackupImporter::plan(std::shared_ptr<const BackupPreview> preview)
{
    held_ = std::move(preview);
    plan(*held_);
}

void BackupImporter::plan(const BackupPreview& preview)
{
    preview_ = &preview;
    if (!options_.allowReadOnlyTeams)
        protected_ = GuestTeamsService::readOnlyIds();
    guests_ = GuestTeamsService::ids();
    d_ = std::make_unique<Decoded>();
    decode(preview.data);
    if (preview.matchSource) {
        d_->hasMatchList = preview.matchCount > 0;
        d_->matchEntries = preview.matchCount;
    }
    planTeams();
    if (d_->hasMatchList) {
        writer_ = std::make_unique<DatabaseManager::BulkInsert>();
        writerOpened_ = writer_->open();
        if (writerOpened_ != WriteResult::saved)
            refusedOrNotStored(writerOpened_, "the matches");
    }
}

void BackupImporter::planTeams()
{
    teams_ = std::make_unique<TeamPlan>();
    TeamPlan& plan = *teams_;
    plan.mayCreate = !(ReadOnlyMode::accountElsewhere() && ReadOnlyMode::trustedDepth() == 0);
    QList<TeamProfile> local = TeamsService::loadAll();
    plan.active = TeamsService::activeId();
    activeNow_ = plan.active;
    if (d_->legacy || !d_->hasTeams) {
        plan.teams = local;
        return;
    }
    plan.write = true;
    for (TeamProfile team : d_->teams) {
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
            ++plan.skipped;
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
        ++plan.counted;
    }
    // Another account's document never chooses which of the user's teams is active.
    if (d_->documentActiveId && !options_.foreignTeamId)
        plan.active = d_->documentActiveId;
    plan.teams = std::move(local);
}

void BackupImporter::fillTeamAndSide(Match& match)
{
    if (!match.uid)
        match.uid = Match::newUid();
    if (match.teamId && match.myTeamIsHome)
        return;
    TeamPlan& plan = *teams_;
    const std::optional<QString> wanted = match.teamId ? match.teamId : plan.active;
    std::optional<QString> teamName;
    if (wanted) {
        for (const TeamProfile& team : std::as_const(plan.teams)) {
            if (team.id == *wanted) {
                teamName = team.teamName;
                break;
            }
        }
    }
    if (!teamName && !match.teamId) {
        // The user's side names the first team, never the opponent's.
        const QString name = match.myTeamNameFromMySide().trimmed();
        if (!plan.mayCreate || name.isEmpty())
            return;
        const TeamProfile team = TeamProfile::make(name);
        plan.created.push_back(team);
        plan.teams.append(team);
        plan.active = team.id;
        teamName = team.teamName;
        match.teamId = team.id;
    }
    if (!teamName)
        return;
    if (!match.teamId)
        match.teamId = plan.active;
    if (!match.myTeamIsHome) {
        if (auto side = match.resolveMyTeamIsHome(*teamName))
            match.myTeamIsHome = side;
    }
}

void BackupImporter::writeMatches(const JsonProgress& progress)
{
    if (!d_->hasMatchList)
        return;
    if (!writer_->begin())
        notStored(writer_.get());
    readStoredMatches();
    if (const auto& source = preview_->matchSource) {
        const BackupFileReader::Limits limits = BackupService::fileLimits();
        // Three stages overlap: the reader reads the next batch while the decoders
        // read the one before and the writer stores the one before that.
        size_t entriesRead = 0;
        Stage writing;
        Stage decoding;  // hands to the writing, so it goes first
        try {
            BackupFileReader::read(*source, limits, batchBytes_,
                                   [&](BackupFileReader::Batch& batch, int entryDepth) {
                // A replace that met an unreadable match only counts the rest.
                if (abandoned_)
                    return;
                auto texts = std::make_shared<BackupFileReader::Batch>(std::move(batch));
                const size_t first = entriesRead;
                entriesRead += texts->size();
                decoding.hand([this, texts, first, entryDepth, &writing] {
                    decodeBatch(*texts, first, BackupService::matchEntryCaps(entryDepth), writing);
                });
            }, progress);
            decoding.wait();
            writing.wait();
        } catch (const BackupUnreadable& error) {
            if (error.fileUnavailable())
                throw BackupImportError(error.cause().toStdString(), Kind::fileUnavailable);
            throw BackupImportUnreadable(error.cause().toStdString());
        }
    } else if (d_->matchList) {
        const Json& list = *d_->matchList;
        constexpr size_t kEntries = 32;
        for (size_t at = 0; at < list.size(); at += kEntries) {
            std::vector<std::optional<Match>> decoded;
            for (size_t i = at; i < std::min(list.size(), at + kEntries); ++i) {
                try {
                    if (!list[i].is_object())
                        throw JsonFormatError("the entry is not a match object");
                    decoded.push_back(Match::fromJson(list[i]));
                } catch (const std::exception& error) {
                    decoded.emplace_back();
                    ConsoleLog::write(QStringLiteral("Ripristino: partita illeggibile nel file (") + what(error) + u')');
                }
            }
            take(decoded);
            if (progress && !progress(double(at + decoded.size()) / double(list.size())))
                throw JsonReadCancelled();
        }
    }
    planMatches();
}

void BackupImporter::decodeBatch(std::vector<QByteArray>& texts, size_t first, const JsonCaps& caps, Stage& writing)
{
    auto decoded = std::make_shared<std::vector<std::optional<Match>>>(texts.size());
    std::vector<std::string> faults(texts.size());
    std::vector<QString> unreadable(texts.size());
    BackupFileReader::inParallel(texts.size(), [&](size_t i) {
        // A match as our writer writes it is checked within the caps and read in one
        // pass, leaving out the half of its text it rebuilds anyway; any other entry
        // is checked first, then read.
        (*decoded)[i] = MatchJsonReader::readWithin(texts[i], caps);
        if (!(*decoded)[i]) {
            try {
                json::checkCapped(texts[i], caps);
            } catch (const std::exception& error) {
                faults[i] = error.what();
                return;
            }
            try {
                if (!texts[i].startsWith('{'))
                    throw JsonFormatError("the entry is not a match object");
                (*decoded)[i] = Match::fromJsonText(texts[i]);
            } catch (const std::exception& error) {
                unreadable[i] = QString::fromUtf8(error.what());
            }
        }
        texts[i] = QByteArray();
    });
    // An entry that is no JSON (or crosses the caps) makes the file no readable
    // backup: nothing of it is taken.
    for (size_t i = 0; i < faults.size(); ++i) {
        if (!faults[i].empty())
            throw BackupImportUnreadable("match " + std::to_string(first + i + 1) + ": " + faults[i]);
    }
    // Logged by the batch's write, one at a time: the log's sink is not the
    // workers' to share.
    writing.hand([this, decoded, unreadable = std::move(unreadable)] {
        for (const QString& why : unreadable) {
            if (!why.isEmpty())
                ConsoleLog::write(QStringLiteral("Ripristino: partita illeggibile nel file (") + why + u')');
        }
        take(*decoded);
    });
}

void BackupImporter::readStoredMatches()
{
    bool read = true;
    if (options_.replaceMatches) {
        // A copy held by a protected team stays, and the document's one is not taken.
        if (!protected_.isEmpty()) {
            read = writer_->forEachStored([this](qint64, std::string_view text) {
                try {
                    const MatchSummary stored = MatchSummary::fromJsonText(text);
                    if (stored.uid && isProtected(stored.teamId))
                        protectedUids_.insert(*stored.uid);
                } catch (const std::exception&) {
                }
            });
        }
    } else {
        read = writer_->forEachStored([this](qint64, std::string_view text) {
            try {
                const Match stored = Match::fromJsonText(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
                if (stored.uid)
                    uids_.insert(*stored.uid);
                keys_.insert(matchKey(stored, stored.teamId.value_or(QString())));
            } catch (const std::exception&) {
                // Read as the archive reads it: a row that cannot be decoded is left out.
            }
        });
    }
    if (!read)
        notStored(writer_.get());
}

void BackupImporter::take(std::vector<std::optional<Match>>& batch)
{
    if (abandoned_)
        return;
    std::vector<Match> toStore;
    for (std::optional<Match>& entry : batch) {
        if (!entry) {
            if (options_.replaceMatches) {
                // A replace with a match it cannot read touches no match.
                abandoned_ = true;
                return;
            }
            ++matchSkipped_;
            continue;
        }
        Match& match = *entry;
        if (isProtected(match.teamId) || isForeignItem(match.teamId)) {
            ++matchSkipped_;
            continue;
        }
        if (options_.replaceMatches) {
            // A match of the document replaces the stored copy with its uid, whichever
            // team it is under, so a replace never leaves two copies of one match.
            if (match.uid && protectedUids_.contains(*match.uid)) {
                ++matchSkipped_;
                continue;
            }
            if (match.uid && uids_.contains(*match.uid))
                continue;
            if (match.uid)
                uids_.insert(*match.uid);
        } else {
            if (match.uid) {
                if (uids_.contains(*match.uid))
                    continue;
                uids_.insert(*match.uid);
            }
            if (!keys_.insert(matchKey(match, mapped(match.teamId))).second)
                continue;
        }
        fillTeamAndSide(match);
        toStore.push_back(std::move(match));
    }
    batch.clear();
    std::vector<QByteArray> texts(toStore.size());
    std::vector<QString> unwritable(toStore.size());
    BackupFileReader::inParallel(toStore.size(), [&](size_t i) {
        try {
            texts[i] = MatchTextWriter::write(toStore[i]);
        } catch (const std::exception& error) {
            unwritable[i] = what(error);
        }
    });
    for (const QString& why : unwritable) {
        if (!why.isEmpty()) {
            ConsoleLog::write(QStringLiteral("Ripristino: partita non salvata (") + why + u')');
            notStored();
        }
    }
    if (!writer_->insert(toStore, texts)) {
        ConsoleLog::write(QStringLiteral("Ripristino: partite non salvate (") + writer_->errorMessage() + u')');
        notStored(writer_.get());
    }
}

void BackupImporter::planMatches()
{
    if (abandoned_) {
        writer_->rollback();
        matchSkipped_ = d_->matchEntries;
        ConsoleLog::write(QStringLiteral("Ripristino: sostituzione annullata, nulla è stato toccato"));
        return;
    }
    if (!options_.replaceMatches) {
        if (writer_->inserted() == 0) {
            writer_->rollback();
            return;
        }
        matchWrite_ = true;
        writer_->flushLog();
        return;
    }
    const QSet<QString> uids = uids_;
    const QSet<QString> guests = guests_;
    const QSet<QString> touched = touched_;
    const QSet<QString> kept = protected_;
    const auto replaces = [uids, guests, touched, kept](const MatchSummary& stored) {
        if (stored.teamId && kept.contains(*stored.teamId))
            return false;
        if (stored.uid && uids.contains(*stored.uid))
            return true;
        if (!touched.isEmpty())
            return stored.teamId && touched.contains(*stored.teamId);
        return !stored.teamId || !guests.contains(*stored.teamId);
    };
    if (!writer_->removeStored(replaces))
        notStored(writer_.get());
    matchWrite_ = true;
    writer_->flushLog();
}

void BackupImporter::prepare()
{
    result_.skipped += matchSkipped_ + teams_->skipped;
    // A caller that joined nothing, or joined a calendar changed since, has it joined here.
    if (!d_->legacy && calendarOutdated())
        joinCalendar();
    journal_ = std::make_unique<RestoreJournal>();
    try {
        writeTeams();
        if (!d_->legacy) {
            // The join foresaw the team active once the teams are written; should it
            // differ, the calendar is joined again for the one that really is.
            if (calendar_->readsStore && TeamsService::activeId() != calendar_->activeId)
                join(TeamsService::activeId());
            writeEvents();
            writeSheetsAndCatalog();
            writeSettings();
        }
    } catch (...) {
        journal_.reset();  // drops what was staged
        throw;
    }
    mark_ = journal_->prepare();
    if (matchWrite_)
        writer_->holdCheckpoints();
}

void BackupImporter::commitMatches()
{
    // Asked before the matches commit: past that point the restore must end, and a
    // preference file that refuses its share would leave it mixed for good. The
    // refused changes and the matches' transaction go here, off the interface's thread.
    if (!journal_->fits()) {
        tooLarge_ = true;
        journal_.reset();
        if (matchWrite_)
            writer_->rollback();
        committed_ = WriteResult::failed;
    } else if (!journal_->write(matchWrite_)) {
        committed_ = WriteResult::failed;
    } else {
        committed_ = matchWrite_ ? writer_->commit(mark_) : WriteResult::saved;
    }
    // complete() lets no setting change before the matches' commit is on the disk; a
    // large restore's log takes a while to sync, so that wait is had here, off the
    // interface's thread, and complete() finds it over.
    if (matchWrite_ && committed_ == WriteResult::saved)
        (void)DatabaseManager::waitUntilOnDisk();
    dropDocument();
}

void BackupImporter::storePreferences()
{
    if (!journal_)
        return;
    written_ = journal_->complete(committed_);
    result_.preferencesPending = journal_->preferencesPending();
    journal_.reset();
}

void BackupImporter::dropDocument()
{
    d_.reset();
    teams_.reset();
    calendar_.reset();
    uids_ = {};
    protectedUids_ = {};
    keys_ = {};
    preview_ = nullptr;
    held_.reset();
}

BackupResult BackupImporter::complete()
{
    storePreferences();
    if (tooLarge_) {
        if (matchWrite_)
            writer_->checkpointed();
        throw BackupImportError("the teams, calendar and settings would not fit the preference file", Kind::tooLarge);
    }
    if (written_ != WriteResult::saved) {
        if (matchWrite_) {
            writer_->rollback();
            writer_->checkpointed();
            ConsoleLog::write(QStringLiteral("Ripristino: %1 partite non salvate").arg(writer_->inserted()));
        }
        if (written_ == WriteResult::refused)
            refusedOrNotStored(written_, "the matches");
        notStored(matchWrite_ ? writer_.get() : nullptr);
    }
    // A journal left for the next start still needs its mark.
    if (!result_.preferencesPending)
        RestoreJournal::clearMarks();
    if (matchWrite_) {
        writer_->announce();
        result_.matches += writer_->inserted();
    }
    return result_;
}

void BackupImporter::settle()
{
    if (writer_)
        writer_->checkpoint();
}

void BackupImporter::settled()
{
    if (writer_)
        writer_->checkpointed();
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

void BackupImporter::decode(const Json& document)
{
    Decoded& d = *d_;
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
        d.matchList = matchList;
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

    d.eventList = events;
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

void BackupImporter::writeTeams()
{
    TeamPlan& plan = *teams_;
    if (!plan.write && plan.created.empty())
        return;
    QList<TeamProfile> teams = plan.write ? plan.teams : TeamsService::loadAll();
    if (!plan.write) {
        for (const TeamProfile& team : plan.created)
            teams.append(team);
    }
    const WriteResult written = TeamsService::replaceAll(teams, plan.active);
    if (written != WriteResult::saved)
        refusedOrNotStored(written, "the teams");
    result_.teams += plan.counted;
}

void BackupImporter::readCalendar()
{
    Decoded& d = *d_;
    if (d.eventsRead || !d.eventList)
        return;
    d.eventKeys.reserve(d.eventList->size());
    for (size_t i = 0; i < d.eventList->size(); ++i) {
        const ScheduleEvent event = eventAt(i);
        d.eventKeys.emplace_back(event.id, event.teamId);
    }
    d.eventsRead = true;
}

ScheduleEvent BackupImporter::eventAt(size_t index) const
{
    try {
        return ScheduleEvent::fromJson((*d_->eventList)[index]);
    } catch (const std::exception& error) {
        throw BackupImportError("calendar event " + std::to_string(index + 1) + ": " + error.what());
    }
}

std::optional<QString> BackupImporter::activeOnceWritten(const std::optional<QString>& current) const
{
    const TeamPlan& plan = *teams_;
    if (!plan.write && plan.created.empty())
        return current;
    // As the teams' write settles it: the planned team when it is among them, else the first.
    for (const TeamProfile& team : plan.teams) {
        if (plan.active && team.id == *plan.active)
            return plan.active;
    }
    return plan.teams.isEmpty() ? std::nullopt : std::optional<QString>(plan.teams.first().id);
}

bool BackupImporter::calendarOutdated()
{
    activeNow_ = TeamsService::activeId();
    if (!calendar_)
        return true;
    return calendar_->readsStore
        && (calendar_->readAt != ScheduleService::writeCount() || calendar_->activeId != activeOnceWritten(activeNow_));
}

void BackupImporter::joinCalendar()
{
    join(activeOnceWritten(activeNow_));
}

void BackupImporter::join(const std::optional<QString>& activeId)
{
    readCalendar();
    auto join = std::make_unique<CalendarJoin>();
    const Decoded& d = *d_;
    if (d.legacy || !d.eventList || d.eventList->empty()) {
        calendar_ = std::move(join);
        return;
    }
    join->readsStore = true;
    join->activeId = activeId;
    // The document's event at `index` as it is stored: one without team joins the active one.
    const auto placed = [&](size_t index) {
        ScheduleEvent event = eventAt(index);
        return event.teamId || !activeId || options_.foreignTeamId ? event : event.withTeam(activeId);
    };
    // The events the restore may write, by their place in the document, with their ids.
    std::vector<std::pair<size_t, QString>> incoming;
    for (size_t i = 0; i < d.eventKeys.size(); ++i) {
        const auto& [id, ownTeam] = d.eventKeys[i];
        const std::optional<QString> team = ownTeam || !activeId || options_.foreignTeamId ? ownTeam : activeId;
        if (isProtected(team) || isForeignItem(team)) {
            ++join->skipped;
            continue;
        }
        incoming.emplace_back(i, id);
    }

    // The stored events are held as their texts only, and each goes into the new
    // list as it is taken: a calendar of tens of thousands is never held twice over.
    ScheduleService::Rewrite rewrite = ScheduleService::Rewrite::read();
    join->readAt = rewrite.readAtWrite();
    QSet<QString> ids;
    std::vector<size_t> taken;  // the document's events that go into the list
    std::vector<bool> keep(rewrite.stored.size(), !options_.replaceEvents);
    if (options_.replaceEvents) {
        // Event ids are unique across teams: an imported event takes the place of the
        // stored one with its id, and a file that names one id twice gives one event.
        QSet<QString> protectedIds;
        for (const ScheduleService::Rewrite::Entry& event : rewrite.stored) {
            if (isProtected(event.teamId))
                protectedIds.insert(event.id);
        }
        for (const auto& [index, id] : incoming) {
            if (protectedIds.contains(id)) {
                ++join->skipped;
                continue;
            }
            if (ids.contains(id))
                continue;
            ids.insert(id);
            taken.push_back(index);
        }
        for (size_t i = 0; i < rewrite.stored.size(); ++i) {
            const ScheduleService::Rewrite::Entry& event = rewrite.stored[i];
            keep[i] = !ids.contains(event.id)
                && (touched_.isEmpty() ? event.teamId && guests_.contains(*event.teamId)
                                       : !event.teamId || !touched_.contains(*event.teamId));
        }
    } else {
        for (const ScheduleService::Rewrite::Entry& event : rewrite.stored)
            ids.insert(event.id);
        for (const auto& [index, id] : incoming) {
            if (ids.contains(id))
                continue;
            ids.insert(id);
            taken.push_back(index);
        }
    }
    incoming = {};
    join->added = int(taken.size());
    if (join->added == 0 && !options_.replaceEvents) {
        calendar_ = std::move(join);
        return;
    }
    // The document's events are written out first, so that the list's text is made
    // at its final size once: kept stored events first, then the document's.
    std::vector<std::string> fresh;
    fresh.reserve(taken.size());
    size_t bytes = 0;
    for (const size_t index : taken) {
        fresh.push_back(ScheduleService::Rewrite::textOf(placed(index)));
        bytes += fresh.back().size() + 1;
    }
    for (size_t i = 0; i < rewrite.stored.size(); ++i) {
        if (keep[i])
            bytes += rewrite.stored[i].text.size() + 1;
        else
            rewrite.stored[i].text = {};
    }
    rewrite.reserve(bytes);
    for (size_t i = 0; i < rewrite.stored.size(); ++i) {
        if (keep[i])
            rewrite.append(std::exchange(rewrite.stored[i].text, {}));
    }
    rewrite.stored = {};
    for (std::string& text : fresh)
        rewrite.append(std::exchange(text, {}));
    join->rewrite = std::move(rewrite);
    calendar_ = std::move(join);
}

void BackupImporter::writeEvents()
{
    CalendarJoin& join = *calendar_;
    result_.skipped += join.skipped;
    if (!join.rewrite)
        return;
    // Nothing can have written the calendar since prepare() asked: this is one turn
    // of the interface's thread, and its writes count.
    const std::optional<WriteResult> written = ScheduleService::saveIfUnchanged(*std::exchange(join.rewrite, std::nullopt));
    if (written == WriteResult::saved) {
        result_.events += join.added;
    } else {
        result_.skipped += join.added;
        ConsoleLog::write(QStringLiteral("Ripristino: calendario non salvato"));
    }
}

void BackupImporter::writeSheetsAndCatalog()
{
    Decoded& d = *d_;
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

void BackupImporter::writeSettings()
{
    Decoded& d = *d_;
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
            throw BackupImportError("the sort mode of the training sheets could not be stored", Kind::notStored);
    }
    for (const auto& [teamId, objectives] : d.objectives) {
        const QString id = mapped(teamId);
        if (protected_.contains(id) || isForeignItem(teamId))
            continue;
        (void)MatchObjectivesService::saveTeamDefault(id, objectives);
    }
}
