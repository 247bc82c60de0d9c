/*
 * Wraps the json readers with a range or date check, and builds JSON values in which a missing
 * optional becomes null.
 */
#include "models/RecordJson.h"

#include <cmath>
#include <limits>

namespace recordjson {

std::optional<int> optIntIn(const Json& obj, const char* key)
{
    const auto v = json::optInt(obj, key);
    if (!v)
        return std::nullopt;
    // Tested before the cast, so 2147483648 throws instead of turning into a different int.
    if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        throw JsonFormatError(std::string("field '") + key + "' is out of range");
    return int(*v);
}

std::optional<DateTime> lenientDate(const Json& obj, const char* key)
{
    const auto text = json::optString(obj, key);
    if (!text)
        return std::nullopt;
    // Text that does not parse ends up the same as an absent key.
    return DateTime::parse(*text);
}

Json numberOrNull(const std::optional<double>& value)
{
    if (!value || !std::isfinite(*value))
        return nullptr;
    return *value;
}

Json textOrNull(const std::optional<QString>& value)
{
    return value ? json::fromQString(*value) : Json(nullptr);
}

Json stringArray(const QStringList& values)
{
    Json a = Json::array();
    for (const QString& v : values)
        a.push_back(json::fromQString(v));
    return a;
}

} // namespace recordjson
