/*
 * Checks how the onboarding state is written, merged and exported. Calls go through
 * OnboardingService, and the tests then read the raw preference key, so the stored form is pinned
 * as well as the returned values. An import can only add to what is stored.
 */
#include "logic/persistence/OnboardingService.h"

#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

namespace {

class OnboardingServiceTest : public VkTest { };

TEST_F(OnboardingServiceTest, HintsAreStoredSortedWithoutDuplicates)
{
    EXPECT_TRUE(OnboardingService::dismissedHints().isEmpty());
    EXPECT_EQ(OnboardingService::dismissHint(QStringLiteral("roster")), WriteResult::saved);
    EXPECT_EQ(OnboardingService::dismissHint(QStringLiteral("Calendar")), WriteResult::saved);
    EXPECT_EQ(OnboardingService::dismissHint(QStringLiteral("archive")), WriteResult::saved);
    // The repeated "roster" still reports saved but leaves three entries. The order is
    // case-sensitive: 'C' has a lower code than 'a', so "Calendar" comes before "archive".
    EXPECT_EQ(OnboardingService::dismissHint(QStringLiteral("roster")), WriteResult::saved);
    EXPECT_EQ(
        prefs().getStringList("onboarding_hints_dismissed_v1"), (QStringList { "Calendar", "archive", "roster" }));
    EXPECT_EQ(OnboardingService::resetHints(), WriteResult::saved);
    EXPECT_FALSE(prefs().contains("onboarding_hints_dismissed_v1"));
}

TEST_F(OnboardingServiceTest, ImportAddsButNeverTakesAway)
{
    EXPECT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    EXPECT_EQ(OnboardingService::dismissHint(QStringLiteral("b")), WriteResult::saved);
    // The stored "b" merges with "c" and "a" into a, b, c. The number 1 is dropped, and tourSeen
    // false does not clear the flag set above.
    EXPECT_EQ(
        OnboardingService::fromJson(*json::parse(QByteArray(R"({"tourSeen":false,"hintsDismissed":["c",1,"a"]})"))),
        WriteResult::saved);
    EXPECT_TRUE(OnboardingService::tourSeen());
    EXPECT_EQ(prefs().getStringList("onboarding_hints_dismissed_v1"), (QStringList { "a", "b", "c" }));
    EXPECT_EQ(json::dump(OnboardingService::toJson()), R"({"tourSeen":true,"hintsDismissed":["a","b","c"]})");

    prefs().clear();
    // The string "true" does not count as a boolean, and a list without any usable hint leaves the
    // key uncreated.
    EXPECT_EQ(OnboardingService::fromJson(*json::parse(QByteArray(R"({"tourSeen":"true","hintsDismissed":[1,2]})"))), WriteResult::saved);
    EXPECT_FALSE(OnboardingService::tourSeen());
    EXPECT_FALSE(prefs().contains("onboarding_hints_dismissed_v1"));
    EXPECT_EQ(OnboardingService::fromJson(*json::parse(QByteArray(R"({"tourSeen":true})"))), WriteResult::saved);
    EXPECT_TRUE(OnboardingService::tourSeen());
}

TEST_F(OnboardingServiceTest, WriteFailureIsReported)
{
    prefs().setFailWrites(true);
    EXPECT_EQ(OnboardingService::markTourSeen(), WriteResult::failed);
    EXPECT_EQ(OnboardingService::dismissHint(QStringLiteral("x")), WriteResult::failed);
}

} // namespace
