/*
 * Checks which sections the panel shows for each way of opening it, how they are grouped, and from
 * what width the groups stand side by side. Both rules are plain functions of their arguments, so
 * no fixture or match data is needed.
 */
#include "logic/stats/analysis/PanelComposition.h"

#include <gtest/gtest.h>

namespace {

using S = PanelSection;
using Groups = std::vector<std::vector<PanelSection>>;

// Mode is filled by position, so the parameters must keep the order of its members: two swapped
// bools would still compile.
PanelComposition::Mode mode(bool aggregate, bool result, bool image, std::optional<int> set, bool rotation, bool maps)
{
    return PanelComposition::Mode{aggregate, result, image, set, rotation, maps};
}

TEST(PanelCompositionTest, SectionsForEachWayThePanelOpens)
{
    // Each inner list is one group. The comparison is exact, so the order of the groups and of the
    // sections within them counts.
    struct Case {
        const char* name;
        PanelComposition::Mode mode;
        Groups expected;
    };
    const Case cases[] = {
        {"screen, scored match with rotations and maps", mode(false, true, false, {}, true, true),
         {{S::scores, S::etn}, {S::rotation, S::targets}, {S::maps}}},
        {"image of the whole match: ETN first", mode(false, true, true, {}, true, false),
         {{S::etn, S::scores}, {S::rotation, S::targets}}},
        {"no score: ETN alone", mode(false, false, false, {}, false, false), {{S::etn}, {S::targets}}},
        {"image of one set: no scores even with a result", mode(false, true, true, 2, true, true),
         {{S::rotation, S::etn, S::targets}, {S::maps}}},
        {"image of one set without rotations", mode(false, true, true, 2, false, false), {{S::etn, S::targets}}},
        {"combined statistics", mode(true, true, false, {}, true, false),
         {{S::averages, S::targets, S::serveAttack}, {S::etn}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanelComposition::compose(c.mode), c.expected) << c.name;
}

TEST(PanelCompositionTest, SideBySideFromSixHundredAndNineHundred)
{
    // The limits come to 300 per group: 2 groups need 600, 3 need 900. A single group is refused
    // even at 2000.
    EXPECT_FALSE(PanelComposition::sideBySide(1, 2000));
    EXPECT_FALSE(PanelComposition::sideBySide(2, 599));
    EXPECT_TRUE(PanelComposition::sideBySide(2, 600));
    EXPECT_FALSE(PanelComposition::sideBySide(3, 899));
    EXPECT_TRUE(PanelComposition::sideBySide(3, 900));
    EXPECT_FALSE(PanelComposition::sideBySide(2, 400));  // the side column always stacks
}

} // namespace
