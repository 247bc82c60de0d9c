/*
 * Checks how a guest team is read from JSON and written back, with most attention to the access
 * mode. Unclear input must lead to the lesser right: an unknown mode reads as follower and a flag
 * of the wrong type as false. Only the team id is shown to stop the read.
 */
#include "models/GuestTeam.h"

#include "support/TestEnvironment.h"

namespace {

class GuestTeamTest : public VkTest { };

// Reads the parse result without checking it, so the text must be valid JSON.
Json parsed(const char* text)
{
    return *json::parse(QByteArray(text));
}

TEST_F(GuestTeamTest, EveryKeyIsWrittenInOrder)
{
    // The null ownerName must come back as null and not be dropped, because the output is compared
    // as text.
    const char* text = R"({"teamId":"t1","ownerId":"u1","onlineTeamId":"o1","ownerName":null,"name":"Lupi",)"
                       R"("mode":"follower","originalSig":"abc","sharedUpdatedAt":"2025-11-14T10:00:00Z",)"
                       R"("viewerOnly":true,"seeActions":false})";
    const GuestTeam g = GuestTeam::fromJson(parsed(text));
    EXPECT_EQ(json::dump(g.toJson()), QString::fromUtf8(text));
    EXPECT_TRUE(g.isReadOnly());
}

// Only the exact lower-case text "admin" gives that mode. Missing, null, unknown, differently
// cased or non-text values all end as follower, without an exception.
TEST_F(GuestTeamTest, ModeFailsClosed)
{
    struct Case {
        const char* text;
        GuestMode mode;
    } cases[] = {
        { R"({"teamId":"t1","mode":"admin"})", GuestMode::admin },
        { R"({"teamId":"t1","mode":"follower"})", GuestMode::follower },
        { R"({"teamId":"t1"})", GuestMode::follower },
        { R"({"teamId":"t1","mode":null})", GuestMode::follower },
        { R"({"teamId":"t1","mode":"Admin"})", GuestMode::follower },
        { R"({"teamId":"t1","mode":"owner"})", GuestMode::follower },
        { R"({"teamId":"t1","mode":1})", GuestMode::follower },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuestTeam::fromJson(parsed(c.text)).mode, c.mode) << c.text;
}

TEST_F(GuestTeamTest, DefaultsAndRequiredTeamId)
{
    // The text "yes" and the number 1 are not taken for true, and a null owner reads as an empty
    // string.
    const GuestTeam g
        = GuestTeam::fromJson(parsed(R"({"teamId":"t1","ownerId":null,"viewerOnly":"yes","seeActions":1})"));
    EXPECT_EQ(g.ownerId, QString());
    EXPECT_FALSE(g.viewerOnly);
    EXPECT_FALSE(g.seeActions);
    EXPECT_THROW(GuestTeam::fromJson(parsed(R"({"name":"x"})")), JsonFormatError);
    EXPECT_THROW(GuestTeam::fromJson(parsed(R"({"teamId":5})")), JsonFormatError);
}

} // namespace
