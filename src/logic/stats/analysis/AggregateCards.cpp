/*
 * Prepares the texts, icons and colours of the cards for combined statistics. averages takes the
 * totals of the players from StatsEngine and divides them by matches and sets; block adds up the
 * players' own counts and turns them into shares. Both leave the case of a zero divisor to
 * quotientText and shareText, which return a dash.
 */
#include "logic/stats/analysis/AggregateCards.h"

#include "core/Numbers.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/stats/StatsEngine.h"

namespace {

const QString kDash = QStringLiteral("–");

int sumCount(const std::vector<Player>& players, Skill skill, Evaluation rating)
{
    int sum = 0;
    for (const Player& player : players)
        sum += player.count(skill, rating);
    return sum;
}

// Adds up the six ratings, so the shares in block are taken of all recorded actions of the skill,
// not just of perfect and error ones.
int sumSkill(const std::vector<Player>& players, Skill skill)
{
    int sum = 0;
    for (Evaluation rating : kAllEvaluations)
        sum += sumCount(players, skill, rating);
    return sum;
}

} // namespace

// The optional is tested before it is read; no count and a count of 0 both give false.
bool AggregateCards::isAggregate(std::optional<int> matchCount) { return matchCount && *matchCount >= 1; }

QString AggregateCards::quotientText(int numerator, int divisor)
{
    if (divisor == 0)
        return kDash;
    // Converting before the division keeps the fraction: 7 points in 2 matches give 3.5, where
    // integer division would give 3.
    return numbers::formatFixed(double(numerator) / double(divisor), 1);
}

QString AggregateCards::shareText(int count, int total)
{
    if (total == 0)
        return kDash;
    return numbers::formatFixed(double(count) * 100.0 / double(total), 1) + u'%';
}

std::array<AverageTile, 6> AggregateCards::averages(const std::vector<Player>& players, int matchCount,
                                                    std::optional<int> setCount, const AppLocalizations& texts)
{
    const TeamStats totals = StatsEngine::calculateTeamStats(players);
    const int points = totals.totalPoints;
    const int errors = totals.totalErrors;
    // An unknown set count is treated as 0: the sets tile then shows 0 and both per-set tiles show
    // the dash. With 90 points, 2 matches and 6 sets the point tiles show 45.0 and 15.0.
    const int sets = setCount.value_or(0);
    return {{
        {QString::number(matchCount), texts.statsMatchesLabel(), AppIconKind::eventNote, kCountColor},
        {QString::number(sets), texts.statsAvgSets(), AppIconKind::layers, kCountColor},
        {quotientText(points, matchCount), texts.statsAvgPointsPerMatch(), AppIconKind::volleyball, kPointsColor},
        {quotientText(errors, matchCount), texts.statsAvgErrorsPerMatch(), AppIconKind::warning, kErrorsColor},
        {quotientText(points, sets), texts.statsAvgPointsPerSet(), AppIconKind::trendUp, kPointsColor},
        {quotientText(errors, sets), texts.statsAvgErrorsPerSet(), AppIconKind::trendDown, kErrorsColor},
    }};
}

ServeAttackBlock AggregateCards::block(const std::vector<Player>& players, Skill skill, const AppLocalizations& texts)
{
    // Both shares use this one total. With 20 serves, 3 perfect and 2 errors, they are 15.0% and
    // 10.0%; the other ratings account for the rest.
    const int total = sumSkill(players, skill);
    ServeAttackBlock out;
    out.skill = skill;
    out.title = DomainLabels::skill(texts, skill);
    out.totalText = texts.statsTotShort(total);
    // Only serve is told apart here and for the icon and colour below; any other skill passed in
    // is presented as an attack.
    out.firstLabel = skill == Skill::serve ? QStringLiteral("Ace %") : QStringLiteral("Kill %");
    out.firstValue = shareText(sumCount(players, skill, Evaluation::perfect), total);
    out.errorLabel = texts.statsErrorPct();
    out.errorValue = shareText(sumCount(players, skill, Evaluation::error), total);
    out.icon = skill == Skill::serve ? AppIconKind::volleyball : AppIconKind::lightning;
    out.color = skill == Skill::serve ? 0xFF1E88E5 : 0xFFE53935;
    return out;
}
