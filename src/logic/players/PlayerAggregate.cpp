/*
 * Adds up match figures and attendance for the players of a roster. The builder makes one slot per
 * player, in roster order, and indexes the slots by shirt number for matches and by player id for
 * attendance. Matches are added one at a time; finish then counts the attendance and hands the
 * slots over, which uses up the builder. A player without matches or records still appears in the
 * result.
 */
#include "logic/players/PlayerAggregate.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/players/RatingTally.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"


int PlayerAggregate::skillTotal(Skill skill) const
{
    return tally::total(skillCounts[size_t(skillIndex(skill))]);
}

double PlayerAggregate::skillEfficiency(Skill skill) const
{
    return tally::efficiency(skillCounts[size_t(skillIndex(skill))]);
}

double PlayerAggregate::skillEfficacy(Skill skill) const
{
    return tally::efficacy(skillCounts[size_t(skillIndex(skill))]);
}

int PlayerAggregate::blockPoints() const
{
    // A block scores a point when it is rated perfect, so this is a single cell of the block row.
    return tally::of(skillCounts[size_t(skillIndex(Skill::block))], Evaluation::perfect);
}

double PlayerAggregate::attendanceRate() const
{
    // 6 present out of 8 records give 0.75; without records the rate is 0.0 instead of a division
    // by zero.
    return records > 0 ? double(present) / double(records) : 0.0;
}

PlayerAggregate::Builder::Builder(const QList<TeamPlayer>& roster)
{
    out_.reserve(size_t(roster.size()));
    for (const TeamPlayer& p : roster) {
        byNumber_.insert(p.number, out_.size());
        byId_.insert(p.id, out_.size());
        out_.push_back(PlayerAggregate { p });
    }
}

void PlayerAggregate::Builder::add(const Match& match)
{
    add(MatchFigures::of(match));
}

void PlayerAggregate::Builder::add(const MatchFigures& match)
{
    // The set is a member reused from match to match, so it must start empty for each one.
    seen_.clear();
    for (const PlayerFigures& mp : match.players) {
        const auto it = byNumber_.constFind(mp.number);
        if (it == byNumber_.constEnd())
            continue;
        if (seen_.contains(mp.number))
            continue;
        // Marked before the check on actions: the first entry with a number is the one that
        // decides for this match.
        seen_.insert(mp.number);
        // A player listed without a single action is not credited with the match.
        if (mp.actions == 0)
            continue;
        PlayerAggregate& agg = out_[*it];
        ++agg.matches;
        for (size_t skill = 0; skill < mp.counts.size(); ++skill)
            for (size_t rating = 0; rating < mp.counts[skill].size(); ++rating)
                agg.skillCounts[skill][rating] += mp.counts[skill][rating];
        agg.actions += mp.actions;
        agg.errors += mp.errors;
        agg.points += mp.points;
    }
}

std::vector<PlayerAggregate> PlayerAggregate::Builder::finish(const QList<ScheduleEvent>& events) &&
{
    // The slots keep their positions when moved, so the indexes in `byId_` still fit `out`.
    std::vector<PlayerAggregate> out = std::move(out_);
    QSet<QString> recorded;
    for (const ScheduleEvent& event : events) {
        if (event.type != EventType::training && event.type != EventType::weights)
            continue;
        recorded.clear();
        for (const PlayerAttendance& record : event.attendances) {
            const auto it = byId_.constFind(record.playerId);
            // Skips players outside the roster and a second record of the same player in one
            // event.
            if (it == byId_.constEnd() || recorded.contains(record.playerId))
                continue;
            recorded.insert(record.playerId);
            PlayerAggregate& agg = out[*it];
            // Each status counts as a record, but only `presente` raises the attendance.
            ++agg.records;
            if (record.status == AttendanceStatus::presente)
                ++agg.present;
        }
    }
    return out;
}

std::vector<PlayerAggregate> PlayerAggregate::buildAll(
    const std::vector<Match>& matches, const QList<ScheduleEvent>& events, const QList<TeamPlayer>& roster)
{
    Builder builder(roster);
    for (const Match& match : matches)
        builder.add(match);
    // finish can be called only on an rvalue, hence the move.
    return std::move(builder).finish(events);
}

std::vector<PlayerAggregate> PlayerAggregate::load(const TeamProfile& team)
{
    // Matches and events are those of the active team, so `team` must be that team for the roster
    // to fit them.
    return buildAll(DatabaseManager::getPlayedMatchesOfActiveTeam(), ScheduleService::loadForActiveTeam(), team.players);
}
