#include "models/MatchJsonReader.h"

#include "models/Match.h"
#include "models/MatchTestDocuments.h"
#include "models/MatchTextWriter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

std::string written(const Match& match) { return json::dump(match.toJson()).toStdString(); }

// Whether the one-pass reader reads the text itself.
bool readInOnePass(const QByteArray& text)
{
    Json head;
    std::vector<Player> players;
    return MatchJsonReader::tryRead(text, head, players);
}

// What the stored-text reader makes of the text, or nothing when it refuses it.
std::optional<std::string> viaText(const QByteArray& text)
{
    try {
        return written(Match::fromJsonText(text));
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

// What the tree reader makes of the text, or nothing when it refuses it.
std::optional<std::string> viaTree(const QByteArray& text)
{
    const std::optional<Json> tree = json::parse(text);
    if (!tree)
        return std::nullopt;
    try {
        return written(Match::fromJson(*tree));
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

class MatchJsonReaderTest : public VkTest {};

// Our own writer's text is read in one pass, and the result is what the tree
// reader makes of the same text.
TEST_F(MatchJsonReaderTest, ReadsStoredTextAsTheTreeReaderDoes)
{
    Match duplicateIds = scoutedMatch();
    duplicateIds.players[2].id = duplicateIds.players[0].id;
    Match empty;
    empty.ourTeamName = QStringLiteral("A");
    empty.date = DateTime::fromParts(2025, 1, 2, 3, 4, 5);
    for (const Match& match : {scoutedMatch(), duplicateIds, empty}) {
        const QByteArray text = MatchTextWriter::write(match);
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(readInOnePass(text));
        const Match read = Match::fromJsonText(text);
        EXPECT_EQ(written(read), viaTree(text));
        // One object per action, shared by its player and allActions.
        ASSERT_EQ(read.allActions.size(), match.allActions.size());
        for (const auto& action : read.allActions) {
            const Player* owner = read.playerById(action->playerId);
            ASSERT_NE(owner, nullptr);
            EXPECT_NE(std::find(owner->actions.begin(), owner->actions.end(), action), owner->actions.end());
        }
    }
    EXPECT_TRUE(readInOnePass(QByteArray(kMinimalMatchDocument)));
    EXPECT_EQ(viaText(QByteArray(kMinimalMatchDocument)), kMinimalMatchDocument);
}

// What the one-pass reader leaves to the general one: text it would need the tree
// for, and every fault, so that the messages stay those of the general reader.
TEST_F(MatchJsonReaderTest, HandsOverAnythingButThePlainForm)
{
    const std::string plain = MatchTextWriter::write(scoutedMatch()).toStdString();
    const auto replaced = [&plain](const std::string& from, const std::string& to) {
        std::string text = plain;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::vector<std::string> handedOver = {
        kFullMatchDocument,  // unknown keys in an action and a raw action
        replaced("\"name\":\"Anna Rossi\"", "\"name\":\"Anna\\u0020Rossi\""),
        replaced("\"skill\":0", "\"skill\":0,\"skill\":1"),
        replaced("\"skill\":0", "\"skill\":0.0"),
        replaced("\"skill\":0", "\"skill\":1e0"),
        replaced("\"skill\":0", "\"skill\":01"),
        replaced("\"skill\":0", "\"skill\":1-"),
        replaced("\"setId\":1", "\"setId\":12.5"),
        replaced("\"setId\":1", "\"setId\":1E1"),
        replaced("\"skill\":0", "\"skill\":9"),
        replaced("\"setId\":1", "\"setId\":4294967296"),
        replaced("\"playerId\":1731612665000001", "\"playerId\":99999999999999999999"),
        replaced("\"number\":7", "\"number\":\"7\""),
        replaced("\"name\":\"Anna Rossi\"", "\"name\":\"Anna \xc3\x28\""),
        replaced("\"timestamp\":\"2025-11-14T20:30:02.000\"", "\"timestamp\":\"2025-02-30T20:30:02.000\""),
        replaced("\"sx\":0.0", "\"sx\":1e999"),
        replaced("\"ourTeamName\"", "\"videoUrl\":null,\"ourTeamName\""),
        replaced("\"allActions\":[", "\"allActions\":[01,"),
        plain + " x",
        plain.substr(0, plain.size() - 1),
        "[]",
        "",
    };
    for (const std::string& text : handedOver)
        EXPECT_FALSE(readInOnePass(QByteArray::fromStdString(text))) << text;

    // Forms the general reader reads in its lenient way still come out the same.
    for (const std::string& text :
         {replaced("\"timestamp\":\"2025-11-14T20:30:02.000\"", "\"timestamp\":\" 2025-11-14 20:30:02,5+01:00\""),
          replaced("\"netTouch\":true", "\"netTouch\":[1]"), replaced("\"serveType\":\"jumpSpin\"", "\"serveType\":7"),
          replaced("\"roles\":[\"Banda\"]", "\"roles\":null,\"future\":{\"a\":[true,false,null,-1.5e3]}"),
          replaced("\"sx\":0.0", "\"sx\":0,\"sx\":2E-1,\"zz\":\"\\n\""),
          // Integers of one, two and more digits, as the end of a value or before a space.
          replaced("\"setId\":1", "\"setId\":12"), replaced("\"setId\":1", "\"setId\":123"),
          replaced("\"setId\":1,", "\"setId\":4 ,"), replaced("\"setId\":1,", "\"setId\":47 ,"),
          replaced("\"setId\":1", "\"setId\": 9")}) {
        const QByteArray utf8 = QByteArray::fromStdString(text);
        ASSERT_TRUE(readInOnePass(utf8)) << text;
        EXPECT_EQ(viaText(utf8), viaTree(utf8)) << text;
    }
}

// Stored text damaged at every byte in turn: whatever the one-pass reader accepts,
// the tree reader accepts too and reads the same way (nothing is read more
// leniently than before).
TEST_F(MatchJsonReaderTest, DamagedTextIsNeverReadMoreLeniently)
{
    int accepted = 0;
    forEachDamagedScoutedText([&accepted](const std::string& text, const QByteArray& utf8) {
        if (!readInOnePass(utf8))
            return true;
        const std::optional<std::string> read = viaText(utf8);
        const std::optional<std::string> tree = viaTree(utf8);
        accepted += read.has_value();
        EXPECT_EQ(read, tree) << text;
        return read == tree;
    });
    // Many changes leave a readable match (a digit for a digit, a space, a letter in a name).
    EXPECT_GT(accepted, 100);
}

} // namespace

namespace {

// Values and nesting of a document as json::checkCapped counts them.
void measure(const Json& value, int depth, qint64& values, int& deepest)
{
    ++values;
    if (!value.is_structured())
        return;
    deepest = std::max(deepest, depth);
    for (const Json& child : value)
        measure(child, depth + 1, values, deepest);
}

TEST_F(MatchJsonReaderTest, AMatchReadWithinCapsIsOneTheCapsCheckTakesToTheLastValueAndLevel)
{
    const QByteArray text = MatchTextWriter::write(scoutedMatch());
    const std::optional<Json> tree = json::parse(text);
    ASSERT_TRUE(tree.has_value());
    qint64 values = 0;
    int depth = 0;
    measure(*tree, 1, values, depth);
    const struct {
        const char* what;
        qint64 maxBytes;
        int maxDepth;
        qint64 maxValues;
    } cases[] = {
        {"within every cap", text.size(), depth, values},
        {"one value too many", text.size(), depth, values - 1},
        {"one level too deep", text.size(), depth - 1, values},
        {"one byte too large", text.size() - 1, depth, values},
        {"no cap on values", text.size(), depth, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const JsonCaps caps{JsonLimits{c.maxBytes, c.maxDepth}, c.maxValues, {}};
        bool checked = true;
        try {
            json::checkCapped(text, caps);
        } catch (const JsonFormatError&) {
            checked = false;
        }
        const std::optional<Match> read = MatchJsonReader::readWithin(text, caps);
        EXPECT_EQ(read.has_value(), checked);
        if (read)
            EXPECT_EQ(written(*read), viaText(text));
    }
    // Text in another form is left to the general way, even within the caps.
    QByteArray escaped = text;
    escaped.replace("Rossi", "Ross\\u0069");
    ASSERT_NE(escaped, text);
    EXPECT_FALSE(MatchJsonReader::readWithin(escaped, JsonCaps{JsonLimits{escaped.size(), 64}, 0, {}}).has_value());
}

} // namespace
