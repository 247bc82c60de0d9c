/*
 * Checks the catalogs compiled into the program: the plural form chosen for a count, the place of
 * arguments in each language, the fallback for unwritten texts and the lookup by code. The tests
 * compare whole sentences, so a changed catalog text has to be changed here too. t() fetches a
 * catalog by code, and expectCounts() runs a table of language, count and expected text through
 * one text method.
 */
#include "l10n/AppLocalizations.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Throws UnsupportedLanguageError for a code without a catalog, so a mistyped code ends the
// calling test.
const AppLocalizations& t(const char* code) { return lookupAppLocalizations(QString::fromLatin1(code)); }

// A catalog in which no text is written yet, as a language is while its texts are being written.
class UnwrittenCatalog : public AppLocalizations {
public:
    // language() is static, so it can be called while the base class is still being constructed.
    UnwrittenCatalog() : AppLocalizations(language()) {}

private:
    static const CatalogLanguage& language()
    {
        // One entry per key, each with a null text, so the lookup of any key finds a slot and no
        // text. Both objects are static because the language record keeps a bare pointer into the
        // vector, which has to outlive each catalog built from it.
        static const std::vector<CatalogText> texts(kAppLocalizationsKeyCount, CatalogText{nullptr, 0});
        static const CatalogLanguage unwritten{u"fr", texts.data()};
        return unwritten;
    }
};

struct CountCase {
    const char* language;
    int count;
    // Encoded as UTF-8, since many expected texts go beyond Latin-1, while the language code is
    // plain ASCII.
    const char* expected;
};

// The method under test is passed as a function, so one table can cover several languages. A
// failure prints the language and the count, as the line number is the same for each case.
void expectCounts(const std::function<QString(const AppLocalizations&, int)>& text, const std::vector<CountCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(text(t(c.language), c.count), QString::fromUtf8(c.expected)) << c.language << " " << c.count;
}

} // namespace

// The last digit alone does not decide in Polish: 22 takes the form wydarzenia like 2, but 12
// takes wydarzeń like 5. Turkish keeps the same noun for 1 and 3. A table may therefore need
// several counts per language to reach each form.
TEST(AppLocalizationsTest, CountsChooseTheirFormByTheLanguagesRules)
{
    // Polish one / few / many; a negative count is plural ("other"), not ICU's "few" or "many".
    expectCounts([](const AppLocalizations& l, int n) { return l.calEventCount(n); },
        {{"pl", 1, "1 wydarzenie"}, {"pl", 2, "2 wydarzenia"}, {"pl", 3, "3 wydarzenia"}, {"pl", 5, "5 wydarzeń"},
            {"pl", 12, "12 wydarzeń"}, {"pl", 22, "22 wydarzenia"}, {"pl", 0, "0 wydarzeń"},
            {"pl", -5, "-5 wydarzenia"}, {"en", -1, "-1 events"}, {"en", 0, "0 events"}, {"de", 1, "1 Termin"},
            {"tr", 1, "1 etkinlik"}, {"tr", 3, "3 etkinlik"}, {"ja", 1, "イベント1件"}});

    // Italian, Spanish and French rules put 1,000,000 in "many", which no text gives: the plural
    // form serves, with the count in plain digits. French 0 is singular.
    expectCounts([](const AppLocalizations& l, int n) { return l.trainExerciseCount(n); },
        {{"it", 1000000, "1000000 esercizi"}, {"es", 1000000, "1000000 ejercicios"},
            {"fr", 1000000, "1000000 exercices"}, {"fr", 0, "0 exercice"}, {"de", 0, "0 Übungen"},
            {"it", 1, "1 esercizio"}, {"pl", 22, "22 ćwiczenia"}, {"pl", 12, "12 ćwiczeń"}});

    // Japanese has no "one" in its rules, yet 1 takes the one form, here the one without a number.
    expectCounts([](const AppLocalizations& l, int n) { return l.trainRestartChecklistBody(n); },
        {{"ja", 1, "チェックがクリアされ、ワークアウトは最初からやり直しになります。"},
            {"ja", 2, "2件のチェックがクリアされ、ワークアウトは最初からやり直しになります。"},
            {"fr", 0, "La coche est effacée et l'entraînement repart du début."}});

    // A text that gives only the plural form uses it for 1 as well.
    expectCounts([](const AppLocalizations& l, int n) { return l.dataShareMatchesText(n); },
        {{"ja", 1, "Volley KELM – 試合1件"}, {"pl", 4, "Volley KELM – 4 mecze"}, {"de", 1, "Volley KELM – 1 Spiel"}});
}

TEST(AppLocalizationsTest, ArgumentsTakeEachLanguagesOwnPlace)
{
    const QString opponent = QStringLiteral("Roma"), time = QStringLiteral("18:00");
    EXPECT_EQ(t("de").notifMatchVsAt(opponent, time), QStringLiteral("Spiel gegen Roma um 18:00"));
    EXPECT_EQ(t("ja").notifMatchVsAt(opponent, time), QStringLiteral("18:00からRomaとの試合"));
    EXPECT_EQ(t("tr").notifMatchVsAt(opponent, time), QStringLiteral("Maç: Roma · saat 18:00"));

    // The same call puts 3 before 12 in English and 12 before 3 in Japanese and Turkish. Arguments
    // are bound to their placeholders and not to the order in which they appear in the text.
    EXPECT_EQ(t("en").teamRosterHeaderFiltered(3, 12), QStringLiteral("PLAYER ROSTER (3 of 12)"));
    EXPECT_EQ(t("ja").teamRosterHeaderFiltered(3, 12), QStringLiteral("選手リスト(12人中3人)"));
    EXPECT_EQ(t("tr").teamRosterHeaderFiltered(3, 12), QStringLiteral("OYUNCU KADROSU (12 içinden 3)"));

    // The count inside a longer text, and a second argument inside the chosen form.
    EXPECT_EQ(t("ja").trainTickedOf(1, 5), QStringLiteral("5件中1件の種目にチェックを付けました。"));
    // The first argument, 2, picks the form ćwiczenia, and the second, 5, is placed after it
    // without affecting that choice.
    EXPECT_EQ(t("pl").trainTickedOf(2, 5), QStringLiteral("Odhaczono 2 ćwiczenia z 5."));
    EXPECT_EQ(t("tr").teamImportBodyNamed(QStringLiteral("U18"), 7),
        QStringLiteral("Dosya, 7 oyunculu \"U18\" takımını içeriyor.\n\nNasıl devam etmek istersiniz?"));
    EXPECT_EQ(t("pl").statsXlsResultValue(3, 1, QStringLiteral("25-20, 25-18")),
        QStringLiteral("Sety: 3 – 1   (25-20, 25-18)"));
    // The web address is a setting; the text ends with it on a line of its own.
    EXPECT_EQ(t("tr").acctInviteMessage(QStringLiteral("U18"), QStringLiteral("D7I-2ZU"), QStringLiteral("https://x.test")),
        QStringLiteral("🏐 Volley KELM'ta U18 takımını takip ediyorum: takımın istatistikleri, maçları ve takvimi hep "
                       "cebinde!\nUygulamayı indir, «Takip et»i seç ve D7I-2ZU kodunu gir.\nhttps://x.test"));
    // The confirmation word is the first argument but appears after the team name in the Spanish
    // text.
    EXPECT_EQ(t("es").dataDiscardConfirmBody(QStringLiteral("ANULAR"), QStringLiteral("Sub 18")),
        QStringLiteral("Para anular tus cambios en «Sub 18», escribe ANULAR: vuelve la versión del otro usuario y tus "
                       "cambios locales se pierden."));
}

TEST(AppLocalizationsTest, ArgumentsAreInsertedUnchanged)
{
    // Numbers are written without grouping: 1234 stays 1234, where German formatting would give
    // 1.234.
    EXPECT_EQ(t("de").statsSetN(1234), QStringLiteral("Satz 1234"));
    EXPECT_EQ(t("en").statsSetN(-3), QStringLiteral("Set -3"));
    EXPECT_EQ(t("ja").statsSetN(1000), QStringLiteral("第1000セット"));
    // An empty argument leaves the surrounding text as it is, including the blank at the end.
    EXPECT_EQ(t("it").mainMatchTitle(QStringLiteral("Roma"), QString()), QStringLiteral("Roma vs "));
    EXPECT_EQ(t("tr").mainMatchTitle(QStringLiteral("Roma"), QString()), QStringLiteral("Roma - "));
    // The argument looks like a placeholder in two notations. It must come out literally, so
    // inserted text may not be scanned for placeholders again.
    EXPECT_EQ(t("it").teamNoResults(QStringLiteral(" {x} %1 ")), QStringLiteral("Nessun risultato per \" {x} %1 \""));
    // One argument fills two places in the same text.
    EXPECT_EQ(t("it").mainOtherAccountWipeBody(QStringLiteral("Anna")),
        QStringLiteral("I dati di Anna verranno tolti da questo telefono e al loro posto scaricherai quelli del tuo "
                       "account. Nell'account di Anna restano, se li aveva già sincronizzati."));
    // The caller passes the limit, the text writes it itself.
    for (const QString& code : supportedLanguageCodes())
        EXPECT_EQ(lookupAppLocalizations(code).scoutCoversHelp(2), lookupAppLocalizations(code).scoutCoversHelp(7));
}

TEST(AppLocalizationsTest, AKeyWithoutTextShowsItsOwnName)
{
    const UnwrittenCatalog unwritten;
    EXPECT_EQ(unwritten.commonCancel(), QStringLiteral("commonCancel"));
    // The key name stands alone: the count and the names passed in are dropped, not appended.
    EXPECT_EQ(unwritten.calEventCount(3), QStringLiteral("calEventCount"));
    EXPECT_EQ(unwritten.mainMatchTitle(QStringLiteral("A"), QStringLiteral("B")), QStringLiteral("mainMatchTitle"));
    EXPECT_EQ(unwritten.localeName(), QStringLiteral("fr"));
}

TEST(AppLocalizationsTest, LookupByLanguageCode)
{
    // Every key of the catalog's key list is compiled in, no more and no fewer.
    QFile keys(qEnvironmentVariable("VK_TEST_SOURCE_DIR") + QStringLiteral("/../src/l10n/catalog/keys.json"));
    // The path depends on the environment variable VK_TEST_SOURCE_DIR. If it is unset the file is
    // not found, and the message shows the path that was tried.
    ASSERT_TRUE(keys.open(QIODevice::ReadOnly)) << keys.fileName().toStdString();
    const QJsonArray listed = QJsonDocument::fromJson(keys.readAll()).array();
    // Unreadable JSON also gives an empty array, so this stops the test before the sizes are
    // compared.
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(kAppLocalizationsKeyCount, listed.size());
    const QStringList expected{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"),
        QStringLiteral("it"), QStringLiteral("ja"), QStringLiteral("pl"), QStringLiteral("tr")};
    EXPECT_EQ(supportedLanguageCodes(), expected);
    for (const QString& code : expected)
        EXPECT_EQ(lookupAppLocalizations(code).localeName(), code);
    EXPECT_EQ(t("de").commonCancel(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(t("ja").commonCancel(), QStringLiteral("キャンセル"));
    EXPECT_EQ(t("pl-PL").localeName(), QStringLiteral("pl"));
    EXPECT_EQ(t("tr_TR").localeName(), QStringLiteral("tr"));
    // Comparing addresses shows that a region variant shares the catalog of its language and does
    // not get a copy.
    EXPECT_EQ(&t("it"), &t("it-CH"));
}

TEST(AppLocalizationsTest, AnUnsupportedLanguageIsAnError)
{
    // Unlike AppLocale::resolve(), the lookup has no English fallback and is case-sensitive, so JA
    // fails where ja works.
    for (const char* code : {"xx", "pt-BR", "JA", "", "he", "iw"}) {
        try {
            lookupAppLocalizations(QString::fromLatin1(code));
            // Reached only if the lookup returned. Without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << code;
        } catch (const UnsupportedLanguageError& error) {
            // The error carries the code as it was passed, so pt-BR is not shortened to pt.
            EXPECT_EQ(error.languageCode(), QString::fromLatin1(code));
            const std::string expected =
                std::string("AppLocalizations.delegate failed to load unsupported locale \"") + code + "\"";
            // Only the beginning of the message is fixed; more text may follow it.
            EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected);
        }
    }
    // Callers that catch std::invalid_argument also receive this error.
    EXPECT_THROW(lookupAppLocalizations(QStringLiteral("xx")), std::invalid_argument);
}
