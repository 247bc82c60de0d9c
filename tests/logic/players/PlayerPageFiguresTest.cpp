/*
 * Checks how a player's numbers become the text and colours of the player page and of the share
 * card. Most tests walk a table whose rows pair raw counts or ratios with the exact string and
 * colour expected, so a change in rounding, sign or palette shows up as a failing row. Page
 * figures come from free functions in playerpage, while the card gathers its figures, skills and
 * file name through PlayerShareCardContent. Labels that depend on language are read from the
 * Italian localization.
 */
#include "logic/players/PlayerPageFigures.h"

#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/players/PlayerShareCardPicture.h"
#include "models/TeamPlayer.h"

#include <gtest/gtest.h>

namespace {

using E = Evaluation;

// All actions go into the attack row, and neutral ones only enlarge the total. points and errors
// are set by hand to agree with the counts, since nothing here derives them.
PlayerMatchStat matchOf(int perfectAttacks, int errorAttacks, int others)
{
    PlayerMatchStat m;
    auto& attack = m.counts[size_t(skillIndex(Skill::attack))];
    attack[size_t(evaluationIndex(E::perfect))] = perfectAttacks;
    attack[size_t(evaluationIndex(E::error))] = errorAttacks;
    attack[size_t(evaluationIndex(E::neutral))] = others;
    m.points = perfectAttacks;
    m.errors = errorAttacks;
    return m;
}

TEST(PlayerPageFigures, OverallEfficiencyIsWrittenWithOneDecimalAndColouredBySign)
{
    struct Case {
        int actions, points, errors;
        const char* text;
        QRgb color;
    };
    // Efficiency is (points - errors) / actions: (10 - 13) / 30 = -10.0%, and (5 - 6) / 19 =
    // -5.26% is written -5.3%. Zero takes the green of positive values, and no actions count as
    // zero instead of dividing by 0.
    const Case cases[] = {
        { 30, 10, 13, "-10.0%", 0xFFF44336 },
        { 30, 0, 0, "0.0%", 0xFF388E3C },
        { 0, 0, 0, "0.0%", 0xFF388E3C },
        { 8, 2, 1, "12.5%", 0xFF388E3C },
        { 19, 5, 6, "-5.3%", 0xFFF44336 },
    };
    for (const Case& c : cases) {
        PlayerStatsData d;
        d.actionCount = c.actions;
        d.pointCount = c.points;
        d.errorCount = c.errors;
        const double e = playerpage::overallEfficiency(d);
        EXPECT_EQ(playerpage::percentText(e, 1), QString::fromUtf8(c.text)) << c.actions << " " << c.points;
        EXPECT_EQ(playerpage::overallEfficiencyColor(e), QColor::fromRgba(c.color)) << c.text;
    }
    EXPECT_EQ(playerpage::perMatch(19, 3), QStringLiteral("6.3"));
    EXPECT_EQ(playerpage::perMatch(6, 3), QStringLiteral("2.0"));
    // No matches give 0.0, not a division by zero.
    EXPECT_EQ(playerpage::perMatch(4, 0), QStringLiteral("0.0"));
}

TEST(PlayerPageFigures, PercentagesRoundHalvesAwayFromZero)
{
    struct Case {
        double ratio;
        int decimals;
        bool plus;
        const char* text;
    };
    // 0.125 has an exact binary form, so 12.5% is a true half and shows the rounding rule: 13 and
    // -13, not 12. The plus flag adds a sign to zero and positive values and leaves negative ones
    // with their minus.
    const Case cases[] = {
        { 0.125, 0, false, "13%" },
        { -0.125, 0, false, "-13%" },
        { 0.13, 0, true, "+13%" },
        { -0.08, 0, true, "-8%" },
        { 0.0, 1, true, "+0.0%" },
        { -0.0001, 1, true, "+0.0%" }, // rounds to zero: no minus sign in front of 0
        { 2.0 / 3, 1, false, "66.7%" },
        { -1.0, 1, true, "-100.0%" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(playerpage::percentText(c.ratio, c.decimals, c.plus), QString::fromUtf8(c.text)) << c.ratio;
}

TEST(PlayerPageFigures, ZoneCellsBlendFromLightToFullBySign)
{
    struct Case {
        double efficiency;
        QRgb color;
        const char* text;
    };
    // At 0.5 each channel is halfway between light and full green. The + 1 rounds an odd sum up:
    // (0xC0 + 0x3B + 1) / 2 = 252 / 2 = 126; the blue sum, 168, is even and needs none. Negative
    // values blend from a light red of their own, so -0.005 is already red and not a shade of the
    // light green used at 0.
    const Case cases[] = {
        { 0.0, 0xFFC0DD97, "0%" },
        { 1.0, 0xFF3B6D11, "100%" },
        { -1.0, 0xFFC0392B, "-100%" },
        { 0.5, qRgb((0xC0 + 0x3B + 1) / 2, (0xDD + 0x6D + 1) / 2, (0x97 + 0x11) / 2), "50%" },
        { -0.005, 0xFFF7C0C0, "-1%" }, // half a percent is rounded away from zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(playerpage::zoneCellColor(c.efficiency).rgb(), QColor::fromRgba(c.color).rgb()) << c.efficiency;
        EXPECT_EQ(playerpage::zonePercent(c.efficiency), QString::fromUtf8(c.text)) << c.efficiency;
    }
}

TEST(PlayerPageFigures, LegendMatchRowsAndDates)
{
    EXPECT_EQ(playerpage::ratingLegend(E::perfect, 12, 30), QStringLiteral("#  12  (40%)"));
    // 1 / 3 is 33.3%, shown without decimals.
    EXPECT_EQ(playerpage::ratingLegend(E::error, 1, 3), QStringLiteral("=  1  (33%)"));

    struct Case {
        PlayerMatchStat match;
        const char* text;
        QRgb color;
    };
    // Match efficiency is (points - errors) / actions: (5 - 2) / 12 = 25% and (0 - 3) / 4 = -75%.
    // Zero has a neutral grey here, unlike the overall figure. A match without actions shares that
    // grey but shows a dash, so it can be told from a real 0%.
    const Case cases[] = {
        { matchOf(5, 2, 5), "25%", 0xFF43A047 },
        { matchOf(1, 1, 2), "0%", 0xFF78909C },
        { matchOf(0, 3, 1), "-75%", 0xFFF44336 },
        { matchOf(0, 0, 0), "—", 0xFF78909C },
    };
    for (const Case& c : cases) {
        const playerpage::MatchEfficiency e = playerpage::matchEfficiency(c.match);
        EXPECT_EQ(e.text, QString::fromUtf8(c.text));
        EXPECT_EQ(e.color, QColor::fromRgba(c.color)) << c.text;
    }

    // 5 April tells the two orders apart: English puts the month first, while Italian and Japanese
    // both get the day first.
    const DateTime session = DateTime::fromParts(2025, 4, 5, 18, 0);
    EXPECT_EQ(playerpage::shortDate(session, QStringLiteral("en")), QStringLiteral("04/05/25"));
    EXPECT_EQ(playerpage::shortDate(session, QStringLiteral("it")), QStringLiteral("05/04/25"));
    EXPECT_EQ(playerpage::shortDate(session, QStringLiteral("ja")), QStringLiteral("05/04/25"));
}

TEST(PlayerPageFigures, HeaderBodyLineAndBmi)
{
    const AppLocalizations& t = lookupAppLocalizations(QStringLiteral("it"));
    struct Case {
        std::optional<double> weight, height, jump;
        std::optional<QString> size;
        const char* line;
        std::optional<QString> bmi;
    };
    // BMI is weight / height²: 80 / (1.80 × 1.80) = 24.69, written 24.7. A height of 0 still
    // appears in the line but yields no BMI, as does a missing weight or height. The jump is cut
    // to whole centimetres, 45.9 to 45, not rounded. Absent values leave no separator behind.
    const Case cases[] = {
        { 80, 1.80, std::nullopt, std::nullopt, "80.0 kg · 1.80 m", QStringLiteral("24.7") },
        { 80, 0, std::nullopt, std::nullopt, "80.0 kg · 0.00 m", std::nullopt },
        { std::nullopt, std::nullopt, 45.9, std::nullopt, "↑ 45 cm", std::nullopt },
        { 70, std::nullopt, 50, QStringLiteral("M"), "70.0 kg · ↑ 50 cm · taglia M", std::nullopt },
        { std::nullopt, std::nullopt, std::nullopt, std::nullopt, "", std::nullopt },
    };
    for (const Case& c : cases) {
        TeamPlayer p;
        p.weight = c.weight;
        p.height = c.height;
        p.jump = c.jump;
        p.size = c.size;
        EXPECT_EQ(playerpage::bodyLine(p, t), QString::fromUtf8(c.line));
        EXPECT_TRUE(playerpage::bmiText(p) == c.bmi) << c.line;
    }
}

TEST(PlayerPageFigures, AttendanceSummaryCountsEveryStatus)
{
    // Default entries count as present, so changing one of seven to malattia leaves 6 / 7 = 85.7%.
    std::vector<PlayerAttendanceEntry> entries(7);
    entries[3].status = AttendanceStatus::malattia;
    playerpage::AttendanceSummary s = playerpage::summarize(entries);
    EXPECT_EQ(s.sessions, 7);
    EXPECT_EQ(s.present, 6);
    EXPECT_EQ(s.absent, 0);
    EXPECT_EQ(s.injured, 0);
    EXPECT_EQ(s.sick, 1);
    EXPECT_EQ(s.rateText(), QStringLiteral("85.7%"));
    // An empty list has a rate of 0.0%, again without dividing by 0.
    EXPECT_EQ(playerpage::summarize({}).rateText(), QStringLiteral("0.0%"));
}

TEST(PlayerShareCard, FiguresSkillBarsAndFileName)
{
    const AppLocalizations& t = lookupAppLocalizations(QStringLiteral("it"));
    struct Case {
        int actions, points, errors;
        const char* text;
        QRgb color;
    };
    const Case cases[] = {
        { 10, 4, 1, "+30.0%", 0xFF43A047 },
        { 10, 1, 3, "-20.0%", 0xFFE53935 },
        { 0, 0, 0, "+0.0%", 0xFF43A047 },
    };
    TeamPlayer player;
    player.firstName = QStringLiteral("Zoë");
    player.lastName = QStringLiteral("O'Neil");
    for (const Case& c : cases) {
        PlayerStatsData d;
        d.actionCount = c.actions;
        d.pointCount = c.points;
        d.errorCount = c.errors;
        const PlayerShareCardContent content = PlayerShareCardContent::of(player, d, t, QStringLiteral("14/11/25"));
        // Figure 3 is the efficiency, always signed on the card: (4 - 1) / 10 gives +30.0%.
        EXPECT_EQ(content.figures[3].value, QString::fromUtf8(c.text));
        EXPECT_EQ(content.figures[3].color, QColor::fromRgba(c.color)) << c.text;
        // Skill bars are built from skillCounts, which stays empty here, and not from actionCount.
        EXPECT_TRUE(content.skills.empty());
        EXPECT_TRUE(content.roles.isEmpty());
    }

    // Two plus receptions out of three are effective: 2 / 3 = 67%. Skills without actions get no
    // bar, so reception is the sole entry.
    PlayerStatsData receptions;
    receptions.skillCounts[size_t(skillIndex(Skill::reception))][size_t(evaluationIndex(E::plus))] = 2;
    receptions.skillCounts[size_t(skillIndex(Skill::reception))][size_t(evaluationIndex(E::minus))] = 1;
    const PlayerShareCardContent only = PlayerShareCardContent::of(player, receptions, t, QString());
    ASSERT_EQ(only.skills.size(), 1u);
    EXPECT_EQ(only.skills[0].label, DomainLabels::skill(t, Skill::reception));
    EXPECT_EQ(only.skills[0].percent, QStringLiteral("67%"));
    EXPECT_EQ(only.skills[0].actions, 3);

    // Both limits belong to the better colour: 0.6 is already green and 0.4 already orange.
    EXPECT_EQ(PlayerShareCardContent::efficacyColor(0.6), QColor::fromRgba(0xFF00E676));
    EXPECT_EQ(PlayerShareCardContent::efficacyColor(0.4), QColor::fromRgba(0xFFFFAB40));
    EXPECT_EQ(PlayerShareCardContent::efficacyColor(0.39), QColor::fromRgba(0xFFFF5252));

    // Characters outside plain letters and digits become one underscore each, so ë, the space and
    // the apostrophe give Zo__O_Neil. Dots and slashes are replaced too, which keeps a name from
    // forming a path.
    EXPECT_EQ(PlayerShareCardContent::fileName(QStringLiteral("Zoë O'Neil")), QStringLiteral("stats_Zo__O_Neil.png"));
    EXPECT_EQ(PlayerShareCardContent::fileName(QStringLiteral("../x/y")), QStringLiteral("stats____x_y.png"));
    EXPECT_EQ(PlayerShareCardContent::fileName(QString()), QStringLiteral("stats_.png"));
}

} // namespace
