#include "Http.h"

#include <QJsonDocument>

namespace gateway {

QString Request::queryValue(const QString& name) const
{
    for (const auto& [key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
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
    r.contentType.clear();
    return r;
}

Response RestError::toResponse() const
{
    auto orNull = [](const QString& s) { return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s); };
    return Response::json(status, QJsonObject{{QStringLiteral("code"), QString::fromUtf8(code)},
                                              {QStringLiteral("message"), message},
                                              {QStringLiteral("details"), orNull(details)},
                                              {QStringLiteral("hint"), orNull(hint)}});
}

} // namespace gateway
