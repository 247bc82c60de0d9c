#pragma once

#include <QString>
#include <QStringList>
#include <concepts>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

class DateTime;

// Every stored or exchanged document keeps its key order.
using Json = nlohmann::ordered_json;

// A document that does not have the expected shape.
class JsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Limits for JSON that comes from outside (imports, backups, shared data).
struct JsonLimits {
    qsizetype maxBytes = 64 * 1024 * 1024;
    int maxDepth = 64;
};

namespace json {

QString toQString(const Json& value);  // the string value; throws when not a string
Json fromQString(const QString& text);
QString dump(const Json& value, int indent = -1);  // never throws on bad UTF-8

// Parses text; nothing on malformed input.
std::optional<Json> parse(const QByteArray& utf8);
std::optional<Json> parse(const QString& text);
// Parses outside input within the limits; throws JsonFormatError with the reason.
Json parseLimited(const QByteArray& utf8, const JsonLimits& limits = {});

// Strict accessors: absent keys give nothing, wrong types throw JsonFormatError.
// An integer must be a JSON integer within int64 (1.0 and 1e3 are refused).
bool isInteger(const Json& value);
qint64 requireInt(const Json& obj, const char* key);
std::optional<qint64> optInt(const Json& obj, const char* key);  // absent or null -> nothing
QString requireString(const Json& obj, const char* key);
std::optional<QString> optString(const Json& obj, const char* key);
bool optBool(const Json& obj, const char* key, bool fallback = false);
std::optional<bool> optBoolValue(const Json& obj, const char* key);
double requireNumber(const Json& obj, const char* key);
std::optional<double> optNumber(const Json& obj, const char* key);
const Json& requireArray(const Json& obj, const char* key);
const Json* optArray(const Json& obj, const char* key);  // null when absent or null
const Json& requireObject(const Json& obj, const char* key);
QStringList optStringList(const Json& obj, const char* key);

// Refuses NaN and infinities, which JSON cannot hold.
double finiteOrThrow(double value, const char* what);

// Integers kept in 32 bits (set numbers, scores, seconds): a value outside that
// range is refused instead of being cut.
std::optional<int> optInt32(const Json& obj, const char* key);
int requireInt32(const Json& obj, const char* key);

// A required date-time string read with DateTime::parse; missing, null or
// unreadable text is refused (no lenient fallback).
DateTime requireDateTime(const Json& obj, const char* key);
// The DateTime::toIso text as a JSON string, written without temporary QStrings
// (match documents hold thousands of timestamps). A null value is refused.
Json fromDateTime(const DateTime& value);

// Runs `read` and puts `where` (such as "players[2]") in front of the message of
// any JsonFormatError it throws, so a nested failure says where it happened.
template <std::invocable F>
decltype(auto) within(const std::string& where, F&& read)
{
    try {
        return std::forward<F>(read)();
    } catch (const JsonFormatError& error) {
        throw JsonFormatError(where + ": " + error.what());
    }
}

} // namespace json
