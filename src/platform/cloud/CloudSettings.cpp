/*
 * Reads the server address and key from the environment, judges whether they can be used, and
 * gives the address as a prefix for service paths. problem() should pass before base() is used,
 * because base() checks nothing itself.
 */
#include "platform/cloud/CloudSettings.h"

#include <QHostAddress>

CloudSettings CloudSettings::fromEnvironment()
{
    auto read = [](const char* name, const char* fallback) {
        // A value of blanks alone counts as unset. Address and key fall back separately, so one
        // may come from each pair of variables.
        QString value = qEnvironmentVariable(name).trimmed();
        return value.isEmpty() ? qEnvironmentVariable(fallback).trimmed() : value;
    };
    CloudSettings settings;
    const QString url = read("VK_BACKEND_URL", "VK_CLOUD_URL");
    if (!url.isEmpty())
        settings.url = QUrl(url, QUrl::StrictMode);
    settings.key = read("VK_BACKEND_KEY", "VK_CLOUD_KEY");
    return settings;
}

std::optional<QString> CloudSettings::problem() const
{
    if (!configured())
        return QStringLiteral("indirizzo del server non configurato");
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("indirizzo del server non valido");
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return QStringLiteral("l'indirizzo del server non puo' contenere credenziali, query o frammenti");
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return std::nullopt;
    if (scheme == QStringLiteral("http")) {
        const QString host = url.host();
        const QHostAddress address(host);
        if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || (!address.isNull() && address.isLoopback()))
            return std::nullopt;
        return QStringLiteral("l'indirizzo del server deve usare https");
    }
    return QStringLiteral("indirizzo del server non valido");
}

QString CloudSettings::base() const
{
    QString text = url.toString(QUrl::FullyEncoded);
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}
