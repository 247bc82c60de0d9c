/*
 * Reads single columns out of JSON rows without trusting their type: a missing, null or wrongly
 * typed value becomes nullopt, an empty text or the caller's fallback, never an error.
 */
#include "logic/cloud/CloudRow.h"

#include "core/DateTime.h"

#include <QJsonValue>
#include <cmath>
#include <limits>

namespace cloudrow {

std::optional<QString> text(const QJsonObject& row, const QString& column)
{
    const QJsonValue value = row.value(column);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString textOrEmpty(const QJsonObject& row, const QString& column)
{
    const QJsonValue value = row.value(column);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Below 9.0e15 a double holds whole numbers exactly, so 42.0 becomes "42" without lost
        // digits; 4.5 or anything larger yields "".
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
    }
    return {};
}

std::optional<int> integer(const QJsonObject& row, const QString& column)
{
    const QJsonValue value = row.value(column);
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Checking the range before the cast matters, as converting an out-of-range double to int is
    // undefined. " 12 " and "12.0" both give 12, while "12.5" gives nullopt.
    if (!std::isfinite(number) || number != std::floor(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<QDate> date(const QJsonObject& row, const QString& column)
{
    const auto value = text(row, column);
    if (!value)
        return std::nullopt;
    const auto parsed = DateTime::parse(value->trimmed());
    if (!parsed || parsed->isNull())
        return std::nullopt;
    return parsed->date();
}

bool flag(const QJsonObject& row, const QString& column, bool fallback)
{
    const QJsonValue value = row.value(column);
    // Only a JSON boolean counts; 1 or "true" gives the fallback.
    return value.isBool() ? value.toBool() : fallback;
}

} // namespace cloudrow
