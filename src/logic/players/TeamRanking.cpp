#include "logic/players/TeamRanking.h"

#include <algorithm>

const QStringList& TeamRanking::roleWords()
{
    static const QStringList words { QStringLiteral("Banda"), QStringLiteral("Centrale"), QStringLiteral("Libero"),
        QStringLiteral("Opposto"), QStringLiteral("Palleggiatore") };
    return words;
}

std::vector<PlayerAggregate> TeamRanking::filteredByRole(const std::vector<PlayerAggregate>& aggs, const QString& role)
{
    if (role == kAllRoles)
        return aggs;
    std::vector<PlayerAggregate> out;
    for (const PlayerAggregate& a : aggs)
        if (a.player.roles.contains(role))
            out.push_back(a);
    return out;
}

TeamRanking TeamRanking::of(const std::vector<PlayerAggregate>& aggs, const RankingMetric& metric)
{
    TeamRanking out;
    for (const PlayerAggregate& a : aggs) {
        if (!metric.hasValue(a))
            out.noData.push_back(Row { a, std::nullopt });
        else if (metric.isReliable(a))
            out.ranked.push_back(Row { a, std::nullopt });
        else
            out.few.push_back(Row { a, std::nullopt });
    }
    const auto byValue = [&metric](const Row& x, const Row& y) {
        const double a = metric.value(x.agg);
        const double b = metric.value(y.agg);
        return metric.higherIsBetter ? a > b : a < b;
    };
    std::stable_sort(out.ranked.begin(), out.ranked.end(), byValue);
    std::stable_sort(out.few.begin(), out.few.end(), byValue);
    std::stable_sort(out.noData.begin(), out.noData.end(),
        [](const Row& x, const Row& y) { return x.agg.player.number < y.agg.player.number; });

    int rank = 0;
    std::optional<double> previous;
    for (Row& row : out.ranked) {
        const double v = metric.value(row.agg);
        if (!previous || v != *previous)
            ++rank;
        previous = v;
        row.rank = rank;
    }
    return out;
}
