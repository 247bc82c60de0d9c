/*
 * Checks a team with its players, staff and captain: JSON reading and writing, id generation,
 * label display and captain lookup. TeamProfile::fromJson() reads the nested entries too, so a bad
 * player or staff member fails the whole team, and a made-up id at any level can be reported to
 * the caller. The captain is stored only as a player id and resolved against the player list when
 * asked for.
 */
#include "models/TeamProfile.h"

#include "support/TestEnvironment.h"

namespace {

class TeamProfileTest : public VkTest { };

// Accepts valid JSON only, since the parse result is dereferenced directly.
Json parsed(const char* text)
{
    return *json::parse(QByteArray(text));
}

TEST_F(TeamProfileTest, MinimalTeamWritesOnlyItsRequiredKeys)
{
    const TeamProfile t = TeamProfile::fromJson(parsed(R"({"id":"t1","teamName":"Aquile"})"));
    // The players key is written even when empty; label, staff and captainId appear only when
    // there is something to write.
    EXPECT_EQ(json::dump(t.toJson()), R"({"id":"t1","teamName":"Aquile","players":[]})");
    EXPECT_TRUE(t.staff.isEmpty());
    EXPECT_FALSE(t.captainId.has_value());
}

TEST_F(TeamProfileTest, FullTeamRoundTrips)
{
    const TeamProfile t = TeamProfile::fromJson(
        parsed(R"({"id":"t1","teamName":"Aquile","label":" U18 ","players":[{"id":"p1","number":7}],)"
               R"("staff":[{"id":"s1","firstName":"Gio","role":"Allenatore","email":"g@x"}],"captainId":"p1"})"));
    const Json written = t.toJson();
    EXPECT_EQ(json::dump(written["label"]), QStringLiteral("\" U18 \"")); // written untrimmed
    EXPECT_EQ(TeamProfile::fromJson(written), t);
    // Trimming happens for display only; the stored label keeps its spaces so that the round trip
    // stays exact.
    EXPECT_EQ(t.displayName(), QStringLiteral("U18"));
    EXPECT_EQ(json::dump(written["staff"]),
        R"([{"id":"s1","firstName":"Gio","lastName":"","role":"Allenatore","email":"g@x"}])");
}

TEST_F(TeamProfileTest, BlankLabelIsNotWrittenAndNameIsShown)
{
    TeamProfile t = TeamProfile::make(QStringLiteral("Aquile"));
    // A label of spaces alone counts as none, both in the JSON and for the display name.
    t.label = QStringLiteral("   ");
    EXPECT_FALSE(t.toJson().contains("label"));
    EXPECT_EQ(t.displayName(), QStringLiteral("Aquile"));
}

TEST_F(TeamProfileTest, MissingIdsAreMadeOnceAndReported)
{
    bool made = false;
    // Ids are missing on three levels: the team, its player and its staff member. Each gets its
    // own leading letter: t, p or s.
    const TeamProfile a
        = TeamProfile::fromJson(parsed(R"({"teamName":"A","players":[{"firstName":"x"}],"staff":[{}]})"), &made);
    EXPECT_TRUE(made);
    const TeamProfile b = TeamProfile::fromJson(parsed(R"({"id":"","teamName":"B"})"));
    EXPECT_TRUE(a.id.startsWith(u't'));
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(a.players[0].id.startsWith(u'p'));
    EXPECT_TRUE(a.staff[0].id.startsWith(u's'));
    // Reading the written form again keeps every id.
    bool madeAgain = false;
    // Ids must be stable once written; if reading made new ones again, references such as
    // captainId would no longer match.
    EXPECT_EQ(TeamProfile::fromJson(a.toJson(), &madeAgain), a);
    EXPECT_FALSE(madeAgain);
    EXPECT_FALSE(TeamProfile::make(QStringLiteral("x"), {}, QString()).id.isEmpty());
}

TEST_F(TeamProfileTest, BadPlayerOrStaffEntryFailsTheTeam)
{
    // Each defect sits in a single field or entry, yet no partly read team is returned.
    const char* cases[] = {
        R"({"id":"t1","players":[{"id":"p1","number":7.0}]})",
        R"({"id":"t1","players":[5]})",
        R"({"id":"t1","players":{}})",
        R"({"id":"t1","staff":[{"role":3}]})",
        R"({"id":"t1","teamName":5})",
        R"({"id":"t1","captainId":1})",
    };
    for (const char* c : cases)
        EXPECT_THROW(TeamProfile::fromJson(parsed(c)), JsonFormatError) << c;
}

TEST_F(TeamProfileTest, CaptainRules)
{
    TeamProfile t
        = TeamProfile::fromJson(parsed(R"({"id":"t1","players":[{"id":"p1","number":3},{"id":"p2","number":9}]})"));
    EXPECT_FALSE(t.isCaptain(QString()));
    EXPECT_FALSE(t.captainNumber().has_value());
    // An empty captain id must not match an empty player id, although the two strings are equal.
    t.captainId = QString();
    EXPECT_FALSE(t.isCaptain(QString()));
    t = t.copyWith({ .captainId = QStringLiteral("p2") });
    EXPECT_TRUE(t.isCaptain(QStringLiteral("p2")));
    EXPECT_FALSE(t.isCaptain(QStringLiteral("p1")));
    EXPECT_EQ(t.captainNumber(), 9);
    // An empty optional passed to copyWith() removes the captain, while leaving the field out
    // would keep it.
    t = t.copyWith({ .captainId = std::optional<QString> {} });
    EXPECT_FALSE(t.captainId.has_value());
    // A captain id that matches no player in the list gives no number.
    t.captainId = QStringLiteral("gone");
    EXPECT_FALSE(t.captainNumber().has_value());
}

} // namespace
