#pragma once

#include "core/DateTime.h"
#include "core/Json.h"

#include <QStringList>
#include <optional>

// JSON field helpers shared by the team, calendar and training records.
namespace recordjson {

// A JSON integer that fits an int; absent or null gives nothing, anything else throws.
std::optional<int> optIntIn(const Json& obj, const char* key);

// A date read leniently: text that is not a date gives nothing; a value that is not
// text throws, because that is a record of the wrong shape rather than a bad date.
std::optional<DateTime> lenientDate(const Json& obj, const char* key);

// JSON cannot hold NaN or infinities; such a value is written as null (read back as none).
Json numberOrNull(const std::optional<double>& value);
Json textOrNull(const std::optional<QString>& value);
Json stringArray(const QStringList& values);

} // namespace recordjson
