#pragma once

#include <QObject>
#include <QString>
#include <functional>

class SqliteDatabase;

// Builds the kept summaries (MatchCards), and then the kept figures, that the match file lacks – a file written
// by an older version, or by one that summarised differently – on a worker thread
// with a connection of its own, so that the archive shows the matches that have
// one at once and the rest as soon as they are built, instead of reading every
// match text before its first paint.
//
// The worker reads a few rows at a time, summarises them away from any lock (while
// it reads the next few) and writes their cards, with their figures where the text
// decodes whole, in a short transaction of its own; a row that changed in between
// gets no card from it (its writer keeps its own). Rows whose text cannot be read
// get none: the lists read those from their texts and report them.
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

    // Whether a card of the file at `path` lacks figures of the current rule. Reads
    // every card of a file without any: not on the interface thread.
    static bool figuresMissing(const QString& path);

    // One pass over the file at `path` on the calling thread: every match row
    // without a card of the current rule gets one (then `cardsBuilt` is called),
    // and every row with a card gets its figures of the current rule, until
    // `cancelled` says so. The number of cards written (the figures written in
    // `figuresBuilt`); -1 when the file could not be read or written. `setUp` gets the
    // pass's connection once it is open (the application hands its log to the store's).
    static int fillFile(const QString& path, const std::function<bool()>& cancelled, QString* error = nullptr,
        const std::function<void()>& cardsBuilt = {}, int* figuresBuilt = nullptr,
        const std::function<void(SqliteDatabase&)>& setUp = {});

    // The rows a pass reads, a batch at a time from just after row ?1 on, in the
    // order of their ids: those without a card of rule ?2, then those whose card of
    // rule ?2 lacks figures of rule ?3. Both walk the match rows by id and look each
    // card up by its id: with the cards' own index SQLite would rather find the
    // cards by rule and sort every remaining row's text for every batch, which makes
    // a pass over a large file quadratic. The join order and the index are fixed here
    // so that an index added later cannot bring that back.
    static constexpr const char* kRowsWithoutCard
        = "SELECT m.id, m.data FROM matches m WHERE m.id > ?1 AND NOT EXISTS "
          "(SELECT 1 FROM match_cards c NOT INDEXED WHERE c.id = m.id AND c.rule = ?2) ORDER BY m.id";
    static constexpr const char* kRowsWithoutFigures
        = "SELECT m.id, m.data FROM matches m CROSS JOIN match_cards c NOT INDEXED ON c.id = m.id "
          "WHERE m.id > ?1 AND c.rule = ?2 AND c.card <> '' "
          "AND (c.figures_rule IS NOT ?3 OR c.figures IS NULL OR c.shots IS NULL) ORDER BY m.id";

Q_SIGNALS:
    // A pass ended, on the interface thread; lists read their matches again.
    void finished();

private:
    MatchCardFill() = default;
    static void startPass(bool again);
};
