/*
 * Builds the list of metrics by which players can be ranked, each a bundle of functions over a
 * player's aggregate. Two helpers make the plain counts and the skill ratios, while attendance is
 * put together by hand. A metric without a sample counter is a count, which has a value and is
 * reliable for any player; for the others the counter decides both.
 */
#include "logic/players/RankingMetric.h"

#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/stats/StatsFormat.h"

namespace rankingformat {

QString percent(double ratio)
{
    return StatsFormat::percentText(ratio);
}

QString signedPercent(double ratio)
{
    // The sign is read from the finished text, so a plus is never put in front of a minus.
    const QString text = StatsFormat::percentText(ratio);
    return text.startsWith(u'-') ? text : u'+' + text;
}

} // namespace rankingformat

bool RankingMetric::hasValue(const PlayerAggregate& agg) const
{
    return !sampleCounter || sampleCounter(agg) > 0;
}

bool RankingMetric::isReliable(const PlayerAggregate& agg) const
{
    // Stricter than having a value: with a minimum of 8, a player with 3 attacks has an efficiency
    // to show but is not reliable, and 8 attacks are just enough.
    return !sampleCounter || sampleCounter(agg) >= minimumSample;
}

namespace {

// The sample counter stays empty, which marks the metric as a count. Both lambdas hold their own
// copy of the getter, as they outlive this call.
RankingMetric count(QString label, std::function<int(const PlayerAggregate&)> of, bool higherIsBetter = true)
{
    RankingMetric m;
    m.label = std::move(label);
    m.value = [of](const PlayerAggregate& a) { return double(of(a)); };
    m.format = [of](const PlayerAggregate& a) { return QString::number(of(a)); };
    m.higherIsBetter = higherIsBetter;
    return m;
}

RankingMetric skillRatio(QString label, Skill skill, bool efficiency, const QString& unit)
{
    RankingMetric m;
    m.label = std::move(label);
    m.value = [skill, efficiency](const PlayerAggregate& a) {
        return efficiency ? a.skillEfficiency(skill) : a.skillEfficacy(skill);
    };
    // Efficiency can fall below zero and is written with its sign; efficacy cannot and goes
    // without.
    m.format = [skill, efficiency](const PlayerAggregate& a) {
        return efficiency ? rankingformat::signedPercent(a.skillEfficiency(skill))
                          : rankingformat::percent(a.skillEfficacy(skill));
    };
    // The sample is the ratio's own denominator, so a player without actions of the skill has no
    // value rather than a ranked 0 %.
    m.sampleCounter = [skill](const PlayerAggregate& a) { return a.skillTotal(skill); };
    m.minimumSample = RankingMetric::kSkillMinimum;
    m.unit = unit;
    return m;
}

} // namespace

std::vector<RankingMetric> RankingMetric::all(const AppLocalizations& t)
{
    std::vector<RankingMetric> out;
    out.push_back(count(t.playerMetricTotalActions(), [](const PlayerAggregate& a) { return a.actions; }));
    out.push_back(count(t.playerMetricTotalPoints(), [](const PlayerAggregate& a) { return a.points; }));
    out.push_back(count(t.playerMetricBlockPoints(), [](const PlayerAggregate& a) { return a.blockPoints(); }));
    out.push_back(count(t.playerMetricTotalErrors(), [](const PlayerAggregate& a) { return a.errors; }, false));
    // Adds efficiency, then efficacy, for each skill. The order of these calls is the selector
    // order.
    for (Skill skill : { Skill::attack, Skill::serve, Skill::reception }) {
        const QString name = DomainLabels::skill(t, skill);
        out.push_back(skillRatio(t.playerMetricEfficiency(name), skill, true, t.playerUnitActions()));
        out.push_back(skillRatio(t.playerMetricEfficacy(name), skill, false, t.playerUnitActions()));
    }
    RankingMetric attendance;
    attendance.label = t.playerMetricAttendance();
    attendance.value = [](const PlayerAggregate& a) { return a.attendanceRate(); };
    attendance.format = [](const PlayerAggregate& a) { return rankingformat::percent(a.attendanceRate()); };
    attendance.sampleCounter = [](const PlayerAggregate& a) { return a.records; };
    // With a minimum of 1, having a value and being reliable coincide for attendance.
    attendance.minimumSample = 1;
    attendance.unit = t.playerUnitSessions();
    out.push_back(std::move(attendance));
    return out;
}
