#pragma once

#include "logic/persistence/MatchFigures.h"
#include "logic/stats/TeamStats.h"
#include "models/TeamPlayer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <vector>

struct Match;
struct ScheduleEvent;
struct TeamProfile;

// One roster player's season as the team ranking and its awards compare it.
//
// Counting follows the player detail page so that both show the same figures: in
// each match only the first match player wearing the roster number counts (a
// roster listing the number twice would otherwise count one match twice), and in
// each training or weights event only the player's first attendance record.
struct PlayerAggregate {
    TeamPlayer player;
    int matches = 0;   // matches in which the player has at least one action
    int actions = 0;
    int points = 0;    // perfect serves, attacks and blocks
    int errors = 0;    // error ratings of every skill
    SkillRatingCounts skillCounts {};
    int present = 0;   // attendance records with status presente
    int records = 0;   // attendance records of training and weights events, any status

    int skillTotal(Skill skill) const;
    double skillEfficiency(Skill skill) const;
    double skillEfficacy(Skill skill) const;
    int blockPoints() const;
    double attendanceRate() const;   // present / records, 0 without records
    bool hasData() const { return actions > 0 || records > 0; }

    // Counts one match at a time, so a season need not be held at once.
    class Builder;

    // One aggregate per roster player, in roster order. Should two roster players
    // share a shirt number, the later one receives that number's matches.
    static std::vector<PlayerAggregate> buildAll(
        const std::vector<Match>& matches, const QList<ScheduleEvent>& events, const QList<TeamPlayer>& roster);
    // Over the active team's played matches and calendar.
    static std::vector<PlayerAggregate> load(const TeamProfile& team);
};

// The result is what buildAll gives for the same matches.
class PlayerAggregate::Builder {
public:
    explicit Builder(const QList<TeamPlayer>& roster);
    void add(const Match& match);
    // The same match from its kept figures.
    void add(const MatchFigures& match);
    std::vector<PlayerAggregate> finish(const QList<ScheduleEvent>& events) &&;

private:
    std::vector<PlayerAggregate> out_;
    QHash<int, size_t> byNumber_;
    QHash<QString, size_t> byId_;
    QSet<int> seen_;
};
