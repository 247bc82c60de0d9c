#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <optional>

// Lenient readers for rows of the cloud's tables: a column that is absent, null or
// of another type reads as nothing instead of failing the whole row.
namespace cloudrow {

std::optional<QString> text(const QJsonObject& row, const QString& column);
// The text of a string column, or the digits of a numeric one; empty when neither.
QString textOrEmpty(const QJsonObject& row, const QString& column);
// A whole number within int range (a JSON number without fraction, or such a text).
std::optional<int> integer(const QJsonObject& row, const QString& column);
// A date text (a date-time gives its date); unreadable text reads as nothing.
std::optional<QDate> date(const QJsonObject& row, const QString& column);
bool flag(const QJsonObject& row, const QString& column, bool fallback = false);

} // namespace cloudrow
