/*
 * Reads typed values out of backend rows and converts between Qt's JSON and the app's Json. The
 * readers throw instead of returning defaults, and requiredTime goes through requiredText, so a
 * missing date fails just as missing text does. readableRows relies on these throws to drop a
 * single bad row.
 */
#include "logic/collab/CollabRows.h"

#include <QJsonDocument>

namespace collab_rows {

namespace {

[[noreturn]] void wrong(const char* column, const char* what)
{
    throw JsonFormatError(std::string(column) + ": " + what);
}

} // namespace

QString requiredText(const QJsonObject& row, const char* column)
{
    const QJsonValue value = row.value(QLatin1String(column));
    // An absent key yields an undefined value, which is reported like null as "missing"; an empty
    // string is text and passes.
    if (!value.isString())
        wrong(column, value.isUndefined() || value.isNull() ? "missing" : "not text");
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject& row, const char* column)
{
    const QJsonValue value = row.value(QLatin1String(column));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        wrong(column, "not text");
    return value.toString();
}

DateTime requiredTime(const QJsonObject& row, const char* column)
{
    const std::optional<DateTime> time = DateTime::parse(requiredText(row, column));
    if (!time)
        wrong(column, "not a date-time");
    return *time;
}

QJsonObject rowOf(const QJsonValue& reply)
{
    const QJsonArray list = reply.toArray();
    // An empty list turns into a null value, so it fails the object check below just as a scalar
    // reply does.
    const QJsonValue row = !reply.isArray() ? reply : list.isEmpty() ? QJsonValue() : list.first();
    if (!row.isObject())
        throw JsonFormatError("the reply holds no row");
    return row.toObject();
}

Json toJson(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return nullptr;
    // Wrapping in an array keeps scalars intact through QJsonDocument.
    const QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    const std::optional<Json> parsed = json::parse(text);
    if (!parsed || !parsed->is_array() || parsed->empty())
        return nullptr;
    return parsed->at(0);
}

QJsonValue fromJson(const Json& value)
{
    // Wrapped for the same reason as in toJson: 7 travels as [7] and is taken out again as the
    // first element.
    const QByteArray text = json::dump(Json::array({ value })).toUtf8();
    const QJsonArray array = QJsonDocument::fromJson(text).array();
    return array.isEmpty() ? QJsonValue(QJsonValue::Null) : array.first();
}

} // namespace collab_rows
