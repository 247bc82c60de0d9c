/*
 * Moves deleted items into the trash and back out. Recording stores a payload and its index entry
 * in one write; restoring reads the payload, recreates the item through its own store and only
 * then takes the entry out. Single removals and expiry go through takeOut(), while emptying clears
 * the keys directly; where exits are due, both queue them before the payload goes, because the
 * exit record depends on its presence. The preference store holds the shared state: one index, one
 * payload key per entry and the retention setting. installRecorders() has to run before the other
 * stores can hand over what they delete.
 */
#include "logic/persistence/TrashService.h"

#include "core/Clock.h"
#include "core/Ids.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/StoreGuard.h"
#include "logic/persistence/TeamDataService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashExits.h"
#include "logic/persistence/TrashIndex.h"
#include "logic/persistence/TrashRecorder.h"
#include "logic/persistence/UnreadableKeeper.h"
#include "platform/PreferenceStore.h"

#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

const QString TrashService::kPayloadPrefix = QStringLiteral("trash_item_v1_");
const QString TrashService::kRetentionKey = QStringLiteral("trash_retention_days_v1");

namespace {

// The calendar and training stores reach the trash through this.
class ServiceRecorder : public TrashRecorder {
public:
    bool recordEvent(const ScheduleEvent& event) override { return kept(TrashService::recordEvent(event)); }
    bool recordSheet(const TrainingSheet& sheet) override { return kept(TrashService::recordSheet(sheet)); }
    bool recordCatalogItem(const ExerciseCatalogItem& item) override
    {
        return kept(TrashService::recordCatalogItem(item));
    }

private:
    // Only a failed write counts as a copy not kept. A refused one does not, so the recorder does
    // not stop the caller in that case.
    static bool kept(WriteResult result) { return result != WriteResult::failed; }
};

// What record() needs from every kind of item. The three counts are filled only for a team and
// stay 0 otherwise.
struct Recording {
    TrashKind kind;
    QString title;
    Json payload;
    std::optional<DateTime> itemDate;
    int matches = 0;
    int events = 0;
    int sheets = 0;
};

// Deletion times are stored in whole milliseconds; holding the same value in memory
// keeps "expired" identical before and after a reload.
DateTime nowToTheMillisecond()
{
    // A clock at 1700000000123 ms gives 1700000000123000 microseconds, with nothing below the
    // millisecond to lose when the entry is stored.
    return DateTime::fromMicrosSinceEpoch(Clock::nowMillis() * 1000, true);
}

// The index's changes with the item's copy first: the two go out in one write.
std::vector<PreferenceStore::Change> changesWithCopy(PreferenceStore& prefs, const TrashIndex& index, const QString& id,
    const Json& payload)
{
    std::vector<PreferenceStore::Change> changes = index.changes(prefs);
    changes.insert(changes.begin(), { TrashService::payloadKey(id), json::fromQString(json::dump(payload)) });
    return changes;
}

WriteResult record(const Recording& r)
{
    if (StoreGuard::refusesRecordWrite())
        return WriteResult::refused;
    PreferenceStore& prefs = Preferences::store();
    const QString id = Ids::trashId();
    TrashIndex index = TrashIndex::read(prefs);
    TrashEntry entry;
    entry.id = id;
    entry.kind = r.kind;
    entry.title = r.title;
    entry.deletedAt = nowToTheMillisecond();
    entry.itemDate = r.itemDate;
    entry.matches = r.matches;
    entry.events = r.events;
    entry.sheets = r.sheets;
    // Appending keeps the index in order of addition, which list() and newestIdSince() use to
    // break ties between equal deletion times.
    index.append(entry);
    std::vector<PreferenceStore::Change> changes = changesWithCopy(prefs, index, id, r.payload);
    // The copy and its entry go out together, and the deletion they stand for waits
    // for that write alone: it must not go ahead on a copy held only in memory, nor
    // fail over an earlier write that has nothing to do with it. Within a restore's
    // staging they become durable with the rest of the restore.
    const bool stored = prefs.stageOrWrite(std::move(changes));
    if (!stored) {
        qWarning().noquote() << "Cestino: copia non salvata:" << trashKindName(r.kind) << r.title;
        return WriteResult::failed;
    }
    return WriteResult::saved;
}

// Builds the recording, turning a record that cannot be written as JSON into a failure.
template <class Build> WriteResult recordBuilt(Build&& build)
{
    Recording r;
    try {
        r = build();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Cestino: elemento non convertibile:" << e.what();
        return WriteResult::failed;
    }
    return record(r);
}

QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

// A null date becomes no date at all, so an entry either has a usable item date or none.
std::optional<DateTime> dateOrNone(const DateTime& date)
{
    if (date.isNull())
        return std::nullopt;
    return date;
}

// Has to be asked before the payload key is removed: without a payload, an entry that was never
// synced gets no exit record.
bool payloadStored(PreferenceStore& prefs, const QString& id)
{
    return prefs.contains(TrashService::payloadKey(id));
}

// Takes entries out of the index for good: the index is written first, so a failed
// write leaves everything in place; then each leaving entry queues its exit while its
// payload is still there, and the payload goes.
WriteResult takeOut(
    const std::function<bool(const TrashEntry&)>& selects, const std::optional<QString>& reason, int* count = nullptr)
{
    PreferenceStore& prefs = Preferences::store();
    TrashIndex index = TrashIndex::read(prefs);
    const QList<TrashEntry> leaving = index.removeIf(selects);
    // The count is set before the write and so is filled even when the write fails; purgeExpired()
    // reports 0 in that case.
    if (count)
        *count = int(leaving.size());
    // Nothing selected means nothing written, so the purge that runs on every listing normally
    // costs only a read.
    if (leaving.isEmpty())
        return WriteResult::saved;
    if (!index.write(prefs))
        return WriteResult::failed;
    // From here the entries are out of the index, so a failure is remembered and the loop goes on;
    // stopping would leave the payloads of the remaining entries behind. Each call stands before
    // "&& ok" so that an earlier failure does not skip it.
    bool ok = true;
    for (const TrashEntry& entry : leaving) {
        // An exit that is not queued never reaches the backup: the caller must hear of it.
        if (reason)
            ok = TrashExits::queue(entry, *reason, payloadStored(prefs, entry.id)) == WriteResult::saved && ok;
        const QString key = TrashService::payloadKey(entry.id);
        if (prefs.contains(key))
            ok = prefs.remove(key) && ok;
    }
    return writeResultOf(ok);
}

bool teamExists(const QString& teamId)
{
    const QList<TeamProfile> teams = TeamsService::loadAll();
    return std::any_of(teams.begin(), teams.end(), [&teamId](const TeamProfile& t) { return t.id == teamId; });
}

// Keeps "teamId" only when that team is still stored.
void keepTeamOnlyIfStored(Json& obj)
{
    const auto it = obj.find("teamId");
    if (it == obj.end())
        return;
    // A team id that is not a string is dropped as well. Without this the restored item would
    // belong to a team that no longer exists.
    if (!it->is_string() || !teamExists(json::toQString(*it)))
        obj.erase("teamId");
}

QString storedId(const Json& obj)
{
    return json::optString(obj, "id").value_or(QString());
}

// A match takes no keepId: it comes back without its old id and with a new uid in every case, and
// loses its team when that team is gone.
WriteResult restoreMatch(const Json& payload)
{
    Match match = Match::fromJson(payload);
    match.id.reset();
    match.uid = Match::newUid();
    if (match.teamId && !teamExists(*match.teamId))
        match.teamId.reset();
    return DatabaseManager::saveMatch(match);
}

// The object is a copy, so the caller's payload stays unchanged. The old id is used again only
// when keepId asks for it and one is stored: an event stored as "12_3" keeps that id with keepId
// true and gets a new one with keepId false.
WriteResult restoreEvent(Json obj, bool keepId)
{
    keepTeamOnlyIfStored(obj);
    const QString id = storedId(obj);
    obj["id"] = json::fromQString(keepId && !id.isEmpty() ? id : Ids::trashId());
    return ScheduleService::addOrUpdate(ScheduleEvent::fromJson(obj));
}

// Follows the same id and team rules as restoreEvent().
WriteResult restoreSheet(Json obj, bool keepId)
{
    keepTeamOnlyIfStored(obj);
    const QString id = storedId(obj);
    obj["id"] = json::fromQString(keepId && !id.isEmpty() ? id : Ids::trashId());
    return TrainingSheetService::addOrUpdateSheet(TrainingSheet::fromJson(obj));
}

// A catalog item keeps its id unless it has none or a present item already uses it, since an
// add-or-update under a taken id would hit that other item.
WriteResult restoreCatalogItem(Json obj)
{
    const QString id = storedId(obj);
    const QList<ExerciseCatalogItem> catalog = TrainingSheetService::loadCatalog();
    const bool taken
        = std::any_of(catalog.begin(), catalog.end(), [&id](const ExerciseCatalogItem& c) { return c.id == id; });
    if (id.isEmpty() || taken)
        obj["id"] = json::fromQString(Ids::trashId());
    return TrainingSheetService::addOrUpdateCatalogItem(ExerciseCatalogItem::fromJson(obj));
}

// The static array lets both cases return a reference. A found list refers into the payload, which
// must therefore outlive the result; a missing list restores like an empty one.
const Json& arrayOrEmpty(const Json& payload, const char* key)
{
    static const Json empty = Json::array();
    const Json* found = json::optArray(payload, key);
    return found ? *found : empty;
}

// A team comes back under a new id beside anything that exists, with new ids for its
// events and sheets. Every record of the payload is read before anything is written,
// so an unreadable one changes nothing; a store that refuses a record makes the whole
// team go again.
WriteResult restoreTeam(const Json& payload)
{
    // One new id ties the team to its events, matches and sheets, and is also what rollBack()
    // deletes by.
    const QString teamId = Ids::trashId();

    Json teamObj = json::requireObject(payload, "team");
    teamObj["id"] = json::fromQString(teamId);
    const TeamProfile team = TeamProfile::fromJson(teamObj);

    // Events are read before matches because the matches need this map from old to new event ids.
    // If event "5_1" comes back as "9_2", a match pointing at "5_1" is changed to "9_2"; a match
    // whose event is not in the payload keeps the id it had.
    QHash<QString, QString> newEventIds;
    QList<ScheduleEvent> events;
    for (const Json& stored : arrayOrEmpty(payload, "events")) {
        if (!stored.is_object())
            throw JsonFormatError("a team event is not an object");
        Json obj = stored;
        const QString newId = Ids::trashId();
        newEventIds.insert(storedId(obj), newId);
        obj["id"] = json::fromQString(newId);
        obj["teamId"] = json::fromQString(teamId);
        events.append(ScheduleEvent::fromJson(obj));
    }

    std::vector<Match> matches;
    for (const Json& stored : arrayOrEmpty(payload, "matches")) {
        Match match = Match::fromJson(stored);
        match.id.reset();
        match.uid = Match::newUid();
        match.teamId = teamId;
        // The match keeps pointing at its calendar entry, which comes back under a new id.
        if (match.eventId && newEventIds.contains(*match.eventId))
            match.eventId = newEventIds.value(*match.eventId);
        matches.push_back(std::move(match));
    }

    QList<TrainingSheet> sheets;
    for (const Json& stored : arrayOrEmpty(payload, "sheets")) {
        if (!stored.is_object())
            throw JsonFormatError("a team sheet is not an object");
        Json obj = stored;
        obj["id"] = json::fromQString(Ids::trashId());
        obj["teamId"] = json::fromQString(teamId);
        sheets.append(TrainingSheet::fromJson(obj));
    }

    // The team's matches, and undoing a half-done restore, both need the database.
    if (!DatabaseManager::isOpen())
        return WriteResult::failed;
    // The team goes first because the other records name it. If this save does not succeed, none
    // of the records have been written yet and the result is returned without a rollback.
    WriteResult result = TeamsService::save(team);
    if (result != WriteResult::saved)
        return result;
    // Deletes the new team with whatever was already saved under it. It passes on the store's own
    // refusal or failure and never returns saved, so restore() leaves the trash entry in place.
    const auto rollBack = [&teamId](WriteResult failure) {
        qWarning().noquote() << "Cestino: squadra ripristinata solo in parte, annullata:" << teamId;
        if (TeamDataService::deleteTeamAndData(teamId, false) != WriteResult::saved)
            qWarning().noquote() << "Cestino: annullamento del ripristino incompleto:" << teamId;
        return failure == WriteResult::saved ? WriteResult::failed : failure;
    };
    // An exception from a store must be caught here and not only in restore(), or the records
    // saved so far would stay behind as half a team.
    try {
        for (Match& match : matches) {
            result = DatabaseManager::saveMatch(match);
            if (result != WriteResult::saved)
                return rollBack(result);
        }
        for (const ScheduleEvent& event : events) {
            result = ScheduleService::addOrUpdate(event);
            if (result != WriteResult::saved)
                return rollBack(result);
        }
        for (const TrainingSheet& sheet : sheets) {
            result = TrainingSheetService::addOrUpdateSheet(sheet);
            if (result != WriteResult::saved)
                return rollBack(result);
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "Cestino: errore nel ripristino della squadra:" << e.what();
        return rollBack(WriteResult::failed);
    }
    return WriteResult::saved;
}

// keepId reaches only events and sheets; the other kinds settle their identity themselves. A kind
// outside the listed values falls through to failed, which keeps the entry in the trash.
WriteResult recreate(TrashKind kind, const Json& payload, bool keepId)
{
    switch (kind) {
    case TrashKind::match:
        return restoreMatch(payload);
    case TrashKind::event:
        return restoreEvent(payload, keepId);
    case TrashKind::sheet:
        return restoreSheet(payload, keepId);
    case TrashKind::catalog:
        return restoreCatalogItem(payload);
    case TrashKind::team:
        return restoreTeam(payload);
    }
    return WriteResult::failed;
}

// Goes on after a key that cannot be removed and reports the failure at the end, so one bad key
// does not keep the others stored.
bool removeByPrefix(PreferenceStore& prefs, const QString& prefix)
{
    bool ok = true;
    for (const QString& key : prefs.keys()) {
        if (key.startsWith(prefix))
            ok = prefs.remove(key) && ok;
    }
    return ok;
}

} // namespace

// The id "12_3" gives "trash_item_v1_12_3". The common prefix is how emptyTrash() finds payloads
// that no index entry names.
QString TrashService::payloadKey(const QString& id)
{
    return kPayloadPrefix + id;
}

void TrashService::installRecorders()
{
    TrashRecorder::install(std::make_unique<ServiceRecorder>());
    // Matches do not pass through TrashRecorder: the database has a callback of its own, with the
    // same rule that only a failed write means the copy was not kept.
    DatabaseManager::setTrashRecorder([](const Match& match) { return recordMatch(match) != WriteResult::failed; });
}

// Both hooks have to go together, or deletions of some kinds would still be copied to the trash.
void TrashService::removeRecorders()
{
    TrashRecorder::install(nullptr);
    DatabaseManager::setTrashRecorder(nullptr);
}

WriteResult TrashService::recordMatch(const Match& match)
{
    // The conversion to JSON happens inside the lambda, not before it, because recordBuilt() turns
    // only exceptions thrown while it runs into a failed result. The other record methods do the
    // same.
    return recordBuilt([&match] {
        return Recording { TrashKind::match, match.ourTeamName + QStringLiteral(" - ") + match.opponentName,
            match.toJson(), dateOrNone(match.date) };
    });
}

WriteResult TrashService::recordEvent(const ScheduleEvent& event)
{
    return recordBuilt([&event] {
        return Recording { TrashKind::event, eventTitle(event), event.toJson(), dateOrNone(event.date) };
    });
}

WriteResult TrashService::recordSheet(const TrainingSheet& sheet)
{
    return recordBuilt([&sheet] {
        return Recording { TrashKind::sheet, sheet.title, sheet.toJson(),
            sheet.date ? dateOrNone(*sheet.date) : std::nullopt };
    });
}

WriteResult TrashService::recordCatalogItem(const ExerciseCatalogItem& item)
{
    return recordBuilt([&item] { return Recording { TrashKind::catalog, item.name, item.toJson(), std::nullopt }; });
}

// A team becomes one entry with one payload. The keys "team", "matches", "events" and "sheets" are
// the ones restoreTeam() reads, so a change here has to be made there too. The counts are those of
// the lists handed in.
WriteResult TrashService::recordTeam(const TeamProfile& team, const std::vector<Match>& matches,
    const QList<ScheduleEvent>& events, const QList<TrainingSheet>& sheets)
{
    return recordBuilt([&] {
        Json matchList = Json::array();
        for (const Match& m : matches)
            matchList.push_back(m.toJson());
        Json eventList = Json::array();
        for (const ScheduleEvent& e : events)
            eventList.push_back(e.toJson());
        Json sheetList = Json::array();
        for (const TrainingSheet& s : sheets)
            sheetList.push_back(s.toJson());
        Json payload = Json::object();
        payload["team"] = team.toJson();
        payload["matches"] = std::move(matchList);
        payload["events"] = std::move(eventList);
        payload["sheets"] = std::move(sheetList);
        return Recording { TrashKind::team, team.displayName(), std::move(payload), std::nullopt, int(matches.size()),
            int(events.size()), int(sheets.size()) };
    });
}

// Listing can write: expired entries leave the trash first, with their exits queued, so they are
// not shown.
QList<TrashEntry> TrashService::list()
{
    purgeExpired();
    QList<TrashEntry> entries = TrashIndex::read(Preferences::store()).entries();
    // Later additions first among equal deletion times.
    std::reverse(entries.begin(), entries.end());
    // The sort must be stable to keep the reversed order. Entries A and B, added in that order
    // with the same deletion time, are B, A after the reversal and have to remain so.
    std::stable_sort(entries.begin(), entries.end(),
        [](const TrashEntry& a, const TrashEntry& b) { return a.deletedAt > b.deletedAt; });
    return entries;
}

// The result can serve as the "before" set of newestIdSince(): taken ahead of a deletion, it lets
// the caller find the entry which that deletion added.
QSet<QString> TrashService::idsOf(TrashKind kind)
{
    purgeExpired();
    QSet<QString> ids;
    for (const TrashEntry& e : TrashIndex::read(Preferences::store()).entries()) {
        if (e.kind == kind)
            ids.insert(e.id);
    }
    return ids;
}

std::optional<QString> TrashService::newestIdSince(TrashKind kind, const QSet<QString>& before)
{
    purgeExpired();
    std::optional<TrashEntry> newest;
    for (const TrashEntry& e : TrashIndex::read(Preferences::store()).entries()) {
        if (e.kind != kind || before.contains(e.id))
            continue;
        // With equal times the later entry in the index wins, which agrees with the order of
        // list().
        if (!newest || e.deletedAt >= newest->deletedAt)
            newest = e;
    }
    if (!newest)
        return std::nullopt;
    return newest->id;
}

// Any outcome other than saved leaves both the entry and its payload in the trash, so the restore
// can be tried again.
WriteResult TrashService::restore(const QString& id, bool keepId)
{
    if (StoreGuard::refusesRecordWrite())
        return WriteResult::refused;
    PreferenceStore& prefs = Preferences::store();
    const auto entry = TrashIndex::read(prefs).find(id);
    if (!entry)
        return WriteResult::failed;
    const auto payload = readPayload(id);
    if (!payload) {
        qWarning().noquote() << "Cestino: contenuto mancante o illeggibile:" << id;
        return WriteResult::failed;
    }
    WriteResult result = WriteResult::failed;
    try {
        result = recreate(entry->kind, *payload, keepId);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Cestino: ripristino non riuscito:" << id << e.what();
        return WriteResult::failed;
    }
    if (result != WriteResult::saved)
        return result;
    // The item exists again by now, so a failed removal is only logged. Reporting it as a failed
    // restore would invite a second try and, for a match or a team, a duplicate.
    if (remove(id, TrashExits::kRestored) != WriteResult::saved)
        qWarning().noquote() << "Cestino: ripristinato ma ancora nel cestino:" << id;
    return WriteResult::saved;
}

WriteResult TrashService::remove(const QString& id, const QString& reason)
{
    const WriteResult result = takeOut([&id](const TrashEntry& e) { return e.id == id; }, reason);
    // A payload no readable entry names goes too: the user asked for the item to go.
    PreferenceStore& prefs = Preferences::store();
    // takeOut() also answers saved when no readable entry has the id, for example when its index
    // element is damaged, and the payload is then still stored. The index is read again so that a
    // payload is not removed while an entry names it.
    if (result == WriteResult::saved && prefs.contains(payloadKey(id)) && !TrashIndex::read(prefs).contains(id))
        return writeResultOf(prefs.remove(payloadKey(id)));
    return result;
}

namespace {

// The count is of readable entries found at the start, not of payloads removed. Once ok is false
// it stays false, while the remaining steps still run.
struct Emptied {
    int count = 0;
    bool ok = true;
};

// Without wipe, each readable entry queues its exit first, while payloadStored() can still see its
// payload. With wipe no exits are queued, and the exit queue goes too along with its set-aside
// copies.
Emptied emptyTrash(bool wipe)
{
    PreferenceStore& prefs = Preferences::store();
    Emptied out;
    const QList<TrashEntry> entries = TrashIndex::read(prefs).entries();
    out.count = int(entries.size());
    for (const TrashEntry& entry : entries) {
        if (!wipe)
            out.ok = TrashExits::queue(entry, TrashExits::kEmptied, payloadStored(prefs, entry.id)) == WriteResult::saved
                && out.ok;
    }
    // Every stored payload goes, also those that no readable entry names any more.
    out.ok = removeByPrefix(prefs, TrashService::kPayloadPrefix) && out.ok;
    if (prefs.contains(TrashIndex::kKey))
        out.ok = prefs.remove(TrashIndex::kKey) && out.ok;
    // An index text that was set aside can still describe deleted items, so its copies go with the
    // index.
    out.ok = UnreadableKeeper::removeAsideCopies(prefs, TrashIndex::kKey) && out.ok;
    if (wipe) {
        out.ok = TrashExits::clear() == WriteResult::saved && out.ok;
        out.ok = UnreadableKeeper::removeAsideCopies(prefs, TrashExits::kKey) && out.ok;
    }
    return out;
}

} // namespace

// The count says how many readable entries there were, not whether each removal succeeded;
// wipeLocal() is the call that reports success.
int TrashService::empty(bool wipe)
{
    return emptyTrash(wipe).count;
}

WriteResult TrashService::wipeLocal()
{
    return writeResultOf(emptyTrash(true).ok);
}

// A stored value other than 7, 15 or 30 is not rounded but ignored: 10 gives the default. So
// purgeExpired() never deletes by an arbitrary limit.
int TrashService::retentionDays()
{
    const auto stored = Preferences::store().getInt(kRetentionKey);
    if (stored && (*stored == 7 || *stored == 15 || *stored == 30))
        return int(*stored);
    return kDefaultRetentionDays;
}

// A refused value leaves the earlier setting in place. Nothing is purged here; the new limit takes
// effect with the next purgeExpired().
WriteResult TrashService::setRetentionDays(int days)
{
    if (days != 7 && days != 15 && days != 30)
        return WriteResult::refused;
    return writeResultOf(Preferences::store().setInt(kRetentionKey, days));
}

int TrashService::purgeExpired()
{
    const int days = retentionDays();
    // The time is read once, so all entries are judged against the same instant. The comparison
    // includes equality: an entry that expires exactly now leaves.
    const qint64 now = Clock::nowMicros();
    int count = 0;
    const WriteResult result
        = takeOut([days, now](const TrashEntry& e) { return e.expiresAt(days).toMicrosSinceEpoch() <= now; },
            TrashExits::kExpired, &count);
    // A result of 0 can mean that nothing had expired or that a step failed.
    return result == WriteResult::failed ? 0 : count;
}

// The field that names an event depends on its type, and the title is empty when that field is
// unset. A training event with the gym name " Gym A " gets the title "Gym A", whatever its title
// field holds.
QString TrashService::eventTitle(const ScheduleEvent& event)
{
    switch (event.type) {
    case EventType::match:
        return trimmedOrEmpty(event.opponent);
    case EventType::other:
        return trimmedOrEmpty(event.title);
    case EventType::training:
    case EventType::weights:
        return trimmedOrEmpty(event.gymName);
    }
    return {};
}

std::vector<Json> TrashService::pendingExits()
{
    return TrashExits::pending();
}

WriteResult TrashService::acknowledgeExit(const QString& localId)
{
    return TrashExits::acknowledge(localId);
}

// Unlike list(), this purges nothing and keeps the stored order, so calling it queues no exits.
QList<TrashEntry> TrashService::rawEntries()
{
    return TrashIndex::read(Preferences::store()).entries();
}

Json TrashService::serverItem(const TrashEntry& entry)
{
    return TrashExits::serverItem(entry);
}

// A missing payload, text that does not parse and JSON that is not an object all give none.
// Nothing is removed here, so an unreadable payload stays stored.
std::optional<Json> TrashService::readPayload(const QString& id)
{
    const auto text = UnreadableKeeper::storedText(Preferences::store(), payloadKey(id));
    if (!text)
        return std::nullopt;
    auto parsed = json::parse(*text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

WriteResult TrashService::markSynced(const QString& id)
{
    PreferenceStore& prefs = Preferences::store();
    TrashIndex index = TrashIndex::read(prefs);
    const auto entry = index.find(id);
    // The entry may have left the trash since it was sent; there is then nothing to mark, and that
    // is no failure.
    if (!entry)
        return WriteResult::saved;
    // The mark matters when the entry leaves: from then on exitRecord() gives a record for it,
    // whatever the reason and even without a payload.
    index.replaceFirst(id, entry->copyWith(true));
    return writeResultOf(index.write(prefs));
}

// The result is saved not only when the entry is added but also when it is skipped because it is
// already here or its exit is queued. Only a malformed id is refused.
WriteResult TrashService::addFromServer(const TrashEntry& entry, const Json& payload)
{
    // The id becomes part of a preference key, so it must have the expected form before anything
    // is stored under it.
    if (!isTrashId(entry.id)) {
        qWarning().noquote() << "Cestino: elemento del server con identificativo non valido ignorato";
        return WriteResult::refused;
    }
    PreferenceStore& prefs = Preferences::store();
    TrashIndex index = TrashIndex::read(prefs);
    if (index.contains(entry.id))
        return WriteResult::saved;
    // It left the trash here and its exit is still on its way: the online copy is about to
    // go, and must not bring back what the user deleted for good or restored.
    if (TrashExits::isQueued(entry.id))
        return WriteResult::saved;
    // The entry keeps the id it came with, so both sides name the same item, and it is marked as
    // synced because the backend already has it.
    index.append(entry.copyWith(true));
    return writeResultOf(prefs.setAll(changesWithCopy(prefs, index, entry.id, payload)));
}

// Works like remove() but passes no reason, so no exit is queued and the backend is not told that
// the entry left.
WriteResult TrashService::removeLocalOnly(const QString& id)
{
    const WriteResult result = takeOut([&id](const TrashEntry& e) { return e.id == id; }, std::nullopt);
    PreferenceStore& prefs = Preferences::store();
    if (result == WriteResult::saved && prefs.contains(payloadKey(id)) && !TrashIndex::read(prefs).contains(id))
        return writeResultOf(prefs.remove(payloadKey(id)));
    return result;
}

void TrashService::setSignedInCheck(std::function<bool()> check)
{
    TrashExits::setSignedInCheck(std::move(check));
}

bool TrashService::isTrashId(const QString& id)
{
    // The anchored pattern has to match the whole id: "12_3" passes, while "12_3x", "_3" and an
    // empty id do not. Being static, it is built only once.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+_[0-9]+")));
    return form.match(id).hasMatch();
}
