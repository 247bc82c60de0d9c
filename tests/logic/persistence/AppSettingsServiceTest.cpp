/*
 * Checks that the language choice and the two scouting switches go out as one JSON block and come
 * back in, with each entry judged on its own. The locale is reset before and after each test, so a
 * language chosen in one does not carry over to the next.
 */
#include "logic/persistence/AppSettingsService.h"

#include "l10n/AppLocale.h"
#include "logic/persistence/ScoutingSettingsService.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

namespace {

class AppSettingsServiceTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        AppLocale::reset();
    }
    void TearDown() override
    {
        AppLocale::reset();
        VkTest::TearDown();
    }
    // The text must be valid JSON, since the parse result is dereferenced at once.
    static WriteResult apply(const char* text) { return AppSettingsService::fromJson(*json::parse(QByteArray(text))); }
};

TEST_F(AppSettingsServiceTest, BlockReflectsTheChoices)
{
    EXPECT_EQ(json::dump(AppSettingsService::toJson()),
        R"({"language":"auto","scoutingMatrixInput":false,"scoutingTrajectoryFirst":false})");
    AppLocale::select(QStringLiteral("de"));
    EXPECT_EQ(ScoutingSettingsService::setTrajectoryFirst(true), WriteResult::saved);
    EXPECT_EQ(json::dump(AppSettingsService::toJson()),
        R"({"language":"de","scoutingMatrixInput":false,"scoutingTrajectoryFirst":true})");
}

TEST_F(AppSettingsServiceTest, ImportAppliesOnlyWhatItUnderstands)
{
    // The text "yes" is no boolean, so trajectoryFirst stays false, while the other two entries
    // are applied and the call still reports saved.
    EXPECT_EQ(
        apply(R"({"language":"ja","scoutingMatrixInput":true,"scoutingTrajectoryFirst":"yes"})"), WriteResult::saved);
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("ja"));
    EXPECT_TRUE(ScoutingSettingsService::matrixInput());
    EXPECT_FALSE(ScoutingSettingsService::trajectoryFirst());

    // A language that is not accepted leaves the earlier choice, ja, in place instead of falling
    // back to automatic.
    apply(R"({"language":"pt"})");
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("ja"));
    apply(R"({"language":"JA"})");
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("ja"));
    apply(R"({"language":7})");
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("ja"));
    // Automatic is kept as the absence of a choice, so importing it removes the app_language key
    // instead of storing a word.
    apply(R"({"language":"auto"})");
    EXPECT_FALSE(AppLocale::selected().has_value());
    EXPECT_FALSE(prefs().contains("app_language"));
}

} // namespace
