#pragma once

#include "core/DateTime.h"
#include "core/Json.h"
#include "logic/collab/CollabResult.h"
#include "platform/ConsoleLog.h"
#include "platform/cloud/BackendClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Strict readers for the rows of the chat and proposal tables: a missing required
// value or a value of the wrong type throws JsonFormatError naming the column.
namespace collab_rows {

QString requiredText(const QJsonObject& row, const char* column);
// Absent or null: nothing.
std::optional<QString> optionalText(const QJsonObject& row, const char* column);
DateTime requiredTime(const QJsonObject& row, const char* column);

// A procedure's row, sent as one object or as a list whose first element is it.
QJsonObject rowOf(const QJsonValue& reply);

// A JSON value of the backend as a document value, and back.
Json toJson(const QJsonValue& value);
QJsonValue fromJson(const Json& value);

} // namespace collab_rows

// Every row of a server answer read as a T; a row that cannot be read is skipped and logged
// under `area`, so one bad row never hides the others.
template <class T>
QList<T> readableRows(const QJsonArray& rows, const QString& area)
{
    QList<T> out;
    for (const QJsonValue& row : rows) {
        try {
            out.append(T::fromRow(row.toObject()));
        } catch (const JsonFormatError& error) {
            ConsoleLog::write(QStringLiteral("%1: riga illeggibile saltata (%2)").arg(area, QString::fromUtf8(error.what())));
        }
    }
    return out;
}


// The newest rows of one team in `table` (at most `limit`, newest first), each read as T. A
// failed read answers `messageOf(error)`; an unreadable row is skipped and logged under `area`.
template <class T>
void loadNewestTeamRows(BackendClient& client, const QString& table, const QString& onlineTeamId, int limit, const QString& area,
    std::function<QString(const CloudError&)> messageOf, CollabCallback<QList<T>> done)
{
    client.from(table)
        .select(QStringLiteral("*"))
        .eq(QStringLiteral("team_id"), onlineTeamId)
        .order(QStringLiteral("created_at"), false, true)
        .limit(limit)
        .fetch([done, area, messageOf](CloudResult<QJsonArray> result) {
            if (!result) {
                done(CollabResult<QList<T>>::failure(messageOf(result.error())));
                return;
            }
            done(readableRows<T>(result.value(), area));
        });
}
