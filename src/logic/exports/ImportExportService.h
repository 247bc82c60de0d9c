#pragma once

#include "models/Match.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

// What an import of a match file did.
struct MatchImportResult {
    enum class Status {
        imported,   // the file was read; `imported` matches were stored (possibly 0)
        dismissed,  // the user dismissed the open-file dialog
        refused,    // demo or read-only mode: nothing may be stored
        failed,     // the file could not be read or is not a match file; see `error`
    };
    Status status = Status::dismissed;
    int imported = 0;  // matches really stored
    int skipped = 0;   // elements that were not readable matches or were not stored
    QString error;
    // Why a failed file was refused, when the user can be told more than that it held
    // no match.
    enum class Refusal { unreadable, tooLarge, tooManyMatches };
    Refusal refusal = Refusal::unreadable;
};

// Matches as JSON files between installations: one match as compact text, several
// as an indented array, and back into the local store as new matches of the
// active team.
//
// A match file comes from outside. On import every match gets a fresh uid and
// row, loses its team and calendar links, and keeps its video link only when it
// is a link of the public video service; local paths never leave this device in
// an exported file. A match without set rows gets those of a newly set-up match.
class ImportExportService {
public:
    static constexpr qsizetype kMaxFileBytes = 10 * 1024 * 1024;
    static constexpr int kMaxDepth = 32;
    // A file holds the matches of an archive selection: a club's whole archive (about
    // 10,000 matches) at most. Values: a single-match file is compact text, yet its
    // actions still spend more than four bytes per value; the cap bounds the tree's
    // memory for denser text.
    static constexpr qint64 kMaxMatches = 10'000;
    static constexpr qint64 kMaxValues = kMaxFileBytes / 4;

    // The single-match file and its suggested name ("Partita_" + team + "_vs_" +
    // opponent + ".json", every character outside A-Z, a-z, 0-9 and "_" as "_").
    static QByteArray matchFileBytes(const Match& match);
    static QString matchFileName(const Match& match);
    // The multi-match file: an array indented by two spaces.
    static QByteArray matchesFileBytes(const std::vector<Match>& matches);
    static QString matchesFileName(size_t count);

    // Offer the files in the save-file dialog. The saved path, or nothing when the
    // dialog was dismissed; throws std::runtime_error when encoding or writing failed.
    static std::optional<QString> exportMatch(const Match& match, QWidget* parent = nullptr);
    static std::optional<QString> exportMatches(const std::vector<Match>& matches, QWidget* parent = nullptr);

    // Asks for a file and imports it (see importFile).
    static MatchImportResult importMatches(QWidget* parent = nullptr);
    // Reads a file of one match or an array of matches and stores each readable
    // element as a new match, all in one transaction. Refused up front in demo and
    // read-only modes; a file over any cap above fails with a clear error, found
    // while it is read.
    static MatchImportResult importFile(const QString& path);
    static MatchImportResult importBytes(const QByteArray& utf8);

    // What an outside match becomes before it is stored: new identity, no team or
    // calendar link, only a service video link, set rows to play in.
    static Match asImported(Match match);
};
