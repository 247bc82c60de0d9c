/*
 * Picks the leading player for each kind of award and supplies the title, value text, icon and
 * colour to show with it. of() holds a table of rules and passes each to leaderOf(), which filters
 * the players, sorts them by the rule's value and copies out the first. A rule without a leader
 * adds nothing, so the result can be empty. The display methods depend on the award's kind, and
 * valueText() also on its value.
 */
#include "logic/players/TeamAwards.h"

#include "l10n/AppLocalizations.h"
#include "logic/players/RankingMetric.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// One award as data. An empty eligible function lets all players compete, and needsPositive
// withholds the award when the best value is not above 0.
struct Rule {
    TeamAward::Kind kind;
    std::function<double(const PlayerAggregate&)> value;
    std::function<bool(const PlayerAggregate&)> eligible;
    bool needsPositive;
};

// The sort works on pointers into players, so no aggregate is copied until the award is built.
// With values 5, 9 and 9 the second player wins.
std::optional<TeamAward> leaderOf(const std::vector<PlayerAggregate>& players, const Rule& rule)
{
    std::vector<const PlayerAggregate*> eligible;
    for (const PlayerAggregate& p : players) {
        if (!rule.eligible || rule.eligible(p))
            eligible.push_back(&p);
    }
    if (eligible.empty())
        return std::nullopt;
    // Stable: among equal values the earlier roster player stays first.
    std::stable_sort(eligible.begin(), eligible.end(),
        [&rule](const PlayerAggregate* a, const PlayerAggregate* b) { return rule.value(*a) > rule.value(*b); });
    const PlayerAggregate& leader = *eligible.front();
    const double value = rule.value(leader);
    // Checking the leader is enough: the sort is descending, so nobody behind has a higher value.
    // Written as a negation, the test also rejects a value that is not a number.
    if (rule.needsPositive && !(value > 0))
        return std::nullopt;
    return TeamAward { rule.kind, leader, value };
}

// The minimum is inclusive: 8 actions of the skill qualify, 7 do not. Without it a single good
// action could win an efficiency award.
std::function<bool(const PlayerAggregate&)> enoughOf(Skill skill)
{
    return [skill](const PlayerAggregate& p) { return p.skillTotal(skill) >= TeamAward::kSkillMinimum; };
}

std::function<double(const PlayerAggregate&)> efficiencyOf(Skill skill)
{
    return [skill](const PlayerAggregate& p) { return p.skillEfficiency(skill); };
}

} // namespace

std::vector<TeamAward> TeamAward::of(const std::vector<PlayerAggregate>& players)
{
    // The table order is the order of the result. Efficiencies do not need a positive value, so
    // with -0.10 and -0.25 the player at -0.10 still leads.
    const Rule rules[] = {
        { Kind::mostPoints, [](const PlayerAggregate& p) { return double(p.points); }, {}, true },
        { Kind::bestAttack, efficiencyOf(Skill::attack), enoughOf(Skill::attack), false },
        { Kind::bestReception, efficiencyOf(Skill::reception), enoughOf(Skill::reception), false },
        { Kind::bestServe, efficiencyOf(Skill::serve), enoughOf(Skill::serve), false },
        { Kind::block, [](const PlayerAggregate& p) { return double(p.blockPoints()); }, {}, true },
        { Kind::attendance, [](const PlayerAggregate& p) { return p.attendanceRate(); },
            [](const PlayerAggregate& p) { return p.records > 0; }, true },
    };
    std::vector<TeamAward> awards;
    for (const Rule& rule : rules) {
        if (std::optional<TeamAward> award = leaderOf(players, rule))
            awards.push_back(std::move(*award));
    }
    return awards;
}

QString TeamAward::title(const AppLocalizations& t) const
{
    switch (kind) {
    case Kind::mostPoints:
        return t.playerAwardMostPoints();
    case Kind::bestAttack:
        return t.playerAwardBestAttack();
    case Kind::bestReception:
        return t.playerAwardBestReception();
    case Kind::bestServe:
        return t.playerAwardBestServe();
    case Kind::block:
        return t.skillBlock();
    case Kind::attendance:
        return t.playerAwardAttendance();
    }
    // Reached only if kind holds none of the enumerators; a new Kind needs its own case in each of
    // these switches.
    return {};
}

QString TeamAward::valueText(const AppLocalizations& t) const
{
    switch (kind) {
    case Kind::mostPoints:
    case Kind::block:
        // The value is stored as a double for all kinds, so counts are turned back into whole
        // numbers here.
        return t.playerPointsCount(int(value));
    case Kind::bestAttack:
    case Kind::bestReception:
    case Kind::bestServe:
        return t.playerEffShort(rankingformat::signedPercent(value));
    case Kind::attendance:
        return rankingformat::percent(value);
    }
    return {};
}

AppIconKind TeamAward::icon() const
{
    switch (kind) {
    case Kind::mostPoints:
        return AppIconKind::star;
    case Kind::bestAttack:
        return AppIconKind::lightning;
    case Kind::bestReception:
        return AppIconKind::shield;
    case Kind::bestServe:
        return AppIconKind::volleyball;
    case Kind::block:
        return AppIconKind::matrix;
    case Kind::attendance:
        return AppIconKind::eventAvailable;
    }
    return AppIconKind::star;
}

QColor TeamAward::color() const
{
    switch (kind) {
    case Kind::mostPoints:
        return QColor::fromRgba(0xFFF9A825);
    case Kind::bestAttack:
        return QColor::fromRgba(0xFFE65100);
    case Kind::bestReception:
        return QColor::fromRgba(0xFFC62828);
    case Kind::bestServe:
        return QColor::fromRgba(0xFF1565C0);
    case Kind::block:
        return QColor::fromRgba(0xFF00796B);
    case Kind::attendance:
        return QColor::fromRgba(0xFF2E7D32);
    }
    return Qt::black;
}
