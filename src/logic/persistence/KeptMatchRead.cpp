#include "logic/persistence/KeptMatchRead.h"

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

struct Pending {
    std::optional<Read> ready;
    QFuture<Read> decoding;

    Read take() { return ready ? std::move(*ready) : decoding.takeResult(); }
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
    const auto handOnOldest = [&] {
        const Read read = inFlight.front().take();
        inFlight.pop_front();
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
    const auto drop = [&] {
        for (Pending& pending : inFlight)
            if (!pending.ready)
                pending.decoding.waitForFinished();
        inFlight.clear();
    };

    try {
        while (stmt.step()) {
            if (stop.load()) {
                drop();
                result.outcome = Result::Outcome::stopped;
                return result;
            }
            const qint64 id = stmt.columnInt64(0);
            Read kept { id, std::nullopt, std::nullopt, {} };
            if (stmt.columnType(1) == SQLITE_TEXT)
                kept.summary = MatchCards::decode(stmt.columnTextView(1));
            if (kept.summary && keptFigures && stmt.columnType(3) == SQLITE_TEXT)
                kept.figures = MatchFigures::decode(stmt.columnTextView(3));
            if (kept.figures && which.shots
                && (stmt.columnType(4) != SQLITE_TEXT || !kept.figures->readShots(stmt.columnTextView(4))))
                kept.figures.reset();
            if (kept.summary && (!which.figures || kept.figures)) {
                kept.summary->id = id;
                inFlight.push_back(Pending { std::move(kept), {} });
            } else {
                // No card or figures of this version: the row's text decides.
                QByteArray text;
                if (stmt.columnType(2) == SQLITE_TEXT) {
                    text = stmt.columnText(2);
                } else {
                    const bool found = textOf.bind(1, id) && textOf.step() && textOf.columnType(0) == SQLITE_TEXT;
                    if (found)
                        text = textOf.columnText(0);
                    textOf.reset();
                    if (!found)
                        continue;  // not a match text; the interface's reads report such rows
                }
                ++result.fromText;
                inFlight.push_back(Pending { std::nullopt, QtConcurrent::run(fromText, id, text, which.figures) });
            }
            while (inFlight.size() >= limit)
                handOnOldest();
        }
        if (stmt.failed()) {
            drop();
            return fail(db.errorMessage());
        }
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
