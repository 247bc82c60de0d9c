/*
 * Splits players by how well a metric is backed by data, orders each group, and turns the result
 * into display texts. TeamRanking::of() does the grouping, sorting and ranking;
 * TeamRankingLines::of() calls it and flattens the three groups into one list with headers. The
 * role filter is separate: a caller applies it to the aggregates first if the ranks should count
 * within one role.
 */
#include "logic/players/TeamRanking.h"

#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"

#include <algorithm>

const QStringList& TeamRanking::roleWords()
{
    static const QStringList words { QStringLiteral("Banda"), QStringLiteral("Centrale"), QStringLiteral("Libero"),
        QStringLiteral("Opposto"), QStringLiteral("Palleggiatore") };
    return words;
}

std::vector<PlayerAggregate> TeamRanking::filteredByRole(const std::vector<PlayerAggregate>& aggs, const QString& role)
{
    // kAllRoles is not one of roleWords(), so it is handled before the roles are searched. A
    // player with several roles is kept under each of them.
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
        // hasValue() is asked first, so a player without a value never reaches the value sorts
        // below.
        if (!metric.hasValue(a))
            out.noData.push_back(Row { a, std::nullopt });
        else if (metric.isReliable(a))
            out.ranked.push_back(Row { a, std::nullopt });
        else
            out.few.push_back(Row { a, std::nullopt });
    }
    // Both directions compare strictly, so equal values count as equivalent and the stable sort
    // leaves them in the given order.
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
        // The first row has no previous value and takes rank 1 even when its value is 0. Ranks
        // then rise only on a change: 0.5, 0.5, 0.4 gives 1, 1, 2. This needs the sorted order
        // made above.
        if (!previous || v != *previous)
            ++rank;
        previous = v;
        row.rank = rank;
    }
    return out;
}

TeamRankingLines TeamRankingLines::of(const std::vector<PlayerAggregate>& aggs, const RankingMetric& metric,
    const TeamProfile& team, const AppLocalizations& t)
{
    TeamRankingLines out;
    const TeamRanking ranking = TeamRanking::of(aggs, metric);
    out.lines.reserve(ranking.ranked.size() + ranking.few.size() + ranking.noData.size());
    const auto add = [&](const TeamRanking::Row& row, Group group) {
        Line line;
        line.player = row.agg.player;
        line.rank = group == Group::ranked ? row.rank : std::nullopt;
        line.group = group;
        line.captain = team.isCaptain(row.agg.player.id);
        line.valued = metric.hasValue(row.agg);
        line.value = line.valued ? metric.format(row.agg) : QStringLiteral("—");
        // A player without a value gets no sample text, even when the metric counts samples.
        if (metric.hasSample() && line.valued)
            line.sample = QStringLiteral("%1 %2").arg(metric.sampleOf(row.agg)).arg(metric.unit);
        QStringList roles;
        // Labels are for display only; filteredByRole() compares the stored words.
        for (const QString& role : row.agg.player.roles)
            roles << DomainLabels::role(t, role);
        line.roles = roles.join(QStringLiteral(" · "));
        out.lines.push_back(std::move(line));
    };
    for (const TeamRanking::Row& row : ranking.ranked)
        add(row, Group::ranked);
    if (!ranking.few.empty())
        out.fewHeader = t.playerTsFewActions(metric.minimumSample);
    for (const TeamRanking::Row& row : ranking.few)
        add(row, Group::few);
    if (!ranking.noData.empty())
        out.noDataHeader = t.playerTsNoDataMetric();
    for (const TeamRanking::Row& row : ranking.noData)
        add(row, Group::noData);
    return out;
}
