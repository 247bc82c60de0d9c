/*
 * Checks the help texts and contact links as plain data, with no widget created. Each test starts
 * from a language code, looks up that language's texts and hands them to FaqContent or FaqLinks,
 * then compares the result with values written out here. Some tests run over all supported
 * languages, so a newly supported one is covered without a change, while the search and link tests
 * use fixed tables of cases. The tests share no state and can run in any order.
 */
#include "features/help/FaqContent.h"
#include "features/help/FaqLinks.h"

#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

const AppLocalizations& texts(const char* code)
{
    return lookupAppLocalizations(QString::fromLatin1(code));
}

// The questions of a language that a query finds, as "section:entry" (1-based).
QStringList found(const char* code, const QString& query)
{
    // FaqContent::filtered gives 0-based entry indexes within one section, so both numbers are
    // raised by one: index 6 in sections[8] is written as "9:7". Hits keep the order of the page,
    // which lets two searches be compared as whole lists.
    QStringList hits;
    const std::vector<FaqSection> sections = FaqContent::sections(texts(code));
    for (std::size_t s = 0; s < sections.size(); ++s)
        for (int i : FaqContent::filtered(sections[s], query))
            hits << QStringLiteral("%1:%2").arg(s + 1).arg(i + 1);
    return hits;
}

TEST(FaqContentTest, EveryLanguageHasTheSixteenTopicsWithTheirEntriesWrittenOut)
{
    // One size per section, in page order. Adding or removing an entry means changing its number
    // here as well as the total below.
    const std::vector<std::size_t> sizes = {12, 22, 15, 7, 4, 5, 21, 10, 11, 3, 16, 7, 7, 13, 6, 7};
    for (const QString& code : supportedLanguageCodes()) {
        SCOPED_TRACE(code.toStdString());
        const AppLocalizations& t = lookupAppLocalizations(code);
        const std::vector<FaqSection> sections = FaqContent::sections(t);
        // This has to stop the test, because the loop below uses the same index for both lists.
        ASSERT_EQ(sections.size(), sizes.size());
        std::size_t total = 0;
        int pictures = 0;
        for (std::size_t s = 0; s < sections.size(); ++s) {
            EXPECT_EQ(sections[s].entries.size(), sizes[s]) << "section " << s + 1;
            total += sections[s].entries.size();
            for (const FaqEntry& entry : sections[s].entries) {
                // A text not written yet would answer its key's name.
                EXPECT_FALSE(entry.question.isEmpty() || entry.question.startsWith(QLatin1String("faq")));
                EXPECT_FALSE(entry.answer.isEmpty() || entry.answer.startsWith(QLatin1String("faq")));
                // The placeholder must have been replaced by the sample itself before the answer
                // reaches the page.
                EXPECT_FALSE(entry.answer.contains(QLatin1String("{sample}")));
                pictures += entry.hasPicture ? 1 : 0;
            }
        }
        // 166 is the sum of the sizes above. A search with an empty query must find this many
        // entries too.
        EXPECT_EQ(total, 166u);
        EXPECT_EQ(pictures, 1);
        // Together with the count of one, this pins the picture to the seventeenth entry of the
        // second section. The checks after it tie positions to known texts, so sections that swap
        // places are noticed even when their sizes agree.
        EXPECT_TRUE(sections[1].entries[16].hasPicture);
        EXPECT_EQ(sections[1].entries[16].question, t.faqLiveQ17());
        EXPECT_EQ(sections[0].title, t.faqStartTitle());
        EXPECT_EQ(sections[15].title, t.settingsTrashTitle());
        EXPECT_EQ(sections[8].entries[4].question, t.faqJsonQ5());
    }
}

TEST(FaqContentTest, TheJsonAnswersCarryTheirSamplesInEveryLanguage)
{
    // Pieces only a sample holds, one per answer given a sample (two for the team one).
    const std::vector<std::pair<int, QStringList>> samples = {
        {0, {QStringLiteral("\"numero\": 8")}},
        {2, {QStringLiteral("\"soundSettings\": { \"enabled\": true, \"volume\": 0.8, \"vibration\": true,\n"
                            "                     \"startSound\": \"whistle\"")}},
        {3, {QStringLiteral("\"notes\": \"Calo fisico nel secondo set\"")}},
        {4, {QStringLiteral("\"trajectory2\": { \"sx\": 0.7, \"sy\": 0.2, \"ex\": 0.1, \"ey\": 0.9 }")}},
        {5, {QStringLiteral("{ \"id\": 70, \"covers\": [30, 60] }")}},
        {6, {QStringLiteral("\"gymName\": \"Palestra Centrale\"")}},
        {7, {QStringLiteral("\"captainId\": \"uuid-del-capitano\""), QStringLiteral("\"role\": \"Allenatore\"")}},
        {8, {QStringLiteral("\"type\": \"session\" | \"individual\""), QStringLiteral("https://youtu.be/...")}},
    };
    for (const QString& code : supportedLanguageCodes()) {
        SCOPED_TRACE(code.toStdString());
        // Index 8 is the ninth section. It is copied, so it does not depend on the list it was
        // taken from.
        const FaqSection json = FaqContent::sections(lookupAppLocalizations(code))[8];
        // The same pieces are looked for in each language, so a sample must stay untranslated,
        // down to its spaces and line breaks.
        for (const auto& [index, pieces] : samples)
            for (const QString& piece : pieces)
                EXPECT_TRUE(json.entries[std::size_t(index)].answer.contains(piece)) << index << " " << piece.toStdString();
        // The staff member comes after the team, as the text explains them in turn.
        const QString& team = json.entries[7].answer;
        // indexOf answers -1 for a missing text, which would count as coming first; the loop above
        // has already reported a missing piece.
        EXPECT_LT(team.indexOf(QLatin1String("captainId")), team.indexOf(QLatin1String("Allenatore")));
    }
}

TEST(FaqContentTest, SearchIgnoresCaseButNotAccentsAndCoversAnswersAndSamples)
{
    // When sameAs is filled in, hits is not looked at.
    struct Case {
        const char* language;
        QString query;
        QString sameAs;  // finds exactly what this query finds (empty: see `hits`)
        int hits;        // -1: at least one
    };
    const std::vector<Case> cases = {
        {"en", QStringLiteral("JSON"), QStringLiteral("json"), -1},
        {"fr", QStringLiteral("ÉQUIPE"), QStringLiteral("équipe"), -1},
        {"de", QStringLiteral("ÜBERSICHT"), QStringLiteral("übersicht"), -1},
        // No folding of accents: the plain letters are another word.
        {"fr", QStringLiteral("equipe"), {}, 0},
        {"de", QStringLiteral("ubersicht"), {}, 0},
        // Inner spaces are part of the query.
        {"en", QStringLiteral("set up"), {}, 1},
        {"en", QStringLiteral("set  up"), {}, 0},
        // Only a sample holds it.
        {"en", QStringLiteral("Palestra Centrale"), {}, 1},
        {"ja", QStringLiteral("palestra centrale"), {}, 1},
        // Only a topic's title holds it ("Getting started").
        {"en", QStringLiteral("getting"), {}, 0},
        {"en", QStringLiteral("zzqxj"), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.query.toStdString());
        const QStringList hits = found(c.language, c.query);
        if (!c.sameAs.isEmpty()) {
            // Two empty results would be equal, so the query must first find something.
            EXPECT_FALSE(hits.isEmpty());
            EXPECT_EQ(hits, found(c.language, c.sameAs));
        } else if (c.hits < 0) {
            EXPECT_FALSE(hits.isEmpty());
        } else {
            EXPECT_EQ(hits.size(), c.hits) << hits.join(u' ').toStdString();
        }
    }
    // The seventh entry of the ninth section, the one whose sample names the gym.
    EXPECT_EQ(found("en", QStringLiteral("Palestra Centrale")), QStringList{QStringLiteral("9:7")});
    EXPECT_EQ(found("en", QString()).size(), 166);
}

TEST(FaqContentTest, TheContactLinksAreBuiltWithEveryTextPercentEncoded)
{
    struct Case {
        const char* language;
        QString email;
        QString chat;
    };
    const std::vector<Case> cases = {
        {"en", QStringLiteral("mailto:help@volleykelm.example?subject=Volley%20KELM%20help"),
         QStringLiteral("https://wa.me/393475550192?text=Hi%2C%20I%20need%20help%20with%20Volley%20KELM.")},
        {"fr", QStringLiteral("mailto:help@volleykelm.example?subject=Aide%20Volley%20KELM"),
         QStringLiteral("https://wa.me/393475550192?text=Bonjour%2C%20j%27ai%20besoin%20d%27aide%20avec%20Volley%20KELM.")},
        {"ja", QStringLiteral("mailto:help@volleykelm.example?subject=Volley%20KELM%20%E3%83%98%E3%83%AB%E3%83%97"),
         QStringLiteral("https://wa.me/393475550192?text=%E3%81%93%E3%82%93%E3%81%AB%E3%81%A1%E3%81%AF%E3%80%81"
                        "Volley%20KELM%E3%81%AB%E3%81%A4%E3%81%84%E3%81%A6%E5%8A%A9%E3%81%91%E3%81%8C%E5%BF%85"
                        "%E8%A6%81%E3%81%A7%E3%81%99%E3%80%82")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Compared in encoded form, so a space must appear as %20, a comma as %2C and an
        // apostrophe as %27.
        EXPECT_EQ(FaqLinks::email(texts(c.language)).toString(QUrl::FullyEncoded), c.email);
        EXPECT_EQ(FaqLinks::chat(texts(c.language)).toString(QUrl::FullyEncoded), c.chat);
        const QUrl chat = FaqLinks::chat(texts(c.language));
        // Decoding must give back the catalog's message unchanged, with nothing lost or encoded
        // twice.
        EXPECT_EQ(chat.query(QUrl::FullyDecoded), QStringLiteral("text=") + texts(c.language).faqWhatsAppText());
    }
    EXPECT_EQ(FaqLinks::profile().toString(QUrl::FullyEncoded), QStringLiteral("https://www.instagram.com/volleykelm.app"));
    EXPECT_EQ(FaqLinks::profileHandle(), QStringLiteral("@volleykelm.app"));
}

} // namespace
