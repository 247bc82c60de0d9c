/*
 * Gathers one player's season from matches and calendar events. The builder takes matches one at a
 * time, finds the player by shirt number and adds his figures to running totals plus one row per
 * match; finishing sorts the rows, collects his attendance and hands the result over. Building
 * from a list and loading from the stores both go through that builder, and the ratio getters then
 * read the summed tallies.
 */
#include "logic/players/PlayerStatsData.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/players/RatingTally.h"
#include "models/MatchSide.h"
#include "models/MatchSummary.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamPlayer.h"

#include <algorithm>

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
const PlayerFigures* playerWithNumber(const MatchFigures& match, int number)
{
    for (const PlayerFigures& p : match.players)
        if (p.number == number)
            return &p;
    // Null means the number did not play in this match, which the builder then leaves out.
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
    // Reduces the full match to its summary and figures first, so both overloads count by the same
    // code.
    add(MatchSummary::of(match), MatchFigures::of(match));
}

void PlayerStatsData::Builder::add(const MatchSummary& match, const MatchFigures& figures)
{
    PlayerStatsData& data = data_;
    const PlayerFigures* player = playerWithNumber(figures, number_);
    // This test comes before anything is written: a match without an action of his adds no row,
    // and its sets and rallies on court are not counted either.
    if (!player || player->actions == 0)
        return;
    PlayerMatchStat stat;
    stat.counts = player->counts;
    for (size_t skill = 0; skill < stat.counts.size(); ++skill)
        for (size_t rating = 0; rating < stat.counts[skill].size(); ++rating)
            data.skillCounts[skill][rating] += stat.counts[skill][rating];
    // Appended in the order the matches are added; finishing sorts the match rows but not this
    // list.
    data.trajectoryActions.insert(data.trajectoryActions.end(), player->trajectoryActions.begin(),
        player->trajectoryActions.end());
    // The first attack from a zone creates its entry with six zeros, so zones never attacked from
    // stay absent from the map.
    for (const auto& [zone, tally] : player->zoneAttacks)
        for (size_t rating = 0; rating < tally.size(); ++rating)
            data.zoneAttackCounts[zone][rating] += tally[rating];
    stat.points = player->points;
    stat.errors = player->errors;
    data.pointCount += stat.points;
    data.errorCount += stat.errors;
    data.ralliesOnCourt += player->ralliesOnCourt;
    data.setsOnCourt += player->setsOnCourt;

    // The stored side wins over the names: a team renamed after the match would
    // otherwise show itself as its own opponent.
    const std::optional<bool> home
        = resolveMatchSide(match.myTeamIsHome, teamName_, match.ourTeamName, match.opponentName);
    // With the side unresolved the match is treated as a home one, and the opponent is then the
    // summary's opponent name.
    stat.isHome = home.value_or(true);
    stat.opponent = stat.isHome ? match.opponentName : match.ourTeamName;
    stat.date = match.date;
    data.matchRows.push_back(std::move(stat));
    data.actionCount += player->actions;
}

// Callable only on an rvalue because it moves the collected data out: the builder is spent
// afterwards.
PlayerStatsData PlayerStatsData::Builder::finish(const QList<ScheduleEvent>& events, const QString& playerId) &&
{
    PlayerStatsData data = std::move(data_);
    // Matches may be added in any order of date. The stable sort keeps those with equal dates in
    // the order they were added.
    std::stable_sort(data.matchRows.begin(), data.matchRows.end(),
        [](const PlayerMatchStat& a, const PlayerMatchStat& b) { return a.date < b.date; });

    for (const ScheduleEvent& event : events) {
        if (event.type != EventType::training && event.type != EventType::weights)
            continue;
        // The first record with the player's id decides, should an event list him twice. An event
        // without a record for him gives no entry at all, which is not the same as an absence.
        const auto record = std::find_if(event.attendances.begin(), event.attendances.end(),
            [&](const PlayerAttendance& a) { return a.playerId == playerId; });
        if (record == event.attendances.end())
            continue;
        data.attendance.push_back(PlayerAttendanceEntry { event.date, event.type, record->status });
    }
    std::stable_sort(data.attendance.begin(), data.attendance.end(),
        [](const PlayerAttendanceEntry& a, const PlayerAttendanceEntry& b) { return a.date < b.date; });

    // Set only here, from the rows, so the count and the rows cannot disagree.
    data.matchCount = int(data.matchRows.size());
    return data;
}

PlayerStatsData PlayerStatsData::build(const std::vector<Match>& matches, const QList<ScheduleEvent>& events,
    int number, const QString& playerId, const QString& teamName)
{
    Builder builder(number, teamName);
    for (const Match& match : matches)
        builder.add(match);
    // The move is required, since finishing accepts only an rvalue builder.
    return std::move(builder).finish(events, playerId);
}

PlayerStatsData PlayerStatsData::load(const TeamPlayer& player)
{
    const std::vector<Match> matches = DatabaseManager::getPlayedMatchesOfActiveTeam();
    const QList<ScheduleEvent> events = ScheduleService::loadForActiveTeam();
    const std::optional<TeamProfile> team = TeamsService::loadActive();
    // Without an active team the name is empty, and the side then rests on what each match stores
    // or on the home default.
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
    // Looked up with find because indexing a map would insert the missing zone and is not possible
    // in a const method. A zone without attacks answers 0, here and in the efficiency below.
    const auto it = zoneAttackCounts.find(zone);
    return it == zoneAttackCounts.end() ? 0 : tally::total(it->second);
}

double PlayerStatsData::zoneAttackEfficiency(int zone) const
{
    const auto it = zoneAttackCounts.find(zone);
    return it == zoneAttackCounts.end() ? 0.0 : tally::efficiency(it->second);
}
