/*
 * Builds the step lists of two guided tours and runs them as coroutines. A runner first lets the
 * event loop turn, checks that the page still exists, then builds the steps in the page's language
 * and returns the tour's answer. The step builders depend only on their arguments, and the order
 * in which they add steps is the order of the list.
 */
#include "widgets/PlayerStatsTours.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "widgets/SpotlightTour.h"

#include <QCoro/QCoroTimer>
#include <chrono>

namespace playertours {

namespace {

constexpr qreal kMargin = 6;
constexpr qreal kRadius = 12;
constexpr qreal kRoundRadius = 24;

// A part the page did not build (no matches yet, a narrow layout) still has its step,
// explained over the whole page: the chapter shows as many steps as it announces.
void add(QList<SpotlightStep>& steps, QWidget* target, QString title, QString body, qreal radius = kRadius)
{
    // The target keeps its default when the widget is null, while title and text are filled in
    // either way.
    SpotlightStep step;
    if (target)
        step.target = target;
    step.title = std::move(title);
    step.body = std::move(body);
    step.padding = kMargin;
    step.radius = radius;
    steps.append(step);
}

} // namespace

// The short list is the first two steps of the detailed one, which has six.
QList<SpotlightStep> playerDetailSteps(const PlayerDetailAnchors& a, bool detailed, const AppLocalizations& t)
{
    QList<SpotlightStep> steps;
    add(steps, a.quickStats, t.playerTourCardTitle(), t.playerTourCardBody());
    add(steps, a.trend, t.playerTourTrendTitle(), t.playerTourTrendBody());
    if (!detailed)
        return steps;
    add(steps, a.skills, t.playerTourSkillsTitle(), t.playerTourSkillsBody());
    add(steps, a.shotMap, t.playerTourShotsTitle(), t.playerTourShotsBody());
    add(steps, a.share, t.playerTourShareTitle(), t.playerTourShareBody(), kRoundRadius);
    add(steps, a.matchHistory, t.playerTourDetailTitle(), t.playerTourDetailBody());
    return steps;
}

// The extra steps are interleaved: the detailed order is awards, metric, ranking, filter, and the
// short one is awards, ranking.
QList<SpotlightStep> teamStatsSteps(const TeamStatsAnchors& a, bool detailed, const AppLocalizations& t)
{
    QList<SpotlightStep> steps;
    add(steps, a.awards, t.playerTsTourAwardsTitle(), t.playerTsTourAwardsBody());
    if (detailed)
        add(steps, a.metricSelector, t.playerTsTourMetricTitle(), t.playerTsTourMetricBody());
    add(steps, a.ranking, t.playerTsRanking(), t.playerTsTourRankingBody());
    if (detailed)
        add(steps, a.roleFilter, t.playerTsTourFilterTitle(), t.playerTsTourFilterBody());
    return steps;
}

// The arguments are taken by value because the coroutine outlives the call's first suspension, and
// references could dangle by then. The weak pointers turn null if the page or a part is deleted
// during the wait; a lost part then gives a step without a target.
QCoro::Task<bool> runPlayerDetail(QPointer<QWidget> page, PlayerDetailAnchors anchors, bool detailed)
{
    using namespace std::chrono_literals;
    co_await QCoro::sleepFor(0ms); // the end of the current frame
    if (!page)
        co_return false;
    // The texts are looked up after the check, since the lookup needs a page that is still there.
    const AppLocalizations& t = AppLocale::textsOf(page);
    co_return co_await SpotlightTour::show(page, playerDetailSteps(anchors, detailed, t), t.playerTourSection());
}

QCoro::Task<bool> runTeamStats(QPointer<QWidget> page, TeamStatsAnchors anchors, bool detailed)
{
    using namespace std::chrono_literals;
    // The same wait and check as in runPlayerDetail: the page may be deleted before this resumes.
    co_await QCoro::sleepFor(0ms);
    if (!page)
        co_return false;
    const AppLocalizations& t = AppLocale::textsOf(page);
    co_return co_await SpotlightTour::show(page, teamStatsSteps(anchors, detailed, t), t.playerTsTitle());
}

} // namespace playertours
