/*
 * Keeps a stored JSON list of exit records and builds the JSON form in which a trash entry is
 * sent. Each change reads the whole list from the preference store, edits it in memory and writes
 * it back whole, so no list is cached between calls. A record stays queued until it is
 * acknowledged by its id, trimmed while signed out, or cleared with the list. The sign-in answer
 * comes from one callback shared by the whole process; it decides both whether a restored entry
 * needs a record and whether the queue is trimmed.
 */
#include "logic/persistence/TrashExits.h"

#include "logic/persistence/UnreadableKeeper.h"
#include "platform/PreferenceStore.h"

#include <QDebug>
#include <algorithm>

const QString TrashExits::kKey = QStringLiteral("trash_exits_v1");
const QString TrashExits::kDeleted = QStringLiteral("deleted");
const QString TrashExits::kRestored = QStringLiteral("restored");
const QString TrashExits::kExpired = QStringLiteral("expired");
const QString TrashExits::kEmptied = QStringLiteral("emptied");

namespace {

// A function-local static exists from its first use, whatever the order in which other static
// objects are initialised.
std::function<bool()>& signedInCheck()
{
    static std::function<bool()> check;
    return check;
}

// unreadableText is set only when the stored text is not a JSON list, and records is empty then.
struct ExitList {
    Json records = Json::array();
    std::optional<QString> unreadableText;
};

// Absent or blank text is an empty list with nothing to set aside. The elements are not checked
// here, so code that walks the records has to test for objects itself.
ExitList readList(PreferenceStore& prefs)
{
    ExitList list;
    const auto text = UnreadableKeeper::storedText(prefs, TrashExits::kKey);
    if (!text || text->trimmed().isEmpty())
        return list;
    const auto parsed = json::parse(*text);
    if (!parsed || !parsed->is_array()) {
        list.unreadableText = *text;
        return list;
    }
    list.records = *parsed;
    return list;
}

WriteResult writeList(PreferenceStore& prefs, const ExitList& list)
{
    // The unreadable text must be copied aside before the key is overwritten; if the copy fails,
    // nothing is written and the text stays where it is.
    if (list.unreadableText && !UnreadableKeeper::keepAside(prefs, TrashExits::kKey, *list.unreadableText))
        return WriteResult::failed;
    if (list.records.empty())
        return writeResultOf(prefs.remove(TrashExits::kKey));
    return writeResultOf(prefs.setString(TrashExits::kKey, json::dump(list.records)));
}

bool namesLocalId(const Json& record, const QString& localId)
{
    if (!record.is_object())
        return false;
    const auto it = record.find("local_id");
    return it != record.end() && it->is_string() && json::toQString(*it) == localId;
}

} // namespace

Json TrashExits::serverItem(const TrashEntry& entry)
{
    Json o = Json::object();
    o["local_id"] = json::fromQString(entry.id);
    o["kind"] = json::fromQString(trashKindName(entry.kind));
    o["title"] = json::fromQString(entry.title);
    // The date can be set and still be null; both cases leave the field out.
    if (entry.itemDate && !entry.itemDate->isNull())
        o["item_date"] = json::fromQString(entry.itemDate->toIso());
    o["matches"] = entry.matches;
    o["events"] = entry.events;
    o["sheets"] = entry.sheets;
    o["deleted_at"] = entry.deletedAt.toMillisSinceEpoch();
    return o;
}

// A synced entry gets a record for any reason. An unsynced one with a payload gets none when
// restored while signed out, but gets one when restored while signed in or when deleted.
std::optional<Json> TrashExits::exitRecord(const TrashEntry& entry, const QString& reason, bool payloadStored)
{
    // An item the backend never had needs no exit when it comes back, nor when
    // there is nothing of it left to account for. While signed in, "never had" is not
    // known: a sync may be sending the entry right now (an undo just after the
    // deletion), and without an exit the next sync would take it back into the trash
    // as trashed on another device. An exit for an item the backend lacks changes
    // nothing there.
    if (!entry.synced && ((reason == kRestored && !signedIn()) || !payloadStored))
        return std::nullopt;
    Json o = Json::object();
    o["local_id"] = json::fromQString(entry.id);
    o["reason"] = json::fromQString(reason);
    return o;
}

// The result is also saved when the entry needs no record, so a caller sees failure only when a
// due record could not be stored.
WriteResult TrashExits::queue(const TrashEntry& entry, const QString& reason, bool payloadStored)
{
    const auto record = exitRecord(entry, reason, payloadStored);
    if (!record)
        return WriteResult::saved;
    PreferenceStore& prefs = Preferences::store();
    ExitList list = readList(prefs);
    list.records.push_back(*record);
    if (!signedIn()) {
        // With 500 records stored and one added, the excess is 1 and the oldest record is dropped.
        // The signed cast matters: for a short list the unsigned difference would wrap to a huge
        // number.
        const auto excess = qsizetype(list.records.size()) - kMaxWhileSignedOut;
        if (excess > 0)
            list.records.erase(list.records.begin(), list.records.begin() + excess);
    }
    const WriteResult result = writeList(prefs, list);
    if (result != WriteResult::saved)
        qWarning().noquote() << "Cestino: uscita non registrata:" << entry.id << reason;
    return result;
}

// Elements that are not objects are left out of the result but remain in the stored list.
std::vector<Json> TrashExits::pending()
{
    std::vector<Json> out;
    for (const Json& record : readList(Preferences::store()).records) {
        if (record.is_object())
            out.push_back(record);
    }
    return out;
}

bool TrashExits::isQueued(const QString& localId)
{
    const ExitList list = readList(Preferences::store());
    return std::any_of(list.records.begin(), list.records.end(), [&localId](const Json& record) { return namesLocalId(record, localId); });
}

WriteResult TrashExits::acknowledge(const QString& localId)
{
    PreferenceStore& prefs = Preferences::store();
    ExitList list = readList(prefs);
    if (list.unreadableText)
        return WriteResult::saved; // nothing readable to acknowledge; leave the text as it is
    const auto before = list.records.size();
    Json kept = Json::array();
    for (const Json& record : list.records) {
        if (!namesLocalId(record, localId))
            kept.push_back(record);
    }
    // Without a match there is nothing to write. An empty list still goes on to writeList(), which
    // removes the key, so a stored empty list does not linger.
    if (kept.size() == before && !kept.empty())
        return WriteResult::saved;
    list.records = std::move(kept);
    return writeList(prefs, list);
}

WriteResult TrashExits::clear()
{
    return writeResultOf(Preferences::store().remove(kKey));
}

void TrashExits::setSignedInCheck(std::function<bool()> check)
{
    signedInCheck() = std::move(check);
}

bool TrashExits::signedIn()
{
    const auto& check = signedInCheck();
    if (!check)
        return false;
    // A check that throws counts as signed out, so the exception does not escape into queue() or
    // exitRecord().
    try {
        return check();
    } catch (...) {
        return false;
    }
}
