/*
 * Checks that capitals follow the rules of the language passed in, not one fixed mapping for all
 * text. Whole strings go through upper, which takes a language tag or an AppLocalizations, while
 * upperFirst changes just the start.
 */
#include "l10n/LocaleCase.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleCaseTest, CapitalsFollowTheLanguageOfTheText)
{
    const struct {
        const char* language;
        const char* text;
        const char* upper;
    } cases[] = {
        { "tr", "İleri ve geri", "İLERİ VE GERİ" },
        { "tr", "Takım istatistikleri", "TAKIM İSTATİSTİKLERİ" },
        { "tr_TR", "ılık iğne", "ILIK İĞNE" },
        { "tr-TR", "bireysel", "BİREYSEL" },
        { "en", "istatistik", "ISTATISTIK" },
        { "it", "Più punti", "PIÙ PUNTI" },
        { "de", "Straße", "STRASSE" },
        { "pl", "żółć", "ŻÓŁĆ" },
        { "ja", "次へ", "次へ" },
        { "tr", "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocaleCase::upper(QString::fromLatin1(c.language), QString::fromUtf8(c.text)), QString::fromUtf8(c.upper))
            << c.language << " " << c.text;
    EXPECT_EQ(LocaleCase::upper(lookupAppLocalizations(QStringLiteral("tr")), QStringLiteral("geri")), QStringLiteral("GERİ"));
    EXPECT_EQ(LocaleCase::upperFirst(QStringLiteral("tr"), QStringLiteral("ikinci set")), QStringLiteral("İkinci set"));
    // The first character takes two UTF-16 units and has no capital, so it has to come back whole.
    EXPECT_EQ(LocaleCase::upperFirst(QStringLiteral("tr"), QString::fromUtf8("\U0001D4B6bc")), QString::fromUtf8("\U0001D4B6bc"));
}

} // namespace
