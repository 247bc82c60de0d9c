#pragma once

#include "core/DateTime.h"
#include "core/MatchEnums.h"
#include "core/RecordEnums.h"
#include "logic/players/RatingTally.h"
#include "logic/persistence/MatchFigures.h"
#include "logic/stats/TeamStats.h"
#include "models/VolleyballAction.h"

#include <QList>
#include <QString>
#include <map>
#include <vector>

struct Match;
struct MatchSummary;
struct ScheduleEvent;
struct TeamPlayer;

// One counted match of a roster player: his figures in that match.
struct PlayerMatchStat {
    QString opponent;       // the other side's name
    bool isHome = true;     // the user's team played at home (or the side is unknown)
    DateTime date;
    SkillRatingCounts counts {};
    int points = 0;         // perfect serves, attacks and blocks
    int errors = 0;         // error ratings of every skill

    int totalActions() const;
    int skillTotal(Skill skill) const;
};

// One training or weights session for which the player's attendance was recorded.
struct PlayerAttendanceEntry {
    DateTime date;
    EventType type = EventType::training;
    AttendanceStatus status = AttendanceStatus::presente;
};

// A roster player's season over the active team's played matches and calendar:
// what the player detail page, its trend chart and its shot map read. Built afresh
// every time the page opens; nothing is cached.
//
// A match counts when the first match player wearing the roster player's shirt
// number holds at least one action there (match and roster players meet by number,
// attendance by roster id). Skill and rating counts are indexed like
// SkillRatingCounts; a skill without actions has a total of 0.
struct PlayerStatsData {
    int matchCount = 0;
    int actionCount = 0;
    int pointCount = 0;
    int errorCount = 0;
    SkillRatingCounts skillCounts {};
    std::vector<PlayerMatchStat> matchRows;          // earliest match first
    std::vector<PlayerAttendanceEntry> attendance;   // earliest session first
    std::vector<ActionPtr> trajectoryActions;        // every action with a trajectory, in match then action order
    std::map<int, RatingTally> zoneAttackCounts;     // zone 1..6 -> attacks by rating; only zones attacked from
    int setsOnCourt = 0;
    int ralliesOnCourt = 0;

    // Counts one match at a time, so a season need not be held at once.
    class Builder;

    // Pure: the matches in the given order (ties of date keep it), the events, the
    // roster player's shirt number and id, and the active team's stored name ("" for
    // none), which decides the side only where a match does not store it.
    static PlayerStatsData build(const std::vector<Match>& matches, const QList<ScheduleEvent>& events, int number,
        const QString& playerId, const QString& teamName);
    // Reads the active team's played matches, its calendar and its name from the
    // stores and builds the player's data. The stores answer empty lists rather than
    // fail, so a store that cannot be read shows as a season without data.
    static PlayerStatsData load(const TeamPlayer& player);

    int skillTotal(Skill skill) const;
    double skillEfficiency(Skill skill) const;   // (perfect - error) / total
    double skillEfficacy(Skill skill) const;     // (perfect + plus) / total
    double skillNegativity(Skill skill) const;   // (slash + minus + error) / total
    int zoneAttackTotal(int zone) const;
    double zoneAttackEfficiency(int zone) const; // (perfect - error) / total of the zone
    bool hasMatches() const { return matchCount > 0; }
    bool isEmpty() const { return matchCount == 0 && attendance.empty(); }
};

// The result is what build gives for the same matches in the same order.
class PlayerStatsData::Builder {
public:
    Builder(int number, QString teamName);
    void add(const Match& match);
    // The same match from its summary and its kept figures.
    void add(const MatchSummary& match, const MatchFigures& figures);
    PlayerStatsData finish(const QList<ScheduleEvent>& events, const QString& playerId) &&;

private:
    int number_;
    QString teamName_;
    PlayerStatsData data_;
};
