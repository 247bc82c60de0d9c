#include "logic/persistence/MatchCardFill.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/MatchCards.h"
#include "logic/persistence/MatchFigures.h"
#include "logic/persistence/SqliteDatabase.h"
#include "models/Match.h"
#include "models/MatchSummary.h"

#include <QCoreApplication>
#include <QDebug>
#include <QtConcurrent/QtConcurrentMap>
#include <atomic>
#include <sqlite3.h>
#include <thread>

namespace {

// A batch is summarised in parallel and then written under the write lock; kept
// small so that a save from the interface never waits long for it.
constexpr size_t kBatchRows = 32;
constexpr qsizetype kBatchBytes = 4 * 1024 * 1024;
constexpr int kBusyTimeoutMs = 5000;

// Only for a row whose text is still the one summarised.
constexpr const char* kWriteIfCurrent
    = "INSERT OR REPLACE INTO match_cards (id, rule, team_id, card) "
      "SELECT ?1, ?2, ?3, ?4 WHERE EXISTS (SELECT 1 FROM matches WHERE id = ?1 AND data = ?5)";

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

struct Pending {
    qint64 id = 0;
    QByteArray text;
    std::optional<MatchSummary> summary;
    bool isText = true;
};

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
        const int built = fillFile(
            path, [] { return fill().cancel.load(); }, &error,
            [settle] { QMetaObject::invokeMethod(instance(), settle, Qt::QueuedConnection); }, &figures);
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

struct PendingFigures {
    qint64 id = 0;
    QByteArray text;
    QByteArray figures;  // empty: the text does not decode, or its shots cannot be written
    QByteArray shots;
};

// Gives the rows that have a summary but no figures of this version theirs, the
// same way the cards are built: read a few, count them away from any lock, write
// them in a short transaction, and skip a row that changed meanwhile.
int fillFigures(SqliteDatabase& db, const std::function<bool()>& cancelled, const std::function<int()>& fail)
{
    int written = 0;
    qint64 after = 0;
    while (!cancelled()) {
        std::vector<PendingFigures> batch;
        qsizetype bytes = 0;
        if (!db.exec("BEGIN"))
            return fail();
        {
            SqliteStatement stmt = db.prepare(MatchCardFill::kRowsWithoutFigures);
            if (!stmt.isValid() || !stmt.bind(1, after) || !stmt.bind(2, qint64(MatchCards::kRule))
                || !stmt.bind(3, qint64(MatchFigures::kRule)))
                return fail();
            while (batch.size() < kBatchRows && bytes < kBatchBytes && stmt.step()) {
                after = stmt.columnInt64(0);
                if (stmt.columnType(1) != SQLITE_TEXT)
                    continue;
                batch.push_back({after, stmt.columnText(1), {}, {}});
                bytes += batch.back().text.size();
            }
            if (stmt.failed())
                return fail();
        }
        const std::optional<qint64> seen = db.pragmaInt("data_version");
        if (!seen || !db.exec("COMMIT"))
            return fail();
        if (batch.empty())
            break;

        QtConcurrent::blockingMap(batch, [](PendingFigures& row) {
            try {
                const MatchFigures figures = MatchFigures::of(Match::fromJsonText(row.text));
                row.figures = figures.encode();
                row.shots = figures.encodeShots();
            } catch (const std::exception&) {
                // Left without: the pages count it from its text, which says why.
            }
        });
        if (cancelled())
            break;

        if (!db.exec("BEGIN IMMEDIATE"))
            return fail();
        const std::optional<qint64> now = db.pragmaInt("data_version");
        if (!now)
            return fail();
        const bool unchanged = *now == *seen;
        SqliteStatement& write = db.kept(unchanged ? kFigures : kFiguresIfCurrent);
        for (const PendingFigures& row : batch) {
            if (row.figures.isEmpty())
                continue;
            const bool ok = write.bind(1, row.id) && write.bind(2, qint64(MatchFigures::kRule))
                            && write.bind(3, row.figures) && write.bind(4, row.shots)
                            && (unchanged || write.bind(5, row.text)) && write.bind(6, qint64(MatchCards::kRule))
                            && (write.step(), write.done());
            write.reset();
            write.bindNull(3);
            write.bindNull(4);
            if (!unchanged)
                write.bindNull(5);
            if (!ok)
                return fail();
            written += db.changes();
        }
        if (!db.exec("COMMIT"))
            return fail();
    }
    return written;
}

} // namespace

int MatchCardFill::fillFile(const QString& path, const std::function<bool()>& cancelled, QString* error,
    const std::function<void()>& cardsBuilt, int* figuresBuilt)
{
    if (figuresBuilt)
        *figuresBuilt = 0;
    SqliteDatabase db;
    const auto fail = [&db, error](const QString& why) {
        if (error)
            *error = why.isEmpty() ? db.errorMessage() : why;
        db.exec("ROLLBACK");
        return -1;
    };
    if (!db.open(path, kBusyTimeoutMs))
        return fail({});
    // A card lost to a power cut is built again at the next start: its commits need
    // not wait for the disk, and hold the write lock the shorter for it.
    db.exec("PRAGMA synchronous = NORMAL");
    int written = 0;
    qint64 after = 0;
    while (!cancelled()) {
        // Read: the next rows without a current card, and which commits this snapshot has seen.
        std::vector<Pending> batch;
        qsizetype bytes = 0;
        if (!db.exec("BEGIN"))
            return fail({});
        {
            SqliteStatement stmt = db.prepare(kRowsWithoutCard);
            if (!stmt.isValid() || !stmt.bind(1, after) || !stmt.bind(2, qint64(MatchCards::kRule)))
                return fail({});
            while (batch.size() < kBatchRows && bytes < kBatchBytes && stmt.step()) {
                after = stmt.columnInt64(0);
                // No match text at all is marked unreadable like a text that does not read.
                const bool text = stmt.columnType(1) == SQLITE_TEXT;
                batch.push_back({after, text ? stmt.columnText(1) : QByteArray(), std::nullopt, text});
                bytes += batch.back().text.size();
            }
            if (stmt.failed())
                return fail({});
        }
        const std::optional<qint64> seen = db.pragmaInt("data_version");
        if (!seen || !db.exec("COMMIT"))
            return fail({});
        if (batch.empty())
            break;

        QtConcurrent::blockingMap(batch, [](Pending& row) {
            if (!row.isText)
                return;
            try {
                MatchSummary summary = MatchSummary::fromJsonText(std::string_view(row.text.constData(), size_t(row.text.size())));
                summary.id = row.id;
                row.summary = std::move(summary);
            } catch (const std::exception&) {
                // Marked unreadable: the lists read its text, which says why.
            }
        });
        if (cancelled())
            break;

        // Write: when another connection committed since the read, only rows still
        // holding the text that was summarised.
        if (!db.exec("BEGIN IMMEDIATE"))
            return fail({});
        const std::optional<qint64> now = db.pragmaInt("data_version");
        if (!now)
            return fail({});
        const bool unchanged = *now == *seen;
        SqliteStatement& write = db.kept(unchanged ? MatchCards::kWrite : kWriteIfCurrent);
        for (const Pending& row : batch) {
            if (!unchanged && !row.isText)
                continue;  // nothing to tell whether it changed: marked by a later pass
            MatchSummary unreadable;
            unreadable.id = row.id;
            const bool ok = MatchCards::bind(write, row.summary ? *row.summary : unreadable)
                            && (row.summary || write.bind(4, QByteArray(MatchCards::kUnreadable)))
                            && (unchanged || write.bind(5, row.text)) && (write.step(), write.done());
            write.reset();
            if (!unchanged)
                write.bindNull(5);
            if (!ok)
                return fail({});
            if (row.summary)
                written += db.changes();
        }
        if (!db.exec("COMMIT"))
            return fail({});
    }
    if (cardsBuilt)
        cardsBuilt();
    // Then the figures of the rows that have a card (now also those just built).
    const int figures = fillFigures(db, cancelled, [&fail] { return fail({}); });
    if (figures < 0)
        return figures;
    if (figuresBuilt)
        *figuresBuilt = figures;
    return written;
}
