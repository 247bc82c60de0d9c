/*
 * Holds the process-wide address search settings and builds requests from them. The first use of
 * current() or setCurrent() creates the shared copy through standard(), which reads the
 * environment and falls back to the compiled-in defaults. Later changes to the environment have no
 * effect on that copy; only setCurrent() replaces it. Callers check enabled() before using
 * searchUrl(), which does not validate the address itself.
 */
#include "logic/calendar/AddressLookupSettings.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QtGlobal>

#ifndef VK_ADDRESS_LOOKUP_URL
#define VK_ADDRESS_LOOKUP_URL "https://nominatim.openstreetmap.org"
#endif
#ifndef VK_SITE_URL
#define VK_SITE_URL "https://volleykelm.app"
#endif

namespace {

AddressLookupSettings& stored()
{
    static AddressLookupSettings settings = AddressLookupSettings::standard();
    return settings;
}

QString withoutTrailingSlash(QString text)
{
    text = text.trimmed();
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

bool loopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

AddressLookupSettings AddressLookupSettings::standard()
{
    AddressLookupSettings settings;
    const QString service
        = withoutTrailingSlash(qEnvironmentVariable("VK_ADDRESS_LOOKUP_URL", QStringLiteral(VK_ADDRESS_LOOKUP_URL)));
    // A blank setting leaves the URL default-constructed, and enabled() then turns it down for its
    // missing host.
    if (!service.isEmpty())
        settings.service = QUrl(service, QUrl::StrictMode);
    settings.site = withoutTrailingSlash(qEnvironmentVariable("VK_SITE_URL", QStringLiteral(VK_SITE_URL)));
    return settings;
}

const AddressLookupSettings& AddressLookupSettings::current()
{
    return stored();
}

void AddressLookupSettings::setCurrent(const AddressLookupSettings& settings)
{
    stored() = settings;
}

bool AddressLookupSettings::enabled() const
{
    // The base address may carry a path but no query, since searchUrl() appends to the former and
    // replaces the latter.
    if (!service.isValid() || service.host().isEmpty() || !service.userInfo().isEmpty() || service.hasQuery()
        || service.hasFragment())
        return false;
    const QString scheme = service.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopback(service.host()));
}

QByteArray AddressLookupSettings::userAgent() const
{
    QString agent = QStringLiteral("VolleyKelm/1.1");
    if (!site.isEmpty())
        agent += QStringLiteral(" (") + site + u')';
    // A header value cannot hold line breaks: a setting with one is cut there.
    const qsizetype cut = agent.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    return (cut < 0 ? agent : agent.left(cut)).toUtf8();
}

QUrl AddressLookupSettings::searchUrl(const QString& text) const
{
    QUrl url = service;
    QString path = url.path();
    // Trimmed here too, because setCurrent() accepts any URL: "/geo/" becomes "/geo/search", and
    // an empty path "/search".
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/search"));
    // Every character of the typed text outside the unreserved set is percent-encoded,
    // so "&", "=", "+" and "%" reach the service as typed and never as syntax.
    const QByteArray query = "q=" + QUrl::toPercentEncoding(text) + "&format=json&limit=5&addressdetails=1&countrycodes=it";
    // The query is already encoded ASCII, so Latin-1 loses nothing: "Po & C" travels as
    // "q=Po%20%26%20C".
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}
