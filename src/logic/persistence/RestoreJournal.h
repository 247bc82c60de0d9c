#pragma once

#include "logic/persistence/WriteResult.h"
#include "platform/PreferenceStore.h"

#include <QString>
#include <optional>
#include <vector>

// Makes a restore one unit across the match database and the preference file.
//
// While a restore runs, its preference changes are only staged in memory. To commit,
// the journal (every staged change) is written first; then the matches are written in
// one database transaction that also records the journal's mark; only then are the
// preferences written, and the journal goes. A restore cut off before the mark was
// committed left nothing behind: the next start rolls it back by dropping the journal.
// One cut off after it has its matches stored: the next start completes it by writing
// the journaled preferences again. Without a database change the journal itself is
// written as committed.
//
// The matches' transaction may commit on a worker, since its commit takes seconds
// after a large restore: prepare() and complete() run on the interface's thread
// before and after it. In between the preference store stages nothing any more: what
// the interface writes meanwhile is its own, neither swept into the restore nor lost
// with it, and complete() writes the journaled changes over it, as the next start would.
class RestoreJournal {
public:
    enum class Outcome { none, completed, rolledBack, pending };

    static QString filePath();

    // Starts staging the preference store's changes (the restore's writes follow).
    explicit RestoreJournal();
    // Drops the staged changes unless committed.
    ~RestoreJournal();
    RestoreJournal(const RestoreJournal&) = delete;
    RestoreJournal& operator=(const RestoreJournal&) = delete;

    // Writes the journal of the staged changes and ends the staging. The mark the
    // matches' transaction must record (empty when the restore changes no match, or
    // runs within another unit, which commits); nothing when the journal could not be
    // written: then nothing was touched and the matches must not be committed.
    std::optional<QString> prepare(bool withMatches);
    // After the matches' transaction ended with `matches` (saved when there was none):
    // writes the preferences and ends the journal. Anything but saved leaves the
    // preferences and the matches as they were, and is returned.
    WriteResult complete(WriteResult matches);

    // At start, with the database opened: finishes or rolls back a restore that was
    // cut off. `pending` when that cannot be decided yet (the database cannot be
    // read); the journal then stays for the next start.
    static Outcome recover();
    // What the last recovery did, once, for the user to be told.
    static Outcome takeRecovered();

private:
    bool active_ = false;    // staging the restore's changes
    bool prepared_ = false;  // the journal is written, complete() is due
    std::vector<PreferenceStore::Change> changes_;
};
