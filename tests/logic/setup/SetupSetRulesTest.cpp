/*
 * Checks how the texts of the form rows become saved sets and how those sets are judged. buildSets
 * reads the rows and decides which to keep, numbering them by row. validate takes such sets with
 * the friendly and live flags and returns the message of the first problem, or nothing. The
 * messages are then turned into text through the language catalog.
 */
#include "logic/setup/SetupSetRules.h"

#include <gtest/gtest.h>

namespace {

std::vector<SetupRow> rowsOf(std::initializer_list<SetupRow> rows)
{
    return rows;
}

// Leaving out the notes means no note at all, which is how a blank note has to come back from
// buildSets.
MatchSet set(int number, int home, int away, std::optional<QString> notes = std::nullopt)
{
    return MatchSet { number, home, away, std::move(notes) };
}

TEST(SetupSetRulesTest, KeepsTheFirstFiveRowsAndLaterRowsWithPointsOrANote)
{
    const auto rows = rowsOf({ { "25", "20", "" }, { "0", "0", "" }, { "", "x", "  " }, { "0", "0", "" },
        { "0", "0", "" }, { "0", "0", "" }, { "15", "12", "" }, { "0", "0", " tie-break " } });
    // Eight rows give seven sets. Rows 2 to 5 stay because of their position, row 7 because of its
    // points and row 8 because of its note alone.
    const auto sets = SetupSetRules::buildSets(rows);
    ASSERT_EQ(sets.size(), 7u);
    EXPECT_EQ(sets[0], set(1, 25, 20));
    EXPECT_EQ(sets[2], set(3, 0, 0)); // unreadable texts count as 0, a blank note is no note
    EXPECT_EQ(sets[4], set(5, 0, 0));
    // The sixth row (0-0, no note) is dropped; the next rows keep their numbers.
    EXPECT_EQ(sets[5], set(7, 15, 12));
    // Index 6 holds set 8, since the dropped row leaves a gap in the numbers. The note is trimmed.
    EXPECT_EQ(sets[6], set(8, 0, 0, QStringLiteral("tie-break")));
}

// One row of the table below. The name is only printed on failure: it has spaces, which GoogleTest
// does not allow in test names, so the tests are named by index.
struct ValidationCase {
    const char* name;
    std::vector<MatchSet> sets;
    bool friendly;
    bool live;
    std::optional<SetupMessage> expected;
};

class SetupValidationTest : public ::testing::TestWithParam<ValidationCase> { };

TEST_P(SetupValidationTest, GivesTheMessageOfTheFirstProblem)
{
    const ValidationCase& c = GetParam();
    EXPECT_EQ(SetupSetRules::validate(c.sets, c.friendly, c.live), c.expected) << c.name;
}

const SetupMessage kMoreSets { SetupMessageKey::moreSets };

// Sets 1 to 4 need 25 points and the fifth 15. At the target the lead must be at least two, so
// 25-24 fails; beyond it exactly two, so 28-25 fails. Unplayed 0-0 sets may follow a decided
// match, but a fourth played set after three wins may not. In a live match the last played set is
// let off while it is still running, as with 12-8, even if a 0-0 set follows; at 29-25 it is over
// and gets checked.
INSTANTIATE_TEST_SUITE_P(Cases, SetupValidationTest,
    ::testing::Values(ValidationCase { "three won sets and two unplayed rows",
                          { set(1, 25, 20), set(2, 25, 22), set(3, 25, 18), set(4, 0, 0), set(5, 0, 0) }, false, false,
                          std::nullopt },
        ValidationCase { "below the target", { set(1, 25, 20), set(2, 20, 18) }, false, false,
            SetupMessage { SetupMessageKey::minScore, 2, 25 } },
        ValidationCase { "fifth set below fifteen",
            { set(1, 25, 20), set(2, 20, 25), set(3, 25, 20), set(4, 20, 25), set(5, 14, 10) }, false, false,
            SetupMessage { SetupMessageKey::minScore, 5, 15 } },
        ValidationCase {
            "won at the target by one", { set(1, 25, 24) }, false, false, SetupMessage { SetupMessageKey::lead2, 1 } },
        ValidationCase { "beyond the target by three", { set(1, 28, 25) }, false, false,
            SetupMessage { SetupMessageKey::leadBeyond, 1, 25 } },
        ValidationCase { "a set after the decided match",
            { set(1, 25, 20), set(2, 25, 20), set(3, 25, 20), set(4, 25, 20) }, false, false,
            SetupMessage { SetupMessageKey::afterEnd } },
        ValidationCase { "a sixth kept set of an official match",
            { set(1, 25, 20), set(2, 25, 22), set(3, 25, 18), set(4, 0, 0), set(5, 0, 0),
                set(6, 0, 0, QStringLiteral("note")) },
            false, false, kMoreSets },
        ValidationCase { "friendly scores are free", { set(1, 5, 0), set(2, 35, 20) }, true, false, std::nullopt },
        ValidationCase { "friendly with seven sets",
            { set(1, 1, 0), set(2, 1, 0), set(3, 1, 0), set(4, 1, 0), set(5, 1, 0), set(6, 1, 0), set(7, 15, 12) },
            true, false, std::nullopt },
        // A live match edited mid-set: the running set is not over, the finished ones are checked.
        ValidationCase {
            "live, running set left out", { set(1, 25, 20), set(2, 12, 8), set(3, 0, 0) }, false, true, std::nullopt },
        ValidationCase { "live, first set running", { set(1, 3, 1) }, false, true, std::nullopt },
        ValidationCase { "live, a finished set is still checked", { set(1, 25, 24), set(2, 12, 8) }, false, true,
            SetupMessage { SetupMessageKey::lead2, 1 } },
        ValidationCase { "live, an ended last set is checked", { set(1, 25, 20), set(2, 29, 25) }, false, true,
            SetupMessage { SetupMessageKey::leadBeyond, 2, 25 } },
        ValidationCase { "live, running fifth set",
            { set(1, 25, 20), set(2, 20, 25), set(3, 25, 20), set(4, 20, 25), set(5, 9, 7) }, false, true,
            std::nullopt },
        ValidationCase { "not live, the same partial set is refused", { set(1, 25, 20), set(2, 12, 8) }, false, false,
            SetupMessage { SetupMessageKey::minScore, 2, 25 } }),
    [](const ::testing::TestParamInfo<ValidationCase>& info) { return "case" + std::to_string(info.index); });

TEST(SetupSetRulesTest, MessagesSpeakTheCatalogTexts)
{
    // Asks for English by name, so the expected texts do not depend on the system language.
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    EXPECT_EQ((SetupMessage { SetupMessageKey::minScore, 2, 25 }.text(en)),
        QStringLiteral("In Set 2 the minimum score was not reached (25)!"));
    EXPECT_EQ((SetupMessage { SetupMessageKey::leadBeyond, 1, 25 }.text(en)),
        QStringLiteral("In Set 1 beyond 25 the lead must be exactly 2!"));
    // The fields after the key are set, target and player number. This message uses only the last,
    // so the first two are 0.
    EXPECT_EQ((SetupMessage { SetupMessageKey::numberTaken, 0, 0, 7 }.text(en)),
        QStringLiteral("Number 7 is already taken!"));
}

} // namespace
