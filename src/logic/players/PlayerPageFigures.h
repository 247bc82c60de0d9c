#pragma once

#include "core/DateTime.h"
#include "core/MatchEnums.h"
#include "core/RecordEnums.h"
#include "logic/players/PlayerStatsData.h"

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

class AppLocalizations;
struct TeamPlayer;

// What a player's statistics page writes and colours, worked out from the loaded
// season. Every decimal figure is written with a point, whatever the language;
// ties are rounded away from zero.
namespace playerpage {

// (points - errors) / actions of the whole season: a perfect reception adds
// nothing but a reception error takes away. 0 without actions.
double overallEfficiency(const PlayerStatsData& data);
QColor overallEfficiencyColor(double efficiency); // #388E3C from 0 up, #F44336 below

// A count per match with one decimal ("2.5"); "0.0" without matches.
QString perMatch(int count, int matches);

// 100 x the ratio with `decimals` places and "%", a "+" in front when `plus` is
// set and the value is not below 0 ("+13%", "-8%", "66.7%").
QString percentText(double ratio, int decimals, bool plus = false);

// The colour of a court zone's attack cell that has attacks: from light to full
// green as the efficiency goes from 0 to 1, from light to full red from 0 to -1.
QColor zoneCellColor(double efficiency);
// The efficiency of a zone cell as a whole percentage ("50%", "-100%").
QString zonePercent(double efficiency);

// One entry of a skill's rating legend: "# 12  (40%)".
QString ratingLegend(Evaluation rating, int count, int total);

// The closed line of a match row: its efficiency and the colour it is written in.
struct MatchEfficiency {
    QString text;   // "25%", or "—" for a match without actions
    QColor color;   // green above 0, red below, grey at exactly 0 or without actions
};
MatchEfficiency matchEfficiency(const PlayerMatchStat& match);

// The skills in the page's order (serve, reception, attack, block) that the counts
// hold at least one action of.
std::vector<Skill> skillsWithActions(const SkillRatingCounts& counts);

// The date of a match row or a session: MM/dd/yy in English, dd/MM/yy otherwise.
QString shortDate(const DateTime& date, const QString& languageCode);

// The body figures of the header, in order and as far as they are set, joined with
// " · ": "80.0 kg", "1.80 m", "↑ 45 cm", the size label. Empty when none is set.
QString bodyLine(const TeamPlayer& player, const AppLocalizations& texts);
// The header's BMI with one decimal, only with a weight and a height above 0.
std::optional<QString> bmiText(const TeamPlayer& player);

QColor attendanceColor(AttendanceStatus status);

// The five tiles over a player's training sessions.
struct AttendanceSummary {
    int sessions = 0;
    int present = 0;
    int absent = 0;
    int injured = 0;
    int sick = 0;
    QString rateText() const; // present / sessions with one decimal ("85.7%"), "0.0%" without sessions
};
AttendanceSummary summarize(const std::vector<PlayerAttendanceEntry>& entries);

} // namespace playerpage
