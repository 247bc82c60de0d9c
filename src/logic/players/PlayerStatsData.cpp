#include "logic/players/PlayerStatsData.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/players/RatingTally.h"
#include "logic/rules/MatchRules.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamPlayer.h"

#include <algorithm>
#include <set>

namespace {

const RatingTally& row(const SkillRatingCounts& counts, Skill skill)
{
    return counts[size_t(skillIndex(skill))];
}

bool scores(const VolleyballAction& a)
{
    return a.evaluation == Evaluation::perfect && a.skill != Skill::reception;
}

// The first match player wearing the number: a roster that lists the number twice
// is counted once, like the comparison and the ranking count it.
const Player* playerWithNumber(const Match& match, int number)
{
    for (const Player& p : match.players)
        if (p.number == number)
            return &p;
    return nullptr;
}

} // namespace

int PlayerMatchStat::totalActions() const
{
    int n = 0;
    for (const RatingTally& skill : counts)
        n += tally::total(skill);
    return n;
}

int PlayerMatchStat::skillTotal(Skill skill) const
{
    return tally::total(row(counts, skill));
}

PlayerStatsData::Builder::Builder(int number, QString teamName)
    : number_(number)
    , teamName_(std::move(teamName))
{
}

void PlayerStatsData::Builder::add(const Match& match)
{
    PlayerStatsData& data = data_;
    const Player* player = playerWithNumber(match, number_);
    if (!player || player->actions.empty())
        return;
    PlayerMatchStat stat;
    for (const ActionPtr& action : player->actions) {
        const VolleyballAction& a = *action;
        tally::add(data.skillCounts[size_t(skillIndex(a.skill))], a.evaluation);
        tally::add(stat.counts[size_t(skillIndex(a.skill))], a.evaluation);
        if (a.trajectory)
            data.trajectoryActions.push_back(action);
        if (a.skill == Skill::attack && a.zone && *a.zone >= 1 && *a.zone <= 6)
            tally::add(data.zoneAttackCounts[*a.zone], a.evaluation);
        if (scores(a))
            ++stat.points;
        if (a.evaluation == Evaluation::error)
            ++stat.errors;
    }
    data.pointCount += stat.points;
    data.errorCount += stat.errors;

    std::set<int> seenSets;
    for (const Lineup& lineup : match.lineups) {
        // One lineup per set; a second one for the same set would count its rallies twice.
        if (!seenSets.insert(lineup.setId).second)
            continue;
        const RalliesOnCourt rallies = ralliesOnCourtInSet(match, lineup.setId);
        const auto it = rallies.find(player->id);
        if (it != rallies.end() && it->second >= 1) {
            data.ralliesOnCourt += it->second;
            ++data.setsOnCourt;
        }
    }

    // The stored side wins over the names: a team renamed after the match would
    // otherwise show itself as its own opponent.
    const std::optional<bool> home = match.resolveMyTeamIsHome(teamName_);
    stat.isHome = home.value_or(true);
    stat.opponent = stat.isHome ? match.opponentName : match.ourTeamName;
    stat.date = match.date;
    data.matchRows.push_back(std::move(stat));
    data.actionCount += int(player->actions.size());
}

PlayerStatsData PlayerStatsData::Builder::finish(const QList<ScheduleEvent>& events, const QString& playerId) &&
{
    PlayerStatsData data = std::move(data_);
    std::stable_sort(data.matchRows.begin(), data.matchRows.end(),
        [](const PlayerMatchStat& a, const PlayerMatchStat& b) { return a.date < b.date; });

    for (const ScheduleEvent& event : events) {
        if (event.type != EventType::training && event.type != EventType::weights)
            continue;
        const auto record = std::find_if(event.attendances.begin(), event.attendances.end(),
            [&](const PlayerAttendance& a) { return a.playerId == playerId; });
        if (record == event.attendances.end())
            continue;
        data.attendance.push_back(PlayerAttendanceEntry { event.date, event.type, record->status });
    }
    std::stable_sort(data.attendance.begin(), data.attendance.end(),
        [](const PlayerAttendanceEntry& a, const PlayerAttendanceEntry& b) { return a.date < b.date; });

    data.matchCount = int(data.matchRows.size());
    return data;
}

PlayerStatsData PlayerStatsData::build(const std::vector<Match>& matches, const QList<ScheduleEvent>& events,
    int number, const QString& playerId, const QString& teamName)
{
    Builder builder(number, teamName);
    for (const Match& match : matches)
        builder.add(match);
    return std::move(builder).finish(events, playerId);
}

PlayerStatsData PlayerStatsData::load(const TeamPlayer& player)
{
    const std::vector<Match> matches = DatabaseManager::getPlayedMatchesOfActiveTeam();
    const QList<ScheduleEvent> events = ScheduleService::loadForActiveTeam();
    const std::optional<TeamProfile> team = TeamsService::loadActive();
    return build(matches, events, player.number, player.id, team ? team->teamName : QString());
}

int PlayerStatsData::skillTotal(Skill skill) const
{
    return tally::total(row(skillCounts, skill));
}

double PlayerStatsData::skillEfficiency(Skill skill) const
{
    return tally::efficiency(row(skillCounts, skill));
}

double PlayerStatsData::skillEfficacy(Skill skill) const
{
    return tally::efficacy(row(skillCounts, skill));
}

double PlayerStatsData::skillNegativity(Skill skill) const
{
    return tally::negativity(row(skillCounts, skill));
}

int PlayerStatsData::zoneAttackTotal(int zone) const
{
    const auto it = zoneAttackCounts.find(zone);
    return it == zoneAttackCounts.end() ? 0 : tally::total(it->second);
}

double PlayerStatsData::zoneAttackEfficiency(int zone) const
{
    const auto it = zoneAttackCounts.find(zone);
    return it == zoneAttackCounts.end() ? 0.0 : tally::efficiency(it->second);
}
