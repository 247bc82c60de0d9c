/*
 * Runs lists of set scores through MatchScoreRules::check and compares the first reported problem,
 * if there is one, with a table. A table row passes from plain number pairs through setsOf into
 * numbered sets, and both the result and the expected value go through describe, so a failure
 * prints words instead of raw numbers. Each row is checked a second time with its pairs swapped
 * and must give the same answer. A second test feeds in the limits of int.
 */
#include "logic/rules/MatchScoreRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Scores = std::vector<std::pair<int, int>>;

// The position in the list becomes the set number, counted from 1. It is taken from the size
// before the row is added, so the first pair gets set 1. Empty 0-0 rows are kept, because dropping
// them would shift the later sets to other numbers and so to other targets.
std::vector<MatchSet> setsOf(const Scores& scores)
{
    std::vector<MatchSet> sets;
    for (const auto& [first, second] : scores)
        sets.push_back(MatchSet{int(sets.size()) + 1, first, second, std::nullopt});
    return sets;
}

std::string describe(const std::optional<ScoreCheck>& check)
{
    if (!check)
        return "valid";
    // Indexed by the numeric value of the problem, so the entries must stand in the order of the
    // ScoreProblem enumerators. A new enumerator needs its name here, otherwise the lookup reads
    // past the end of the array.
    static const char* names[] = {"afterEnd", "minScore", "lead2", "leadBeyond"};
    return std::string(names[int(check->problem)]) + " set " + std::to_string(check->set) + " target "
           + std::to_string(check->target);
}

TEST(MatchScoreRulesTest, OfficialMatchesOfEveryShape)
{
    using P = ScoreProblem;
    struct Case {
        const char* name;
        Scores scores;
        // An empty value means that check finds nothing to report. Otherwise the problem, the set
        // number and the target must all match; afterEnd concerns the match as a whole and carries
        // 0 for both numbers.
        std::optional<ScoreCheck> expected;
    };
    // Rows one to four have the target 25, the fifth has 15. A higher score below the target is
    // minScore, as with 20-18. Exactly at the target a lead under two is lead2, as with 25-24.
    // Above the target the lead must be exactly two: 26-24 passes, while 27-24 is leadBeyond
    // because play would have stopped at 26-24, and so is 26-26.
    const std::vector<Case> cases = {
        // Complete matches.
        {"three sets", {{25, 20}, {25, 18}, {25, 23}}, std::nullopt},
        {"four sets, home-first order", {{20, 25}, {25, 22}, {18, 25}, {23, 25}}, std::nullopt},
        {"five sets", {{25, 20}, {20, 25}, {25, 23}, {22, 25}, {15, 13}}, std::nullopt},
        {"five sets, fifth at deuce", {{25, 20}, {20, 25}, {25, 23}, {22, 25}, {21, 23}}, std::nullopt},
        {"unplayed rows after a three-set match", {{25, 20}, {25, 18}, {25, 23}, {0, 0}, {0, 0}}, std::nullopt},
        // Short: a match still being entered or abandoned is not checked for a winner.
        {"no sets", {}, std::nullopt},
        {"only empty rows", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, std::nullopt},
        {"one set", {{25, 20}}, std::nullopt},
        {"two sets each", {{25, 20}, {20, 25}, {25, 23}, {22, 25}}, std::nullopt},
        {"an empty row between played sets", {{25, 20}, {0, 0}, {25, 20}, {25, 20}}, std::nullopt},
        {"25-0 sets either way", {{25, 0}, {0, 25}, {25, 0}}, std::nullopt},
        // Deuce.
        {"26-24", {{26, 24}}, std::nullopt},
        {"30-28", {{28, 30}}, std::nullopt},
        {"25-24", {{25, 24}}, ScoreCheck{P::lead2, 1, 25}},
        {"25-25", {{25, 25}}, ScoreCheck{P::lead2, 1, 25}},
        {"27-24", {{27, 24}}, ScoreCheck{P::leadBeyond, 1, 25}},
        {"26-26", {{26, 26}}, ScoreCheck{P::leadBeyond, 1, 25}},
        {"fifth set 15-14", {{25, 20}, {20, 25}, {25, 23}, {22, 25}, {15, 14}}, ScoreCheck{P::lead2, 5, 15}},
        {"fifth set 18-15", {{25, 20}, {20, 25}, {25, 23}, {22, 25}, {18, 15}}, ScoreCheck{P::leadBeyond, 5, 15}},
        // Below the target.
        {"20-18 in set 2", {{25, 20}, {20, 18}}, ScoreCheck{P::minScore, 2, 25}},
        {"two sets of 20-20", {{20, 20}, {20, 20}}, ScoreCheck{P::minScore, 1, 25}},
        {"fifth set 14-12", {{25, 20}, {20, 25}, {25, 23}, {22, 25}, {14, 12}}, ScoreCheck{P::minScore, 5, 15}},
        {"a fourth set to 15 is short", {{25, 20}, {20, 25}, {25, 23}, {15, 13}}, ScoreCheck{P::minScore, 4, 25}},
        {"the target goes by position, not by played sets", {{25, 20}, {0, 0}, {25, 20}, {20, 25}, {15, 10}},
         std::nullopt},
        {"a set to 25 in fifth position", {{25, 20}, {20, 25}, {0, 0}, {25, 20}, {20, 25}},
         ScoreCheck{P::leadBeyond, 5, 15}},
        // Decided early.
        {"a fourth set after 3-0", {{25, 20}, {25, 18}, {25, 23}, {25, 10}}, ScoreCheck{P::afterEnd, 0, 0}},
        {"a fifth set after 3-1", {{25, 20}, {20, 25}, {25, 23}, {25, 22}, {15, 10}},
         ScoreCheck{P::afterEnd, 0, 0}},
        {"after the end beats the set's own fault", {{20, 25}, {22, 25}, {23, 25}, {3, 1}},
         ScoreCheck{P::afterEnd, 0, 0}},
        {"a played set after empty rows after 3-0", {{25, 20}, {25, 18}, {25, 23}, {0, 0}, {25, 20}},
         ScoreCheck{P::afterEnd, 0, 0}},
        // The first problem wins, and a sixth row is never looked at.
        {"first problem in list order", {{25, 24}, {18, 20}}, ScoreCheck{P::lead2, 1, 25}},
        {"a sixth row is not examined", {{25, 20}, {20, 25}, {25, 23}, {22, 25}, {15, 13}, {3, 2}}, std::nullopt},
        {"a sixth row after an early end", {{25, 20}, {25, 18}, {25, 23}, {0, 0}, {0, 0}, {25, 20}}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(MatchScoreRules::check(setsOf(c.scores))), describe(c.expected)) << c.name;
        // Own-first and home-first lists are read alike: the whole match the other way round.
        Scores swapped = c.scores;
        // Bound by reference so that the swap changes the copy itself; c.scores stays as it was.
        for (auto& [first, second] : swapped)
            std::swap(first, second);
        EXPECT_EQ(describe(MatchScoreRules::check(setsOf(swapped))), describe(c.expected)) << c.name << ", swapped";
    }
}

TEST(MatchScoreRulesTest, ExtremeStoredNumbersGiveAProblemNotAnOverflow)
{
    const int big = std::numeric_limits<int>::max();
    // The lead here, the largest int minus the smallest, does not fit into an int, so it has to be
    // worked out in a wider type or without that subtraction.
    EXPECT_EQ(MatchScoreRules::check(setsOf({{big, std::numeric_limits<int>::min()}})),
              (ScoreCheck{ScoreProblem::leadBeyond, 1, 25}));
    // A lead of exactly two is still valid at the top of the range, so large numbers alone are no
    // problem.
    EXPECT_EQ(MatchScoreRules::check(setsOf({{big, big - 2}})), std::nullopt);
}

} // namespace
