/*
 * Checks how the exercise catalog is searched and put in order for display. filterCatalog takes
 * the catalog, a query and the texts of one language, and the expected results keep the catalog's
 * own order. sortForDisplay reorders a list in place and is given no texts, so its order cannot
 * depend on the language. Both tests compare lists of ids, which makes the order part of what is
 * checked.
 */
#include "logic/training/CatalogSearch.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

namespace {

class CatalogSearchTest : public VkTest { };

ExerciseCatalogItem item(const QString& id, const QString& name, const QString& category = {},
    std::optional<QString> material = std::nullopt)
{
    ExerciseCatalogItem i;
    i.id = id;
    i.name = name;
    i.category = category;
    i.material = std::move(material);
    return i;
}

QStringList idsOf(const QList<ExerciseCatalogItem>& items)
{
    QStringList ids;
    for (const ExerciseCatalogItem& i : items)
        ids << i.id;
    return ids;
}

// The position of the items matters: "weights" has to give squat before jp, as they stand here.
// Categories are the stored Italian words, and one is left empty.
const QList<ExerciseCatalogItem> kCatalog {
    item("squat", "Squat bulgaro", "Pesi", QStringLiteral("Manubri")),
    item("warm", "Corsa leggera", "Riscaldamento"),
    item("plank", "Plank laterale", "Fisico", QStringLiteral("Tappetino")),
    item("uebung", "Übung mit Ball", ""),
    item("stretch", "Allungamento quadricipite", "Allungamento"),
    item("jp", "スクワット", "Pesi"),
};

TEST_F(CatalogSearchTest, FindsByNameCategoryWordItsLabelAndMaterialIgnoringCaseAndAccents)
{
    struct Case {
        const char* language;
        QString query;
        QStringList ids;
    };
    // A blank query returns the whole catalog. The texts decide which category labels can match,
    // so "warm" finds the Corsa exercise in English but nothing in Italian, while its stored word
    // "riscald" works in English as well.
    const Case cases[] = {
        { "it", QStringLiteral("   "), idsOf(kCatalog) },
        { "it", QString(), idsOf(kCatalog) },
        { "en", QStringLiteral("riscald"), { "warm" } },     // the stored word, whatever the language
        { "en", QStringLiteral("warm"), { "warm" } },        // its English label
        { "it", QStringLiteral("warm"), {} },                // no Italian label says warm
        { "de", QStringLiteral("aufwärm"), { "warm" } },
        { "it", QStringLiteral("  PLANK "), { "plank" } },
        { "it", QStringLiteral("tappet"), { "plank" } },     // material
        { "it", QStringLiteral("ubung"), { "uebung" } },     // accents do not count
        { "de", QStringLiteral("ÜBUNG"), { "uebung" } },
        { "en", QStringLiteral("weights"), { "squat", "jp" } },
        { "ja", QStringLiteral("スク"), { "jp" } },
        { "ja", QStringLiteral("ス"), { "stretch", "jp" } }, // スクワット and its label ストレッチ
        { "ja", QStringLiteral("ズ"), {} },                    // a voiced kana is another letter
        { "it", QStringLiteral("zzz"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " '" + c.query.toStdString() + "'");
        const AppLocalizations& texts = lookupAppLocalizations(QString::fromLatin1(c.language));
        EXPECT_EQ(idsOf(filterCatalog(kCatalog, c.query, texts)), c.ids);
    }
}

TEST_F(CatalogSearchTest, UncategorisedFirstThenCategoryByCharacterCodeThenNameIgnoringCase)
{
    QList<ExerciseCatalogItem> items {
        item("t", "tecnica", "Tecnico"),
        item("p2", "zavorra", "Pesi"),
        item("p1", "Affondi", "Pesi"),
        item("none-b", "bravo", ""),
        item("r", "corsa", "Riscaldamento"),
        item("none-a", "Alfa", ""),
        item("a", "Gatto", "Allungamento"),
        item("p3", "affondi", "Pesi"),
    };
    CatalogSearch::sortForDisplay(items);
    // "Affondi" and "affondi" are equal without case; p1 is expected before p3, which is their
    // order in the input and by id. "zavorra" comes after both though it was listed first.
    EXPECT_EQ(idsOf(items), (QStringList { "none-a", "none-b", "a", "p1", "p3", "p2", "r", "t" }));
}

} // namespace
