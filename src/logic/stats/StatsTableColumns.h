#pragma once

#include "core/MatchEnums.h"

#include <QRgb>
#include <QString>
#include <optional>
#include <vector>

class AppLocalizations;
struct PlayerStatsLine;
struct TeamStats;

enum class StatsColumnKind { name, rating, skillTotal, separator, efficiency, efficacy, points };

// One column of a statistics table section. The layout is the same in every
// section and row, on screen and in the image, PDF and workbook exports.
struct StatsColumn {
    StatsColumnKind kind = StatsColumnKind::rating;
    std::optional<Skill> skill; // rating, skillTotal, efficiency, efficacy
    std::optional<Evaluation> rating; // rating columns
    qreal width = 35;
    QRgb headerColor = 0xFFFFFFFF;
};

class StatsTableColumns {
public:
    static constexpr qreal kNameWidth = 120;
    static constexpr qreal kDataWidth = 1109;
    static constexpr qreal kFullWidth = kNameWidth + kDataWidth;

    // The data columns, left to right: serve # + / - = and its total, reception
    // # + ! / - = and its total, attack # + - / = and its total, block #, a bar,
    // efficiency and efficacy of serve, reception and attack, a bar, points.
    static const std::vector<StatsColumn>& dataColumns();
    static const StatsColumn& nameColumn();

    // The ratings a skill has columns for, in column order.
    static std::vector<Evaluation> ratingColumnsOf(Skill skill);

    // The header text: skill code + rating symbol ("S#"), "Tot " + code, "Eff(" + code
    // + ")", "Efc(" + code + ")", the points label, the player label; nothing for a bar.
    static QString headerText(const StatsColumn& column, const AppLocalizations& texts);
    static QString skillCode(Skill skill, const AppLocalizations& texts);

    // What a data cell of a player row shows: counts ("-" for 0), the skill total,
    // efficiency or efficacy as a percentage ("-" while the player has no action of
    // the skill), the points. Empty for bars and the name column.
    static QString playerCellText(const StatsColumn& column, const PlayerStatsLine& line);
    // The same for the team row, whose ratios are always percentages.
    static QString teamCellText(const StatsColumn& column, const TeamStats& team);
};
