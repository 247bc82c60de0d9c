#pragma once

#include "core/DateTime.h"
#include "core/Json.h"
#include "platform/ConsoleLog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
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

