#include "logic/persistence/MatchCardFill.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/MatchCards.h"
#include "logic/persistence/SqliteDatabase.h"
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

void MatchCardFill::start()
{
    instance();  // made here, on the interface thread that receives its signal
    Fill& f = fill();
    if (f.running || f.settled)
        return;
    const quint64 generation = ++f.generation;
    const auto ended = [generation] {
        Fill& f = fill();
        if (generation != f.generation)
            return;  // stopped meanwhile
        if (f.worker.joinable())
            f.worker.join();
        f.running = false;
        f.settled = true;
        Q_EMIT instance()->finished();
    };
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
    f.worker = std::thread([path = DatabaseManager::filePath(), ended] {
        QString error;
        const int built = fillFile(path, [] { return fill().cancel.load(); }, &error);
        if (built < 0)
            qWarning().noquote() << "SQLite: summaries not built: " + error;
        else if (built > 0)
            qInfo().noquote() << QStringLiteral("SQLite: %1 summaries built").arg(built);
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

int MatchCardFill::fillFile(const QString& path, const std::function<bool()>& cancelled, QString* error)
{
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
            SqliteStatement stmt = db.prepare("SELECT m.id, m.data FROM matches m WHERE m.id > ?1 AND NOT EXISTS "
                                              "(SELECT 1 FROM match_cards c WHERE c.id = m.id AND c.rule = ?2) "
                                              "ORDER BY m.id");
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
    return written;
}
