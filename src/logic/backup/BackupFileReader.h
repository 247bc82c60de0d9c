#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>
#include <vector>

// Where the matches of a previewed backup are read from when it is imported: the
// file again, piece by piece, or bytes already held (a file the application has just
// written, a fuzzed input).
struct BackupMatchSource {
    QString path;
    QByteArray bytes;  // used when there is no path
};

// Reads a backup document without holding it whole. The entries of its match list
// (the top-level "matches" list, or the document itself when it is the older bare
// list) are cut out one at a time and handed on in batches of their raw text;
// everything else is gathered as a small document of its own, but for keys no
// reader looks at, which are checked and dropped on the way. A club's backup is
// almost all match text (a quarter of a megabyte per match), so memory follows the
// batch, not the file, and the time is one pass over its bytes.
//
// The cutting tracks strings, escapes and nesting only; each entry's own syntax is
// left to whoever reads it, the rest document to json::parseCapped. Structure around
// the entries (commas, brackets, text after the document), each entry's size and
// depth and their number are checked here. Without a sink the entries are only
// checked (syntax and caps, as the restore checks each) and counted, never copied.
class BackupFileReader {
public:
    struct Limits {
        qsizetype maxOtherBytes = 0;   // the document without its matches
        qint64 maxMatches = 0;
        qsizetype maxMatchBytes = 0;   // one entry of the match list
        int maxDepth = 0;              // containers, counted from the document's own
        // Values of the keys left out of the rest, together (0: any number).
        qint64 maxOtherValues = 0;
        // Values of one entry of the match list, checked when the entries are only
        // walked (0: any number).
        qint64 maxMatchValues = 0;
        // The top-level keys kept in the rest (empty: all). Any other is checked as
        // JSON within the caps and dropped.
        std::vector<std::string> keptKeys;
    };
    struct Outline {
        QByteArray rest;       // the document without its match list (empty for the bare list)
        bool bareList = false;
        bool listed = false;   // a match list was found and handed on
        qint64 matchEntries = 0;
        int entryDepth = 0;    // the depth the list's entries sit at (1 or 2)
    };
    using Batch = std::vector<QByteArray>;
    // Consecutive entries of the match list and the depth they sit at (1 in the bare
    // list, 2 under "matches").
    using BatchSink = std::function<void(Batch& batch, int entryDepth)>;

    // Runs work(0) ... work(count - 1) on the worker threads and waits for them all;
    // `work` must not throw.
    static void inParallel(size_t count, const std::function<void(size_t)>& work);

    // An empty `sink` leaves the entries where they are: only their number is kept.
    // Throws BackupUnreadable for a file that cannot be read or is no JSON document
    // of this shape, or crosses a limit, naming the fault. `progress` hears how far
    // the reading got (0 to 1) every few megabytes (bytes in memory: every 64 KiB)
    // and stops it by answering false (JsonReadCancelled).
    static Outline read(const BackupMatchSource& source, const Limits& limits, qsizetype batchBytes,
                        const BatchSink& sink, const std::function<bool(double)>& progress = {});
};
