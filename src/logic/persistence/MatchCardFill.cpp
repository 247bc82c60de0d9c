#include "logic/persistence/MatchCardFill.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/MatchCards.h"
#include "logic/persistence/MatchFigures.h"
#include "logic/persistence/SqliteDatabase.h"
#include "models/Match.h"
#include "models/MatchSummary.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <atomic>
#include <chrono>
#include <deque>
#include <semaphore>
#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#endif
#include <sqlite3.h>
#include <thread>

namespace {

// A batch is worked on in parallel and then written under the write lock; kept
// small so that a save from the interface never waits long for it.
constexpr size_t kBatchRows = 32;
constexpr qsizetype kBatchBytes = 4 * 1024 * 1024;
// Batches worked on at once: the workers go on with the next rows while a batch waits
// for its last row and while it is written.
constexpr size_t kBatchesInFlight = 4;
constexpr int kBusyTimeoutMs = 5000;
// How soon a pass waiting for its workers sees that it is to stop.
constexpr std::chrono::milliseconds kCancelPoll{20};

struct Fill {
    std::thread worker;
    std::atomic<bool> cancel{false};
    bool running = false;  // the members below on the interface thread only
    bool settled = false;
    bool announced = false;  // this pass has settled the lists
    bool quitHooked = false;
    quint64 generation = 0;
};

Fill& fill()
{
    // Never destroyed: a worker is always joined before the application ends.
    static Fill* f = new Fill;
    return *f;
}

} // namespace

MatchCardFill* MatchCardFill::instance()
{
    static MatchCardFill* fillSignals = new MatchCardFill;
    return fillSignals;
}

bool MatchCardFill::running() { return fill().running; }

bool MatchCardFill::settled() { return fill().settled; }

void MatchCardFill::start() { startPass(false); }

void MatchCardFill::buildFigures() { startPass(true); }

void MatchCardFill::startPass(bool again)
{
    instance();  // made here, on the interface thread that receives its signal
    Fill& f = fill();
    if (f.running || (f.settled && !again))
        return;
    const quint64 generation = ++f.generation;
    // The cards are built: the lists read again (once per pass; a pass that fails
    // settles the lists all the same).
    const auto settle = [generation] {
        Fill& f = fill();
        if (generation != f.generation || f.announced)
            return;  // stopped meanwhile, or told already
        f.announced = true;
        f.settled = true;
        Q_EMIT instance()->finished();
    };
    const auto ended = [generation, settle] {
        Fill& f = fill();
        if (generation != f.generation)
            return;  // stopped meanwhile
        if (f.worker.joinable())
            f.worker.join();
        f.running = false;
        settle();
    };
    f.announced = false;
    if (!DatabaseManager::isOpen() || DatabaseManager::openedReadOnly()) {
        // Nothing can be kept: the lists read the texts as they always did.
        QMetaObject::invokeMethod(instance(), ended, Qt::QueuedConnection);
        f.running = true;
        return;
    }
    if (!f.quitHooked && QCoreApplication::instance()) {
        f.quitHooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, instance(), [] { stop(); });
    }
    f.running = true;
    f.cancel = false;
    f.worker = std::thread([path = DatabaseManager::filePath(), ended, settle] {
        QString error;
        int figures = 0;
        // Its commits are synced and folded into the file by the store's own log
        // keeping: a checkpoint of its own would wait for the disk between batches.
        const int built = fillFile(
            path, [] { return fill().cancel.load(); }, &error,
            [settle] { QMetaObject::invokeMethod(instance(), settle, Qt::QueuedConnection); }, &figures,
            [](SqliteDatabase& db) { DatabaseManager::keepLogOf(db); });
        if (built < 0)
            qWarning().noquote() << "SQLite: summaries not built: " + error;
        else if (built > 0 || figures > 0)
            qInfo().noquote() << QStringLiteral("SQLite: %1 summaries and %2 figures built").arg(built).arg(figures);
        QMetaObject::invokeMethod(instance(), ended, Qt::QueuedConnection);
    });
}

void MatchCardFill::stop()
{
    Fill& f = fill();
    f.cancel = true;
    if (f.worker.joinable())
        f.worker.join();
    f.cancel = false;
    f.running = false;
    f.settled = false;
    ++f.generation;
}

namespace {

// Only over a card whose row still holds the text that was counted.
constexpr const char* kFiguresIfCurrent
    = "UPDATE match_cards SET figures_rule = ?2, figures = ?3, shots = ?4 WHERE id = ?1 AND rule = ?6 "
      "AND card <> '' AND EXISTS (SELECT 1 FROM matches WHERE id = ?1 AND data = ?5)";
constexpr const char* kFigures = "UPDATE match_cards SET figures_rule = ?2, figures = ?3, shots = ?4 "
                                 "WHERE id = ?1 AND rule = ?6 AND card <> ''";
// A card with its figures (none bound: without), only for a row whose text is still
// the one summarised.
constexpr const char* kCardIfCurrent
    = "INSERT OR REPLACE INTO match_cards (id, rule, team_id, card, figures_rule, figures, shots) "
      "SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7 WHERE EXISTS (SELECT 1 FROM matches WHERE id = ?1 AND data = ?8)";

// One row a pass reads, and what it made of its text away from any lock.
struct Pending {
    qint64 id = 0;
    QByteArray text;
    bool isText = true;
    std::optional<MatchSummary> summary;
    QByteArray figures;  // empty: the text does not decode whole, or its shots cannot be written
    QByteArray shots;
};

struct Batch {
    std::vector<Pending> rows;
    qint64 seen = 0;  // the file's data_version when they were read
};

// The figures `count` gives (none: the text does not decode whole), encoded.
template <class Count>
void keepFigures(Pending& row, Count&& count)
{
    try {
        const std::optional<MatchFigures> figures = count();
        if (!figures)
            return;
        row.figures = figures->encode();
        row.shots = figures->encodeShots();
    } catch (const std::exception&) {
        // Left without: the pages count it from its text, which says why.
        row.figures.clear();
        row.shots.clear();
    }
}

// A card, and the figures with it, from one decoding of the text where it decodes
// whole: the summary of a live-scouted match is read from its whole text anyway.
void summarise(Pending& row)
{
    if (!row.isText)
        return;
    std::optional<Match> match;
    try {
        match = Match::fromJsonText(row.text);
    } catch (const std::exception&) {
        // Summarised from its head below, which tells what it can.
    }
    if (match)
        keepFigures(row, [&match] { return std::optional<MatchFigures>(MatchFigures::of(*match)); });
    try {
        MatchSummary summary = match && match->liveScouting
                                   ? MatchSummary::of(*match)
                                   : MatchSummary::fromJsonText(std::string_view(row.text.constData(), size_t(row.text.size())));
        summary.id = row.id;
        row.summary = std::move(summary);
    } catch (const std::exception&) {
        // Marked unreadable: the lists read its text, which says why.
        row.figures.clear();
        row.shots.clear();
    }
}

void figuresOf(Pending& row)
{
    keepFigures(row, [&row] { return MatchFigures::ofText(row.text); });
}

// Marks the calling thread as one that never takes the processor from the thread
// that woke it: each batch handed over wakes the workers, and on a busy machine the
// woken workers would otherwise push the reading thread off its core for a time slice
// each, so that the reading, which every row waits for, stalled behind the decoding.
// The workers still get their fair share of the processor.
void yieldToWakers()
{
#ifdef Q_OS_LINUX
    const sched_param normal{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &normal);
#endif
}

// A batch being worked on, and how many of its rows are still to do.
struct Working {
    explicit Working(Batch&& read) : batch(std::move(read)), left(batch.rows.size()) {}
    Batch batch;
    std::atomic<size_t> left;
};

// Threads of the pass's own that work on the rows the reading thread hands them, the
// oldest first. The reading thread never works on a row itself, not even while it
// waits for one: a thread pool's waiting caller takes queued rows over, and on a busy
// machine the reading then stalls behind a long match's decoding. Nor does it ever
// wait for a lock a worker holds (a worker pushed off its core would hold the reading
// up for a time slice): rows go over a ring that is counted, not locked.
class RowWorkers {
public:
    // At most `capacity` rows are handed over and not yet worked on at any time.
    RowWorkers(void (*work)(Pending&), size_t capacity) : work_(work), ring_(capacity)
    {
        const int count = std::max(1, QThread::idealThreadCount() - 1);
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] { run(); });
    }

    ~RowWorkers()
    {
        stopping_ = true;
        queued_.release(std::ptrdiff_t(threads_.size()));
        for (std::thread& thread : threads_)
            thread.join();
    }

    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    // `working` stays where it is until worked on or until these threads have ended.
    void hand(Working& working)
    {
        for (Pending& row : working.batch.rows)
            ring_[handed_++ % ring_.size()] = {&row, &working};
        queued_.release(std::ptrdiff_t(working.batch.rows.size()));
    }

    // Whether every row of `working` is worked on, after waiting for it at most `wait`.
    bool waitFor(const Working& working, std::chrono::milliseconds wait)
    {
        if (working.left.load() == 0)
            return true;
        // A batch finished since the last wait may have left its mark: look again.
        (void)finished_.try_acquire_for(wait);
        return working.left.load() == 0;
    }

private:
    void run()
    {
        yieldToWakers();
        for (;;) {
            queued_.acquire();
            if (stopping_)
                return;
            // Each count taken stands for a row handed over: the rows taken before
            // this one were counted before it, and so were written before it.
            const auto [row, working] = ring_[taken_.fetch_add(1) % ring_.size()];
            work_(*row);
            if (working->left.fetch_sub(1) == 1)
                finished_.release();
        }
    }

    void (*work_)(Pending&);
    std::vector<std::pair<Pending*, Working*>> ring_;
    size_t handed_ = 0;  // the reading thread's only
    std::atomic<size_t> taken_{0};
    std::counting_semaphore<> queued_{0};  // rows handed over and not yet taken
    std::counting_semaphore<> finished_{0};  // batches done since the reader last looked
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

// One pass over the rows `select` gives after the last one read: each batch is read
// in a short read transaction and handed to the pass's workers, which work on it while
// the next batches are read; then it is written in a short transaction of its own by
// `write` with `whenUnchanged`, or `whenChanged` when another connection committed
// since the batch was read. `write` returns false on a failed statement. The number
// `write` counted; -1 on failure.
int pass(SqliteDatabase& db, const char* select, const std::function<bool(SqliteStatement&, qint64)>& bindRead,
    void (*work)(Pending&), const char* whenUnchanged, const char* whenChanged,
    const std::function<bool(SqliteStatement&, const Pending&, bool unchanged, int& written)>& write,
    const std::function<bool()>& cancelled)
{
    qint64 after = 0;
    const auto read = [&]() -> std::optional<Batch> {
        Batch batch;
        qsizetype bytes = 0;
        if (!db.exec("BEGIN"))
            return std::nullopt;
        SqliteStatement& stmt = db.kept(select);
        const bool bound = stmt.isValid() && bindRead(stmt, after);
        while (bound && batch.rows.size() < kBatchRows && bytes < kBatchBytes && stmt.step()) {
            after = stmt.columnInt64(0);
            // No match text at all is marked unreadable like a text that does not read.
            const bool text = stmt.columnType(1) == SQLITE_TEXT;
            batch.rows.push_back({after, text ? stmt.columnText(1) : QByteArray(), text, std::nullopt, {}, {}});
            bytes += batch.rows.back().text.size();
        }
        const bool failed = !bound || stmt.failed();
        stmt.reset();  // ends its hold on the read transaction
        if (failed)
            return std::nullopt;
        const std::optional<qint64> seen = db.pragmaInt("data_version");
        if (!seen || !db.exec("COMMIT"))
            return std::nullopt;
        batch.seen = *seen;
        return batch;
    };
    // Declared first so that the workers have ended before the rows they work on go.
    std::deque<Working> working;  // the oldest first
    RowWorkers workers(work, kBatchesInFlight * kBatchRows);
    int written = 0;
    bool more = true;
    for (;;) {
        while (more && working.size() < kBatchesInFlight && !cancelled()) {
            std::optional<Batch> next = read();
            if (!next)
                return -1;
            if (next->rows.empty()) {
                more = false;
                break;
            }
            workers.hand(working.emplace_back(std::move(*next)));
        }
        if (working.empty() || cancelled())
            return written;
        if (!workers.waitFor(working.front(), kCancelPoll))
            continue;
        const Batch& current = working.front().batch;
        // Write: when another connection committed since the read, only rows still
        // holding the text that was worked on.
        if (!db.exec("BEGIN IMMEDIATE"))
            return -1;
        const std::optional<qint64> now = db.pragmaInt("data_version");
        if (!now)
            return -1;
        const bool unchanged = *now == current.seen;
        SqliteStatement& statement = db.kept(unchanged ? whenUnchanged : whenChanged);
        for (const Pending& row : current.rows) {
            if (!write(statement, row, unchanged, written))
                return -1;
        }
        if (!db.exec("COMMIT"))
            return -1;
        working.pop_front();
    }
}

bool bindFiguresOf(SqliteStatement& write, const Pending& row, int first)
{
    return row.figures.isEmpty()
               ? write.bindNull(first) && write.bindNull(first + 1) && write.bindNull(first + 2)
               : write.bind(first, qint64(MatchFigures::kRule)) && write.bind(first + 1, row.figures)
                     && write.bind(first + 2, row.shots);
}

} // namespace

bool MatchCardFill::figuresMissing(const QString& path)
{
    SqliteDatabase db;
    if (!db.openReadOnly(path, true))
        return false;
    SqliteStatement stale = db.prepare("SELECT 1 FROM match_cards WHERE card <> '' AND (figures_rule IS NOT ?1 "
                                       "OR figures IS NULL OR shots IS NULL) LIMIT 1");
    return stale.isValid() && stale.bind(1, qint64(MatchFigures::kRule)) && stale.step();
}

int MatchCardFill::fillFile(const QString& path, const std::function<bool()>& cancelled, QString* error,
    const std::function<void()>& cardsBuilt, int* figuresBuilt, const std::function<void(SqliteDatabase&)>& setUp)
{
    if (figuresBuilt)
        *figuresBuilt = 0;
    SqliteDatabase db;
    const auto fail = [&db, error] {
        if (error)
            *error = db.errorMessage();
        db.exec("ROLLBACK");
        return -1;
    };
    if (!db.open(path, kBusyTimeoutMs))
        return fail();
    // A card lost to a power cut is built again at the next start: its commits need
    // not wait for the disk, and hold the write lock the shorter for it.
    db.exec("PRAGMA synchronous = NORMAL");
    if (setUp)
        setUp(db);

    // The rows without a current card get one, and their figures with it where the
    // text decodes whole.
    int figures = 0;
    const int written = pass(
        db, kRowsWithoutCard,
        [](SqliteStatement& read, qint64 after) { return read.bind(1, after) && read.bind(2, qint64(MatchCards::kRule)); },
        summarise, MatchCards::kWriteWithFigures, kCardIfCurrent,
        [&db, &figures](SqliteStatement& write, const Pending& row, bool unchanged, int& cards) {
            if (!unchanged && !row.isText)
                return true;  // nothing to tell whether it changed: marked by a later pass
            MatchSummary unreadable;
            unreadable.id = row.id;
            const bool ok = MatchCards::bind(write, row.summary ? *row.summary : unreadable)
                            && (row.summary || write.bind(4, QByteArray(MatchCards::kUnreadable)))
                            && bindFiguresOf(write, row, 5) && (unchanged || write.bind(8, row.text))
                            && (write.step(), write.done());
            write.reset();
            write.bindNull(6);
            write.bindNull(7);
            if (!unchanged)
                write.bindNull(8);
            if (ok && row.summary && db.changes() > 0) {
                ++cards;
                figures += row.figures.isEmpty() ? 0 : 1;
            }
            return ok;
        },
        cancelled);
    if (written < 0)
        return fail();
    if (cardsBuilt)
        cardsBuilt();
    // Then the figures of the rows whose card has none of this version.
    const int counted = pass(
        db, kRowsWithoutFigures,
        [](SqliteStatement& read, qint64 after) {
            return read.bind(1, after) && read.bind(2, qint64(MatchCards::kRule))
                   && read.bind(3, qint64(MatchFigures::kRule));
        },
        figuresOf, kFigures, kFiguresIfCurrent,
        [&db](SqliteStatement& write, const Pending& row, bool unchanged, int& rows) {
            if (row.figures.isEmpty())
                return true;
            const bool ok = write.bind(1, row.id) && write.bind(2, qint64(MatchFigures::kRule))
                            && write.bind(3, row.figures) && write.bind(4, row.shots)
                            && (unchanged || write.bind(5, row.text)) && write.bind(6, qint64(MatchCards::kRule))
                            && (write.step(), write.done());
            write.reset();
            write.bindNull(3);
            write.bindNull(4);
            if (!unchanged)
                write.bindNull(5);
            rows += ok ? db.changes() : 0;
            return ok;
        },
        cancelled);
    if (counted < 0)
        return fail();
    if (figuresBuilt)
        *figuresBuilt = figures + counted;
    return written;
}
