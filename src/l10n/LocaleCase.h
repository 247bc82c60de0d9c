#pragma once

#include <QString>

class AppLocalizations;

// Capitals as a language writes them. Turkish capitalises i as İ and ı as I, German
// ß as SS; the toolkit's own upper-casing knows no language and writes "ILERI" for
// "ileri". Every text that a screen, document or export shows in capitals goes through
// here with the language the text is in.
class LocaleCase {
public:
    static QString upper(const QString& languageCode, const QString& text);
    static QString upper(const AppLocalizations& t, const QString& text);
    // In the language in effect: for the toolkit's own labels, which follow it.
    static QString upperInEffect(const QString& text);
    // Only the first character (a letter pair of one character counts as one).
    static QString upperFirst(const QString& languageCode, const QString& text);
};
