/*
 * Walks or counts the stored match rows over a read-only connection opened for that one call. A
 * walk first opens its snapshot, then prepares the query and hands the rows to the visitor one by
 * one. With a team given, the query is narrowed by a LIKE pattern built from the id's JSON form.
 */
#include "logic/persistence/StoredMatchStream.h"

#include "core/Json.h"
#include "logic/persistence/SqliteDatabase.h"

#include <sqlite3.h>

QByteArray StoredMatchStream::teamLikePattern(const QString& teamId)
{
    // For the id a_1 the encoded form is "a_1" with its quotes, escaping makes it "a\_1", and the
    // pattern becomes %"teamId":"a\_1"%. The closing quote keeps t1 from matching t12.
    const QByteArray encoded = json::dump(json::fromQString(teamId)).toUtf8();
    QByteArray escaped;
    escaped.reserve(encoded.size() + 8);
    for (char c : encoded) {
        if (c == '\\' || c == '%' || c == '_')
            escaped.append('\\');
        escaped.append(c);
    }
    return QByteArray("%\"teamId\":") + escaped + '%';
}

bool StoredMatchStream::openSnapshot(SqliteDatabase& db, const QString& databasePath, QString* error)
{
    if (!db.openReadOnly(databasePath, true)) {
        if (error)
            *error = QStringLiteral("the match file cannot be opened for reading");
        return false;
    }
    db.setBusyTimeout(2000);
    if (!db.exec("BEGIN")) {
        if (error)
            *error = db.errorMessage();
        return false;
    }
    return true;
}

StoredMatchStream::Outcome StoredMatchStream::forEach(const QString& databasePath,
                                                      const std::optional<QString>& teamId,
                                                      const std::function<bool(const Row&)>& visit, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return Outcome::Failed;
    };
    // Declared before the statement, so the statement is destroyed first and the connection after
    // it.
    SqliteDatabase db;
    QString why;
    if (!openSnapshot(db, databasePath, &why))
        return fail(why);
    SqliteStatement stmt = teamId ? db.prepare("SELECT id, data FROM matches WHERE data LIKE ? ESCAPE '\\' "
                                               "ORDER BY date DESC, id ASC")
                                  : db.prepare("SELECT id, data FROM matches ORDER BY date DESC, id ASC");
    if (!stmt.isValid() || (teamId && !stmt.bind(1, teamLikePattern(*teamId))))
        return fail(db.errorMessage());
    while (stmt.step()) {
        if (stmt.columnType(1) != SQLITE_TEXT)
            continue;  // not a match text; the interface's reads report such rows
        // The text is a view into the current row, so the visitor must copy what it wants to keep.
        if (!visit(Row{stmt.columnInt64(0), stmt.columnTextView(1)}))
            return Outcome::Stopped;
    }
    // The loop ends in the same way after the last row and on a read error; only this check keeps
    // a broken walk from being reported as done.
    if (stmt.failed())
        return fail(db.errorMessage());
    return Outcome::Done;
}

std::optional<qint64> StoredMatchStream::count(const QString& databasePath, QString* error)
{
    SqliteDatabase db;
    if (!db.openReadOnly(databasePath, true)) {
        if (error)
            *error = QStringLiteral("the match file cannot be opened for reading");
        return std::nullopt;
    }
    db.setBusyTimeout(2000);
    // Counted on the date index: no match text is read.
    SqliteStatement stmt = db.prepare("SELECT count(*) FROM matches");
    if (!stmt.isValid() || !stmt.step()) {
        if (error)
            *error = db.errorMessage();
        return std::nullopt;
    }
    return stmt.columnInt64(0);
}
