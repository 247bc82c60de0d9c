#include "logic/persistence/KeptMatchRead.h"

#include "logic/persistence/KeptTextScanner.h"
#include "logic/persistence/MatchCards.h"
#include "logic/persistence/SqliteDatabase.h"
#include "logic/persistence/StoredMatchStream.h"
#include "models/Match.h"

#include <QDebug>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <deque>
#include <exception>
#include <sqlite3.h>
#include <string>

namespace {

// Texts being decoded side by side while the next rows are read: enough to keep
// every core busy, few enough that memory stays small at any archive size.
size_t rowsInFlight() { return size_t(std::max(4, QThread::idealThreadCount() * 2)); }

struct Read {
    qint64 id = 0;
    std::optional<MatchSummary> summary;
    std::optional<MatchFigures> figures;
    QString problem;  // why the row's text does not decode
};

Read fromText(qint64 id, const QByteArray& text, bool figures)
{
    Read out { id, std::nullopt, std::nullopt, {} };
    try {
        if (figures) {
            const Match match = Match::fromJsonText(text);
            out.summary = MatchSummary::of(match);
            out.figures = MatchFigures::of(match);
        } else {
            out.summary = MatchSummary::fromJsonText(std::string_view(text.constData(), size_t(text.size())));
        }
        out.summary->id = id;
    } catch (const std::exception& e) {
        out.problem = QString::fromUtf8(e.what());
    }
    return out;
}

// A row's card and figures, read plainly when our writer laid them out, else by the
// full decoders.
std::optional<MatchSummary> cardOf(std::string_view text)
{
    std::optional<MatchSummary> card = KeptTextScanner::card(text);
    return card ? card : MatchCards::decode(text);
}

std::optional<MatchFigures> figuresOf(std::string_view text)
{
    std::optional<MatchFigures> figures = KeptTextScanner::figures(text);
    return figures ? figures : MatchFigures::decode(text);
}

// A row as read from its kept bytes; nothing when they do not read (the row's text
// then decides). `figures` and `shots` are the row's bytes when asked for and kept.
std::optional<Read> fromKept(qint64 id, std::string_view card, std::optional<std::string_view> figures,
    std::optional<std::string_view> shots, bool withFigures, bool withShots)
{
    Read out { id, cardOf(card), std::nullopt, {} };
    if (!out.summary)
        return std::nullopt;
    if (withFigures) {
        if (figures)
            out.figures = figuresOf(*figures);
        if (out.figures && withShots && (!shots || !out.figures->readShots(*shots)))
            out.figures.reset();
        if (!out.figures)
            return std::nullopt;
    }
    out.summary->id = id;
    return out;
}

// One row's kept bytes, copied off the statement so that another thread decodes them.
struct KeptBytes {
    qint64 id = 0;
    QByteArray card;
    std::optional<QByteArray> figures;  // nothing: none of this version kept
    std::optional<QByteArray> shots;

    std::optional<Read> read(bool withFigures, bool withShots) const
    {
        const auto view = [](const std::optional<QByteArray>& bytes) -> std::optional<std::string_view> {
            if (!bytes)
                return std::nullopt;
            return std::string_view(bytes->constData(), size_t(bytes->size()));
        };
        return fromKept(id, std::string_view(card.constData(), size_t(card.size())), view(figures), view(shots),
            withFigures, withShots);
    }
};

// Shots longer than this are decoded on a worker (each is a whole action); a row
// without them is read at once on the reading thread, which is cheaper than handing
// it over, and on a busy machine never waits for a worker's turn.
constexpr int kShotBytesReadAtOnce = 256;

// Kept rows decoded together on one worker: a few dozen rows per task keep the
// thread pool's cost per row small while every core decodes.
constexpr size_t kKeptRowsPerTask = 32;

// Rows handed on in list order: a text being decoded, or a run of kept rows, each
// slot without a Read when its kept bytes did not read.
struct Pending {
    std::vector<qint64> ids;
    QFuture<std::vector<std::optional<Read>>> decoding;

    std::vector<std::optional<Read>> take() { return decoding.takeResult(); }
};

} // namespace

SqliteStatement KeptMatchRead::prepare(SqliteDatabase& db, const std::optional<QString>& teamId, bool texts,
    bool figures, bool shots)
{
    shots = shots && figures;
    std::string sql = "SELECT m.id, c.card, ";
    if (!texts)
        sql += "NULL, ";
    else if (shots)
        sql += "CASE WHEN c.card IS NULL OR c.figures_rule IS NOT ?4 OR c.figures IS NULL OR c.shots IS NULL "
               "THEN m.data END, ";
    else if (figures)
        sql += "CASE WHEN c.card IS NULL OR c.figures_rule IS NOT ?4 OR c.figures IS NULL THEN m.data END, ";
    else
        sql += "CASE WHEN c.card IS NULL THEN m.data END, ";
    sql += figures ? "CASE WHEN c.figures_rule = ?4 THEN c.figures END, " : "NULL, ";
    sql += shots ? "CASE WHEN c.figures_rule = ?4 THEN c.shots END " : "NULL ";
    sql += "FROM matches m LEFT JOIN match_cards c ON c.id = m.id AND c.rule = ?1 ";
    if (teamId)
        sql += texts ? "WHERE c.team_id = ?2 OR ((c.card IS NULL OR c.card = '') AND m.data LIKE ?3 ESCAPE '\\') "
                     : "WHERE c.team_id = ?2 OR c.card IS NULL OR (c.card = '' AND m.data LIKE ?3 ESCAPE '\\') ";
    sql += "ORDER BY m.date DESC, m.id ASC";
    SqliteStatement stmt = db.prepare(sql.c_str());
    if (stmt.isValid() && !stmt.bind(1, qint64(MatchCards::kRule)))
        return SqliteStatement();
    if (stmt.isValid() && teamId
        && (!stmt.bind(2, *teamId) || !stmt.bind(3, StoredMatchStream::teamLikePattern(*teamId))))
        return SqliteStatement();
    if (stmt.isValid() && figures && !stmt.bind(4, qint64(MatchFigures::kRule)))
        return SqliteStatement();
    return stmt;
}

KeptMatchRead::Result KeptMatchRead::forEach(const QString& databasePath, const Which& which,
    const std::function<void(const Row&)>& visit, const std::atomic_bool& stop)
{
    Result result;
    const auto fail = [&result](const QString& why) {
        result.outcome = Result::Outcome::failed;
        result.error = why;
        return result;
    };
    SqliteDatabase db;
    QString why;
    if (!StoredMatchStream::openSnapshot(db, databasePath, &why))
        return fail(why);

    // A file kept by an older version may lack the figures, or every card: its
    // rows are then all read from their texts.
    SqliteStatement stmt = prepare(db, which.teamId, true, which.figures, which.shots);
    bool keptFigures = which.figures;
    if (!stmt.isValid() && which.figures) {
        stmt = prepare(db, which.teamId, true, false);
        keptFigures = false;
    }
    if (!stmt.isValid()) {
        stmt = which.teamId
                   ? db.prepare("SELECT id, NULL, data, NULL, NULL FROM matches WHERE data LIKE ?3 ESCAPE '\\' "
                                "ORDER BY date DESC, id ASC")
                   : db.prepare("SELECT id, NULL, data, NULL, NULL FROM matches ORDER BY date DESC, id ASC");
        if (stmt.isValid() && which.teamId && !stmt.bind(3, StoredMatchStream::teamLikePattern(*which.teamId)))
            stmt = SqliteStatement();
    }
    if (!stmt.isValid())
        return fail(db.errorMessage());
    SqliteStatement textOf = db.prepare("SELECT data FROM matches WHERE id = ?");
    if (!textOf.isValid())
        return fail(db.errorMessage());

    std::deque<Pending> inFlight;
    const size_t limit = rowsInFlight();
    const auto handOn = [&](const Read& read) {
        if (!read.summary) {
            ++result.unreadable;
            qWarning().noquote() << QStringLiteral("Partita %1 illeggibile: %2").arg(read.id).arg(read.problem);
            return;
        }
        const MatchSummary& summary = *read.summary;
        if (which.teamId && summary.teamId != *which.teamId)
            return;
        if (which.playedOnly && summary.planned)
            return;
        ++result.matches;
        visit(Row { summary, which.figures ? &*read.figures : nullptr });
    };
    // The text of a row, from the statement when it chose it, else by its id;
    // nothing when the row holds no match text.
    const auto textOfRow = [&](qint64 id, bool fromStatement) -> std::optional<QByteArray> {
        if (fromStatement)
            return stmt.columnText(2);
        const bool found = textOf.bind(1, id) && textOf.step() && textOf.columnType(0) == SQLITE_TEXT;
        std::optional<QByteArray> text;
        if (found)
            text = textOf.columnText(0);
        textOf.reset();
        return text;
    };
    // Kept bytes that did not read: the row's text decides, as for a row without them.
    const auto handOnItsText = [&](qint64 id) {
        const std::optional<QByteArray> text = textOfRow(id, false);
        if (!text)
            return;  // not a match text; the interface's reads report such rows
        ++result.fromText;
        handOn(fromText(id, *text, which.figures));
    };
    const auto handOnOldest = [&] {
        Pending pending = std::move(inFlight.front());
        inFlight.pop_front();
        std::vector<std::optional<Read>> reads = pending.take();
        for (size_t i = 0; i < reads.size(); ++i) {
            if (reads[i])
                handOn(*reads[i]);
            else
                handOnItsText(pending.ids[i]);
        }
    };
    const auto drop = [&] {
        for (Pending& pending : inFlight)
            pending.decoding.waitForFinished();
        inFlight.clear();
    };
    std::vector<KeptBytes> kept;
    const auto decodeKept = [&] {
        if (kept.empty())
            return;
        Pending pending;
        for (const KeptBytes& row : kept)
            pending.ids.push_back(row.id);
        pending.decoding = QtConcurrent::run(
            [rows = std::move(kept), figures = keptFigures && which.figures, shots = which.shots] {
                std::vector<std::optional<Read>> out;
                out.reserve(rows.size());
                for (const KeptBytes& row : rows)
                    out.push_back(row.read(figures, shots));
                return out;
            });
        kept.clear();
        inFlight.push_back(std::move(pending));
    };
    const auto textPending = [](qint64 id, QByteArray text, bool figures) {
        Pending pending;
        pending.ids.push_back(id);
        pending.decoding = QtConcurrent::run([id, text = std::move(text), figures] {
            return std::vector<std::optional<Read>> { fromText(id, text, figures) };
        });
        return pending;
    };

    try {
        while (stmt.step()) {
            if (stop.load()) {
                drop();
                result.outcome = Result::Outcome::stopped;
                return result;
            }
            // Rows decoded meanwhile are handed on, so that the rows after them can be
            // read at once again.
            while (!inFlight.empty() && inFlight.front().decoding.isFinished())
                handOnOldest();
            const qint64 id = stmt.columnInt64(0);
            // A row with all it needs kept (a file without kept figures has none) is
            // decoded from those bytes; the others from their texts.
            const bool keptRow = stmt.columnType(1) == SQLITE_TEXT
                                 && (!which.figures
                                     || (keptFigures && stmt.columnType(3) == SQLITE_TEXT
                                         && (!which.shots || stmt.columnType(4) == SQLITE_TEXT)));
            // Nothing ahead of it still being decoded, and no long shots: read at once.
            if (keptRow && inFlight.empty() && kept.empty()
                && (!which.shots || stmt.columnType(4) != SQLITE_TEXT
                    || stmt.columnTextView(4).size() <= size_t(kShotBytesReadAtOnce))) {
                const bool figures = keptFigures && which.figures;
                const auto view = [&stmt](int column) -> std::optional<std::string_view> {
                    if (stmt.columnType(column) != SQLITE_TEXT)
                        return std::nullopt;
                    return stmt.columnTextView(column);
                };
                const std::optional<Read> read = fromKept(id, *view(1), figures ? view(3) : std::nullopt,
                    which.shots ? view(4) : std::nullopt, figures, which.shots);
                if (read)
                    handOn(*read);
                else
                    handOnItsText(id);
            } else if (keptRow) {
                KeptBytes row { id, stmt.columnText(1), std::nullopt, std::nullopt };
                if (which.figures && stmt.columnType(3) == SQLITE_TEXT)
                    row.figures = stmt.columnText(3);
                if (which.shots && stmt.columnType(4) == SQLITE_TEXT)
                    row.shots = stmt.columnText(4);
                kept.push_back(std::move(row));
                if (kept.size() >= kKeptRowsPerTask)
                    decodeKept();
            } else {
                // No card or figures of this version: the row's text decides.
                const std::optional<QByteArray> text = textOfRow(id, stmt.columnType(2) == SQLITE_TEXT);
                if (!text)
                    continue;  // not a match text; the interface's reads report such rows
                decodeKept();
                ++result.fromText;
                inFlight.push_back(textPending(id, *text, which.figures));
            }
            while (inFlight.size() >= limit)
                handOnOldest();
        }
        if (stmt.failed()) {
            drop();
            return fail(db.errorMessage());
        }
        decodeKept();
        while (!inFlight.empty())
            handOnOldest();
    } catch (const std::exception& e) {
        // Out of memory, say: the page reads the old way.
        drop();
        return fail(QString::fromUtf8(e.what()));
    }
    result.outcome = stop.load() ? Result::Outcome::stopped : Result::Outcome::done;
    return result;
}

std::optional<std::vector<MatchSummary>> KeptMatchRead::summaries(const QString& databasePath, const Which& which,
    const std::atomic_bool& stop, QString* error)
{
    std::vector<MatchSummary> out;
    const Result read = forEach(databasePath, Which { which.teamId, which.playedOnly, false, false },
        [&out](const Row& row) { out.push_back(row.summary); }, stop);
    if (!read.done()) {
        if (error)
            *error = read.error;
        return std::nullopt;
    }
    return out;
}
