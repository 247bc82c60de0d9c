/*
 * Checks typed e-mail addresses and phone numbers and builds the links that open a mail or a call.
 * check() accepts missing or blank entries, while the link functions return nothing for text they
 * cannot use. dialLink() strips a number down and hands it to callLink(), which makes the link.
 */
#include "logic/roster/ContactRules.h"

#include "l10n/AppLocalizations.h"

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
    // Six digits are the minimum, whatever other characters stand between them.
    return digits > 5;
}

ContactErrors ContactRules::check(const std::optional<QString>& email, const std::optional<QString>& phone,
    const AppLocalizations& t)
{
    ContactErrors errors;
    if (email && !email->trimmed().isEmpty() && !isValidEmail(*email))
        errors.email = t.teamErrEmailInvalid();
    if (phone && !phone->trimmed().isEmpty() && !isValidPhone(phone->trimmed()))
        errors.phone = t.teamErrPhoneInvalid();
    return errors;
}

std::optional<QUrl> ContactRules::dialLink(const QString& phone)
{
    // "+39 (333) 12-34" becomes "+393331234".
    QString number;
    for (const QChar c : phone) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+'))
            number.append(c);
    }
    return callLink(number);
}

std::optional<QUrl> ContactRules::callLink(const QString& phone)
{
    QString number = phone;
    number.remove(QLatin1Char(' '));
    // Only spaces were removed, so a letter or a slash makes the match fail, as does text without
    // a digit.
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
    // isValidEmail() tolerates outer spaces, but the link must not contain them.
    const QString address = email.trimmed();
    if (!isValidEmail(address))
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // The address may contain "%", which DecodedMode takes literally instead of as the start of an
    // escape.
    url.setPath(address, QUrl::DecodedMode);
    return url;
}
