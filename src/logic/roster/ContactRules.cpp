#include "logic/roster/ContactRules.h"

#include <QRegularExpression>

bool ContactRules::isValidEmail(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9._%+\\-]+@[a-zA-Z0-9.\\-]+\\.[a-zA-Z]{2,}$"));
    return pattern.match(text.trimmed()).hasMatch();
}

bool ContactRules::isValidPhone(const QString& text)
{
    int digits = 0;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
    }
    return digits > 5;
}

std::optional<QUrl> ContactRules::callLink(const QString& phone)
{
    QString number = phone;
    number.remove(QLatin1Char(' '));
    static const QRegularExpression allowed(QStringLiteral("^[0-9+().\\-]*[0-9][0-9+().\\-]*$"));
    if (!allowed.match(number).hasMatch())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(number, QUrl::DecodedMode);
    return url;
}

std::optional<QUrl> ContactRules::mailLink(const QString& email)
{
    const QString address = email.trimmed();
    if (!isValidEmail(address))
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    return url;
}
