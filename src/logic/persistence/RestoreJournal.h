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
// The journal's file and the matches' transaction may be written on a worker, since
// both wait for the disk and a large restore's commit takes seconds: prepare() and
// complete() run on the interface's thread before and after them. In between the
// preference store stages nothing any more: what the interface writes meanwhile is
// its own, neither swept into the restore nor lost with it, and complete() writes
// the journaled changes over it, as the next start would.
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

    // Takes the staged changes into the journal and ends the staging (interface's
    // thread). Returns the mark the matches' transaction must record; empty within
    // another unit, which commits.
    QString prepare();
    // Writes the journal's file (any thread), before the matches' transaction; false
    // when it could not be written: then the matches must not be committed.
    // `withMatches`: a transaction recording the mark follows.
    bool write(bool withMatches);
    // After the matches' transaction ended with `matches` (saved when there was none):
    // writes the preferences and ends the journal (interface's thread). Anything but
    // saved, or a journal that was not written, leaves the preferences and the
    // matches as they were, and is returned (failed).
    WriteResult complete(WriteResult matches);
    // complete() returned saved with the matches committed, but the preferences could
    // not be written: the journal stays, and the next start completes the restore.
    bool preferencesPending() const { return preferencesPending_; }

    // At start, with the database opened: finishes or rolls back a restore that was
    // cut off. `pending` when that cannot be decided yet (the database cannot be
    // read); the journal then stays for the next start.
    static Outcome recover();
    // What the last recovery did, once, for the user to be told.
    static Outcome takeRecovered();

private:
    bool active_ = false;    // staging the restore's changes
    bool prepared_ = false;  // complete() is due
    bool written_ = false;   // the journal's file is written
    bool preferencesPending_ = false;
    QString mark_;
    std::vector<PreferenceStore::Change> changes_;
};
