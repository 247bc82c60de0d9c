// Structural rules of the German, English, Spanish and French texts of every family except
// "info" (about dialog, legal texts and changelog): nothing missing, placeholders that match
// the registry, "|" lists with their fixed item counts, sample items shared by all languages,
// texts that must stay equal, and the layout the screens rely on (rating guides, FAQ entries).
#include "core/Json.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The language codes double as folder names under texts/ and as the first half of the keys in
// Catalog::files. Adding a code here makes the loops that run over this list demand a full set of
// family files for it.
const std::vector<std::string> kLanguages = {"de", "en", "es", "fr"};

struct KeyInfo {
    std::string key;
    std::string family;
    std::vector<std::string> args;
    std::string plural;  // empty when the key does not count
};

// Holds the registry twice, as an ordered list for checks that care about sequence and as a map
// for lookups by key, next to the parsed text files. A file that could not be read or parsed has
// no entry in files; its problem is noted in loadErrors instead.
struct Catalog {
    std::vector<KeyInfo> keys;  // screen families only, in registry order
    std::map<std::string, KeyInfo> byKey;
    std::map<std::string, Json> files;  // "lang/family" -> file content
    std::vector<std::string> loadErrors;

    // Looks the key up in the registry first to learn its family, since the family decides which
    // file to search. The result is null for a key the registry list does not hold (which includes
    // the skipped "info" family), for a file that did not load, and for a file without that key.
    // The pointer refers into files, so it lasts only as long as that entry.
    const Json* value(const std::string& lang, const std::string& key) const
    {
        const auto info = byKey.find(key);
        if (info == byKey.end())
            return nullptr;
        const auto file = files.find(lang + "/" + info->second.family);
        if (file == files.end() || !file->second.is_object() || !file->second.contains(key))
            return nullptr;
        return &file->second.at(key);
    }

    // The text of a key, or an empty string when it is absent or not a string.
    std::string text(const std::string& lang, const std::string& key) const
    {
        const Json* v = value(lang, key);
        return v && v->is_string() ? v->get<std::string>() : std::string();
    }
};

QString catalogDir()
{
    // With the variable unset the path starts at "/..", so the load fails there and the cause
    // shows up through loadErrors.
    return qEnvironmentVariable("VK_TEST_SOURCE_DIR") + QStringLiteral("/../src/l10n/catalog");
}

// Each way of returning no value first adds a line to errors, so callers can simply carry on and
// leave the reporting to the fixture's SetUp.
std::optional<Json> readJson(const QString& path, std::vector<std::string>& errors)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors.push_back("cannot open " + path.toStdString());
        return std::nullopt;
    }
    auto parsed = json::parse(file.readAll());
    if (!parsed)
        errors.push_back("not valid JSON: " + path.toStdString());
    return parsed;
}

// Loads everything on the first call and keeps it for the rest of the process, so the tests share
// one read-only copy and the disk is read once.
const Catalog& catalog()
{
    static const Catalog loaded = [] {
        Catalog c;
        const auto registry = readJson(catalogDir() + QStringLiteral("/keys.json"), c.loadErrors);
        // A registry that parses but is not an array adds no load error; the empty key list
        // returned here is what makes SetUp's assertion fail.
        if (!registry || !registry->is_array())
            return c;
        // A set, because many keys share a family and each family file should be read only once
        // per language.
        std::set<std::string> families;
        for (const Json& entry : *registry) {
            KeyInfo info;
            info.key = entry.at("key").get<std::string>();
            info.family = entry.at("family").get<std::string>();
            // Skipping before the family is recorded keeps these keys out of every check and also
            // means their text files are never opened.
            if (info.family == "info")
                continue;
            for (const Json& arg : entry.at("args"))
                info.args.push_back(arg.at("name").get<std::string>());
            // Any value that is not a string, such as null, leaves the field empty, which marks a
            // key that does not count.
            if (entry.at("plural").is_string())
                info.plural = entry.at("plural").get<std::string>();
            // This must come before the move below, which leaves info.family in an unspecified
            // state.
            families.insert(info.family);
            c.keys.push_back(std::move(info));
        }
        // If the registry held a key twice, the later entry would win here while the list kept
        // both. The order test would then fail, as a text file's object yields that key only once.
        for (const KeyInfo& info : c.keys)
            c.byKey[info.key] = info;
        for (const std::string& lang : kLanguages) {
            for (const std::string& family : families) {
                const QString path = catalogDir() + QStringLiteral("/texts/%1/%2.json")
                                                        .arg(QString::fromStdString(lang), QString::fromStdString(family));
                if (auto content = readJson(path, c.loadErrors))
                    c.files[lang + "/" + family] = std::move(*content);
            }
        }
        return c;
    }();
    return loaded;
}

// Cuts at each occurrence and keeps empty parts, so "a||b" gives "a", "" and "b". The result
// always has at least one element: empty text gives one empty string, which is why a missing text
// shows up as a wrong item count and why calling back() on the result is valid. The separator must
// not be empty, or the loop would never advance.
std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t found; (found = text.find(separator, start)) != std::string::npos; start = found + separator.size())
        parts.push_back(text.substr(start, found - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::string lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which the bytes of accented UTF-8 letters can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

class CatalogTextsScreens : public ::testing::Test {
protected:
    // Runs before each test, so a load problem is repeated in every one of them with its cause.
    // Load errors are non-fatal and all get listed; an empty registry is fatal and keeps the test
    // body from running, since loops over no keys would pass without checking anything.
    void SetUp() override
    {
        for (const std::string& error : catalog().loadErrors)
            ADD_FAILURE() << error;
        ASSERT_FALSE(catalog().keys.empty()) << "no key registry under " << catalogDir().toStdString();
    }
    static const Catalog& cat() { return catalog(); }
};

TEST_F(CatalogTextsScreens, EveryKeyHasATextInEachLanguageInRegistryOrder)
{
    for (const std::string& lang : kLanguages) {
        // Regroups the registry's single sequence by family; within a family the keys keep their
        // registry order, which is the order its file must follow.
        std::map<std::string, std::vector<std::string>> expectedOrder;
        for (const KeyInfo& info : cat().keys)
            expectedOrder[info.family].push_back(info.key);
        for (const auto& [family, keys] : expectedOrder) {
            const auto file = cat().files.find(lang + "/" + family);
            ASSERT_NE(file, cat().files.end()) << lang << "/" << family << ".json is missing";
            const Json& content = file->second;
            std::vector<std::string> actualOrder;
            // The comparison relies on items() giving the members in the order the file holds
            // them.
            for (const auto& item : content.items())
                actualOrder.push_back(item.key());
            // Comparing whole lists catches more than a wrong order: a surplus key or an absent
            // one makes them differ too.
            EXPECT_EQ(actualOrder, keys) << lang << "/" << family << ".json does not hold the registry's keys in order";
            std::vector<std::string> missing;
            for (const std::string& key : keys) {
                const Json* v = cat().value(lang, key);
                if (!v || !v->is_string() || v->get<std::string>().empty())
                    missing.push_back(key);
            }
            // The streamed part is evaluated only when the expectation fails, so front() is never
            // called on an empty list.
            EXPECT_TRUE(missing.empty()) << lang << "/" << family << ": " << missing.size()
                                         << " keys without text, first " << missing.front();
        }
    }
}

TEST_F(CatalogTextsScreens, PipeListsKeepTheirItemCounts)
{
    // The illustrated guides and practice pages split these texts at every "|" and read the
    // items by position, so each language must have exactly these many.
    const std::map<std::string, size_t> itemCounts = {
        {"guideCloud1M", 5}, {"guideCloud2M", 4}, {"guideCloud3M", 6}, {"guideCloud4M", 3},
        {"guideOnline1M", 3}, {"guideOnline2M", 3}, {"guideOnline3M", 8}, {"guideOnline4M", 4},
        {"guideChat1M", 3}, {"guideChat2M", 3}, {"guideChat3M", 5}, {"guideChat4M", 4},
        {"guideNotif1M", 6}, {"guideNotif2M", 4}, {"guideNotif3M", 4}, {"guideNotif4M", 3},
        {"guideTraj1M", 2}, {"guideTraj2M", 2}, {"guideTraj3M", 3}, {"guideTraj4M", 2},
        {"guideVideo1M", 3}, {"guideVideo2M", 3}, {"guideVideo3M", 3}, {"guideVideo4M", 4},
        {"guideTrash1M", 5}, {"guideTrash2M", 3}, {"guideTrash3M", 4}, {"guideTrash4M", 3},
        {"prSq1M", 4}, {"prSq2M", 5}, {"prSq3M", 4}, {"prPa1M", 12}, {"prPa2M", 5}, {"prPa3M", 3},
        {"prCa1M", 6}, {"prCa2M", 4}, {"prCa3M", 3}, {"prSc1M", 4}, {"prSc2M", 4}, {"prSt1M", 6},
        {"prSt2M", 4}, {"prDa1M", 4}, {"prDa2M", 5}};
    size_t listKeysInRegistry = 0;
    for (const KeyInfo& info : cat().keys) {
        // List keys are recognised by their final capital M, and only in these two families. A new
        // key that fits this pattern has to be added to the table above.
        const bool isList = (info.family == "guide" || info.family == "pr") && info.key.back() == 'M';
        if (!isList)
            continue;
        ++listKeysInRegistry;
        EXPECT_TRUE(itemCounts.count(info.key)) << info.key << " is a list without a known item count";
    }
    // Together with the check in the loop this ties both sides: each list key is in the table, and
    // equal totals mean the table names no key that has left the registry.
    EXPECT_EQ(listKeysInRegistry, itemCounts.size());
    for (const auto& [key, count] : itemCounts) {
        for (const std::string& lang : kLanguages) {
            const std::vector<std::string> items = split(cat().text(lang, key), "|");
            // No list in the table has a count of one, so an absent text, which splits into a
            // single empty item, cannot pass.
            EXPECT_EQ(items.size(), count) << lang << " " << key;
            for (const std::string& item : items)
                EXPECT_FALSE(item.empty()) << lang << " " << key << " has an empty item";
        }
    }
}

TEST_F(CatalogTextsScreens, SampleItemsAreSharedByAllLanguages)
{
    // Items that stand for invented samples (names, a team code) are the same in every language,
    // so the illustrations and practice pages look alike whatever the interface language.
    const std::map<std::string, std::vector<size_t>> sharedItems = {
        {"guideOnline1M", {2}}, {"guideOnline4M", {0}}, {"prSq2M", {1, 2, 3}}, {"prSq3M", {0}},
        {"prPa1M", {3, 4, 5}}, {"prCa2M", {0}}, {"prSt1M", {3, 4, 5}}};
    // The indexes count from zero, while the failure message adds one. For example, {2} for
    // "guideOnline1M" means its third and last item.
    for (const auto& [key, indexes] : sharedItems) {
        const std::vector<std::string> reference = split(cat().text("en", key), "|");
        for (const std::string& lang : kLanguages) {
            const std::vector<std::string> items = split(cat().text(lang, key), "|");
            for (size_t index : indexes) {
                ASSERT_LT(index, items.size()) << lang << " " << key;
                ASSERT_LT(index, reference.size()) << "en " << key;
                EXPECT_EQ(items[index], reference[index]) << lang << " " << key << " item " << index + 1;
            }
        }
    }

    for (const std::string& lang : kLanguages) {
        SCOPED_TRACE(lang);
        // A team code: three letters or digits, a hyphen, three letters or digits.
        const std::string code = split(cat().text(lang, "guideOnline1M"), "|").back();
        // Fatal, because the loop below assumes this layout: in a code shaped like "ABC-123",
        // index 3 is the hyphen and the other six positions are capitals or digits.
        ASSERT_EQ(code.size(), 7u) << code;
        for (size_t i = 0; i < code.size(); ++i) {
            const bool ok = i == 3 ? code[i] == '-'
                                   : (std::isupper(static_cast<unsigned char>(code[i])) || std::isdigit(static_cast<unsigned char>(code[i])));
            EXPECT_TRUE(ok) << code;
        }
        // The roster search page types "ma" and "zz": some names must match the first, none the second.
        const std::vector<std::string> search = split(cat().text(lang, "prSq2M"), "|");
        ASSERT_EQ(search.size(), 5u);
        int matchesMa = 0;
        for (size_t i = 1; i <= 3; ++i) {
            // The comparison yields 0 or 1 and is added up. Lowering the name first lets a capital
            // at its start match, so "Martin" counts for "ma".
            matchesMa += lower(search[i]).find("ma") != std::string::npos;
            EXPECT_EQ(lower(search[i]).find("zz"), std::string::npos) << search[i];
        }
        EXPECT_GE(matchesMa, 1);
        EXPECT_LT(matchesMa, 3) << "the \"ma\" search should leave some names out";
        // The recorded action names the first of the three surnames.
        const std::vector<std::string> action = split(cat().text(lang, "prPa1M"), "|");
        ASSERT_EQ(action.size(), 12u);
        // rfind with position 0 can match only at the very start, so a result of 0 means "starts
        // with". If item 3 were "Rossi", item 10 would have to begin with "Rossi · ".
        EXPECT_EQ(action[10].rfind(action[3] + " · ", 0), 0u) << action[10];
        // Ranking rows show a first name and the surname's initial with a full stop.
        const std::vector<std::string> ranking = split(cat().text(lang, "prSt1M"), "|");
        ASSERT_EQ(ranking.size(), 6u);
        for (size_t i = 3; i < 6; ++i) {
            const std::string& row = ranking[i];
            // The checks below read the last three bytes. In "Anna B." these are the blank, the
            // initial and the full stop; the shortest row that fits is like "A B.". The initial
            // must be a single byte, so an accented capital, which takes two in UTF-8, would fail.
            ASSERT_GE(row.size(), 4u);
            EXPECT_EQ(row.back(), '.') << row;
            EXPECT_EQ(row[row.size() - 3], ' ') << row;
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(row[row.size() - 2]))) << row;
        }
    }
}

// The label is searched for as literal text within the same language, so renaming the button in
// one language means changing that language's hint as well.
TEST_F(CatalogTextsScreens, TheJoinCodeHintNamesTheButtonFollowersPress)
{
    // The code's hint on the team page sends people to the data hub's button by its label.
    for (const std::string& lang : kLanguages)
        EXPECT_NE(cat().text(lang, "acctJoinCodeHint").find(cat().text(lang, "dataFollowByCode")), std::string::npos) << lang;
}

TEST_F(CatalogTextsScreens, InvitationEndsWithTheWebAddressArgument)
{
    for (const std::string& lang : kLanguages) {
        const std::vector<std::string> lines = split(cat().text(lang, "acctInviteMessage"), "\n");
        // A line break at the very end would create a fourth, empty part, so the message has to
        // stop right after the address placeholder.
        ASSERT_EQ(lines.size(), 3u) << lang << ": a sentence, the instructions, then the address";
        EXPECT_EQ(lines[2], "{webAddress}") << lang;
    }
}

TEST_F(CatalogTextsScreens, TextsThatMustStayEqual)
{
    for (const std::string& lang : kLanguages) {
        const std::string block = cat().text(lang, "scoutRuleBlockBody");
        // Two absent texts would both read as empty and compare equal, so presence is checked
        // separately.
        EXPECT_FALSE(block.empty()) << lang;
        EXPECT_EQ(block, cat().text(lang, "faqLiveA20")) << lang;
    }
}

TEST_F(CatalogTextsScreens, RatingGuidesListEachRatingInTheOrderOfItsRow)
{
    // Each entry is its own paragraph: the symbol, two blanks, an arrow, two blanks, the name.
    const std::map<std::string, std::vector<std::string>> symbolsByGuide = {
        {"scoutRuleServeBody", {"#", "+", "/", "-", "="}},
        {"scoutRuleReceptionBody", {"#", "+", "!", "-", "/", "="}},
        {"scoutRuleAttackBody", {"#", "+", "/", "-", "="}}};
    for (const std::string& lang : kLanguages) {
        for (const auto& [key, symbols] : symbolsByGuide) {
            const std::vector<std::string> entries = split(cat().text(lang, key), "\n\n");
            // Stops before the loop indexes entries by symbol position. A blank line inside an
            // entry or after the last one also changes this count.
            ASSERT_EQ(entries.size(), symbols.size()) << lang << " " << key;
            for (size_t i = 0; i < symbols.size(); ++i)
                EXPECT_EQ(entries[i].rfind(symbols[i] + "  →  ", 0), 0u) << lang << " " << key << ": " << entries[i];
        }
        // The block guide has no row of symbols like the others: its first paragraph explains "#"
        // and its second has to mention that symbol again.
        const std::vector<std::string> block = split(cat().text(lang, "scoutRuleBlockBody"), "\n\n");
        ASSERT_EQ(block.size(), 2u) << lang;
        EXPECT_EQ(block[0].rfind("#  →  ", 0), 0u) << lang;
        EXPECT_NE(block[1].find("#"), std::string::npos) << lang;
    }
}

TEST_F(CatalogTextsScreens, FaqSectionsHaveAllTheirEntries)
{
    const std::vector<std::pair<std::string, int>> sections = {
        {"Start", 12}, {"Live", 22}, {"Stats", 15}, {"Cal", 7}, {"Notif", 4}, {"Season", 5},
        {"Sheets", 21}, {"Archive", 10}, {"Json", 11}, {"Video", 3}, {"Roster", 16}, {"Contacts", 7},
        {"Teams", 7}, {"Account", 13}, {"MyData", 6}, {"Trash", 7}};
    int entries = 0;
    for (const auto& [section, count] : sections) {
        entries += count;
        // Looks for a question just past the expected end, such as "faqStartQ13" for a section of
        // 12, so an entry added to the registry without raising the count here is noticed.
        EXPECT_FALSE(cat().byKey.count("faq" + section + "Q" + std::to_string(count + 1))) << section;
        for (int n = 1; n <= count; ++n) {
            for (const char* kind : {"Q", "A"}) {
                const std::string key = "faq" + section + kind + std::to_string(n);
                ASSERT_TRUE(cat().byKey.count(key)) << key << " is not in the registry";
                for (const std::string& lang : kLanguages)
                    EXPECT_FALSE(cat().text(lang, key).empty()) << lang << " " << key;
            }
        }
    }
    // Counts question numbers, not keys: each has a Q and an A text. Changing a section's count
    // means updating this total too.
    EXPECT_EQ(entries, 166);
}

TEST_F(CatalogTextsScreens, FaqJsonAnswersShowTheirSamplesBetweenTheirParagraphs)
{
    // The screen passes the same samples in every language; each answer places them on lines of
    // their own, after a caption line (one line break) or after a paragraph (an empty line).
    const std::vector<std::pair<std::string, std::string>> placements = {
        {"faqJsonA1", "\n{sample}\n\n"}, {"faqJsonA3", "\n\n{sample}\n\n"}, {"faqJsonA4", "\n\n{sample}\n\n"},
        {"faqJsonA5", "\n\n{sample}\n\n"}, {"faqJsonA6", "\n\n{sample}\n\n"}, {"faqJsonA7", "\n\n{sample}\n\n"},
        {"faqJsonA9", "\n{sample}\n\n"}};
    for (const std::string& lang : kLanguages) {
        for (const auto& [key, placement] : placements) {
            const std::string text = cat().text(lang, key);
            EXPECT_NE(text.find(placement), std::string::npos) << lang << " " << key;
            // Splitting gives one part more than the number of occurrences, so two parts mean the
            // placeholder appears exactly once.
            EXPECT_EQ(split(text, "{sample}").size(), 2u) << lang << " " << key << " shows its sample once";
        }
        // This answer is checked apart from the table because it carries two different samples
        // whose order matters.
        const std::string team = cat().text(lang, "faqJsonA8");
        const size_t teamAt = team.find("\n\n{teamSample}\n\n");
        const size_t staffAt = team.find(":\n{staffSample}\n\n");
        ASSERT_NE(teamAt, std::string::npos) << lang;
        // Both positions must be found before they are compared: npos is the largest size_t, so a
        // missing staff sample would otherwise count as coming after the team sample.
        ASSERT_NE(staffAt, std::string::npos) << lang;
        EXPECT_LT(teamAt, staffAt) << lang << ": the team sample comes before the staff sample";
    }
}

TEST_F(CatalogTextsScreens, SpacesAreOrdinarySpaces)
{
    // The French spacing before ":", "?", "!" and inside guillemets uses ordinary spaces too.
    for (const std::string& lang : kLanguages) {
        for (const KeyInfo& info : cat().keys) {
            const std::string text = cat().text(lang, info.key);
            // The search is for the character's UTF-8 bytes, since the texts are held as plain
            // byte strings. An absent text is empty and passes here; the first test is the one
            // that reports it.
            EXPECT_EQ(text.find("\xC2\xA0"), std::string::npos) << lang << " " << info.key << " holds a no-break space";
            EXPECT_EQ(text.find("\xE2\x80\xAF"), std::string::npos) << lang << " " << info.key
                                                                    << " holds a narrow no-break space";
        }
    }
}

} // namespace
