/*
 * Checks the rows of the rotation card: points lost and won in each rotation, the bar lengths, the
 * balance with its colour, and the choice between setter positions and rotation numbers as labels.
 * The fixture records lineups and rallies, and the card replays them, moving on one rotation at
 * each side-out. Asking for a set number gives that set, while no number gives the sum over the
 * sets with data. Tests add further sets to the same match when they need a special lineup.
 */
#include "logic/stats/analysis/MatchRotationCard.h"

#include "l10n/AppLocale.h"
#include "logic/stats/analysis/AnalysisFixtureMatch.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using analysisfixture::kBench;
using analysisfixture::kSetter;
using analysisfixture::MatchBuilder;

// One expected row. Bar fractions are relative to the largest count on either side of any row in
// the view, so at least one bar reaches 1.0.
struct RowExpectation {
    int rotation;
    const char* label;
    int them;
    int us;
    double themFraction;
    double usFraction;
    const char* balance;
    QRgb color;
};

class MatchRotationCardTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        AppLocale::adopt(QStringLiteral("en"));
        // Set 1, serving first: lost, won by side-out (rotation 0), then won, lost,
        // won by side-out (rotation 1). Set 2, receiving: three rallies lost.
        b.lineup(1, true);
        b.rallies(1, "LWWLW");
        b.lineup(2, false);
        b.rallies(2, "LLL");
    }

    static void expectRows(const RotationCardFigures& figures, const std::vector<RowExpectation>& expected)
    {
        // The assertion only leaves this helper, not the calling test, but that is enough to keep
        // the loop from reading past the rows.
        ASSERT_EQ(figures.rows.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const RotationRow& row = figures.rows[i];
            const RowExpectation& e = expected[i];
            EXPECT_EQ(row.rotation, e.rotation) << i;
            EXPECT_EQ(row.label, QString::fromUtf8(e.label)) << i;
            EXPECT_EQ(row.them, e.them) << i;
            EXPECT_EQ(row.us, e.us) << i;
            EXPECT_DOUBLE_EQ(row.themFraction, e.themFraction) << i;
            EXPECT_DOUBLE_EQ(row.usFraction, e.usFraction) << i;
            EXPECT_EQ(row.balanceText, QString::fromUtf8(e.balance)) << i;
            EXPECT_EQ(row.balanceColor, e.color) << i;
        }
    }

    MatchBuilder b;
    static constexpr QRgb kGreen = MatchRotationCard::kPositive;
    static constexpr QRgb kGrey = MatchRotationCard::kEven;
    static constexpr QRgb kRed = MatchRotationCard::kNegative;
};

TEST_F(MatchRotationCardTest, OneSetWithASetterReadsSetterPositions)
{
    const RotationCardFigures figures = MatchRotationCard::figures(b.match, 1, AppLocale::texts());
    // The setter starts in zone 1 and moves to zone 6 after the first side-out.
    expectRows(figures, {{0, "P1", 1, 1, 0.5, 0.5, "0", kGrey}, {1, "P6", 1, 2, 0.5, 1.0, "+1", kGreen}});
    EXPECT_TRUE(figures.setterNote);
    // The list of sets covers the whole match even though the figures are for set 1.
    EXPECT_EQ(figures.sets, (std::vector<int>{1, 2}));
}

TEST_F(MatchRotationCardTest, MatchTotalUsesRotationNumbersEvenWithASetter)
{
    const RotationCardFigures figures = MatchRotationCard::figures(b.match, std::nullopt, AppLocale::texts());
    // Rotation 0 adds 1 and 3 lost points to 4, the largest count, so its single won point gives a
    // bar of 0.25. Set 2 never leaves rotation 0, so rotation 1 comes from set 1 alone.
    expectRows(figures, {{0, "Rotation 1", 4, 1, 1.0, 0.25, "-3", kRed}, {1, "Rotation 2", 1, 2, 0.25, 0.5, "+1", kGreen}});
    EXPECT_FALSE(figures.setterNote);
}

TEST_F(MatchRotationCardTest, ASetLostThroughoutHasOnlyTheRedBarAtFullLength)
{
    const RotationCardFigures figures = MatchRotationCard::figures(b.match, 2, AppLocale::texts());
    // Three lost rallies are also the largest count, so 3 / 3 fills the bar and the balance is 0 -
    // 3.
    expectRows(figures, {{0, "P1", 3, 0, 1.0, 0.0, "-3", kRed}});
}

TEST_F(MatchRotationCardTest, SetterLeftOnTheBenchGivesGenericLabelsAndNote)
{
    Lineup& third = b.lineup(3, true);
    // The substitution takes the setter off the court. The reference points into the match's
    // vector of lineups, so it must be used before another lineup is added.
    ASSERT_TRUE(third.substitute(kSetter, kBench, 0));
    b.rallies(3, "WL");
    const RotationCardFigures figures = MatchRotationCard::figures(b.match, 3, AppLocale::texts());
    // The first point is won on the team's own serve, which causes no rotation, so both rallies
    // fall into rotation 0.
    expectRows(figures, {{0, "Rotation 1", 1, 1, 1.0, 1.0, "0", kGrey}});
    EXPECT_FALSE(figures.setterNote);
}

TEST_F(MatchRotationCardTest, LabelsFollowTheManualRotation)
{
    // A corrected lineup: its rallies are played from rotation 2 on, where the
    // setter who started in zone 1 stands in zone 5.
    Lineup& fourth = b.lineup(4, true);
    fourth.manualRotation = 2;
    b.rallies(4, "W");
    const RotationCardFigures figures = MatchRotationCard::figures(b.match, 4, AppLocale::texts());
    // Only rotations with rallies get a row, so the list starts at index 2. The setter goes from
    // zone 1 to 6 and then to 5.
    expectRows(figures, {{2, "P5", 0, 1, 0.0, 1.0, "+1", kGreen}});
    // The note follows rotation 0, where the setter is on court too.
    EXPECT_TRUE(figures.setterNote);
}

TEST_F(MatchRotationCardTest, ViewsWithoutRalliesAndMatchesWithoutLineups)
{
    // A set with a lineup but no rally is not offered; a set without lineup neither.
    b.lineup(5, true);
    b.rallies(6, "WWW");
    EXPECT_EQ(MatchRotationCard::sets(b.match), (std::vector<int>{1, 2}));
    // Asking for a set that is not offered gives empty figures, whether the rallies or the lineup
    // are missing.
    EXPECT_TRUE(MatchRotationCard::figures(b.match, 5, AppLocale::texts()).isEmpty());
    EXPECT_TRUE(MatchRotationCard::figures(b.match, 6, AppLocale::texts()).isEmpty());
    EXPECT_TRUE(MatchRotationCard::hasData(b.match));

    MatchBuilder noLineups;
    noLineups.rallies(1, "WLW");
    // Rallies alone are not enough: without a lineup they cannot be assigned to a rotation.
    EXPECT_FALSE(MatchRotationCard::hasData(noLineups.match));
}

TEST_F(MatchRotationCardTest, LabelsAreInTheGivenLanguage)
{
    AppLocale::adopt(QStringLiteral("it"));
    const RotationCardFigures figures = MatchRotationCard::figures(b.match, std::nullopt, AppLocale::texts());
    ASSERT_EQ(figures.rows.size(), 2u);
    EXPECT_EQ(figures.rows[0].label, QStringLiteral("Giro 1"));
    EXPECT_EQ(figures.rows[1].label, QStringLiteral("Giro 2"));
    // Setter positions read the same in every language.
    EXPECT_EQ(MatchRotationCard::figures(b.match, 1, AppLocale::texts()).rows[1].label, QStringLiteral("P6"));
}

} // namespace
