#pragma once

#include "logic/persistence/WriteResult.h"
#include "models/Match.h"
#include "models/MatchSummary.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class MatchTextCache;
class QObject;
class SqliteDatabase;

// One row of the matches table as stored.
struct StoredMatchRow {
    qint64 id = 0;
    QByteArray data;
};

// The store of matches: one SQLite file, one table, one Match document per row.
//
// Reads never throw: a row that cannot be decoded is skipped, logged and left in the
// file, and the read is marked partial. Saves report saved, refused (read-only copy
// of a followed team) or failed; in demo mode a save reports saved and writes nothing.
// A save is durable in the write-ahead log when it reports saved; a worker of the
// store folds the log into the file afterwards (LogCheckpointer).
class DatabaseManager {
public:
    static constexpr const char* kFileName = "volley_kelm.db";
    // From this many characters of stored text a read decodes on worker threads.
    static constexpr qsizetype kWorkerDecodeThreshold = 200000;

    // Opens or creates the file; does nothing when it is already open. False when
    // opening failed (the file is in use by another program, is not a database, or
    // its folder is read-only); the file is then left untouched, reads return nothing
    // and saves fail, and each later read and save tries to open it again. A file
    // found malformed by a read is closed and never opened again in this process.
    static bool init();
    static constexpr int kBusyTimeoutMs = 2000;
    static constexpr int kRetryBusyTimeoutMs = 250;
    static bool isOpen();
    // Whether the databases folder (and the file, when there) can be written. When
    // not, init opens the file for reading only: matches are shown, saves fail.
    static bool folderWritable();
    static bool openedReadOnly();
    static QString filePath();
    static void close();  // tests, and the end of the process

    static std::vector<Match> getAllMatches();
    static std::vector<Match> getMatchesOfActiveTeam();
    static std::vector<Match> getPlayedMatchesOfActiveTeam();
    static std::optional<Match> getMatch(qint64 id);
    // The players of the newest played match of the active team that has a roster.
    static std::vector<Player> getLatestRoster();

    // What lists show: the summaries of the matches the reads above return, in the
    // same order and by the same team rule, without decoding the actions. A row
    // whose text or summary fields cannot be read is skipped, logged and marks the
    // read partial. In demo mode, the summaries of the demo matches.
    static std::vector<MatchSummary> getAllMatchSummaries();
    static std::vector<MatchSummary> getMatchSummariesOfActiveTeam();
    // What every stored match has, as the summaries above would show it, told from
    // the kept summaries' index without decoding them: a field is only true when
    // every row has a summary of this version and none lacks it. Both are false when
    // that cannot be told so (a row without one, a file without kept summaries or
    // their index, demo mode, a failed read): the summaries must then be read.
    struct EveryMatchHas {
        bool team = false;  // `teamId`
        bool side = false;  // `myTeamIsHome`
    };
    static EveryMatchHas whatEveryMatchHas();
    // What a list shows first: the summaries of the active team's matches (of every
    // match when there is no team at all), as above, except that while the file has
    // matches without a kept summary that MatchCardFill can still build, those are
    // not read from their texts here: they are left out and `pending` is set (the
    // read counts as partial). Lists start the fill once shown and read again when
    // it has finished; from then on this reads as above.
    static std::vector<MatchSummary> getListedMatchSummaries(bool* pending);
    // The first of those, for a list that shows its first screenful before it has
    // read every match: the same rows in the same order, read until `enough` holds
    // for the summaries read so far (it is asked before each further row). `whole`
    // tells whether no row was left: the answer is then getListedMatchSummaries'.
    // `pending` as there, for the rows read.
    static std::vector<MatchSummary> getFirstListedMatchSummaries(
        const std::function<bool(const std::vector<MatchSummary>&)>& enough, bool* pending, bool* whole);
    // The whole match behind a summary (a demo match in demo mode). Nothing when its
    // row is gone or cannot be decoded; `error` then says why.
    static std::optional<Match> loadMatch(qint64 id, QString* error = nullptr);

    struct SaveOptions {
        // Whether a first match with no team at all may create the team it names.
        // Start-up migrations never do.
        bool mayCreateTeam = true;
        // The texts of the match's actions from its previous save (the open match's
        // owner keeps them): a touch then encodes only what changed.
        MatchTextCache* texts = nullptr;
    };
    // Fills a missing uid, teamId, side and (new match) id, then writes the match
    // whole. An update that finds no row fails: the match's row is gone.
    // The write returns once the system holds it (a crash of the application cannot
    // undo it); the store's worker has it on the disk a moment later.
    static WriteResult saveMatch(Match& match);
    static WriteResult saveMatch(Match& match, const SaveOptions& options);
    // The same save, written on the store's writer thread, so that the caller's thread
    // goes on while hundreds of pages are written: this thread checks the match and
    // copies its lists (the actions shared, not cloned), the writer makes its text and
    // card from that copy (a match still without a row is saved at once), and `done`
    // gets the result on the application's thread once the write has returned, when
    // the system holds it as it holds saveMatch's, unless `context` is gone by then. A
    // save refused before writing is answered within this call; one whose text cannot
    // be made, with the write's answer. `options.texts` is the writer's until then.
    // An action changed in place must wait for the saves in flight first
    // (waitForBackgroundSaves): the writer may be reading it.
    // Any later use of the store on this thread first waits for the writes in flight,
    // so it sees them as if saveMatch had made them.
    static void saveMatchInBackground(Match& match, const SaveOptions& options, QObject* context,
                                      std::function<void(WriteResult)> done);
    // Has the writer open its connection and read the stored row of match `id`, so
    // that the first background save of that match finds them ready. Nothing is
    // written; nothing happens where saves are refused.
    static void prepareBackgroundSaves(qint64 id);
    // Waits until every save this thread handed to the writer has returned; their
    // answers are then posted to the application's thread.
    static void waitForBackgroundSaves();
    // Waits until every write so far is on the disk; false when the disk refused one
    // (the next write then waits for the disk itself and reports a refusal).
    static bool waitUntilOnDisk();
    // Hands what `db` (another connection of the open file) commits to the store's own
    // log keeping: its commits are synced and folded into the file on that thread, not
    // on the committing one, which then never waits for the disk.
    static void keepLogOf(SqliteDatabase& db);

    // Deletes one match; with `trash` a copy goes to the trash first, and when that
    // copy cannot be written nothing is deleted.
    // `busyWaitMs`: how long the deletion waits for another program's write to end.
    static WriteResult deleteMatch(qint64 id, bool trash = true, int busyWaitMs = kBusyTimeoutMs);
    // Whether a write could begin now, waiting at most `waitMs` for another program's
    // write to end; true also when none can begin for another reason (the write then
    // says why). On the thread that uses the database.
    static bool writableWithin(int waitMs);
    // Waits on a connection of its own, on any thread, until no other program holds
    // the database's write lock, at most `timeoutMs`; true when it came free.
    static bool waitForWriteLock(int timeoutMs);
    static int deleteMatchesOfTeams(const QSet<QString>& teamIds);
    static int deleteMatchesExceptTeams(const QSet<QString>& keepTeamIds);
    static void deleteAllMatches();

    // Stores matches from outside as new rows in one transaction, after deleting the
    // stored matches that `replaces` selects by their summary (rows that cannot be
    // read are never selected). All or nothing: when anything fails, no row is
    // deleted or added and the matches keep no id. Fills uid, team and side like
    // saveMatch. Refused in demo mode and while a followed copy blocks writes.
    // With a `restoreMark`, the same transaction records that mark, so a restore can
    // tell afterwards whether its matches were committed (see RestoreJournal).
    // With `skipRowsTheStoreRefuses`, a match whose own row the store refuses (a
    // constraint or trigger) keeps no id and the others are still committed; a failure
    // of the transaction itself still fails the whole.
    static WriteResult insertMatches(std::vector<Match>& matches,
                                     const std::function<bool(const MatchSummary&)>& replaces = {},
                                     const QString& restoreMark = {}, bool skipRowsTheStoreRefuses = false);
    // A restore's write of many matches, done on a worker while the interface keeps
    // its own connection. It uses a connection of its own to the same file: the
    // interface's connection lives in static state that every screen reaches, so it
    // must not be lent to another thread, while SQLite (opened serialized) lets a
    // connection be handed from one thread to the next as long as one uses it at a
    // time. The write transaction is held from begin() to commit(): the interface
    // meanwhile reads what was committed before, and a write of its own waits for
    // the busy time-out and fails. Nothing is visible, or kept, unless commit()
    // succeeds; destroying it earlier rolls everything back.
    //
    // open(), holdCheckpoints() and announce() belong to the interface's thread (they
    // check the modes, touch the interface's connection and tell the screens); the
    // rest, commit() too, may run on one worker. Every row goes through the
    // same insert as insertMatches; matches arrive with their uid, team and side
    // filled and their text written.
    class BulkInsert {
    public:
        BulkInsert();
        ~BulkInsert();
        BulkInsert(const BulkInsert&) = delete;
        BulkInsert& operator=(const BulkInsert&) = delete;

        WriteResult open();
        bool begin();
        // Rows stored before begin(), with their text; false when the read failed.
        bool forEachStored(const std::function<void(qint64 id, std::string_view text)>& visit);
        // Deletes the rows stored before begin() that `replaces` selects by their
        // summary (rows that cannot be read are never selected).
        bool removeStored(const std::function<bool(const MatchSummary&)>& replaces);
        bool insert(std::vector<Match>& matches, const std::vector<QByteArray>& texts);
        // Puts what the transaction wrote so far on the disk (worker), so that the
        // commit's own sync, on the interface's thread, has little left to wait for.
        void flushLog();
        // The store's own checkpoints wait from now until checkpointed(): this
        // transaction's log is folded in by checkpoint(), and two checkpoints at once
        // only make one of them give up.
        void holdCheckpoints();
        // Records the mark (see insertMatches) and commits; the screens are not told
        // yet (announce()).
        WriteResult commit(const QString& restoreMark);
        // Tells the screens of the committed rows.
        void announce();
        // Moves the committed rows from the write-ahead log into the file (worker).
        void checkpoint();
        // The store takes up its own checkpoints again and folds in whatever is left
        // (interface's thread, after checkpoint(), or after a commit that failed).
        void checkpointed();
        void rollback();
        QString errorMessage() const;
        // A write of this transaction failed for want of space on the disk.
        bool diskFull() const { return full_; }
        int inserted() const { return inserted_; }

    private:
        std::unique_ptr<SqliteDatabase> db_;
        bool cards_ = false;  // the file keeps the summaries of its rows
        bool inTransaction_ = false;
        qint64 lastStoredId_ = 0;
        int inserted_ = 0;
        bool anyEvent_ = false;
        QString problem_;  // why the last row was refused
        bool full_ = false;
        bool failed();  // notes why a statement failed; always false
    };

    // Fills uid, team and side as insertMatches does, ahead of it (a restore does it
    // while its preference changes are still staged, so a team it creates is journaled).
    static void prepareForInsert(std::vector<Match>& matches);
    // Whether a committed transaction recorded the mark; nothing when the file cannot be read.
    static std::optional<bool> hasRestoreMark(const QString& mark);
    static void clearRestoreMarks();

    // Decodes rows; decodeRows fails on the first unreadable row (JsonFormatError),
    // decodeRowsLenient skips and logs such rows.
    static std::vector<Match> decodeRows(const std::vector<StoredMatchRow>& rows);
    static std::vector<Match> decodeRowsLenient(const std::vector<StoredMatchRow>& rows, int* skipped = nullptr);

    // The most recent read could not return every stored match.
    static bool lastReadPartial();
    // The most recent read returned nothing because the file could not be opened or
    // queried (rows that do not decode are skipped, not a failure).
    static bool lastReadFailed();
    // Start-up tried to open the file and it cannot be used: not open, or its last
    // read failed. The archive then says so instead of showing no matches.
    static bool unavailable();
    // The file was found to be no database or a malformed one: it is left exactly as
    // it is and nothing is written to it, so another program is not what to close.
    static bool damaged();
    // The last read of all matches found rows it could not decode (a read of one
    // team's matches does not clear this). The cloud upload checks both.
    static bool hasUnreadableRows();

    // Where a deleted match is copied before it goes; installed by the trash.
    static void setTrashRecorder(std::function<bool(const Match&)> recorder);
    // The matches served while demo mode is on (nothing without a provider).
    static void setDemoMatchesProvider(std::function<std::vector<Match>()> provider);
    // Serves the guided tours' made-up matches in demo mode. Start-up calls it once.
    static void serveDemoMatches();

    // Runs raw SQL on the open file (tests only: to plant rows a user cannot make).
    static bool execForTests(const char* sql);
    static std::optional<qint64> insertRawRowForTests(const QString& date, const QByteArray& data);
};
