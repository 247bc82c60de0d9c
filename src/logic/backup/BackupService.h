#pragma once

#include "core/Json.h"
#include "core/JsonCaps.h"
#include "logic/backup/BackupExportResult.h"
#include "logic/backup/BackupFileWriter.h"
#include "logic/backup/BackupPreview.h"
#include "logic/backup/BackupResult.h"
#include "models/Match.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

// The backup document: the one exchange form of the local data, for the backup file,
// the cloud copy and a shared team's data. It is built from the stores, written as a
// file, previewed and imported back.
class BackupService {
public:
    static constexpr int kVersion = 8;
    // A file is read a match at a time, so its size is bounded by what it may hold
    // rather than by one figure: everything outside the matches (calendar, teams,
    // sheets, settings), at most kMaxMatches matches, each at most kMaxMatchBytes.
    static constexpr qsizetype kMaxFileBytes = 256LL * 1024 * 1024;  // outside the matches
    // One match as the file writes it: about 400 bytes per scouted touch, so this is
    // some 40,000 touches, twenty times a match scouted with every ball contact.
    // A match is decoded as a whole, at tens of bytes per value, so this also bounds
    // what one hostile entry can cost.
    static constexpr qsizetype kMaxMatchBytes = 16LL * 1024 * 1024;
    static constexpr int kMaxDepth = 64;
    // Counts a file may hold, checked while it is read so that a file crossing one
    // is refused before its tree is built. Matches: ten times the archive of a club
    // that scouts for decades (about 10,000), far beyond what the archive itself
    // lists in useful time. The other lists live in the preference file (32 MiB):
    // 200,000 calendar events or 20,000 sheets or exercises already fill most of it
    // at the smallest size an entry is written, and a club has tens of teams, not a
    // thousand. Values: the indented file gives every value its own line, at least
    // eight bytes; the tree costs tens of bytes per value, so this bounds its memory
    // for text far denser than any backup.
    static constexpr qint64 kMaxMatches = 100'000;
    static constexpr qint64 kMaxEvents = 200'000;
    static constexpr qint64 kMaxTeams = 1'000;
    static constexpr qint64 kMaxSheets = 20'000;
    static constexpr qint64 kMaxExercises = 20'000;
    static constexpr qint64 kMaxValues = kMaxFileBytes / 8;
    // A match as the file writes it takes more than sixteen bytes per value (each on
    // its own indented line), so no match within kMaxMatchBytes comes near this; a
    // denser entry is no match of ours, and is refused before it is decoded.
    static constexpr qint64 kMaxMatchValues = kMaxMatchBytes / 16;

    // The whole-data document (no team id: every own team, no guest team or its
    // items) or the one-team document (that team, its items, the whole catalog).
    static Json buildPayload(const std::optional<QString>& onlyTeamId = std::nullopt);
    // The one-team document a shared team publishes; nothing when it cannot be read or holds
    // no such team (published, a document without the team would empty every follower's copy).
    static std::optional<Json> sharedTeamDocument(const QString& localTeamId);
    // The names of the guest teams present on this device, in stored order.
    static QStringList guestTeamNames();

    // The file form: two-space indentation, UTF-8, no trailing line break.
    static QByteArray fileBytes(const Json& document);
    // The file of buildPayload's document, written as the export writes it, in memory
    // and without the caps; `withoutMatches` (when given) receives the document with
    // its match list left empty.
    static QByteArray buildFile(const std::optional<QString>& onlyTeamId, Json* withoutMatches = nullptr);
    // What the export writes of buildPayload's document, its matches still in the
    // store, with the import's caps.
    static BackupFileWriter::Plan exportPlan(const std::optional<QString>& onlyTeamId);
    // "VolleyKELM_Backup.json", or for one team "VolleyKELM_Backup_" + slug + ".json".
    static QString suggestedFileName(const Json& document, bool oneTeam);
    // Runs of characters outside A-Z, a-z and 0-9 become one "_", trimmed of "_",
    // at most 40 characters.
    static QString slug(const QString& name);

    // Writes the document through the save dialog. Throws on a failure to build or
    // write it (BackupTooLarge when an import could not read it back); a dismissed
    // dialog is `saved` false.
    static BackupExportResult exportFullBackup(const std::optional<QString>& teamId = std::nullopt,
                                               QWidget* parent = nullptr);
    // The export in its two steps, for a caller that writes on a worker.
    struct ExportJob {
        BackupFileWriter::Plan plan;
        QString path;
        QStringList guestTeamsLeftOut;
        BackupPreview preview;  // the counts of the document but its matches
    };
    // On the interface's thread: gathers the document but its matches, refuses it
    // (BackupTooLarge) when an import would, and asks where the file goes; nothing
    // when the dialog was dismissed.
    static std::optional<ExportJob> prepareExport(const std::optional<QString>& teamId, QWidget* parent = nullptr);
    // On any thread: writes the file, streaming the matches from the store. Throws as
    // BackupFileWriter::writeFile does; the file at the path is only ever complete.
    static BackupExportResult writeExport(const ExportJob& job, const JsonProgress& progress = {});

    // Lets the user pick a file and previews it: nothing when no file was picked or it
    // is empty; BackupUnreadable when it is not a readable backup.
    static std::optional<BackupPreview> previewBackup(QWidget* parent = nullptr);
    // The open-file dialog for a backup file; nothing when dismissed.
    static std::optional<QString> pickFile(QWidget* parent = nullptr);
    // Reads and previews the file a match at a time (the matches are counted and
    // bounded in number, size and depth, not kept or parsed: the restore reads and
    // checks them again); nothing when it is empty. It
    // may run on a worker: `progress` hears how far the reading got and may stop it
    // (JsonReadCancelled).
    static std::optional<BackupPreview> previewFile(const QString& path, const JsonProgress& progress = {});
    // Previews bytes from outside within the caps above the same way; BackupUnreadable
    // on any fault the preview checks.
    static BackupPreview previewBytes(const QByteArray& utf8, const JsonProgress& progress = {});
    // Previews a decoded document; JsonFormatError for a shape that is no backup.
    static BackupPreview buildPreview(Json document);

    // The caps on one entry of a match list whose entries sit at `entryDepth`.
    static JsonCaps matchEntryCaps(int entryDepth);
    // How a backup file is read, by the preview and the restore alike.
    static BackupFileReader::Limits fileLimits();

    struct ImportOptions {
        bool replaceMatches = false;
        bool replaceEvents = false;
        // Lets followed (read-only) teams be written: the loaders of guest copies.
        bool allowReadOnlyTeams = false;
        // Data of another account: only this team and its items are taken, never
        // matched by name, and the other account's settings are not applied.
        std::optional<QString> foreignTeamId;
    };
    // Imports the previewed document on the calling thread (BackupImporter runs the
    // same steps with the match write on a worker). Every section is read and checked
    // first: a document that cannot be imported throws BackupImportError with nothing
    // written. A replace of matches deletes and inserts in one step: all or nothing.
    static BackupResult importFromPreview(const BackupPreview& preview, const ImportOptions& options);
    static BackupResult importFromPreview(const BackupPreview& preview, bool replaceMatches, bool replaceEvents,
                                          bool allowReadOnlyTeams = false);

    // The display name of a team entry: its label or name trimmed, or "Unnamed team".
    static QString teamDisplayName(const Json& team);
    // The team objects of a document (see the import).
    static std::vector<const Json*> teamsInBackup(const Json& document);

private:
    // The document, its match list empty unless `withMatches`; `guests` receives the
    // guest teams a whole-data document leaves out.
    static Json assemble(const std::optional<QString>& onlyTeamId, bool withMatches, QSet<QString>* guests);
    static BackupPreview previewSource(const BackupMatchSource& source, const JsonProgress& progress);
};
