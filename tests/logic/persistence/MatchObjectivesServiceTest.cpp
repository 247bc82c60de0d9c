/*
 * Checks that default objectives are stored per team under a key ending in the team id, and that
 * text which can't be read counts as no default. Saving over such text must leave the original
 * under the same key with "_corrupt" added.
 */
#include "logic/persistence/MatchObjectivesService.h"

#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

namespace {

class MatchObjectivesServiceTest : public VkTest { };

TEST_F(MatchObjectivesServiceTest, DefaultsPerTeam)
{
    EXPECT_FALSE(MatchObjectivesService::loadTeamDefault(QStringLiteral("t1")).has_value());
    MatchObjectives o;
    o.attackEffMin = 40.0;
    EXPECT_EQ(MatchObjectivesService::saveTeamDefault(QStringLiteral("t1"), o), WriteResult::saved);
    EXPECT_EQ(MatchObjectivesService::loadTeamDefault(QStringLiteral("t1")), o);
    EXPECT_FALSE(MatchObjectivesService::loadTeamDefault(QStringLiteral("t2")).has_value());
    EXPECT_TRUE(prefs().contains("match_objectives_default_v1_t1"));
    EXPECT_EQ(MatchObjectivesService::saveTeamDefault(QString(), o), WriteResult::failed);
    EXPECT_FALSE(MatchObjectivesService::loadTeamDefault(QString()).has_value());
}

TEST_F(MatchObjectivesServiceTest, UnreadableDefaultsReadAsNoneAndAreKeptAside)
{
    // One case for each level of damage: not JSON at all, JSON that is not an object, and an
    // object whose field has the wrong type.
    const char* unreadable[] = { "not json", "[1]", R"({"serveEffMin":"low"})" };
    for (const char* text : unreadable) {
        // Removes the copy left by the previous round, so the check below sees only this round's
        // text.
        prefs().clear();
        prefs().setString("match_objectives_default_v1_t1", text);
        EXPECT_FALSE(MatchObjectivesService::loadTeamDefault(QStringLiteral("t1")).has_value()) << text;
        EXPECT_EQ(
            MatchObjectivesService::saveTeamDefault(QStringLiteral("t1"), MatchObjectives {}), WriteResult::saved);
        EXPECT_EQ(prefs().getString("match_objectives_default_v1_t1_corrupt"), QString::fromUtf8(text));
    }
    prefs().clear();
    prefs().setString("match_objectives_default_v1_t1", "{}");
    // An empty object is readable, so it yields objectives with nothing set, not the absence of a
    // default.
    EXPECT_EQ(MatchObjectivesService::loadTeamDefault(QStringLiteral("t1")), MatchObjectives {});
}

} // namespace
