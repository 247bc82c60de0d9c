#include "features/help/FaqLinks.h"

#include "logic/settings/FaqContactSettings.h"
#include "l10n/AppLocalizations.h"
#include "platform/UrlLauncher.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Everything but the unreserved characters is escaped, so a text can never end the
// value early or add a parameter of its own ('&', '=', '#', '+').
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString digitsOf(const QString& phone)
{
    QString digits;
    for (const QChar c : phone)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

QUrl httpsLink(const QString& host, const QString& path, const QString& query = {})
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(u'/' + path);
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    return url;
}

} // namespace

QString FaqLinks::emailAddress()
{
    return QString::fromUtf8(FaqContactSettings::email);
}

QString FaqLinks::profileHandle()
{
    return QString::fromUtf8(FaqContactSettings::profileHandle);
}

QUrl FaqLinks::email(const AppLocalizations& texts)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(emailAddress());
    url.setQuery(QStringLiteral("subject=") + encoded(texts.faqEmailSubject()), QUrl::StrictMode);
    return url;
}

QUrl FaqLinks::chat(const AppLocalizations& texts)
{
    return httpsLink(QString::fromUtf8(FaqContactSettings::chatHost),
                     digitsOf(QString::fromUtf8(FaqContactSettings::chatPhone)),
                     QStringLiteral("text=") + encoded(texts.faqWhatsAppText()));
}

QUrl FaqLinks::profile()
{
    QString handle = profileHandle();
    if (handle.startsWith(u'@'))
        handle.remove(0, 1);
    return httpsLink(QString::fromUtf8(FaqContactSettings::profileHost), handle);
}

void FaqLinks::launch(const QUrl& link)
{
    // Queued, so a tap returns at once however long the system takes to answer.
    QTimer::singleShot(0, QCoreApplication::instance(), [link] {
        try {
            (void)UrlLauncher::open(link);
        } catch (...) {
            // Nothing to tell: the page stays as it is.
        }
    });
}
