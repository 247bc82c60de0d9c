// Proposal targets travel between devices and the server: their JSON form and key
// must match byte for byte what the server computes.
#include "logic/collab/ProposalTarget.h"

#include "support/TestEnvironment.h"

#include <QSet>

namespace {

// Decodes the literals as UTF-8 and passes the set through as given. The set has no default, so
// each case has to state whether it has one.
ProposalTarget target(ProposalType type, const char* team, const char* entity, std::optional<int> set, const char* field)
{
    return ProposalTarget { type, QString::fromUtf8(team), QString::fromUtf8(entity), set, QString::fromUtf8(field) };
}

TEST(ProposalTargetTest, KeyIsTheHexSha1OfTheFivePartsJoinedByBars)
{
    // Expected digests computed apart from this code over the joined UTF-8 text.
    const struct {
        // The targets sit in the table itself, so the checks after the loop can reuse the first
        // two rows.
        ProposalTarget target;
        const char* key;
    } cases[] = {
        { target(ProposalType::setScore, "team-1", "m-uid", 2, "ourScore"), "20f6aa480bad56257d54f67ee3537e813111e056" },
        // The same team, entity and field without a set: two adjacent bars.
        { target(ProposalType::matchField, "team-1", "m-uid", std::nullopt, "ourScore"),
            "036c9e3d58c5676cf9322955aa03a18b212af0ab" },
        { target(ProposalType::eventField, "t-9", "ev-1", std::nullopt, "startTime"),
            "7e68b233dac553dbd6f6281ccf4af27435932b9f" },
    };
    // The key is compared with a fixed digest, so a change to the order of the parts, the
    // separator or the text encoding shows up here.
    for (const auto& c : cases) {
        EXPECT_EQ(c.target.key(), QLatin1String(c.key));
    }
    // These two rows share team, entity and field but differ in type and set, so they must not
    // compare equal.
    EXPECT_NE(cases[0].target, cases[1].target);
    // The set collapses the two copies to one entry only if equal targets also hash alike.
    EXPECT_EQ(QSet<ProposalTarget>({ cases[0].target, cases[0].target }).size(), 1);
}

TEST(ProposalTargetTest, JsonKeepsKeyOrderAndReadsBackToTheSameTarget)
{
    // The entity is written under a name chosen by the type: "match" for a set score, "player" for
    // a player field.
    const ProposalTarget score = target(ProposalType::setScore, "t", "m", 3, "opponentScore");
    EXPECT_EQ(json::dump(score.toJson()),
        QStringLiteral(R"({"type":"set_score","team":"t","match":"m","set":3,"field":"opponentScore"})"));
    // Without a set the member is left out altogether, not written as null.
    const ProposalTarget player = target(ProposalType::playerField, "t", "p", std::nullopt, "roles");
    EXPECT_EQ(json::dump(player.toJson()), QStringLiteral(R"({"type":"player_field","team":"t","player":"p","field":"roles"})"));
    // Equal keys vouch for all five parts at once, and the set is then compared on its own as an
    // optional.
    for (const ProposalTarget& t : { score, player }) {
        const std::optional<ProposalTarget> back = ProposalTarget::fromJson(t.toJson());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->key(), t.key());
        EXPECT_EQ(back->set, t.set);
    }
}

TEST(ProposalTargetTest, ReadingRefusesWhatIsNotATarget)
{
    // A set of the wrong kind does not make a target unreadable: the string "2" and the double 2.0
    // both read as no set, and only the integer 2 is kept. An unknown type, a non-string team or a
    // missing member refuses the whole target.
    const struct {
        const char* json;
        bool readable;
        std::optional<int> set;
    } cases[] = {
        { R"({"type":"event_field","team":"t","event":"e","field":"notes"})", true, std::nullopt },
        { R"({"type":"set_score","team":"t","match":"m","set":"2","field":"ourScore"})", true, std::nullopt },
        { R"({"type":"set_score","team":"t","match":"m","set":2.0,"field":"ourScore"})", true, std::nullopt },
        { R"({"type":"set_score","team":"t","match":"m","set":2,"field":"ourScore"})", true, 2 },
        { R"({"type":"roster","team":"t","match":"m","field":"x"})", false, std::nullopt },
        { R"({"type":"player_field","team":"t","match":"m","field":"number"})", false, std::nullopt }, // wrong id key
        { R"({"type":"match_field","team":5,"match":"m","field":"date"})", false, std::nullopt },
        { R"({"type":"match_field","team":"t","match":"m"})", false, std::nullopt },
        { R"(["match_field"])", false, std::nullopt },
        { "null", false, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The parse result is dereferenced unchecked, so each row must be valid JSON, "null"
        // included. The refusal under test then comes from fromJson.
        const std::optional<ProposalTarget> read = ProposalTarget::fromJson(*json::parse(QByteArray(c.json)));
        ASSERT_EQ(read.has_value(), c.readable);
        if (read)
            EXPECT_EQ(read->set, c.set);
    }
}

} // namespace
