#pragma once

#include "core/DateTime.h"
#include "core/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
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
