#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Builds the kept summaries (MatchCards), and then the kept figures, that the match file lacks – a file written
// by an older version, or by one that summarised differently – on a worker thread
// with a connection of its own, so that the archive shows the matches that have
// one at once and the rest as soon as they are built, instead of reading every
// match text before its first paint.
//
// The worker reads a few rows at a time, summarises them away from any lock and
// writes their cards in a short transaction of its own; a row that changed in
// between gets no card from it (its writer keeps its own). Rows whose text cannot
// be read get none: the lists read those from their texts and report them.
class MatchCardFill : public QObject {
    Q_OBJECT
public:
    static MatchCardFill* instance();

    // Starts a pass over the open match file, unless one runs or one has ended
    // since the file was opened. Interface thread only.
    static void start();
    // Starts a pass unless one runs, also when one has ended since the file was
    // opened: a page found matches without current figures (MatchFigures). The
    // lists are not held back by it. Interface thread only.
    static void buildFigures();
    static bool running();
    // A pass has ended (or could not start) since the file was opened: rows still
    // without a card are read from their texts by whoever lists them.
    static bool settled();
    // Stops a running pass and waits for it; the next file starts afresh.
    static void stop();

    // One pass over the file at `path` on the calling thread: every match row
    // without a card of the current rule gets one (then `cardsBuilt` is called),
    // and every row with a card gets its figures of the current rule, until
    // `cancelled` says so. The number of cards written (the figures written in
    // `figuresBuilt`); -1 when the file could not be read or written.
    static int fillFile(const QString& path, const std::function<bool()>& cancelled, QString* error = nullptr,
        const std::function<void()>& cardsBuilt = {}, int* figuresBuilt = nullptr);

Q_SIGNALS:
    // A pass ended, on the interface thread; lists read their matches again.
    void finished();

private:
    MatchCardFill() = default;
    static void startPass(bool again);
};
