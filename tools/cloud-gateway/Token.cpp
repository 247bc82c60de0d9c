/*
 * Makes and checks HS256 tokens, three base64url parts joined by dots, and supplies the random and
 * hash helpers used beside them. Signing and verifying share one secret and one encoding.
 * Verification goes from shape to algorithm to signature to expiry, and the claims are not parsed
 * until the signature has matched.
 */
#include "Token.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace gateway {

static constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray TokenSigner::sign(const QJsonObject& claims) const
{
    const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(kB64);
    const QByteArray body = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kB64);
    const QByteArray input = header + '.' + body;
    const QByteArray mac = QMessageAuthenticationCode::hash(input, secret_, QCryptographicHash::Sha256);
    return input + '.' + mac.toBase64(kB64);
}

static bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length, so the running time does not tell how many
    // leading bytes matched.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::optional<QJsonObject> TokenSigner::verify(const QByteArray& token, qint64 nowSecs) const
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto header = QJsonDocument::fromJson(QByteArray::fromBase64(parts[0], kB64));
    if (!header.isObject() || header.object().value(QStringLiteral("alg")).toString() != QStringLiteral("HS256"))
        return std::nullopt;
    // The MAC covers the encoded parts as received, so the JSON never has to be serialised again
    // to the same bytes.
    const QByteArray mac = QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], secret_, QCryptographicHash::Sha256);
    if (!sameBytes(mac.toBase64(kB64), parts[2]))
        return std::nullopt;
    const auto body = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], kB64));
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject claims = body.object();
    // A missing or non-integer exp reads as 0 and so counts as expired; exp equal to nowSecs is
    // expired too.
    if (claims.value(QStringLiteral("exp")).toInteger(0) <= nowSecs)
        return std::nullopt;
    return claims;
}

QByteArray randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return raw.toBase64(kB64);
}

QByteArray sha256Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace gateway
