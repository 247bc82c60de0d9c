#include "logic/players/PlayerAggregate.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/players/RatingTally.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"

#include <QHash>
#include <QSet>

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
    return tally::of(skillCounts[size_t(skillIndex(Skill::block))], Evaluation::perfect);
}

double PlayerAggregate::attendanceRate() const
{
    return records > 0 ? double(present) / double(records) : 0.0;
}

std::vector<PlayerAggregate> PlayerAggregate::buildAll(
    const std::vector<Match>& matches, const QList<ScheduleEvent>& events, const QList<TeamPlayer>& roster)
{
    std::vector<PlayerAggregate> out;
    out.reserve(size_t(roster.size()));
    QHash<int, size_t> byNumber;
    QHash<QString, size_t> byId;
    for (const TeamPlayer& p : roster) {
        byNumber.insert(p.number, out.size());
        byId.insert(p.id, out.size());
        out.push_back(PlayerAggregate { p });
    }

    QSet<int> seen;
    for (const Match& match : matches) {
        seen.clear();
        for (const Player& mp : match.players) {
            const auto it = byNumber.constFind(mp.number);
            if (it == byNumber.constEnd())
                continue;
            if (seen.contains(mp.number))
                continue;
            seen.insert(mp.number);
            if (mp.actions.empty())
                continue;
            PlayerAggregate& agg = out[*it];
            ++agg.matches;
            for (const ActionPtr& action : mp.actions) {
                tally::add(agg.skillCounts[size_t(skillIndex(action->skill))], action->evaluation);
                ++agg.actions;
                if (action->evaluation == Evaluation::error)
                    ++agg.errors;
                if (action->evaluation == Evaluation::perfect && action->skill != Skill::reception)
                    ++agg.points;
            }
        }
    }

    QSet<QString> recorded;
    for (const ScheduleEvent& event : events) {
        if (event.type != EventType::training && event.type != EventType::weights)
            continue;
        recorded.clear();
        for (const PlayerAttendance& record : event.attendances) {
            const auto it = byId.constFind(record.playerId);
            if (it == byId.constEnd() || recorded.contains(record.playerId))
                continue;
            recorded.insert(record.playerId);
            PlayerAggregate& agg = out[*it];
            ++agg.records;
            if (record.status == AttendanceStatus::presente)
                ++agg.present;
        }
    }
    return out;
}

std::vector<PlayerAggregate> PlayerAggregate::load(const TeamProfile& team)
{
    return buildAll(DatabaseManager::getPlayedMatchesOfActiveTeam(), ScheduleService::loadForActiveTeam(), team.players);
}
