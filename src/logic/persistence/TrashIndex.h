#pragma once

#include "models/TrashEntry.h"
#include "platform/PreferenceStore.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The trash index (`trash_index_v1`) as read from the preference store.
//
// Read element by element: an element that cannot be read as an entry is kept where
// it stands and written back unchanged, so one damaged element never empties the
// trash and never orphans the payloads of the others. A stored text that is not a
// JSON list at all reads as no entries and is copied aside (numbered copies, never
// overwriting an earlier one) before the first write replaces it.
class TrashIndex {
public:
    static const QString kKey;

    static TrashIndex read(PreferenceStore& prefs);

    QList<TrashEntry> entries() const; // the readable entries, in stored order
    std::optional<TrashEntry> find(const QString& id) const; // the first entry with the id
    bool contains(const QString& id) const { return find(id).has_value(); }
    int unreadableCount() const; // elements kept as they were stored
    bool unreadableText() const { return unreadableText_.has_value(); }

    void append(const TrashEntry& entry);
    // Removes the readable entries the predicate selects; gives them in stored order.
    QList<TrashEntry> removeIf(const std::function<bool(const TrashEntry&)>& selects);
    // Replaces the first entry with that id; false when there is none.
    bool replaceFirst(const QString& id, const TrashEntry& entry);

    // The list as changes of the store, for a caller that writes them in one write
    // with its own: an unreadable stored text's copy aside comes first, so the list
    // never replaces that text unless the copy is stored with it.
    std::vector<PreferenceStore::Change> changes(const PreferenceStore& prefs) const;
    // Writes the list back (with the copy aside, as changes() gives them) in one write.
    bool write(PreferenceStore& prefs);

private:
    struct Slot {
        std::optional<TrashEntry> entry;
        Json stored; // the element as stored, for elements that could not be read
    };
    std::vector<Slot> slots_;
    std::optional<QString> unreadableText_;
};
