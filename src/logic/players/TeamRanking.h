#pragma once

#include "logic/players/PlayerAggregate.h"
#include "logic/players/RankingMetric.h"
#include "models/TeamProfile.h"

#include <QString>
#include <optional>
#include <vector>

// The roster ranked by one metric, in three groups: players with a reliable value
// (sorted, with dense ranks), players whose value rests on too few observations
// (sorted, no rank) and players without a value (by shirt number). Equal values
// keep the given order.
struct TeamRanking {
    struct Row {
        PlayerAggregate agg;
        std::optional<int> rank;   // ranked group only
    };
    std::vector<Row> ranked;
    std::vector<Row> few;
    std::vector<Row> noData;

    bool isEmpty() const { return ranked.empty() && few.empty() && noData.empty(); }

    // Dense ranks: equal values (exactly) share a rank and the next value takes the
    // next rank, so 30, 30, 25, 20 rank 1, 1, 2, 3.
    static TeamRanking of(const std::vector<PlayerAggregate>& aggs, const RankingMetric& metric);

    // The "all roles" choice of the role filter.
    static inline const QString kAllRoles = QStringLiteral("Tutti");
    // The five role words in filter order, after kAllRoles.
    static const QStringList& roleWords();
    // All players for kAllRoles, else those whose roles hold the word, in list order.
    static std::vector<PlayerAggregate> filteredByRole(const std::vector<PlayerAggregate>& aggs, const QString& role);
};

// A ranking as its card writes it, every text made: nothing here needs a widget, so
// the season's worker makes it beside the figures and the window only builds rows.
struct TeamRankingLines {
    enum class Group { ranked, few, noData };
    struct Line {
        TeamPlayer player;
        std::optional<int> rank;   // ranked group only
        Group group = Group::ranked;
        bool captain = false;
        bool valued = false;       // the metric has a value for the player
        QString value;             // "—" without a value
        QString sample;            // empty when no sample line is shown
        QString roles;             // the role labels joined by " · "
    };
    // Ranked, then few, then no data, in the order shown.
    std::vector<Line> lines;
    QString fewHeader;     // empty without a few-observations group
    QString noDataHeader;  // empty without a no-data group

    bool isEmpty() const { return lines.empty(); }

    static TeamRankingLines of(const std::vector<PlayerAggregate>& aggs, const RankingMetric& metric,
        const TeamProfile& team, const AppLocalizations& texts);
};
