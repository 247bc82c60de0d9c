#pragma once

#include "core/Json.h"
#include "core/JsonCaps.h"
#include "logic/backup/BackupResult.h"
#include "logic/backup/BackupService.h"

#include "models/Match.h"
#include "models/MatchSummary.h"
#include "models/ScheduleEvent.h"

#include "logic/persistence/DatabaseManager.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One import of a backup document into the local stores (BackupService's importer).
//
// The whole document is read and checked before the first write: a calendar event
// that cannot be read or a settings block of the wrong kind stops the import with
// nothing written, where it would otherwise leave teams and replaced matches behind.
// Matches that cannot be read, sheets and exercises that cannot be read, and items of
// protected (followed) teams are counted as skipped instead.
//
// The writes are one unit (RestoreJournal): the matches and every preference change
// become durable together, and an import cut off midway is completed or rolled back
// at the next start, never left half done.
// A file's matches are never held together: they are read from the file a batch at
// a time, decoded on the worker threads and written into one transaction of a
// connection of their own (DatabaseManager::BulkInsert), which commits only with the
// rest of the restore. So the import runs in steps: plan() on the interface's thread
// reads and checks everything but the matches and the calendar; readCalendar(),
// writeMatches() (with progress and cancel) and joinCalendar() may run on a worker;
// prepare() on the interface's thread stages the preferences and takes them over,
// in one turn, so nothing the interface writes meanwhile is swept into the restore;
// commitMatches() checks that the preference file can hold them, writes the journal
// and commits the matches, and storePreferences() writes the preferences (a worker:
// they wait for the disk and handle the calendar's tens of megabytes); complete() on
// the interface's thread tells the screens. What the document held is freed on the
// worker as well, once the matches are committed.
class RestoreJournal;

class BackupImporter {
public:
    explicit BackupImporter(BackupService::ImportOptions options);
    ~BackupImporter();

    // Every step on the calling thread.
    BackupResult run(const BackupPreview& preview);

    // `preview` must outlive the importer. BackupImportError when the document cannot
    // be imported; nothing is written.
    void plan(const BackupPreview& preview);
    // The same, the importer sharing the preview until its matches are committed, so
    // that a document of tens of thousands of events is freed where they are.
    void plan(std::shared_ptr<const BackupPreview> preview);
    // BackupImportError (nothing kept) or JsonReadCancelled from `progress`.
    void writeMatches(const JsonProgress& progress = {});
    // Reads the document's calendar (any thread, after plan()): one event that cannot
    // be read makes the document unusable, BackupImportError with nothing written.
    // Run by joinCalendar() when not yet done.
    void readCalendar();
    // Joins the document's calendar with the stored one and writes it out as the
    // list's text (any thread, after writeMatches(); the interface writes nothing of
    // it): tens of thousands of stored events take a second or more.
    void joinCalendar();
    // Whether the calendar was written, or another team became active, since
    // joinCalendar() read it (the interface's thread): then it must join again before
    // prepare(), which otherwise joins it itself. Notes the team active now for that.
    bool calendarOutdated();
    // BackupImportError when the teams, calendar or settings cannot be staged;
    // nothing is kept.
    void prepare();
    // Checks that the preference file can hold the staged changes, then writes the
    // restore's journal and commits the matches (a worker); never throws: complete()
    // tells how it went, a refusal included.
    void commitMatches();
    // Writes the preferences once the matches are committed, or drops the journal
    // when they were not (a worker, after commitMatches()); run by complete() when
    // not yet done.
    void storePreferences();
    // BackupImportError when nothing was kept (`tooLarge` when the preference file
    // could not hold the restore). After a prepare() that succeeded it must run, even
    // when the matches' commit was never started.
    BackupResult complete();
    // Folds the committed matches into the file's main part (a worker, after
    // complete()), then settled() on the interface's thread.
    void settle();
    void settled();

    // How many bytes of match text are decoded and written together.
    static constexpr qsizetype kBatchBytes = 8 * 1024 * 1024;
    void setBatchBytes(qsizetype bytes) { batchBytes_ = bytes; }

private:
    struct Decoded;
    struct TeamPlan;
    struct CalendarJoin;
    class Stage;

    void decode(const Json& document);
    void planTeams();
    void planMatches();
    void readStoredMatches();
    // Decodes a batch of match texts from the file (`first`: the place of its first
    // entry) and hands it to `writing`; BackupImportUnreadable for an entry that is
    // no JSON within the caps.
    void decodeBatch(std::vector<QByteArray>& texts, size_t first, const JsonCaps& caps, Stage& writing);
    // One batch of decoded matches (nothing for an entry that could not be read).
    void take(std::vector<std::optional<Match>>& batch);
    void fillTeamAndSide(Match& match);
    void writeTeams();
    // The team active once writeTeams() has run, `current` being the one active before.
    std::optional<QString> activeOnceWritten(const std::optional<QString>& current) const;
    void join(const std::optional<QString>& activeId);
    // The document's calendar event at `index`; BackupImportError when it cannot be read.
    ScheduleEvent eventAt(size_t index) const;
    void writeEvents();
    void writeSheetsAndCatalog();
    void writeSettings();
    // Frees what was read of the document, once nothing more is staged from it.
    void dropDocument();

    QString mapped(const std::optional<QString>& teamId) const;
    bool isProtected(const std::optional<QString>& teamId) const;
    bool isForeignItem(const std::optional<QString>& teamId) const;

    BackupService::ImportOptions options_;
    const BackupPreview* preview_ = nullptr;
    std::shared_ptr<const BackupPreview> held_;
    std::unique_ptr<Decoded> d_;
    std::unique_ptr<TeamPlan> teams_;
    std::unique_ptr<CalendarJoin> calendar_;
    std::optional<QString> activeNow_;  // the team active as last seen on the interface's thread
    QSet<QString> protected_;
    QSet<QString> touched_;
    QSet<QString> guests_;
    QHash<QString, QString> teamMap_;
    BackupResult result_;
    qsizetype batchBytes_ = kBatchBytes;
    // The match write, committed by commitMatches() with the journal's mark.
    std::unique_ptr<DatabaseManager::BulkInsert> writer_;
    std::unique_ptr<RestoreJournal> journal_;
    QString mark_;
    WriteResult committed_ = WriteResult::failed;
    WriteResult written_ = WriteResult::failed;  // of the preferences, after the matches
    bool tooLarge_ = false;  // the preference file could not hold the restore
    WriteResult writerOpened_ = WriteResult::failed;
    bool matchWrite_ = false;
    // A replace that met an unreadable match touches no match (set by the batch
    // writer, read by the reader).
    std::atomic<bool> abandoned_ = false;
    int matchSkipped_ = 0;
    QSet<QString> uids_;
    QSet<QString> protectedUids_;
    std::set<std::string> keys_;
};
