/*
 * Holds the summary reader, which works straight from JSON text, to the behaviour of the
 * whole-match reader. Each accepted document is read both ways and the two summaries must be
 * equal; each refused document must raise JsonFormatError from both. Most variants are made by
 * editing the minimal or full document as text or as a tree, so that a single feature differs.
 */
#include "models/MatchSummary.h"

#include "models/Match.h"
#include "models/MatchTestDocuments.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class MatchSummaryTest : public VkTest {
protected:
    // The expected value: parses the entire match first and then summarises it. The id is cleared
    // so that the document's own id, 42 in the full one, plays no part in the comparison.
    static MatchSummary viaWholeMatch(const std::string& text)
    {
        MatchSummary s = MatchSummary::of(Match::fromJsonText(QByteArray::fromStdString(text)));
        s.id = 0;
        return s;
    }
};

TEST_F(MatchSummaryTest, ReadsWhatTheWholeMatchReaderReads)
{
    const std::string full = kFullMatchDocument;
    const std::string minimal = kMinimalMatchDocument;
    // A fixture with a 0-0 set and one action whose skill 9 cannot be read. Such an action must
    // not count as play, so the match still is planned.
    Json planned = Json::parse(minimal);
    planned["eventId"] = "ev";
    planned["sets"] = Json::parse(R"([{"setNumber":1,"ourScore":0,"opponentScore":0}])");
    planned["players"] = Json::parse(R"([{"id":1,"name":"R","number":1,"actions":[{"skill":9,"evaluation":0}]}])");
    // Several cases put a new key first by writing "{...," and appending a document without its
    // opening brace. In the repeated-key case the document's own teamId therefore comes second and
    // must win. The order of the list matters, because entries 4 and 5 are looked up again below.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"full", full},
        {"minimal", minimal},
        {"indented with blanks", Json::parse(full).dump(2)},
        {"tabs and line breaks", "\t{\r\n" + minimal.substr(1) + "\n"},
        {"escaped key", R"({"team\u0049d":"t9",)" + minimal.substr(1)},
        {"repeated key: the last wins", R"({"teamId":"first",)" + full.substr(1)},
        {"brackets and quotes inside skipped strings",
         R"({"note":"]}\"[{\\","deep":[[{"a":"\"]"}]],)" + minimal.substr(1)},
        {"planned: a fixture whose only actions are unreadable", planned.dump()},
        {"not planned once it has a point event",
         [&] { Json d = planned; d["genericEvents"] = Json::parse(R"([{"kind":"ourPoint","timestamp":"2025-01-02T03:04:05.000","setId":1}])"); return d.dump(); }()},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const MatchSummary summary = MatchSummary::fromJsonText(text);
        EXPECT_EQ(summary, viaWholeMatch(text));
    }
    // Equality alone would also hold if both readers made the same mistake, so a few results are
    // checked against fixed values.
    EXPECT_TRUE(MatchSummary::fromJsonText(planned.dump()).isPlanned());
    EXPECT_EQ(MatchSummary::fromJsonText(cases[4].second).teamId, QStringLiteral("t9"));
    EXPECT_EQ(MatchSummary::fromJsonText(cases[5].second).teamId, QStringLiteral("t17316126651234560"));
}

TEST_F(MatchSummaryTest, RefusesWhatTheWholeMatchReaderRefuses)
{
    const std::string minimal = kMinimalMatchDocument;
    // Replaces or adds one key in a document that is otherwise accepted, so a refusal can only
    // come from that value.
    const auto with = [&](const char* key, Json value) {
        Json d = Json::parse(minimal);
        d[key] = std::move(value);
        return d.dump();
    };
    // The first 40 characters of the minimal document end inside the key opponentName. The 600
    // nested brackets are balanced, so nothing but their depth is at fault in that case.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not an object", "[1,2]"},
        {"cut off in a string", minimal.substr(0, 40)},
        {"cut off after a value", minimal.substr(0, minimal.size() - 1)},
        {"text after the object", minimal + "{}"},
        {"trailing comma", minimal.substr(0, minimal.size() - 1) + ",}"},
        {"crossed brackets", R"({"x":[1,2},)" + minimal.substr(1)},
        {"no players", R"({"ourTeamName":"A","opponentName":"B","date":"2025-01-02T03:04:05.000","sets":[]})"},
        {"players not a list", with("players", Json::parse(R"({"a":[]})"))},
        {"name not text", with("ourTeamName", 5)},
        {"unreadable set", with("sets", Json::parse(R"([{"setNumber":"1"}])"))},
        {"team id not text", with("teamId", 7)},
        {"unreadable lineup", with("lineups", Json::parse(R"([{"setId":[]}])"))},
        {"too deep", "{\"x\":" + std::string(600, '[') + std::string(600, ']') + "," + minimal.substr(1)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Match::fromJsonText(QByteArray::fromStdString(text)), JsonFormatError);
        EXPECT_THROW(MatchSummary::fromJsonText(text), JsonFormatError);
    }
}

} // namespace
