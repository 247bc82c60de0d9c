/*
 * Describes the columns of the statistics table and turns figures into the text of a single cell.
 * The column list is built once, on first use, and its order is the order on the table from left
 * to right. headerText, playerCellText and teamCellText each take one of these columns, switch on
 * its kind and use the skill and rating stored in it to pick the figure. PlayerStatsLine and
 * TeamStats supply the numbers and StatsFormat the number format, so the column objects are the
 * sole state kept here.
 */
#include "logic/stats/StatsTableColumns.h"

#include "l10n/AppLocalizations.h"
#include "logic/stats/StatsEngine.h"
#include "logic/stats/StatsFormat.h"

namespace {

// These widths and the columns pushed in buildColumns must add up to kDataWidth in the header,
// which is a separate constant: 17 ratings x 35 + 4 totals x 45 (points included) + 6 ratios x 55
// + 2 bars x 2 = 595 + 180 + 330 + 4 = 1109. Adding a column or changing a width means changing
// that constant too.
constexpr qreal kRatingWidth = 35;
constexpr qreal kTotalWidth = 45;
constexpr qreal kRatioWidth = 55;
constexpr qreal kBarWidth = 2;
constexpr QRgb kBarHeaderColor = 0xFF546E7A;

// Pairs a skill with its header colours: one shared by its rating columns and a stronger one that
// sets off its total.
struct SkillColours {
    Skill skill;
    QRgb ratings;
    QRgb total;
};

std::vector<StatsColumn> buildColumns()
{
    std::vector<StatsColumn> out;
    const SkillColours withTotals[] = {
        { Skill::serve, 0xFF90CAF9, 0xFF64B5F6 },
        { Skill::reception, 0xFFFFCC80, 0xFFFFB74D },
        { Skill::attack, 0xFFA5D6A7, 0xFF81C784 },
    };
    // One group per skill: its rating columns, then its total. Serve gives five ratings and a
    // total, 5 x 35 + 45 = 220 wide.
    for (const SkillColours& s : withTotals) {
        for (Evaluation rating : StatsTableColumns::ratingColumnsOf(s.skill))
            out.push_back({ StatsColumnKind::rating, s.skill, rating, kRatingWidth, s.ratings });
        out.push_back({ StatsColumnKind::skillTotal, s.skill, std::nullopt, kTotalWidth, s.total });
    }
    // Block has a single rating column and no total, so it stays outside the loop.
    out.push_back({ StatsColumnKind::rating, Skill::block, Evaluation::perfect, kRatingWidth, 0xFF64B5F6 });
    out.push_back({ StatsColumnKind::separator, std::nullopt, std::nullopt, kBarWidth, kBarHeaderColor });
    // The kind is the outer loop, so the three efficiencies stand together before the three
    // efficacies instead of alternating per skill.
    for (StatsColumnKind kind : { StatsColumnKind::efficiency, StatsColumnKind::efficacy })
        for (Skill skill : { Skill::serve, Skill::reception, Skill::attack })
            out.push_back({ kind, skill, std::nullopt, kRatioWidth, 0xFFFFFFFF });
    out.push_back({ StatsColumnKind::separator, std::nullopt, std::nullopt, kBarWidth, kBarHeaderColor });
    out.push_back({ StatsColumnKind::points, std::nullopt, std::nullopt, kTotalWidth, 0xFFE57373 });
    return out;
}

} // namespace

const std::vector<StatsColumn>& StatsTableColumns::dataColumns()
{
    // A function-local static is initialised once, even with several threads, and lives until the
    // program ends, so callers may keep the reference.
    static const std::vector<StatsColumn> columns = buildColumns();
    return columns;
}

// The name column is kept apart from dataColumns because its width counts towards kFullWidth but
// not towards kDataWidth.
const StatsColumn& StatsTableColumns::nameColumn()
{
    static const StatsColumn column { StatsColumnKind::name, std::nullopt, std::nullopt, kNameWidth, 0xFFFFFFFF };
    return column;
}

std::vector<Evaluation> StatsTableColumns::ratingColumnsOf(Skill skill)
{
    using E = Evaluation;
    // The order differs on purpose between skills: slash comes before minus for serve and
    // reception but after it for attack. Neutral has a column for reception alone, yet a team
    // total still counts it for the other skills, so the visible rating cells can add up to less
    // than the total.
    switch (skill) {
    case Skill::serve:
        return { E::perfect, E::plus, E::slash, E::minus, E::error };
    case Skill::reception:
        return { E::perfect, E::plus, E::neutral, E::slash, E::minus, E::error };
    case Skill::attack:
        return { E::perfect, E::plus, E::minus, E::slash, E::error };
    case Skill::block:
        return { E::perfect };
    }
    return {};
}

QString StatsTableColumns::skillCode(Skill skill, const AppLocalizations& texts)
{
    switch (skill) {
    case Skill::serve:
        return texts.skillCodeServe();
    case Skill::reception:
        return texts.skillCodeReception();
    case Skill::attack:
        return texts.skillCodeAttack();
    case Skill::block:
        return texts.skillCodeBlock();
    }
    return {};
}

QString StatsTableColumns::headerText(const StatsColumn& column, const AppLocalizations& texts)
{
    // Kinds that use a skill or rating dereference the optional without a check, so such a column
    // must have them set, as buildColumns does; an empty optional would be undefined behaviour.
    // The two cell functions below rely on the same rule.
    switch (column.kind) {
    case StatsColumnKind::name:
        return texts.statsColPlayer();
    case StatsColumnKind::rating:
        return skillCode(*column.skill, texts) + evaluationSymbol(*column.rating);
    case StatsColumnKind::skillTotal:
        return QStringLiteral("Tot ") + skillCode(*column.skill, texts);
    case StatsColumnKind::separator:
        return {};
    case StatsColumnKind::efficiency:
        return QStringLiteral("Eff(") + skillCode(*column.skill, texts) + u')';
    case StatsColumnKind::efficacy:
        return QStringLiteral("Efc(") + skillCode(*column.skill, texts) + u')';
    case StatsColumnKind::points:
        return texts.statsColPoints();
    }
    return {};
}

QString StatsTableColumns::playerCellText(const StatsColumn& column, const PlayerStatsLine& line)
{
    switch (column.kind) {
    case StatsColumnKind::name:
    case StatsColumnKind::separator:
        return {};
    case StatsColumnKind::rating:
        return StatsFormat::countText(line.count(*column.skill, *column.rating));
    case StatsColumnKind::skillTotal:
        return StatsFormat::countText(line.total(*column.skill));
    case StatsColumnKind::efficiency:
        // A ratio of 0 can mean balanced results or no actions at all. Testing the total first
        // keeps the two apart: without actions the cell gets the text of a zero count, otherwise a
        // percentage.
        return line.total(*column.skill) == 0 ? StatsFormat::countText(0)
                                              : StatsFormat::percentText(line.efficiencyOf(*column.skill));
    case StatsColumnKind::efficacy:
        return line.total(*column.skill) == 0 ? StatsFormat::countText(0)
                                              : StatsFormat::percentText(line.efficacyOf(*column.skill));
    case StatsColumnKind::points:
        return StatsFormat::countText(line.points);
    }
    return {};
}

QString StatsTableColumns::teamCellText(const StatsColumn& column, const TeamStats& team)
{
    switch (column.kind) {
    case StatsColumnKind::name:
    case StatsColumnKind::separator:
        return {};
    case StatsColumnKind::rating:
        return StatsFormat::countText(team.count(*column.skill, *column.rating));
    case StatsColumnKind::skillTotal:
        return StatsFormat::countText(team.total(*column.skill));
    case StatsColumnKind::efficiency:
        // There is no test for a zero total here, unlike in the player row: a team without actions
        // of the skill has the ratio 0 and shows it as a percentage.
        return StatsFormat::percentText(team.efficiencyOf(*column.skill));
    case StatsColumnKind::efficacy:
        return StatsFormat::percentText(team.efficacyOf(*column.skill));
    case StatsColumnKind::points:
        return StatsFormat::countText(team.totalPoints);
    }
    return {};
}
