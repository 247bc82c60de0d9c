/*
 * Phase words are matched exactly, capitals included, so "pesi" gets the same label outline as an
 * unknown or empty phase, while "Pesi" gets the dumbbell.
 */
#include "logic/training/PhaseIcon.h"

#include <gtest/gtest.h>

TEST(PhaseIconTest, EachPhaseWordHasItsIconAndAnyOtherTextATag)
{
    const struct {
        const char* phase;
        AppIconKind icon;
    } cases[] = {
        { "Riscaldamento", AppIconKind::flame },
        { "Allungamento", AppIconKind::selfImprovement },
        { "Stretching", AppIconKind::selfImprovement },
        { "Tecnico", AppIconKind::volleyball },
        { "Fisico", AppIconKind::runner },
        { "Tattica", AppIconKind::schema },
        { "Gioco", AppIconKind::people },
        { "Pesi", AppIconKind::dumbbell },
        { "pesi", AppIconKind::labelOutline },
        { "Mobilità", AppIconKind::labelOutline },
        { "", AppIconKind::labelOutline },
    };
    // The words are decoded as UTF-8 so that the accented letter in "Mobilità" arrives intact.
    for (const auto& c : cases)
        EXPECT_EQ(PhaseIcon::of(QString::fromUtf8(c.phase)), c.icon) << c.phase;
}
