#pragma once

#include "logic/persistence/WriteResult.h"

#include <QString>
#include <functional>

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

    // Runs `writeMatches` (given the mark its transaction must record; empty when
    // the restore changes no match) between the journal and the preferences.
    // Anything but saved leaves the preferences and the matches as they were.
    using MatchWrite = std::function<WriteResult(const QString& mark)>;
    WriteResult commit(const MatchWrite& writeMatches);

    // At start, with the database opened: finishes or rolls back a restore that was
    // cut off. `pending` when that cannot be decided yet (the database cannot be
    // read); the journal then stays for the next start.
    static Outcome recover();
    // What the last recovery did, once, for the user to be told.
    static Outcome takeRecovered();

private:
    bool active_ = false;
};
