/*
 * Builds the JSON, raw and empty answers the gateway's handlers return, looks up query values and
 * bounds a JSON body's value count without parsing it.
 */
#include "Http.h"

#include <QJsonDocument>

namespace gateway {

QString Request::queryValue(const QString& name) const
{
    // The first of several equal names wins; an absent name gives a null string.
    for (const auto& [key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

bool jsonValuesWithin(const QByteArray& json, qint64 limit)
{
    // Each separator and each opened container adds at most one value to the first one.
    qint64 values = 1;
    // Separators inside strings don't count: [1,"a,b"] makes 3, one to start, one for the bracket
    // and one for the comma between the elements.
    bool inString = false;
    const char* p = json.constData();
    const char* const end = p + json.size();
    for (; p < end; ++p) {
        const char c = *p;
        if (inString) {
            // The escaped character is skipped, so \" doesn't end the string. A final backslash
            // carries p beyond end, hence the loop's < test.
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if ((c == ',' || c == '[' || c == '{') && ++values > limit)
            return false;
    }
    return true;
}

Response Response::json(int status, const QJsonObject& object)
{
    return raw(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Response Response::raw(int status, QByteArray body, QByteArray contentType)
{
    Response r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

Response Response::empty(int status)
{
    Response r;
    r.status = status;
    // With no content type, HttpLane::answer leaves the Content-Type header out.
    r.contentType.clear();
    return r;
}

Response RestError::toResponse() const
{
    // Empty details and hint stay in the object as null.
    auto orNull = [](const QString& s) { return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s); };
    return Response::json(status, QJsonObject{{QStringLiteral("code"), QString::fromUtf8(code)},
                                              {QStringLiteral("message"), message},
                                              {QStringLiteral("details"), orNull(details)},
                                              {QStringLiteral("hint"), orNull(hint)}});
}

} // namespace gateway
