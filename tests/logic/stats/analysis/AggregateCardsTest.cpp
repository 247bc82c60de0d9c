/*
 * Checks the figures of the combined statistics: when that mode applies, the six average tiles,
 * and the serve and attack shares. The tests pass players, match and set counts and the texts of
 * the adopted language, then compare finished strings, so rounding and the dash for a missing
 * figure are tested too. Apart from the case without attacks, the averages and shares rest on one
 * fixed list of actions. Changing an action there means working out the expected quotients and
 * percentages again.
 */
#include "logic/stats/analysis/AggregateCards.h"

#include "l10n/AppLocale.h"
#include "logic/stats/analysis/AnalysisFixtureMatch.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using analysisfixture::MatchBuilder;
using S = Skill;
using E = Evaluation;

class AggregateCardsTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        AppLocale::adopt(QStringLiteral("en"));
    }

    // Points: 3 aces, 2 kills, 2 block points = 7. Errors: 1 serve, 1 reception,
    // 2 attack, 1 block = 5. Serves 8, attacks 5.
    static std::vector<Player> players()
    {
        // The four plus serves and the slash attack are neutral: they raise the totals to 8 serves
        // and 5 attacks but add neither a point nor an error. The set ids given here do not affect
        // the per-set tiles, which divide by the set count passed to averages.
        MatchBuilder b;
        for (int i = 0; i < 3; ++i)
            b.action(1, S::serve, E::perfect);
        b.action(1, S::serve, E::error);
        for (int i = 0; i < 4; ++i)
            b.action(2, S::serve, E::plus, 2);
        b.action(1, S::attack, E::perfect);
        b.action(2, S::attack, E::perfect, 3);
        b.action(2, S::attack, E::error);
        b.action(2, S::attack, E::error, 3);
        b.action(2, S::attack, E::slash);
        b.action(1, S::block, E::perfect);
        b.action(1, S::block, E::perfect, 5);
        b.action(1, S::block, E::error);
        b.action(1, S::reception, E::error);
        return b.match.players;
    }

    // Keeps only the value texts, in tile order, so that one comparison covers all six tiles and a
    // swapped pair fails as well.
    static std::vector<QString> values(const std::array<AverageTile, 6>& tiles)
    {
        std::vector<QString> out;
        for (const AverageTile& tile : tiles)
            out.push_back(tile.value);
        return out;
    }
};

TEST_F(AggregateCardsTest, AggregateModeNeedsAMatchCountOfOneOrMore)
{
    // A missing count and a count of 0 both leave the mode off; a single match is already enough
    // to turn it on.
    EXPECT_FALSE(AggregateCards::isAggregate(std::nullopt));
    EXPECT_FALSE(AggregateCards::isAggregate(0));
    EXPECT_TRUE(AggregateCards::isAggregate(1));
    EXPECT_TRUE(AggregateCards::isAggregate(12));
}

TEST_F(AggregateCardsTest, AveragesPerMatchAndPerSet)
{
    struct Case {
        int matches;
        std::optional<int> sets;
        std::vector<QString> expected;  // matches, sets, P/N, E/N, P/S, E/S
    };
    const Case cases[] = {
        // 7 points over 2 matches; the block error counts among the errors.
        {2, 7, {"2", "7", "3.5", "2.5", "1.0", "0.7"}},
        // A single match: the per-match tiles are the totals.
        {1, 3, {"1", "3", "7.0", "5.0", "2.3", "1.7"}},
        {3, 9, {"3", "9", "2.3", "1.7", "0.8", "0.6"}},
        // No stored sets: 0 sets and dashes per set.
        {2, std::nullopt, {"2", "0", "3.5", "2.5", "–", "–"}},
        {2, 0, {"2", "0", "3.5", "2.5", "–", "–"}},
    };
    for (const Case& c : cases) {
        // With 2 matches and 7 sets the errors give 5 / 2 = 2.5 and 5 / 7 = 0.714, shown as 0.7. A
        // set count of 0 must give the same tiles as a missing one, without dividing by it.
        const auto tiles = AggregateCards::averages(players(), c.matches, c.sets, AppLocale::texts());
        EXPECT_EQ(values(tiles), c.expected) << c.matches;
    }
    const auto tiles = AggregateCards::averages(players(), 2, 7, AppLocale::texts());
    EXPECT_EQ(tiles[0].label, QStringLiteral("Matches"));
    EXPECT_EQ(tiles[3].label, QStringLiteral("Errors / match"));
    EXPECT_EQ(tiles[3].icon, AppIconKind::warning);
    EXPECT_EQ(tiles[3].color, AggregateCards::kErrorsColor);
    // Ten points over three matches.
    EXPECT_EQ(AggregateCards::quotientText(10, 3), QStringLiteral("3.3"));
}

TEST_F(AggregateCardsTest, ServeAndAttackShares)
{
    // Both shares divide by all serves, neutral ones included: 3 aces of 8 are 37.5% and 1 error
    // of 8 is 12.5%.
    const ServeAttackBlock serve = AggregateCards::block(players(), S::serve, AppLocale::texts());
    EXPECT_EQ(serve.title, QStringLiteral("Serve"));
    EXPECT_EQ(serve.totalText, QStringLiteral("8 total"));
    EXPECT_EQ(serve.firstLabel, QStringLiteral("Ace %"));
    EXPECT_EQ(serve.firstValue, QStringLiteral("37.5%"));
    EXPECT_EQ(serve.errorLabel, QStringLiteral("Error %"));
    EXPECT_EQ(serve.errorValue, QStringLiteral("12.5%"));

    const ServeAttackBlock attack = AggregateCards::block(players(), S::attack, AppLocale::texts());
    EXPECT_EQ(attack.firstLabel, QStringLiteral("Kill %"));
    EXPECT_EQ(attack.totalText, QStringLiteral("5 total"));
    EXPECT_EQ(attack.firstValue, QStringLiteral("40.0%"));
    EXPECT_EQ(attack.errorValue, QStringLiteral("40.0%"));

    // No attack at all: the total counts 0 and both figures are dashes.
    MatchBuilder b;
    b.action(1, S::serve, E::perfect);
    // With a total of 0 there is nothing to divide by, so the shares become dashes and not 0.0%.
    const ServeAttackBlock none = AggregateCards::block(b.match.players, S::attack, AppLocale::texts());
    EXPECT_EQ(none.totalText, QStringLiteral("0 total"));
    EXPECT_EQ(none.firstValue, QStringLiteral("–"));
    EXPECT_EQ(none.errorValue, QStringLiteral("–"));
    // The labels "Ace %" and "Kill %" are the same in every language.
    AppLocale::adopt(QStringLiteral("ja"));
    // The adopted language outlasts this call, but SetUp adopts English again before the next test
    // of this fixture.
    EXPECT_EQ(AggregateCards::block(players(), S::serve, AppLocale::texts()).firstLabel, QStringLiteral("Ace %"));
}

} // namespace
