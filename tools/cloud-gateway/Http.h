#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace gateway {

// A request as the workers see it: copied out of the server's own objects on the network thread.
struct Request {
    QByteArray method;
    QString path;
    QList<QPair<QString, QString>> query; // decoded, in order
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    QByteArray clientAddress; // the connection's peer, as the per-address limits count it

    QString queryValue(const QString& name) const;
    QByteArray header(const QByteArray& name) const { return headers.value(name); }
};

struct Response {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;

    static Response json(int status, const QJsonObject& object);
    static Response raw(int status, QByteArray body, QByteArray contentType = "application/json");
    static Response empty(int status);
};

// The caller a request runs as, taken from a verified token (or `anon` without one).
struct Caller {
    QByteArray role = "anon";
    QByteArray claims = R"({"role":"anon"})";
    QString userId;
    QString sessionId;
    qint64 expiresAt = 0; // when the token stops holding (seconds since the epoch); 0 for the key alone
};

// Whether a JSON text holds no more than `limit` values (members, elements and containers alike),
// counted without parsing it: what a body costs to parse, and the database to take, grows with its
// values far more than with its bytes. Text that is not JSON is counted all the same, and left to
// the parser to refuse.
bool jsonValuesWithin(const QByteArray& json, qint64 limit);

// An error in the REST service's shape.
struct RestError {
    int status = 400;
    QByteArray code;
    QString message;
    QString details;
    QString hint;

    Response toResponse() const;
};

} // namespace gateway
