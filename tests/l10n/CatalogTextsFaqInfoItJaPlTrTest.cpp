// Checks the FAQ, legal and changelog texts of the Italian, Japanese, Polish and Turkish
// catalog data: every entry present, placeholders that match the registry, the version
// history complete, and the rules the screens rely on (full stops, shared texts, structure).

#include "core/Json.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The languages whose texts must be filled in. Checks on wording run over these four, while checks
// on which keys exist run over all eight.
const QStringList kWrittenLanguages = {QStringLiteral("it"), QStringLiteral("ja"), QStringLiteral("pl"),
                                       QStringLiteral("tr")};
const QStringList kAllLanguages = {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                   QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("ja"),
                                   QStringLiteral("pl"), QStringLiteral("tr")};

// Works from the environment variable VK_TEST_SOURCE_DIR, which has to name a folder whose parent
// contains src. If it is unset the path leads nowhere and the files load as null.
QString catalogDir()
{
    return qEnvironmentVariable("VK_TEST_SOURCE_DIR") + QStringLiteral("/../src/l10n/catalog");
}

// A file that cannot be opened or parsed gives a null value and no error here.
// DataFilesAreReadable is the test that reports it.
Json loadJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    const std::optional<Json> parsed = json::parse(file.readAll());
    return parsed ? *parsed : Json();
}

// The registry and the faq/info/scout texts of all eight languages, read once.
struct CatalogData {
    Json keys;                                          // array of registry entries
    std::map<QString, std::map<QString, Json>> texts;   // language -> family -> object

    // Throws std::out_of_range for a language or family that was not loaded. The reference points
    // into the static data, so it stays valid for the whole run.
    const Json& family(const QString& lang, const char* fam) const
    {
        return texts.at(lang).at(QString::fromLatin1(fam));
    }
};

const CatalogData& data()
{
    // Built on the first call and shared by the tests after that, so the files are read a single
    // time and nothing may modify the result.
    static const CatalogData loaded = [] {
        CatalogData d;
        d.keys = loadJson(catalogDir() + QStringLiteral("/keys.json"));
        // Eight languages with three families each make 24 files. The map creates the entry for a
        // language on first access.
        for (const QString& lang : kAllLanguages)
            for (const char* fam : {"faq", "info", "scout"})
                d.texts[lang][QString::fromLatin1(fam)] =
                    loadJson(catalogDir() + QStringLiteral("/texts/%1/%2.json").arg(lang, QString::fromLatin1(fam)));
        return d;
    }();
    return loaded;
}

// A missing key and a value that is not a string both give an empty result. Tests that care about
// the difference ask contains() or is_string() instead.
QString textOf(const Json& family, const std::string& key)
{
    const auto it = family.find(key);
    if (it == family.end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get<std::string>());
}

// Each FAQ section: key prefix and number of question/answer pairs, in screen order.
struct FaqSection {
    // Keys are put together from this: faqCal gives faqCalTitle, faqCalQ1, faqCalA1 and so on.
    const char* prefix;
    int entries;
};
// A new question needs its section count raised here as well as the total of 166 checked further
// down. The order matters too, because entriesMatching() returns its hits in this order.
const std::vector<FaqSection> kFaqSections = {
    {"faqStart", 12}, {"faqLive", 22},   {"faqStats", 15},    {"faqCal", 7},    {"faqNotif", 4},   {"faqSeason", 5},
    {"faqSheets", 21}, {"faqArchive", 10}, {"faqJson", 11},   {"faqVideo", 3},  {"faqRoster", 16}, {"faqContacts", 7},
    {"faqTeams", 7},  {"faqAccount", 13}, {"faqMyData", 6},   {"faqTrash", 7},
};

// The version history, newest first: version digits and number of entries.
struct VersionEntry {
    // The version without its dots, as it appears in the keys: 188 with entry 3 gives
    // infoLogV188n3. Three digits throughout let the full stop test compare versions as numbers.
    const char* digits;
    int entries;
};
// 33 versions with 324 entries in total, and both sums are checked below. A new release adds a row
// and changes the two numbers.
const std::vector<VersionEntry> kVersions = {
    {"188", 7},  {"187", 5},  {"186", 2},  {"185", 3},  {"184", 14}, {"183", 8},  {"182", 3},
    {"181", 9},  {"180", 47}, {"173", 1},  {"172", 1},  {"171", 14}, {"170", 12}, {"163", 37},
    {"162", 14}, {"161", 9},  {"160", 15}, {"152", 13}, {"151", 20}, {"150", 11}, {"140", 4},
    {"138", 7},  {"137", 5},  {"136", 3},  {"135", 2},  {"134", 11}, {"133", 5},  {"132", 3},
    {"131", 8},  {"130", 2},  {"120", 13}, {"110", 8},  {"100", 8},
};

TEST(CatalogTextsFaqInfo, DataFilesAreReadable)
{
    // Names the file that did not load. In the other tests a null value would show up only as a
    // long list of missing keys.
    ASSERT_TRUE(data().keys.is_array()) << catalogDir().toStdString();
    for (const QString& lang : kAllLanguages)
        for (const char* fam : {"faq", "info", "scout"})
            ASSERT_TRUE(data().family(lang, fam).is_object()) << lang.toStdString() << " " << fam;
}

TEST(CatalogTextsFaqInfo, NoTextLeftToWriteInFaqAndInfo)
{
    for (const QString& lang : kWrittenLanguages)
        for (const char* fam : {"faq", "info"})
            for (const auto& [key, value] : data().family(lang, fam).items()) {
                // A text still to be written is present under its key but is not a string, so the
                // kind of value is checked before its content.
                EXPECT_TRUE(value.is_string()) << lang.toStdString() << " " << key << " is not written";
                // get<std::string>() throws on another kind of value, so the content is read only
                // after this check.
                if (value.is_string())
                    EXPECT_FALSE(QString::fromStdString(value.get<std::string>()).trimmed().isEmpty())
                        << lang.toStdString() << " " << key << " is empty";
            }
}

TEST(CatalogTextsFaqInfo, FaqSectionsHaveEveryEntryAndNoMore)
{
    int total = 0;
    for (const FaqSection& section : kFaqSections) {
        total += section.entries;
        for (const QString& lang : kAllLanguages) {
            const Json& faq = data().family(lang, "faq");
            const std::string title = std::string(section.prefix) + "Title";
            EXPECT_TRUE(faq.contains(title)) << lang.toStdString() << " " << title;
            // Runs one number past the end on purpose. For faqVideo with 3 entries it also looks
            // at Q4 and A4, which must be absent, so an entry added to the data but not to the
            // table is noticed.
            for (int n = 1; n <= section.entries + 1; ++n)
                for (const char* part : {"Q", "A"}) {
                    const std::string key = std::string(section.prefix) + part + std::to_string(n);
                    const bool expected = n <= section.entries;
                    EXPECT_EQ(faq.contains(key), expected) << lang.toStdString() << " " << key;
                    // Languages outside the written four need only the key, not a text.
                    if (expected && kWrittenLanguages.contains(lang))
                        EXPECT_FALSE(textOf(faq, key).isEmpty()) << lang.toStdString() << " " << key;
                }
        }
    }
    EXPECT_EQ(total, 166);
}

TEST(CatalogTextsFaqInfo, JsonSampleAnswersShowTheirSamplesInOrder)
{
    for (const QString& lang : kWrittenLanguages) {
        const Json& faq = data().family(lang, "faq");
        // Exactly one placeholder each: with none the sample would be lost, and with two it would
        // appear twice.
        for (const char* key : {"faqJsonA1", "faqJsonA3", "faqJsonA4", "faqJsonA5", "faqJsonA6", "faqJsonA7", "faqJsonA9"})
            EXPECT_EQ(textOf(faq, key).count(QStringLiteral("{sample}")), 1) << lang.toStdString() << " " << key;
        const QString team = textOf(faq, "faqJsonA8");
        const qsizetype teamAt = team.indexOf(QStringLiteral("{teamSample}"));
        const qsizetype staffAt = team.indexOf(QStringLiteral("{staffSample}"));
        EXPECT_GE(teamAt, 0) << lang.toStdString();
        // indexOf() gives -1 for a missing placeholder. As teamAt is at least 0, a greater staffAt
        // proves both that the second one is there and that it follows the first.
        EXPECT_GT(staffAt, teamAt) << lang.toStdString();
    }
}

TEST(CatalogTextsFaqInfo, ChangelogTableIsCompleteWithTheSameKeysEverywhere)
{
    QSet<QString> expected;
    for (const VersionEntry& version : kVersions)
        for (int n = 1; n <= version.entries; ++n)
            expected.insert(QStringLiteral("infoLogV%1n%2").arg(QString::fromLatin1(version.digits)).arg(n));
    EXPECT_EQ(kVersions.size(), 33u);
    // The set drops duplicates, so the full 324 also shows that no two rows of the table produce
    // the same key.
    EXPECT_EQ(expected.size(), 324);

    for (const QString& lang : kAllLanguages) {
        QSet<QString> present;
        // The info family also holds the legal texts, so the prefix picks out the changelog keys.
        for (const auto& [key, value] : data().family(lang, "info").items())
            if (QString::fromStdString(key).startsWith(QStringLiteral("infoLogV")))
                present.insert(QString::fromStdString(key));
        // Comparing whole sets catches a missing key as well as one that the table does not know.
        EXPECT_EQ(present, expected) << lang.toStdString();
    }
}

TEST(CatalogTextsFaqInfo, ChangelogFullStopsFollowTheVersion)
{
    // Entries from 1.8.0 on end with a full stop; older entries end without one.
    for (const QString& lang : kWrittenLanguages) {
        const Json& info = data().family(lang, "info");
        // Japanese sentences end with the ideographic full stop U+3002, the other three languages
        // with a plain one.
        const QChar stop = lang == QStringLiteral("ja") ? QChar(0x3002) : QChar(u'.');
        for (const VersionEntry& version : kVersions) {
            // 180 and 188 need the stop, while 173 must end without one.
            const bool withStop = QString::fromLatin1(version.digits).toInt() >= 180;
            for (int n = 1; n <= version.entries; ++n) {
                const std::string key = "infoLogV" + std::string(version.digits) + "n" + std::to_string(n);
                const QString text = textOf(info, key);
                // Has to stop the test, because back() may not be called on an empty string.
                ASSERT_FALSE(text.isEmpty()) << lang.toStdString() << " " << key;
                const QChar last = text.back();
                if (withStop)
                    EXPECT_EQ(last, stop) << lang.toStdString() << " " << key;
                else
                    EXPECT_TRUE(last != u'.' && last != QChar(0x3002)) << lang.toStdString() << " " << key;
            }
        }
    }
}

TEST(CatalogTextsFaqInfo, TextsThatMustBeEqualAreEqual)
{
    for (const QString& lang : kWrittenLanguages) {
        const Json& info = data().family(lang, "info");
        // Versions 1.7.3 and 1.7.2 have one entry each, and it must read the same in both.
        EXPECT_EQ(textOf(info, "infoLogV173n1"), textOf(info, "infoLogV172n1")) << lang.toStdString();
    }
    // The block rule of the scouting sheet repeats the FAQ answer on block ratings.
    for (const QString& lang : kAllLanguages) {
        const QString rule = textOf(data().family(lang, "scout"), "scoutRuleBlockBody");
        const QString answer = textOf(data().family(lang, "faq"), "faqLiveA20");
        // Runs over all eight languages, so a pair is compared only where both texts are written.
        if (!rule.isEmpty() && !answer.isEmpty())
            EXPECT_EQ(rule, answer) << lang.toStdString();
    }
}

// Counts the lines that open with a bullet and a blank. A bullet inside a line is text and does
// not count.
int countBullets(const QString& body)
{
    int bullets = 0;
    for (const QString& line : body.split(u'\n'))
        if (line.startsWith(QStringLiteral("• ")))
            ++bullets;
    return bullets;
}

TEST(CatalogTextsFaqInfo, LegalDocumentsHaveTheSameSectionsEverywhere)
{
    struct Document {
        // Ends in S so that the section number can follow directly: infoTermsS with 3 gives
        // infoTermsS3Title and infoTermsS3Body.
        const char* prefix;
        int sections;
    };
    for (const Document& doc : {Document{"infoTermsS", 13}, Document{"infoPrivacyS", 16}}) {
        for (const QString& lang : kAllLanguages) {
            const Json& info = data().family(lang, "info");
            int titles = 0;
            // Counting the titles finds extra sections, and the loop after it finds gaps. Together
            // they show that the numbers run from 1 to the expected last one.
            for (const auto& [key, value] : info.items()) {
                const QString name = QString::fromStdString(key);
                if (name.startsWith(QString::fromLatin1(doc.prefix)) && name.endsWith(QStringLiteral("Title")))
                    ++titles;
            }
            EXPECT_EQ(titles, doc.sections) << lang.toStdString() << " " << doc.prefix;
            for (int n = 1; n <= doc.sections; ++n) {
                const std::string title = std::string(doc.prefix) + std::to_string(n) + "Title";
                // The title repeats its own number, so section 3 starts with "3. ". A missing
                // title gives an empty text and fails here as well.
                EXPECT_TRUE(textOf(info, title).startsWith(QString::number(n) + QStringLiteral(". ")))
                    << lang.toStdString() << " " << title;
                EXPECT_TRUE(info.contains(std::string(doc.prefix) + std::to_string(n) + "Body"))
                    << lang.toStdString() << " " << title;
            }
        }
        // Paragraphs and bullets line up across the languages; the English text, once written, is
        // the reference for all of them.
        for (int n = 1; n <= doc.sections; ++n) {
            const std::string key = std::string(doc.prefix) + std::to_string(n) + "Body";
            QString reference = textOf(data().family(QStringLiteral("en"), "info"), key);
            // Italian stands in as the reference for a section as long as the English text is not
            // written.
            if (reference.isEmpty())
                reference = textOf(data().family(QStringLiteral("it"), "info"), key);
            for (const QString& lang : kWrittenLanguages) {
                const QString body = textOf(data().family(lang, "info"), key);
                // Breaks are counted, not paragraphs: three paragraphs have two. The numbers must
                // agree with the reference, so a paragraph split in one language has to be split
                // in the others.
                EXPECT_EQ(body.count(QStringLiteral("\n\n")), reference.count(QStringLiteral("\n\n")))
                    << lang.toStdString() << " " << key;
                EXPECT_EQ(countBullets(body), countBullets(reference)) << lang.toStdString() << " " << key;
                // count() includes overlapping matches, so three line breaks in a row would count
                // as two paragraph breaks. This check rules that out.
                EXPECT_FALSE(body.contains(QStringLiteral("\n\n\n"))) << lang.toStdString() << " " << key;
                // No address is written into the texts: the contact line names the maker and the
                // address the help screen shows, which the application puts in.
                EXPECT_FALSE(body.contains(u'@')) << lang.toStdString() << " " << key;
                // The last section of each document, 13 and 16, closes with the contact line, in
                // which the placeholder must still be unfilled.
                if (key == "infoTermsS13Body" || key == "infoPrivacyS16Body")
                    EXPECT_TRUE(body.endsWith(QStringLiteral("\nTOLVANE — {contactEmail}")))
                        << lang.toStdString() << " " << key;
            }
        }
    }
}

// Searches of the FAQ screen that the answers must satisfy: a search term and the entries
// (section prefix and number) that hold it, per language.
QStringList entriesMatching(const QString& lang, const QString& term)
{
    // Looks through questions and answers without regard to case and lists an entry once even if
    // both match. Hits come in table order, so callers can compare the whole list.
    const Json& faq = data().family(lang, "faq");
    QStringList found;
    for (const FaqSection& section : kFaqSections)
        for (int n = 1; n <= section.entries; ++n) {
            const QString q = textOf(faq, std::string(section.prefix) + "Q" + std::to_string(n));
            const QString a = textOf(faq, std::string(section.prefix) + "A" + std::to_string(n));
            if (q.contains(term, Qt::CaseInsensitive) || a.contains(term, Qt::CaseInsensitive))
                found << QString::fromLatin1(section.prefix) + QString::number(n);
        }
    return found;
}

TEST(CatalogTextsFaqInfo, SearchTermsFindTheEntriesThatExplainThem)
{
    for (const QString& lang : kWrittenLanguages) {
        // The whole list is compared, so the term must appear in this entry and in no other.
        EXPECT_EQ(entriesMatching(lang, QStringLiteral("4XL")), QStringList{QStringLiteral("faqRoster9")})
            << lang.toStdString();
        // The Turkish texts do not contain the abbreviation, so the search has to come back empty
        // there.
        const QStringList bmi = lang == QStringLiteral("tr")
                                    ? QStringList{}
                                    : QStringList{QStringLiteral("faqRoster4"), QStringLiteral("faqRoster8")};
        EXPECT_EQ(entriesMatching(lang, QStringLiteral("BMI")), bmi) << lang.toStdString();
        // Only membership is checked, because a number such as 48 may also occur in other answers.
        EXPECT_TRUE(entriesMatching(lang, QStringLiteral("48")).contains(QStringLiteral("faqStart1")))
            << lang.toStdString();
        const QStringList ratings = entriesMatching(lang, QStringLiteral("#"));
        // The sign may match further entries too, but these five have to be among the hits.
        for (const char* entry : {"faqLive16", "faqLive17", "faqLive18", "faqLive19", "faqLive20"})
            EXPECT_TRUE(ratings.contains(QString::fromLatin1(entry))) << lang.toStdString() << " " << entry;
    }
    // In Italian "libero" names the role in the question of entry 6 and only in the answer of entry 22.
    const Json& it = data().family(QStringLiteral("it"), "faq");
    EXPECT_TRUE(textOf(it, "faqLiveQ6").contains(QStringLiteral("libero"), Qt::CaseInsensitive));
    EXPECT_FALSE(textOf(it, "faqLiveQ22").contains(QStringLiteral("libero"), Qt::CaseInsensitive));
    EXPECT_TRUE(textOf(it, "faqLiveA22").contains(QStringLiteral("libero"), Qt::CaseInsensitive));
}

TEST(CatalogTextsFaqInfo, AnswersKeepTheirFixedSigns)
{
    for (const QString& lang : kWrittenLanguages) {
        const Json& faq = data().family(lang, "faq");
        // The warning sign carries the emoji variation selector so that it is drawn as an emoji.
        EXPECT_TRUE(textOf(faq, "faqSheetsA9").contains(QStringLiteral("\u26A0\uFE0F"))) << lang.toStdString();
        // Rating answers: one paragraph per rating, each opening with the sign, two blanks, an arrow, two blanks.
        const std::map<std::string, int> ratingParagraphs = {
            {"faqLiveA16", 5}, {"faqLiveA17", 6}, {"faqLiveA18", 5}};
        for (const auto& [key, count] : ratingParagraphs) {
            // A blank line separates the ratings, so the number of parts equals the number of
            // ratings explained, for example 6 in faqLiveA17.
            const QStringList paragraphs = textOf(faq, key).split(QStringLiteral("\n\n"));
            EXPECT_EQ(paragraphs.size(), count) << lang.toStdString() << " " << key;
            // Position 0 is the rating sign, which is not compared, and the five characters after
            // it are two blanks, the arrow and two blanks.
            for (const QString& paragraph : paragraphs)
                EXPECT_EQ(paragraph.mid(1, 5), QStringLiteral("  →  ")) << lang.toStdString() << " " << key;
        }
        // For this answer only the opening is fixed, here including the sign itself, and the
        // number of paragraphs is left open.
        EXPECT_TRUE(textOf(faq, "faqLiveA20").startsWith(QStringLiteral("#  →  "))) << lang.toStdString();
    }
}

} // namespace
