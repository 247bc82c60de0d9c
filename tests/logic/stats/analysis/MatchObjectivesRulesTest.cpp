/*
 * Checks the rules behind the targets card: which targets apply, how an efficiency is worked out
 * and judged, and how targets and typed values are written and read. Most checks are tables of
 * inputs and expected results run through one loop. Verdicts use the exact percentage while texts
 * are rounded, so a row can show a value that looks met and still be missed. The rows test joins
 * these steps, from the counts through the percentage to the label, texts and verdict.
 */
#include "logic/stats/analysis/MatchObjectivesRules.h"

#include "l10n/AppLocale.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using K = ObjectiveKind;
using S = Skill;
using E = Evaluation;

// Team figures with given counts of perfect, error and other (plus) ratings.
TeamStats withCounts(std::initializer_list<std::tuple<S, int, int, int>> skills)
{
    // Skills that are not listed keep their initial counts, which lets a test ask for a skill
    // without actions. The plus ratings only enlarge the total: 7 perfect and 13 plus make 7 of
    // 20.
    TeamStats stats;
    for (const auto& [skill, perfect, error, other] : skills) {
        auto& row = stats.distributions[size_t(skillIndex(skill))];
        row[size_t(evaluationIndex(E::perfect))] = perfect;
        row[size_t(evaluationIndex(E::error))] = error;
        row[size_t(evaluationIndex(E::plus))] = other;
    }
    return stats;
}

// Takes the serve range first, then the minimums for reception and attack. The four arguments have
// the same type, so a swapped pair would still compile.
MatchObjectives targets(double serveMin, double serveMax, double reception, double attack)
{
    MatchObjectives out;
    out.serveEffMin = serveMin;
    out.serveEffMax = serveMax;
    out.receptionEffMin = reception;
    out.attackEffMin = attack;
    return out;
}

TEST(MatchObjectivesRulesTest, MatchOverTeamDefaultOverBuiltIn)
{
    const MatchObjectives own = targets(-5, 5, 40, 30);
    const MatchObjectives team = targets(-20, 0, 60, 45.5);
    const MatchObjectives builtIn = targets(-10, 10, 50, 35);
    struct Case {
        std::optional<MatchObjectives> own;
        std::optional<MatchObjectives> team;
        MatchObjectives expected;
    };
    const Case cases[] = {
        {own, team, own},
        {own, std::nullopt, own},
        {std::nullopt, team, team},
        {std::nullopt, std::nullopt, builtIn},
    };
    // The first set of targets present is taken whole, with no mixing of single fields. The index
    // in the message names the failing case.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(MatchObjectivesRules::effective(cases[i].own, cases[i].team), cases[i].expected) << i;
    // Ties the default-constructed targets to the built-in numbers, which the tests below rely on
    // when they pass an empty object.
    EXPECT_EQ(MatchObjectives{}, builtIn);
}

TEST(MatchObjectivesRulesTest, MetTestAtItsEdges)
{
    const MatchObjectives builtIn;
    struct Case {
        K kind;
        double percent;
        MatchObjectives targets;
        bool met;
    };
    const Case cases[] = {
        {K::serve, 0.0, builtIn, true},      // no serve at all still meets -10..10
        {K::serve, -10.0, builtIn, true},    // both ends of the range count
        {K::serve, 10.0, builtIn, true},
        {K::serve, 10.01, builtIn, false},
        {K::serve, -10.5, builtIn, false},
        {K::reception, 0.0, builtIn, false}, // no reception misses 50
        {K::reception, 50.0, builtIn, true},
        {K::attack, 34.96, builtIn, false},  // shows 35.0% but misses 35
        {K::attack, 35.0, builtIn, true},
        // Targets are taken as typed, even a minimum above the maximum.
        {K::serve, 0.0, targets(20, -20, 50, 35), false},
        {K::attack, 120.0, targets(-10, 10, 50, 150), false},
    };
    // Serve has to lie within a range, both ends included, while reception and attack only need to
    // reach a minimum. With a range from 20 down to -20 no value can pass, so 0 fails.
    for (const Case& c : cases)
        EXPECT_EQ(MatchObjectivesRules::met(c.kind, c.percent, c.targets), c.met)
            << int(c.kind) << " at " << c.percent;
}

TEST(MatchObjectivesRulesTest, EfficiencyComesFromTheCountsExactly)
{
    // 7 kills of 20 attacks: exactly 35, which meets 35.
    const TeamStats stats = withCounts({{S::attack, 7, 0, 13}, {S::reception, 1, 2, 5}});
    // Efficiency is perfect minus errors over all ratings of the skill. The comparison is exact on
    // purpose, because a result a hair below 35 would miss a target of 35.
    EXPECT_EQ(MatchObjectivesRules::efficiencyPercent(stats, S::attack), 35.0);
    // One perfect and two errors of eight give (1 - 2) / 8 = -12.5%, so the result may be
    // negative.
    EXPECT_EQ(MatchObjectivesRules::efficiencyPercent(stats, S::reception), -12.5);
    // A skill without actions gives 0 and not the undefined result of 0 / 0.
    EXPECT_EQ(MatchObjectivesRules::efficiencyPercent(stats, S::serve), 0.0);
}

TEST(MatchObjectivesRulesTest, TargetTexts)
{
    struct Case {
        MatchObjectives targets;
        const char* serve;
        const char* reception;
        const char* attack;
    };
    const Case cases[] = {
        {MatchObjectives{}, "-10% / +10%", "≥ 50%", "≥ 35%"},
        {targets(-12.5, 7.25, 35.5, 0), "-12.5% / +7.3%", "≥ 35.5%", "≥ 0%"},
        // A negative maximum keeps its own sign only.
        {targets(-20, -5, -3, 100), "-20% / -5%", "≥ -3%", "≥ 100%"},
        {targets(0, 0, 12.96, 12.04), "0% / +0%", "≥ 13%", "≥ 12%"},
    };
    for (const Case& c : cases) {
        // Texts keep at most one decimal and drop it when it is zero: 7.25 becomes 7.3, and 12.96
        // becomes 13. The serve maximum gets a plus sign unless it is negative, so 0 reads +0%.
        // The expected strings are decoded as UTF-8 because of the ≥ sign.
        EXPECT_EQ(MatchObjectivesRules::targetText(K::serve, c.targets), QString::fromUtf8(c.serve));
        EXPECT_EQ(MatchObjectivesRules::targetText(K::reception, c.targets), QString::fromUtf8(c.reception));
        EXPECT_EQ(MatchObjectivesRules::targetText(K::attack, c.targets), QString::fromUtf8(c.attack));
    }
}

// A suite of its own, since GoogleTest does not allow TEST and TEST_F to share a suite name. The
// rows need the adopted texts, which the plain tests do without.
class MatchObjectivesRowsTest : public VkTest {};

TEST_F(MatchObjectivesRowsTest, RowsInOrderWithValuesAndVerdicts)
{
    AppLocale::adopt(QStringLiteral("en"));
    // Serve 2 aces 3 errors of 10 (-10.0 %, met); reception 1 of 8 with 2 errors
    // (-12.5 %, missed); attack 8749 - 0 of 25000 (34.996 %, shows 35.0% and misses).
    const TeamStats stats = withCounts({{S::serve, 2, 3, 5}, {S::reception, 1, 2, 5}, {S::attack, 8749, 0, 16251}});
    const std::vector<ObjectiveRow> rows = MatchObjectivesRules::rows(stats, MatchObjectives{}, AppLocale::texts());
    // The rows are read by index below, so their number is checked first.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, QStringLiteral("Eff(S)"));
    EXPECT_EQ(rows[0].description, QStringLiteral("Serve Efficiency"));
    EXPECT_EQ(rows[0].valueText, QStringLiteral("-10.0%"));
    EXPECT_TRUE(rows[0].met);
    EXPECT_EQ(rows[1].label, QStringLiteral("Eff(R)"));
    EXPECT_EQ(rows[1].valueText, QStringLiteral("-12.5%"));
    EXPECT_FALSE(rows[1].met);
    EXPECT_EQ(rows[2].label, QStringLiteral("Eff(A)"));
    EXPECT_EQ(rows[2].valueText, QStringLiteral("35.0%"));
    EXPECT_EQ(rows[2].targetText, QStringLiteral("≥ 35%"));
    EXPECT_FALSE(rows[2].met);
}

TEST(MatchObjectivesRulesTest, EditorFieldsStartRoundedAndReadOnlyAPointDecimal)
{
    // The editor shows whole numbers, with halves rounded away from zero. A small negative value
    // must read 0, without a minus sign.
    EXPECT_EQ(MatchObjectivesRules::editorText(12.5), QStringLiteral("13"));
    EXPECT_EQ(MatchObjectivesRules::editorText(-12.5), QStringLiteral("-13"));
    EXPECT_EQ(MatchObjectivesRules::editorText(35), QStringLiteral("35"));
    EXPECT_EQ(MatchObjectivesRules::editorText(-0.4), QStringLiteral("0"));

    struct Case {
        const char* typed;
        double expected;
    };
    // The fallback is the exact value the editor opened with, not the rounded 13 it displays.
    const double openedWith = 12.5;
    const Case cases[] = {
        {"13", 13},        // confirming the rounded start value stores it
        {"12,5", openedWith},  // a comma is no decimal point here
        {"12,", openedWith},
        {"12.5", 12.5},
        {" -7 ", -7},
        {"+40", 40},
        {"", openedWith},  // empty or unreadable keeps the value the editor opened with
        {"abc", openedWith},
        {"1,2,3", openedWith},
        {"1.2.3", openedWith},
        {"12a", openedWith},
        {"-", openedWith},
    };
    // The whole text has to be a number, so 12a is rejected and not read as 12. Spaces around it
    // and a leading plus sign are accepted.
    for (const Case& c : cases)
        EXPECT_EQ(MatchObjectivesRules::fieldValue(QString::fromUtf8(c.typed), openedWith), c.expected) << c.typed;
}

} // namespace
