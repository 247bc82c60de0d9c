#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>

class SqliteDatabase;

// Reads the stored match rows one at a time through a connection of its own, so a
// page or a backup can walk thousands of long matches on a worker thread without
// holding their texts at once and without touching the interface's connection.
//
// Rows come in list order (newest date first). The stream sees what was committed
// when it started; a row that is written meanwhile is read as it was.
class StoredMatchStream {
public:
    struct Row {
        qint64 id = 0;
        std::string_view text;  // valid during the call only
    };
    enum class Outcome { Done, Stopped, Failed };

    // `teamId` limits the walk to rows that may belong to that team: a cheap
    // pre-filter on the text, so the caller still checks the decoded team.
    // `visit` returns false to stop early (a cancelled worker).
    static Outcome forEach(const QString& databasePath, const std::optional<QString>& teamId,
                           const std::function<bool(const Row&)>& visit, QString* error = nullptr);

    // Opens `db` on the file at `databasePath` for reading in one read transaction,
    // so that every row is read as of the same moment; false with `error` set.
    static bool openSnapshot(SqliteDatabase& db, const QString& databasePath, QString* error = nullptr);

    // How many rows a walk without a team visits (up to rows written meanwhile), for a
    // walk's progress; nothing when the file cannot be read.
    static std::optional<qint64> count(const QString& databasePath, QString* error = nullptr);

    // The JSON-encoded team id as it stands in a compact document, as a LIKE pattern
    // with LIKE's own wildcards and escape character escaped, so the pre-filter
    // neither misses ids that JSON escapes nor lets '%' or '_' in an id match other
    // teams. Use with ESCAPE '\'.
    static QByteArray teamLikePattern(const QString& teamId);
};
