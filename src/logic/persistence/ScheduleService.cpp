/*
 * Stores the calendar as one list under a single preference key, so changing one event means
 * reading the list, altering it and writing it back whole, under one mutex. Successful writes move
 * a counter. A long rewrite reads the list together with that counter, builds its new text outside
 * the lock, and is stored only if the counter has not moved since. Stored entries that do not
 * parse as events are carried along beside the readable ones. Reminders and listeners are told
 * only once the lock is released.
 */
#include "logic/persistence/ScheduleService.h"

#include "logic/demo/DemoData.h"
#include "logic/persistence/ChangeSignal.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/RecordIds.h"
#include "logic/persistence/RescheduleRequest.h"
#include "logic/persistence/StoreGuard.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrashRecorder.h"
#include "logic/persistence/UnreadableKeeper.h"
#include "platform/PreferenceStore.h"

#include <QDebug>
#include <atomic>
#include <mutex>

namespace {

const QString kEvents = QStringLiteral("schedule_events_v1");

// Atomic because load() sets it without holding the list's mutex, possibly on a worker while
// another thread asks for it.
std::atomic_bool& partialFlag()
{
    static std::atomic_bool partial = false;
    return partial;
}

// Held by each read-change-write of the list, so that one made on a worker and one
// made by the interface never write over each other.
std::mutex& listChange()
{
    static std::mutex mutex;
    return mutex;
}

const UnreadableKeeper::Readable& readableEvent()
{
    static const UnreadableKeeper::Readable readable
        = UnreadableKeeper::readableBy([](const Json& j) { return ScheduleEvent::fromJson(j); });
    return readable;
}

QSet<QString> idsOf(const QList<ScheduleEvent>& events)
{
    QSet<QString> ids;
    for (const ScheduleEvent& e : events)
        ids.insert(e.id);
    return ids;
}

// Lets a slow rewrite notice that the list changed under it: if it read at count 7 and another
// save made it 8, its text is outdated and is not stored.
std::atomic<quint64>& writes()
{
    static std::atomic<quint64> count = 0;
    return count;
}

WriteResult writeEvents(const QList<ScheduleEvent>& events)
{
    // Written out one event at a time: a great list is never held as a tree as well.
    const WriteResult result
        = UnreadableKeeper::writeTolerant(Preferences::store(), kEvents, ScheduleService::recordsText(events), readableEvent());
    // A failed write leaves the count alone, so a rewrite already under way is not turned down for
    // it.
    if (result == WriteResult::saved)
        ++writes();
    return result;
}

TolerantList<ScheduleEvent> storedList()
{
    return UnreadableKeeper::readStored<ScheduleEvent>(Preferences::store(), kEvents,
        [](const Json& j) { return ScheduleEvent::fromJson(j); });
}

// Reading also updates the partial flag and the health report, and it can write: events without an
// id are given one and the list is stored again.
QList<ScheduleEvent> readEvents()
{
    auto list = storedList();
    partialFlag() = list.partial;
    PersistenceHealth::report(QStringLiteral("schedule"), !list.partial);
    // An empty id would make every such event one and the same record for updates and
    // deletions: give each its own id once and store it.
    bool madeIds = false;
    QSet<QString> taken = idsOf(list.records);
    for (ScheduleEvent& e : list.records) {
        if (e.id.isEmpty()) {
            e.id = RecordIds::freshMillisId(taken);
            // Each new id joins the set at once. Two events without an id handled while the clock
            // stands at 1000 thus get "1000" and "1001".
            taken.insert(e.id);
            madeIds = true;
        }
    }
    // If this fails the new ids exist only in the returned list, and the next read makes others.
    if (madeIds && writeEvents(list.records) != WriteResult::saved)
        qWarning().noquote() << "Calendario: identificativi nuovi non salvati";
    return list.records;
}

// Called after the list's mutex is released. That mutex is not recursive, so a listener that
// changed the calendar in response would otherwise block on its own thread.
WriteResult announced(WriteResult result)
{
    if (result == WriteResult::saved)
        ScheduleService::announceWrite();
    return result;
}

} // namespace

bool ScheduleService::storedListUnreadable() { return UnreadableKeeper::holdsUnreadableList(Preferences::store(), kEvents); }

QList<ScheduleEvent> ScheduleService::load()
{
    if (DemoMode::active())
        return DemoData::events();
    return readEvents();
}

qsizetype ScheduleService::storedBytes()
{
    const auto raw = Preferences::store().raw(kEvents);
    if (!raw)
        return 0;
    // A list stored as text gives its exact length; one stored as a JSON array gives only an
    // estimate, 25600 for 100 entries.
    if (raw->is_string())
        return qsizetype(raw->get_ref<const std::string&>().size());
    // An older list stored as JSON itself: its entries are of about this size.
    return raw->is_array() ? qsizetype(raw->size()) * 256 : 0;
}

QList<ScheduleEvent> ScheduleService::loadForActiveTeam()
{
    const auto activeId = TeamsService::activeId();
    if (!activeId)
        return {};
    QList<ScheduleEvent> events = load();
    // The active id is set here, so events without a team never match it and are left out too.
    events.removeIf([&activeId](const ScheduleEvent& e) { return e.teamId != activeId; });
    return events;
}

WriteResult ScheduleService::addOrUpdate(const ScheduleEvent& given)
{
    if (StoreGuard::refusesRecordWrite())
        return WriteResult::refused;
    ScheduleEvent event = given;
    if (!event.teamId) {
        if (const auto activeId = TeamsService::activeId())
            event = event.withTeam(activeId);
    }
    WriteResult result;
    {
        std::lock_guard lock(listChange());
        QList<ScheduleEvent> events = load();
        // Made under the lock and against the list about to be written, so no other change made
        // under it can take the same id in between.
        if (event.id.isEmpty())
            event.id = RecordIds::freshMillisId(idsOf(events));
        auto it = std::find_if(events.begin(), events.end(), [&event](const ScheduleEvent& e) { return e.id == event.id; });
        // An existing event is replaced where it stands, which keeps the order of the list; a new
        // one goes to the end.
        if (it != events.end())
            *it = event;
        else
            events.append(event);
        result = writeEvents(events);
    }
    return announced(result);
}

WriteResult ScheduleService::remove(const QString& id)
{
    if (StoreGuard::refusesRecordWrite())
        return WriteResult::refused;
    WriteResult result;
    {
        std::lock_guard lock(listChange());
        QList<ScheduleEvent> events = load();
        const auto it = std::find_if(events.begin(), events.end(), [&id](const ScheduleEvent& e) { return e.id == id; });
        // The copy in the trash comes before the deletion, so a failed copy leaves the event in
        // the calendar. Without a recorder the event is deleted with no copy. An unknown id skips
        // this check, and the list is written back as it was.
        if (it != events.end() && TrashRecorder::isInstalled() && !TrashRecorder::event(*it)) {
            qWarning().noquote() << "Calendario: copia nel cestino non riuscita, evento non eliminato:" << id;
            return WriteResult::failed;
        }
        events.removeIf([&id](const ScheduleEvent& e) { return e.id == id; });
        result = writeEvents(events);
    }
    return announced(result);
}

WriteResult ScheduleService::clear()
{
    if (StoreGuard::refusesBulkWrite())
        return WriteResult::refused;
    std::unique_lock lock(listChange());
    const bool ok = Preferences::store().remove(kEvents);
    // Counted even when the removal failed: a rewrite read before this point is then turned down
    // and has to read again.
    ++writes();
    lock.unlock();
    partialFlag() = false;
    PersistenceHealth::report(QStringLiteral("schedule"), true);
    RescheduleRequest::raise();
    return writeResultOf(ok);
}

// Replaces the readable list with the given one without looking at what other writers stored since
// the caller read it; saveAllIfUnchanged() makes that check.
WriteResult ScheduleService::saveAll(const QList<ScheduleEvent>& events)
{
    if (StoreGuard::refusesRecordWrite())
        return WriteResult::refused;
    WriteResult result;
    {
        std::lock_guard lock(listChange());
        result = writeEvents(events);
    }
    return announced(result);
}

// Unlike load(), this ignores demo mode, leaves the partial flag and the health report alone, and
// does not give missing ids.
QList<ScheduleEvent> ScheduleService::loadStored() { return storedList().records; }

// `seenWrites` has to be taken before the list is read: taken afterwards, it would hide a write
// made in between. Nothing returned means the count moved and nothing was stored. A save is not
// announced here.
std::optional<WriteResult> ScheduleService::saveAllIfUnchanged(const QList<ScheduleEvent>& events, quint64 seenWrites)
{
    std::lock_guard lock(listChange());
    if (writes() != seenWrites)
        return std::nullopt;
    return writeEvents(events);
}

ScheduleService::Rewrite ScheduleService::Rewrite::read()
{
    Rewrite rewrite;
    std::optional<std::string> stored;
    {
        // The count and the text are taken under one lock so that they belong together. Parsing
        // follows outside it, so a long list does not hold up other changes.
        std::lock_guard lock(listChange());
        rewrite.writes_ = writes();
        // An older list stored as JSON itself is read as its text.
        stored = UnreadableKeeper::storedUtf8(Preferences::store(), kEvents);
    }
    if (!stored)
        return rewrite;
    const std::string& text = *stored;
    QSet<QString> taken;
    std::vector<size_t> withoutId;
    const bool list = UnreadableKeeper::forEachElement(text, [&](std::string_view element) {
        // Borrows the element's bytes without copying them; `text` outlives every use of it.
        const QByteArray bytes = QByteArray::fromRawData(element.data(), qsizetype(element.size()));
        if (const auto value = json::parse(bytes); value && value->is_object()) {
            try {
                const ScheduleEvent event = ScheduleEvent::fromJson(*value);
                // The size before the push is the index this entry will get, so the third readable
                // event is noted as 2. Its id waits until all the ids in the list are known.
                if (event.id.isEmpty())
                    withoutId.push_back(rewrite.stored.size());
                taken.insert(event.id);
                rewrite.stored.push_back({event.id, event.teamId, textOf(event)});
                return;
            } catch (const std::exception&) {
            }
        }
        // Elements that are not valid JSON, not objects, or rejected by fromJson() end up here.
        // They are copied in full, because the text they point into ends with this call.
        rewrite.unreadable_.append(QByteArray(element.data(), qsizetype(element.size())));
    });
    if (!list) {
        // Text that is no list at all is kept whole and handed on when the rewrite is saved.
        rewrite.notAList_ = QString::fromStdString(text);
        return rewrite;
    }
    for (const size_t i : withoutId) {
        Entry& entry = rewrite.stored[i];
        // Only the text was kept, so the event is parsed back from it to receive its id, and both
        // the entry's id and text are replaced.
        ScheduleEvent event = ScheduleEvent::fromJson(*json::parse(QByteArray::fromStdString(entry.text)));
        event.id = RecordIds::freshMillisId(taken);
        taken.insert(event.id);
        entry.id = event.id;
        entry.text = textOf(event);
    }
    return rewrite;
}

void ScheduleService::Rewrite::reserve(size_t bytes)
{
    // The brackets and the unreadable entries go in without the text moving again.
    size_t kept = 2;
    // One byte more for each entry's comma: two unreadable entries of 10 and 20 bytes give 2 + 11
    // + 21 = 34 on top of `bytes`.
    for (const QByteArray& entry : std::as_const(unreadable_))
        kept += size_t(entry.size()) + 1;
    list_.reserve(bytes + kept);
}

void ScheduleService::Rewrite::append(std::string eventText)
{
    // A comma goes before each event but the first, and no brackets are added here.
    if (appended_++ > 0)
        list_ += ',';
    list_ += eventText;
}

std::string ScheduleService::Rewrite::textOf(const ScheduleEvent& event) { return UnreadableKeeper::recordText(event.toJson()); }

std::optional<WriteResult> ScheduleService::saveIfUnchanged(Rewrite rewrite)
{
    if (StoreGuard::refusesRecordWrite())
        return WriteResult::refused;
    WriteResult result;
    {
        std::lock_guard lock(listChange());
        // Compared and written under the same lock, so no counted write can slip in between. When
        // the count has moved the rewrite is dropped, and the caller has to read again to retry.
        if (writes() != rewrite.writes_)
            return std::nullopt;
        result = UnreadableKeeper::writeTexts(Preferences::store(), kEvents, std::move(rewrite.list_),
                                              rewrite.unreadable_, rewrite.notAList_);
        if (result == WriteResult::saved)
            ++writes();
    }
    return announced(result);
}

void ScheduleService::announceWrite()
{
    RescheduleRequest::raise();
    ChangeSignal::notify();
}

bool ScheduleService::lastReadPartial()
{
    return partialFlag();
}

// Joins the events with commas and leaves out the brackets; an empty list gives an empty text.
std::string ScheduleService::recordsText(const QList<ScheduleEvent>& events)
{
    std::string text;
    for (const ScheduleEvent& e : events) {
        if (!text.empty())
            text += ',';
        text += Rewrite::textOf(e);
    }
    return text;
}

qint64 ScheduleService::storedBytes(const QList<ScheduleEvent>& events)
{
    // The brackets around the entries are stored as they are.
    return PreferenceStore::storedTextBytes(recordsText(events)) + 2;
}

quint64 ScheduleService::writeCount() { return writes(); }

std::optional<qint64> ScheduleService::room() { return Preferences::store().roomFor(kEvents); }
