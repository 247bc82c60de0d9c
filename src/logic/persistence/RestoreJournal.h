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
// Only the staging belongs to the interface's thread: the constructor and prepare()
// run there, in one turn, so that nothing the interface writes is swept into the
// restore. Everything after waits for the disk or handles tens of megabytes (a
// club's calendar) and may run on a worker: the size check, the journal's file, the
// matches' transaction, and complete(), which writes the preferences. From prepare()
// on the store stages nothing any more: what the interface writes meanwhile is its
// own, neither swept into the restore nor lost with it, and complete() writes the
// journaled changes over it, as the next start would.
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

    // Takes the staged changes over into the journal, without copying them, and ends
    // the staging (interface's thread). Returns the mark the matches' transaction
    // must record; empty within another unit, which commits.
    QString prepare();
    // Whether the preference file can hold the journaled changes beside what it holds
    // now (any thread, after prepare()): a restore that could not end is refused
    // before anything is written.
    bool fits() const;
    // Writes the journal's file (any thread), before the matches' transaction; false
    // when it could not be written: then the matches must not be committed.
    // `withMatches`: a transaction recording the mark follows.
    bool write(bool withMatches);
    // After the matches' transaction ended with `matches` (saved when there was none):
    // writes the preferences and removes the journal (any thread); the changes are
    // freed there. Anything but saved, or a journal that was not written, leaves the
    // preferences and the matches as they were, and is returned (failed).
    WriteResult complete(WriteResult matches);
    // Forgets the marks of restores that ended (interface's thread, after complete()
    // removed the journal).
    static void clearMarks();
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
