#pragma once

#include "core/DateTime.h"
#include "platform/cloud/CloudError.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// One row of the cloud's activity log, with its time in local time.
struct ActivityEntry {
    DateTime at;
    QString action;
    std::optional<QString> actorEmail; // none: the system acted
    std::optional<QString> teamName;
    QJsonObject details;

    // Throws JsonFormatError for a row without a readable time or a text action.
    static ActivityEntry fromMap(const QJsonObject& row);

    // The action's Italian label, its kind ("account", "squadra", "membri", "consigli",
    // "chat" or "dati") and the details as "key: value" pairs joined by " · ".
    QString label() const;
    QString kind() const;
    QString detailText() const;
};

// Reads the activity log as the server lets the signed-in user see it (administrators
// see all of it) and writes rows as CSV.
class ActivityLogService {
public:
    static constexpr int kMaxRows = 500;

    // Newest first, at most kMaxRows: rows from `from` (inclusive) to `to` (exclusive)
    // whose e-mail or team name holds the search text. Empty without backend.
    static void fetch(const std::optional<DateTime>& from, const QString& search, const std::optional<DateTime>& to,
                      std::function<void(CloudResult<QList<ActivityEntry>>)> done);
    // What of the typed search is looked for: trimmed, without the characters that the
    // service's filter grammar gives a meaning to; empty means no search.
    static QString searchTerm(const QString& typed);
    // Header "quando,azione,chi,squadra,dettagli" and one line per entry, every field
    // quoted; a field that a spreadsheet would read as a formula starts with "'".
    static QString toCsv(const QList<ActivityEntry>& entries);
};
