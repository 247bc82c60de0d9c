/*
 * Pins down the tutorial chapter list, the guide titles per language and the splitting of
 * bar-separated mock texts. The first test walks the English chapter list next to a table in
 * display order, then looks up the tour colours by key. The second compares guide titles with help
 * titles in eight languages, and the third needs no translations, just GuideMockText and literal
 * strings.
 */
#include "logic/tours/GuideMockText.h"
#include "logic/tours/TutorialChapters.h"

#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

namespace {

using TutorialChaptersTest = VkTest;

TEST_F(TutorialChaptersTest, ThirteenChaptersInDisplayOrderWithTheirFixedStepCounts)
{
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    const QList<TutorialChapter> chapters = TutorialChapters::all(en);
    struct Expected {
        const char* key;
        const char* guide;
        QRgb colour;
        int steps;
    };
    // A row has either a key or a guide: nullptr as guide marks a tour, and a guide's row expects
    // an empty key. The six tours come first, which the colour loop over indexes 0 to 5 relies on.
    const Expected expected[] = {
        {"squadra", nullptr, 0xFF00897B, 8}, {"partita", nullptr, 0xFF1565C0, 23},
        {"calendario", nullptr, 0xFFE8862B, 7}, {"allenamenti", nullptr, 0xFFE65100, 7},
        {"statistiche", nullptr, 0xFF6A1B9A, 10}, {"dati", nullptr, 0xFF455A64, 9},
        {"", "cloud", 0xFF1565C0, 4}, {"", "online", 0xFF00897B, 4}, {"", "chat", 0xFF455A64, 4},
        {"", "notifiche", 0xFFE8862B, 4}, {"", "traiettorie", 0xFF6A1B9A, 4}, {"", "video", 0xFFC62828, 4},
        {"", "cestino", 0xFF546E7A, 4},
    };
    // Must stop the test on a mismatch, since the loop indexes the table by the chapters' own
    // count and a fourteenth chapter would read past its end.
    ASSERT_EQ(chapters.size(), std::size(expected));
    for (int i = 0; i < chapters.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chapters[i].key, QString::fromLatin1(expected[i].key));
        EXPECT_EQ(chapters[i].isTour(), expected[i].guide == nullptr);
        if (expected[i].guide)
            EXPECT_EQ(chapters[i].guide, QString::fromLatin1(expected[i].guide));
        EXPECT_EQ(chapters[i].colour, expected[i].colour);
        EXPECT_EQ(chapters[i].stepCount, expected[i].steps);
        EXPECT_FALSE(chapters[i].title.isEmpty());
    }
    // The two guides that share their title with a help topic.
    EXPECT_EQ(chapters[9].title, en.faqNotifTitle());
    EXPECT_EQ(chapters[11].title, en.faqVideoTitle());
    // A tour chapter's colour is its practice pages' colour; other keys have none.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TutorialChapters::tourColour(chapters[i].key), chapters[i].colour);
    // The key has to match exactly: a capital, a trailing space, a guide's name and an empty key
    // each give no colour.
    for (const char* other : {"Squadra", "cloud", "", "dati "})
        EXPECT_FALSE(TutorialChapters::tourColour(QString::fromLatin1(other)).has_value()) << other;
}

TEST_F(TutorialChaptersTest, EveryLanguageNamesTheGuidesAsItsHelpTopics)
{
    for (const char* code : {"it", "en", "de", "fr", "es", "pl", "ja", "tr"}) {
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(code));
        EXPECT_EQ(t.guideNotifTitle(), t.faqNotifTitle()) << code;
        EXPECT_EQ(t.guideVideoTitle(), t.faqVideoTitle()) << code;
    }
}

TEST_F(TutorialChaptersTest, MockTextsSplitAtEveryBarWithoutTrimmingAndReadMissingItemsAsEmpty)
{
    struct Case {
        const char* text;
        QStringList items;
    };
    // Three bars make four items, so "a||b|" keeps its empty second and last items; an empty text
    // is one empty item, not none.
    const Case cases[] = {
        {"Account|Phone 1|Phone 2", {"Account", "Phone 1", "Phone 2"}},
        {" a | b ", {" a ", " b "}},
        {"a||b|", {"a", "", "b", ""}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        const GuideMockText m(QString::fromUtf8(c.text));
        EXPECT_EQ(m.items(), c.items) << c.text;
        EXPECT_EQ(m.size(), c.items.size());
    }
    const GuideMockText m(QStringLiteral("a|b|c"));
    EXPECT_EQ(m[1], QStringLiteral("b"));
    EXPECT_EQ(m[3], QString());
    EXPECT_EQ(m[-1], QString());
    // Positions 1 to 4 are returned though the text ends at 2; the two beyond it are filled with
    // empty strings, so the result keeps its full length.
    EXPECT_EQ(m.range(1, 4), (QStringList{"b", "c", "", ""}));
}

} // namespace
