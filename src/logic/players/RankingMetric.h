#pragma once

#include "logic/players/PlayerAggregate.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class AppLocalizations;

// One way of ranking the roster: what is compared, how a row writes it, and how
// many observations a value needs before it is ranked.
struct RankingMetric {
    QString label;
    std::function<double(const PlayerAggregate&)> value;
    std::function<QString(const PlayerAggregate&)> format;
    bool higherIsBetter = true;
    // Observations behind the value (the skill's actions, the attendance records);
    // none for counts, which every player has (0 included).
    std::function<int(const PlayerAggregate&)> sampleCounter;
    int minimumSample = 1;
    QString unit;   // shown after the sample in a row

    bool hasSample() const { return bool(sampleCounter); }
    int sampleOf(const PlayerAggregate& agg) const { return sampleCounter ? sampleCounter(agg) : 0; }
    // A value to show: always for counts, else when the sample is above 0.
    bool hasValue(const PlayerAggregate& agg) const;
    // Enough observations to be ranked with the others.
    bool isReliable(const PlayerAggregate& agg) const;

    // The eleven metrics in selector order, labelled in the catalog's language:
    // total actions, points, block points, errors (fewer is better), attack, serve
    // and reception efficiency and efficacy (8 actions of the skill to be ranked),
    // attendance (one record).
    static std::vector<RankingMetric> all(const AppLocalizations& texts);

    static constexpr int kSkillMinimum = 8;
};

namespace rankingformat {
// 100 x the ratio with one decimal and "%" ("52.5%").
QString percent(double ratio);
// The same with a leading "+" unless the text is negative ("+0.0%", "-10.0%").
QString signedPercent(double ratio);
} // namespace rankingformat
