#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <optional>

namespace gateway {

// Signed access tokens in the compact JSON Web Token form, HMAC-SHA256.
class TokenSigner {
public:
    explicit TokenSigner(QByteArray secret) : secret_(std::move(secret)) {}

    QByteArray sign(const QJsonObject& claims) const;
    // The claims of a token whose signature holds and whose `exp` lies after nowSecs.
    std::optional<QJsonObject> verify(const QByteArray& token, qint64 nowSecs) const;

private:
    QByteArray secret_;
};

// Random bytes from the system generator, URL-safe base64 without padding.
QByteArray randomToken(int bytes);
QByteArray sha256Hex(const QByteArray& data);

} // namespace gateway
