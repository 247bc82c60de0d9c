#pragma once

#include "core/Json.h"
#include "core/JsonCaps.h"
#include "models/Match.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class QIODevice;

// The backup file could not be written where the user chose to save it. The message
// names the fault for the log.
class BackupFileFault : public std::runtime_error {
public:
    enum class Kind {
        noAccess,  // the file cannot be created there (no permission, no such folder)
        diskFull,  // no space left for it
        failed,    // any other fault of the disk
    };
    BackupFileFault(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The backup would hold more than an import reads: written, it could not be restored.
class BackupTooLarge : public std::runtime_error {
public:
    // The cap it would cross: everything outside the matches (or the whole file), one
    // match, or the number of matches.
    enum class Cap { file, match, matches };
    BackupTooLarge(Cap cap, const std::string& what) : std::runtime_error(what), cap_(cap) {}
    Cap cap() const { return cap_; }

private:
    Cap cap_;
};

// Writes the backup file with its matches streamed from the match store: the small
// rest of the document is built as a tree, while each match goes from its stored row
// into the file on its own, so the whole document is never held at once and a
// season of long matches costs the memory of one.
class BackupFileWriter {
public:
    // Everything the file holds besides the matches' texts, gathered where the stores
    // may be read (the interface's thread); the matches are read while writing.
    struct Plan {
        Json document;  // the whole document in file order, its match list empty
        // The store the matches come from, or the matches themselves (demo mode).
        QString databasePath;
        std::optional<std::vector<Match>> matches;
        // Whether a match of that team (none: no team) belongs in the file.
        std::function<bool(const std::optional<QString>& teamId)> keeps;
        // One team's file: the compact text every match of the team holds
        // ("teamId":"<id>"), so that the other teams' rows are passed over unread.
        QByteArray teamMarker;
        // The most an import takes (the whole file, one match as the file writes it,
        // the number of matches, the levels of one match); 0 leaves a cap out.
        qint64 maxBytes = 0;
        qint64 maxMatchBytes = 0;
        qint64 maxMatches = 0;
        int maxMatchDepth = 0;
    };
    struct Written {
        qint64 matches = 0;
        qint64 bytes = 0;
        int unreadable = 0;  // stored rows no reader can take, left out as the archive leaves them out
    };

    // Writes the file to `device`. Throws BackupTooLarge as soon as the file would
    // cross a cap of the plan, JsonReadCancelled when `progress` said stop, and
    // std::runtime_error when the store cannot be read or the device written.
    static Written write(const Plan& plan, QIODevice& device, const JsonProgress& progress = {});
    // Writes the file at `path` through a temporary file beside it that takes its
    // place only when complete and on disk: whatever stops the writing leaves `path`
    // as it was.
    static Written writeFile(const Plan& plan, const QString& path, const JsonProgress& progress = {});
};
