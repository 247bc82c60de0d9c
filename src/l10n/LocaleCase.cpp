/*
 * Upper-cases text with ICU under one language's rules. The other functions only choose the
 * language code or the part of the text to change, and each ends in the first overload, which
 * returns empty text untouched.
 */
#include "l10n/LocaleCase.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

QString LocaleCase::upper(const QString& languageCode, const QString& text)
{
    if (text.isEmpty())
        return text;
    // The language part alone: "tr_TR" and "tr-TR" follow the Turkish rules as "tr" does.
    const QString language = languageCode.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    icu::UnicodeString unicode(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
    unicode.toUpper(icu::Locale(language.toLatin1().constData()));
    // The length comes from the result, since casing can lengthen text: "ß" goes in as one unit
    // and "SS" comes out as two.
    return QString(reinterpret_cast<const QChar*>(unicode.getBuffer()), unicode.length());
}

QString LocaleCase::upper(const AppLocalizations& t, const QString& text)
{
    return upper(t.localeName(), text);
}

QString LocaleCase::upperInEffect(const QString& text)
{
    return upper(AppLocale::effectiveCode(), text);
}

QString LocaleCase::upperFirst(const QString& languageCode, const QString& text)
{
    if (text.isEmpty())
        return text;
    // A character outside the basic plane takes two UTF-16 units, and cutting after one would
    // split it. A lone high surrogate that is the whole text counts as 1.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return upper(languageCode, text.left(first)) + text.mid(first);
}
