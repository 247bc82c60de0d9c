/*
 * Converts between JSON trees and the program's text, number and date-time types, refusing values
 * of the wrong shape with JsonFormatError. The field accessors share one lookup that treats a
 * missing key and a null alike; the optional forms check the type on top of it, and the required
 * forms also refuse an empty result. Stored text is parsed after a depth scan and yields nothing
 * on failure, while outside input goes through the capped reader, which throws.
 */
#include "core/Json.h"

#include "core/DateTime.h"
#include "core/JsonCaps.h"

#include <QByteArrayView>
#include <cmath>
#include <limits>

namespace json {

namespace {

// Never returns, so callers may dereference a result right after the check that calls it. With
// "present" as expected, the message reads: field 'x' is not present.
[[noreturn]] void fail(const char* key, const char* expected)
{
    throw JsonFormatError(std::string("field '") + key + "' is not " + expected);
}

const Json* find(const Json& obj, const char* key)
{
    if (!obj.is_object())
        throw JsonFormatError("not an object");
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    // Points into obj, so the result is good only while obj lives and is not changed.
    return &*it;
}

int depthOf(const Json& value, int limit)
{
    if (limit < 0)
        return 0;
    int deepest = 0;
    if (value.is_object() || value.is_array()) {
        for (const auto& child : value)
            deepest = std::max(deepest, depthOf(child, limit - 1));
        return deepest + 1;
    }
    return 0;
}

// Whether no object or array in the text is nested deeper than maxDepth; strings are
// skipped and the text need not be valid JSON.
bool withinDepth(QByteArrayView utf8, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : utf8) {
        if (inString) {
            // The byte after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[') {
            // With maxDepth 2, [[ passes and a third [ returns false.
            if (++depth > maxDepth)
                return false;
        } else if (c == '}' || c == ']')
            --depth;
    }
    return true;
}

} // namespace

QString toQString(const Json& value)
{
    if (!value.is_string())
        throw JsonFormatError("value is not a string");
    // The size goes along with the data, so a zero byte inside does not cut the text.
    const auto& s = value.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

Json fromQString(const QString& text) { return Json(text.toStdString()); }

QString dump(const Json& value, int indent)
{
    // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw.
    const std::string s = value.dump(indent, ' ', false, Json::error_handler_t::replace);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::optional<Json> parse(const QByteArray& utf8)
{
    // Copying, comparing or writing a value recurses once per level, so stored text
    // gets the same depth cap as files from outside: deeper text would crash the
    // next write.
    if (!withinDepth(utf8, JsonLimits{}.maxDepth))
        return std::nullopt;
    // The last argument turns exceptions off: malformed text gives a discarded value, tested next.
    Json value = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parse(const QString& text) { return parse(text.toUtf8()); }

// These caps set no value count and no list caps, so only size, depth and syntax are checked.
Json parseLimited(const QByteArray& utf8, const JsonLimits& limits) { return parseCapped(utf8, JsonCaps{limits}); }

bool isInteger(const Json& value) { return value.is_number_integer(); }

std::optional<qint64> optInt(const Json& obj, const char* key)
{
    const Json* v = find(obj, key);
    if (!v)
        return std::nullopt;
    // Tested first because is_number_integer is true for unsigned values too, and
    // 9223372036854775808 read as int64 would turn negative.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            fail(key, "an integer within range");
        return qint64(u);
    }
    if (!v->is_number_integer())
        fail(key, "an integer");
    return v->get<std::int64_t>();
}

qint64 requireInt(const Json& obj, const char* key)
{
    auto v = optInt(obj, key);
    if (!v)
        fail(key, "present");
    return *v;
}

std::optional<QString> optString(const Json& obj, const char* key)
{
    const Json* v = find(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(key, "a string");
    return toQString(*v);
}

QString requireString(const Json& obj, const char* key)
{
    auto v = optString(obj, key);
    if (!v)
        fail(key, "present");
    return *v;
}

std::optional<bool> optBoolValue(const Json& obj, const char* key)
{
    const Json* v = find(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        fail(key, "a boolean");
    return v->get<bool>();
}

// The fallback covers a missing or null field; a wrong type still throws.
bool optBool(const Json& obj, const char* key, bool fallback) { return optBoolValue(obj, key).value_or(fallback); }

std::optional<double> optNumber(const Json& obj, const char* key)
{
    const Json* v = find(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        fail(key, "a number");
    return v->get<double>();
}

double requireNumber(const Json& obj, const char* key)
{
    auto v = optNumber(obj, key);
    if (!v)
        fail(key, "present");
    return *v;
}

const Json* optArray(const Json& obj, const char* key)
{
    // An empty array still gives a pointer, so callers can tell it from a missing field.
    const Json* v = find(obj, key);
    if (v && !v->is_array())
        fail(key, "an array");
    return v;
}

const Json& requireArray(const Json& obj, const char* key)
{
    const Json* v = optArray(obj, key);
    if (!v)
        fail(key, "present");
    return *v;
}

const Json& requireObject(const Json& obj, const char* key)
{
    const Json* v = find(obj, key);
    if (!v)
        fail(key, "present");
    if (!v->is_object())
        fail(key, "an object");
    return *v;
}

QStringList optStringList(const Json& obj, const char* key)
{
    QStringList out;
    const Json* v = optArray(obj, key);
    if (!v)
        return out;
    for (const auto& item : *v) {
        // A null item is refused, although a null field gives an empty list.
        if (!item.is_string())
            fail(key, "a list of strings");
        out << toQString(item);
    }
    return out;
}

double finiteOrThrow(double value, const char* what)
{
    if (!std::isfinite(value))
        throw JsonFormatError(std::string(what) + " is not a finite number");
    return value;
}

std::optional<int> optInt32(const Json& obj, const char* key)
{
    const auto v = optInt(obj, key);
    if (!v)
        return std::nullopt;
    // Checked before the cast: 2147483648 is refused rather than wrapped.
    if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        fail(key, "an integer within range");
    return int(*v);
}

int requireInt32(const Json& obj, const char* key)
{
    const auto v = optInt32(obj, key);
    if (!v)
        fail(key, "present");
    return *v;
}

DateTime requireDateTime(const Json& obj, const char* key)
{
    const QString text = requireString(obj, key);
    const auto value = DateTime::parse(text);
    if (!value)
        fail(key, "a readable date-time");
    return *value;
}

Json fromDateTime(const DateTime& value)
{
    if (value.isNull())
        throw JsonFormatError("date-time is not set");
    const int year = value.year();
    // The code below writes exactly four year digits, so years outside 0 to 9999 take the toIso
    // path.
    if (year < 0 || year > 9999)
        return Json(value.toIso().toStdString());
    // The longest text is 27 characters: 20 up to the dot, six fraction digits and Z. No
    // terminator is stored, as the length is passed on.
    char text[28];
    char* out = text;
    // Fills width digits from the right with leading zeros, then moves out past them: put(7, 2)
    // writes 07.
    const auto put = [&out](qint64 number, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[i] = char('0' + number % 10);
            number /= 10;
        }
        out += width;
    };
    put(year, 4);
    *out++ = '-';
    put(value.month(), 2);
    *out++ = '-';
    put(value.day(), 2);
    *out++ = 'T';
    put(value.hour(), 2);
    *out++ = ':';
    put(value.minute(), 2);
    *out++ = ':';
    put(value.second(), 2);
    *out++ = '.';
    put(value.millisecond(), 3);
    // A fraction of 123456 microseconds gives .123456, while 123000 gives .123.
    if (value.microsecond() != 0)
        put(value.microsecond(), 3);
    if (value.isUtc())
        *out++ = 'Z';
    return Json(std::string(text, size_t(out - text)));
}

} // namespace json
