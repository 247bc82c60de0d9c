/*
 * Checks the rating explanations shown for each skill in two steps. The first test passes in texts
 * that return their own key names, which proves that evaluationRuleText picks the right title and
 * body without reading a catalog. The second reads the JSON catalogs from the source tree and
 * compares their wording with the FAQ titles and with ratingsExplained. Both tests walk kSkills,
 * so a skill missing from that table is not covered by either.
 */
#include "logic/rules/RatingRules.h"

#include "core/Json.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Stands in for the catalog interface: every text is its key's name.
struct KeyNameTexts {
    // Each method must return exactly its own name, since the test rebuilds that name from the
    // skill and compares the two. A copied method with an unchanged string would make a correct
    // choice look wrong.
    QString scoutRuleServeTitle() const { return QStringLiteral("scoutRuleServeTitle"); }
    QString scoutRuleServeBody() const { return QStringLiteral("scoutRuleServeBody"); }
    QString scoutRuleReceptionTitle() const { return QStringLiteral("scoutRuleReceptionTitle"); }
    QString scoutRuleReceptionBody() const { return QStringLiteral("scoutRuleReceptionBody"); }
    QString scoutRuleAttackTitle() const { return QStringLiteral("scoutRuleAttackTitle"); }
    QString scoutRuleAttackBody() const { return QStringLiteral("scoutRuleAttackBody"); }
    QString scoutRuleBlockTitle() const { return QStringLiteral("scoutRuleBlockTitle"); }
    QString scoutRuleBlockBody() const { return QStringLiteral("scoutRuleBlockBody"); }
};

struct SkillTexts {
    Skill skill;
    const char* name;       // as in the keys
    const char* faqTitle;   // the FAQ question the title repeats
};
// The name is inserted into the keys, so its capital letter matters: "Serve" leads to
// scoutRuleServeTitle. The question numbers are not consecutive, block uses 20 and not 19, so they
// cannot be computed from the position.
const std::vector<SkillTexts> kSkills = {
    {Skill::serve, "Serve", "faqLiveQ16"},
    {Skill::reception, "Reception", "faqLiveQ17"},
    {Skill::attack, "Attack", "faqLiveQ18"},
    {Skill::block, "Block", "faqLiveQ20"},
};

TEST(RatingRulesTest, EachSkillTakesItsOwnTitleAndBody)
{
    for (const auto& s : kSkills) {
        const EvaluationRuleText text = evaluationRuleText(KeyNameTexts{}, s.skill);
        EXPECT_EQ(text.title, QStringLiteral("scoutRule%1Title").arg(QLatin1String(s.name)));
        EXPECT_EQ(text.body, QStringLiteral("scoutRule%1Body").arg(QLatin1String(s.name)));
    }
}

Json readCatalogFile(const QString& language, const QString& family)
{
    // VK_TEST_SOURCE_DIR must name a directory whose parent contains src. If the file cannot be
    // opened or parsed, the result is a null Json, which the caller's is_object check turns into a
    // test failure.
    QFile file(qEnvironmentVariable("VK_TEST_SOURCE_DIR") + QStringLiteral("/../src/l10n/catalog/texts/")
               + language + QLatin1Char('/') + family + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    return json::parse(file.readAll()).value_or(Json());
}

// A missing key and a value that is not a string both give nullopt, which lets the caller skip
// texts not yet written in a language.
std::optional<QString> textOf(const Json& family, const char* key)
{
    const auto it = family.find(key);
    if (it == family.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// In every language whose texts are written: a title repeats its FAQ question, and a
// body explains exactly the ratings the scout can pick for the skill, one paragraph
// per rating ("# → ..."), in button order.
TEST(RatingRulesTest, CatalogTextsExplainTheRatingsOfferedForEachSkill)
{
    // Matches one non-space character at the start, then white space and an arrow. Paragraphs that
    // begin any other way, such as an introduction, are passed over and add no symbol.
    const QRegularExpression ratingParagraph(QStringLiteral("^(\\S)\\s+→"));
    int bodiesChecked = 0;
    for (const char* language : {"de", "en", "es", "fr", "it", "ja", "pl", "tr"}) {
        const Json scout = readCatalogFile(QLatin1String(language), QStringLiteral("scout"));
        const Json faq = readCatalogFile(QLatin1String(language), QStringLiteral("faq"));
        // A missing or broken file ends the whole test here, unlike a missing text, which is only
        // skipped further down.
        ASSERT_TRUE(scout.is_object() && faq.is_object()) << language;
        for (const auto& s : kSkills) {
            SCOPED_TRACE(std::string(language) + " " + s.name);
            const auto title = textOf(scout, ("scoutRule" + std::string(s.name) + "Title").c_str());
            const auto faqTitle = textOf(faq, s.faqTitle);
            if (title && faqTitle)
                EXPECT_EQ(*title, *faqTitle);
            const auto body = textOf(scout, ("scoutRule" + std::string(s.name) + "Body").c_str());
            if (!body)
                continue;
            QStringList symbols;
            for (const QString& paragraph : body->split(QStringLiteral("\n\n"))) {
                const auto found = ratingParagraph.match(paragraph);
                if (found.hasMatch())
                    symbols << found.captured(1);
            }
            QStringList expected;
            for (Evaluation e : ratingsExplained(s.skill))
                expected << evaluationSymbol(e);
            // Comparing whole lists catches a missing, extra or repeated rating as well as a wrong
            // order.
            EXPECT_EQ(symbols, expected);
            ++bodiesChecked;
        }
    }
    // Since missing bodies are skipped, the loop could pass without comparing anything; this
    // demands at least one real comparison.
    EXPECT_GT(bodiesChecked, 0);
    // The loop takes its expectation from ratingsExplained itself, so a rating dropped there and
    // in the texts would go unnoticed. These fixed sizes catch that.
    EXPECT_EQ(ratingsExplained(Skill::block).size(), 1u);
    EXPECT_EQ(ratingsExplained(Skill::serve).size(), 5u);
    EXPECT_EQ(ratingsExplained(Skill::attack).size(), 5u);
    EXPECT_EQ(ratingsExplained(Skill::reception).size(), 6u);
}

} // namespace
