// Structure of the about-dialog texts in the catalog data: the two legal documents, the version
// history and the texts that must stay identical. Reads the JSON data files the generator reads.

#include "core/Json.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The four languages whose wording is checked. The other four in the list below only have to
// supply a JSON object with the same version-history keys, and their values there may still be
// empty.
const std::vector<std::string> kWrittenLanguages = {"de", "en", "es", "fr"};
const std::vector<std::string> kAllLanguages = {"de", "en", "es", "fr", "it", "ja", "pl", "tr"};

// With the environment variable unset this yields "/../src/l10n/catalog", so the mistake shows up
// as a "cannot read" failure from readJson.
QString catalogDir()
{
    return qEnvironmentVariable("VK_TEST_SOURCE_DIR") + QStringLiteral("/../src/l10n/catalog");
}

// Records a non-fatal failure and hands back an empty value, because the fatal ASSERT macros
// cannot be used in a function that returns something. The fixture's is_array and is_object
// assertions then stop the test.
Json readJson(const QString& relativePath)
{
    const QString path = QDir(catalogDir()).filePath(relativePath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return Json();
    }
    const auto parsed = json::parse(file.readAll());
    if (!parsed) {
        ADD_FAILURE() << "not valid JSON: " << path.toStdString();
        return Json();
    }
    return *parsed;
}

// A missing key, a null and a value of another type all come back as an empty string, so callers
// test isEmpty() before they draw conclusions from the text.
QString textOf(const Json& texts, const std::string& key)
{
    const auto it = texts.find(key);
    if (it == texts.end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get<std::string>());
}

// Counts separators plus one, so an empty text still counts as one paragraph. Callers must rule
// out empty text first.
int paragraphCount(const QString& text) { return text.count(QStringLiteral("\n\n")) + 1; }

int bulletCount(const QString& text)
{
    int count = 0;
    // Only a bullet followed by a space at the very start of a line counts. The section test
    // compares this with the total number of bullet characters to find stray ones.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("• ")))
            ++count;
    return count;
}

// Every run of digits, in order; the facts a text states (days, months, sections, limits).
QStringList numbersIn(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QStringList out;
    for (auto it = digits.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    // Word order differs between languages, so the figures are sorted and compared as a bag: "7 of
    // 15" and "15 of 7" both give "15", "7", in text order. Repeated figures stay in the list, so
    // a number stated twice must be stated twice everywhere.
    out.sort();
    return out;
}

// One release and how many note lines it has. The lines are numbered from 1 without gaps, which
// lets expectedLogKeys build their keys from the count alone.
struct VersionRow {
    const char* version;
    int items;
};

// Newest first, as the version-history dialog lists them.
const std::vector<VersionRow> kVersions = {
    {"1.8.8", 7},  {"1.8.7", 5},  {"1.8.6", 2},  {"1.8.5", 3},  {"1.8.4", 14}, {"1.8.3", 8},  {"1.8.2", 3},
    {"1.8.1", 9},  {"1.8.0", 47}, {"1.7.3", 1},  {"1.7.2", 1},  {"1.7.1", 14}, {"1.7.0", 12}, {"1.6.3", 37},
    {"1.6.2", 14}, {"1.6.1", 9},  {"1.6.0", 15}, {"1.5.2", 13}, {"1.5.1", 20}, {"1.5.0", 11}, {"1.4.0", 4},
    {"1.3.8", 7},  {"1.3.7", 5},  {"1.3.6", 3},  {"1.3.5", 2},  {"1.3.4", 11}, {"1.3.3", 5},  {"1.3.2", 3},
    {"1.3.1", 8},  {"1.3.0", 2},  {"1.2.0", 13}, {"1.1.0", 8},  {"1.0.0", 8},
};

// Builds the keys in dialog order: {"1.8.6", 2} becomes infoLogV186n1 and infoLogV186n2. Dropping
// the dots keeps keys distinct while each version part is one digit; "1.1.10" and "1.11.0" would
// both become 1110.
std::vector<std::string> expectedLogKeys()
{
    std::vector<std::string> keys;
    for (const auto& row : kVersions) {
        std::string digits = row.version;
        std::erase(digits, '.');
        for (int n = 1; n <= row.items; ++n)
            keys.push_back("infoLogV" + digits + "n" + std::to_string(n));
    }
    return keys;
}

// Collects the keys in the order the JSON object yields them, so comparing the result with
// expectedLogKeys checks order as well as presence. The rfind call with position 0 is a plain
// prefix test.
std::vector<std::string> logKeysOf(const Json& texts)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : texts.items())
        if (key.rfind("infoLogV", 0) == 0)
            keys.push_back(key);
    return keys;
}

// Loads the data afresh for every test: a failure here must fail the test, which a suite-level
// set-up would turn into a silent skip.
class CatalogTextsInfo : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on an array
    // registry and an object for each of the eight languages.
    void SetUp() override
    {
        registry = readJson(QStringLiteral("keys.json"));
        ASSERT_TRUE(registry.is_array());
        for (const auto& lang : kAllLanguages) {
            texts[lang] = readJson(QStringLiteral("texts/%1/info.json").arg(QString::fromStdString(lang)));
            ASSERT_TRUE(texts[lang].is_object()) << lang;
        }
    }

    const Json& info(const std::string& lang) const { return texts.at(lang); }

    // The info keys of the registry in registry order, with their argument names.
    std::vector<std::pair<std::string, std::set<std::string>>> registryInfoKeys() const
    {
        // An entry without a family is skipped, and one without args gets an empty set, which the
        // text test takes to mean that no braces are allowed.
        std::vector<std::pair<std::string, std::set<std::string>>> out;
        for (const auto& entry : registry) {
            if (entry.value("family", std::string()) != "info")
                continue;
            std::set<std::string> args;
            for (const auto& arg : entry.value("args", Json::array()))
                args.insert(arg.value("name", std::string()));
            out.emplace_back(entry.value("key", std::string()), args);
        }
        return out;
    }

    Json registry;
    std::map<std::string, Json> texts;
};

TEST_F(CatalogTextsInfo, EveryKeyHasAWrittenTextInRegistryOrder)
{
    const auto keys = registryInfoKeys();
    // Pins the size of the registry's info family. Adding or removing an info key means changing
    // this number too.
    ASSERT_EQ(keys.size(), 392u);
    for (const auto& lang : kWrittenLanguages) {
        SCOPED_TRACE(lang);
        const Json& file = info(lang);
        ASSERT_TRUE(file.is_object());
        // Must stay fatal and come before the loop: keys[i] is indexed in step with the file, and
        // a longer file would read past the end of the vector.
        ASSERT_EQ(file.size(), keys.size());
        size_t i = 0;
        for (const auto& [key, value] : file.items()) {
            EXPECT_EQ(key, keys[i].first) << "key out of order at position " << i;
            ASSERT_TRUE(value.is_string()) << key << " has no text";
            const QString text = QString::fromStdString(value.get<std::string>());
            EXPECT_FALSE(text.trimmed().isEmpty()) << key;
            EXPECT_EQ(text, text.trimmed()) << key << " has leading or trailing blanks";
            EXPECT_FALSE(text.contains(QChar(0x00A0)) || text.contains(QChar(0x202F))) << key << " has a no-break space";
            // A brace in a plain text would be read as a placeholder by the generator.
            if (keys[i].second.empty())
                EXPECT_FALSE(text.contains(QLatin1Char('{')) || text.contains(QLatin1Char('}'))) << key;
            // Looks for the opening brace and name without the closing brace, so both "{name}" and
            // a counting block such as "{name, plural, ..." satisfy it.
            for (const auto& arg : keys[i].second)
                EXPECT_TRUE(text.contains(QStringLiteral("{%1").arg(QString::fromStdString(arg)))) << key << " lacks " << arg;
            ++i;
        }
    }
}

struct DocumentCase {
    const char* prefix;
    int sections;
};

// GoogleTest finds this by argument-dependent lookup and prints the prefix for a failing parameter
// instead of the raw bytes of the struct.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.prefix; }

class CatalogTextsInfoDocument : public CatalogTextsInfo, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(CatalogTextsInfoDocument, SameNumberedSectionsParagraphsAndBulletsInEveryLanguage)
{
    const auto& doc = GetParam();
    // For the prefix infoTerms, the key infoTermsS3Title matches with captures "3" and "Title".
    // Keys of the other document and the version history do not match and are skipped.
    const QRegularExpression sectionKey(QStringLiteral("^%1S(\\d+)(Title|Body)$").arg(QLatin1String(doc.prefix)));

    for (const auto& lang : kWrittenLanguages) {
        SCOPED_TRACE(lang);
        std::set<int> titles;
        std::set<int> bodies;
        for (const auto& [key, value] : info(lang).items()) {
            const auto m = sectionKey.match(QString::fromStdString(key));
            if (!m.hasMatch())
                continue;
            (m.captured(2) == QStringLiteral("Title") ? titles : bodies).insert(m.captured(1).toInt());
        }
        // Comparing whole sets with 1..sections catches a gap, an extra section and a title
        // without its body, each of which a mere count could miss.
        std::set<int> expected;
        for (int n = 1; n <= doc.sections; ++n)
            expected.insert(n);
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(bodies, expected);
    }

    for (int n = 1; n <= doc.sections; ++n) {
        const std::string titleKey = std::string(doc.prefix) + "S" + std::to_string(n) + "Title";
        const std::string bodyKey = std::string(doc.prefix) + "S" + std::to_string(n) + "Body";
        SCOPED_TRACE(bodyKey);
        // English sets the paragraph and bullet counts that the translations have to match.
        const QString reference = textOf(info("en"), bodyKey);
        for (const auto& lang : kWrittenLanguages) {
            SCOPED_TRACE(lang);
            // The dialog adds no numbering; cross-references between sections rely on it.
            EXPECT_TRUE(textOf(info(lang), titleKey).startsWith(QStringLiteral("%1. ").arg(n)));
            const QString body = textOf(info(lang), bodyKey);
            // Fatal because an empty body would count as one paragraph and no bullets, which could
            // pass for a match.
            ASSERT_FALSE(body.isEmpty());
            EXPECT_EQ(paragraphCount(body), paragraphCount(reference));
            EXPECT_EQ(bulletCount(body), bulletCount(reference));
            // Bullets are plain characters at a line start, never inline or doubled up.
            EXPECT_EQ(body.count(QStringLiteral("•")), bulletCount(body));
            EXPECT_FALSE(body.contains(QStringLiteral("\n\n\n")));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, CatalogTextsInfoDocument,
    ::testing::Values(DocumentCase{"infoTerms", 13}, DocumentCase{"infoPrivacy", 16}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.prefix); });

TEST_F(CatalogTextsInfo, VersionHistoryHoldsThirtyThreeVersionsWithTheSameLinesEverywhere)
{
    const auto expected = expectedLogKeys();
    ASSERT_EQ(kVersions.size(), 33u);
    EXPECT_STREQ(kVersions.front().version, "1.8.8");
    EXPECT_STREQ(kVersions.back().version, "1.0.0");
    // The sum of the items column. It guards the table itself, so a mistyped row fails here before
    // the catalog is compared with it.
    ASSERT_EQ(expected.size(), 324u);

    std::vector<std::string> registered;
    for (const auto& [key, args] : registryInfoKeys())
        if (key.rfind("infoLogV", 0) == 0)
            registered.push_back(key);
    EXPECT_EQ(registered, expected);

    for (const auto& lang : kAllLanguages) {
        SCOPED_TRACE(lang);
        EXPECT_EQ(logKeysOf(info(lang)), expected);
    }
    for (const auto& lang : kWrittenLanguages) {
        SCOPED_TRACE(lang);
        for (const auto& key : expected) {
            const QString line = textOf(info(lang), key);
            EXPECT_FALSE(line.isEmpty()) << key;
            // Each item is one bullet row of the dialog.
            EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << key;
            EXPECT_FALSE(line.startsWith(QStringLiteral("•"))) << key;
        }
    }
}

TEST_F(CatalogTextsInfo, RepeatedReleaseNoteIsWordForWordTheSame)
{
    for (const auto& lang : kAllLanguages) {
        SCOPED_TRACE(lang);
        const QString v172 = textOf(info(lang), "infoLogV172n1");
        const QString v173 = textOf(info(lang), "infoLogV173n1");
        const bool written = std::find(kWrittenLanguages.begin(), kWrittenLanguages.end(), lang) != kWrittenLanguages.end();
        if (written)
            ASSERT_FALSE(v172.isEmpty());
        // A language that is not written yet may leave both lines empty. As soon as one of them
        // has text, the other must equal it.
        if (!v172.isEmpty() || !v173.isEmpty())
            EXPECT_EQ(v173, v172);
    }
    // The English line of both releases is the one the release notes give.
    EXPECT_EQ(textOf(info("en"), "infoLogV172n1"), QStringLiteral("Various improvements"));
}

TEST_F(CatalogTextsInfo, EveryTextStatesTheSameNumbersInEveryLanguage)
{
    // Retention periods, limits, section references and version facts must not drift apart.
    for (const auto& [key, value] : info("en").items()) {
        const QStringList reference = numbersIn(textOf(info("en"), key));
        for (const auto& lang : kWrittenLanguages)
            EXPECT_EQ(numbersIn(textOf(info(lang), key)), reference) << key << " in " << lang;
    }
    // The privacy notice gives the same retention figures everywhere.
    for (const auto& lang : kWrittenLanguages) {
        // The figures are compared as whole digit runs, so "17" in the text does not satisfy the
        // search for "7".
        const QStringList retention = numbersIn(textOf(info(lang), "infoPrivacyS11Body"));
        for (const char* figure : {"7", "15", "30", "31", "90", "18", "16", "5"})
            EXPECT_TRUE(retention.contains(QLatin1String(figure))) << lang << " lacks " << figure;
    }
}

} // namespace
