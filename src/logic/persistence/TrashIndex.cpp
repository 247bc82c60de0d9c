/*
 * Loads the trash list into slots, each holding either a parsed entry or the raw element that
 * would not parse, and writes them back in the same order. An instance is a snapshot: edits reach
 * the store only through write(), or through changes() when a caller adds keys of its own to the
 * same write. Read, edit and write therefore belong together, since a second instance read in
 * between would not see the edits.
 */
#include "logic/persistence/TrashIndex.h"

#include "logic/persistence/UnreadableKeeper.h"
#include "platform/PreferenceStore.h"

#include <QDebug>

const QString TrashIndex::kKey = QStringLiteral("trash_index_v1");

TrashIndex TrashIndex::read(PreferenceStore& prefs)
{
    TrashIndex index;
    const auto text = UnreadableKeeper::storedText(prefs, kKey);
    if (!text || text->trimmed().isEmpty())
        return index;
    const auto parsed = json::parse(*text);
    if (!parsed || !parsed->is_array()) {
        qWarning().noquote() << "Cestino: indice illeggibile, verrà messo da parte prima di riscriverlo";
        index.unreadableText_ = *text;
        return index;
    }
    for (const Json& element : *parsed) {
        Slot slot;
        try {
            slot.entry = TrashEntry::fromJson(element);
        } catch (const std::exception&) {
            slot.stored = element;
        }
        index.slots_.push_back(std::move(slot));
    }
    if (const int kept = index.unreadableCount())
        qWarning().noquote() << "Cestino: voci illeggibili conservate:" << kept;
    return index;
}

QList<TrashEntry> TrashIndex::entries() const
{
    QList<TrashEntry> out;
    for (const Slot& slot : slots_) {
        if (slot.entry)
            out.append(*slot.entry);
    }
    return out;
}

std::optional<TrashEntry> TrashIndex::find(const QString& id) const
{
    for (const Slot& slot : slots_) {
        if (slot.entry && slot.entry->id == id)
            return slot.entry;
    }
    return std::nullopt;
}

int TrashIndex::unreadableCount() const
{
    int n = 0;
    for (const Slot& slot : slots_)
        n += slot.entry ? 0 : 1;
    return n;
}

void TrashIndex::append(const TrashEntry& entry)
{
    slots_.push_back(Slot { entry, Json() });
}

// Slots without an entry never reach the predicate, so no selection can drop an element that could
// not be read.
QList<TrashEntry> TrashIndex::removeIf(const std::function<bool(const TrashEntry&)>& selects)
{
    QList<TrashEntry> removed;
    std::erase_if(slots_, [&](const Slot& slot) {
        if (!slot.entry || !selects(*slot.entry))
            return false;
        removed.append(*slot.entry);
        return true;
    });
    return removed;
}

bool TrashIndex::replaceFirst(const QString& id, const TrashEntry& entry)
{
    for (Slot& slot : slots_) {
        if (slot.entry && slot.entry->id == id) {
            slot.entry = entry;
            return true;
        }
    }
    return false;
}

// Builds the changes without touching the store or this object. The list is part of them even when
// it is empty, so removing the last entry stores an empty list and not a missing key.
std::vector<PreferenceStore::Change> TrashIndex::changes(const PreferenceStore& prefs) const
{
    std::vector<PreferenceStore::Change> out;
    if (unreadableText_) {
        if (const auto aside = UnreadableKeeper::asideKeyFor(prefs, kKey, *unreadableText_))
            out.push_back({ *aside, json::fromQString(*unreadableText_) });
    }
    Json list = Json::array();
    for (const Slot& slot : slots_)
        list.push_back(slot.entry ? slot.entry->toJson() : slot.stored);
    out.push_back({ kKey, json::fromQString(json::dump(list)) });
    return out;
}

bool TrashIndex::write(PreferenceStore& prefs)
{
    if (!prefs.setAll(changes(prefs))) {
        qWarning().noquote() << "Cestino: indice non salvato";
        return false;
    }
    // The text is forgotten only once the write has succeeded; after a failure it is still held,
    // and the next write() tries the copy again.
    unreadableText_.reset();
    return true;
}
