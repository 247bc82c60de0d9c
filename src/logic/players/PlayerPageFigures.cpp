/*
 * Turns a player's counts and body figures into the finished texts and colours of the statistics
 * page. Counts pass through one zero-safe division and, where a percentage is shown, through
 * percentText, so rounding and signs agree between the header, match rows, legends and attendance
 * tiles. The functions hold no state; each works from its arguments alone.
 */
#include "logic/players/PlayerPageFigures.h"

#include "core/Numbers.h"
#include "l10n/AppLocalizations.h"
#include "logic/roster/BodyFigures.h"
#include "models/TeamPlayer.h"

#include <algorithm>
#include <cmath>

namespace playerpage {

namespace {

// Mixes red, green and blue separately and drops both alphas, so the result is opaque.
QColor blend(QRgb from, QRgb to, double fraction)
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    const QColor a = QColor::fromRgba(from);
    const QColor b = QColor::fromRgba(to);
    // Halfway from 192 to 59 is 125.5, which lround turns into 126; a plain cast would cut it to
    // 125.
    auto mix = [f](int x, int y) { return int(std::lround(x + (y - x) * f)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

double ratio(int numerator, int denominator)
{
    return denominator > 0 ? double(numerator) / double(denominator) : 0.0;
}

} // namespace

double overallEfficiency(const PlayerStatsData& data)
{
    // With 10 points, 4 errors and 30 actions this is 6 / 30 = 0.2; more errors than points make
    // it negative.
    return ratio(data.pointCount - data.errorCount, data.actionCount);
}

QColor overallEfficiencyColor(double efficiency)
{
    return QColor::fromRgba(efficiency >= 0 ? 0xFF388E3C : 0xFFF44336);
}

QString perMatch(int count, int matches)
{
    return numbers::formatFixed(ratio(count, matches), 1);
}

QString percentText(double ratio, int decimals, bool plus)
{
    const QString number = numbers::formatFixed(ratio * 100, decimals);
    // The sign is read from the rounded text rather than from the ratio, so the plus agrees with
    // the number as written. Zero counts as not negative and becomes "+0%".
    const bool negative = number.startsWith(u'-');
    return (plus && !negative ? QStringLiteral("+") : QString()) + number + QStringLiteral("%");
}

QColor zoneCellColor(double efficiency)
{
    if (efficiency >= 0)
        return blend(0xFFC0DD97, 0xFF3B6D11, efficiency);
    // The efficiency is negated because blend expects a fraction from 0 to 1: -0.25 goes a quarter
    // of the way to full red.
    return blend(0xFFF7C1C1, 0xFFC0392B, -efficiency);
}

QString zonePercent(double efficiency)
{
    return percentText(efficiency, 0);
}

QString ratingLegend(Evaluation rating, int count, int total)
{
    return evaluationSymbol(rating) + QStringLiteral("  ") + QString::number(count) + QStringLiteral("  (")
        + percentText(ratio(count, total), 0) + QStringLiteral(")");
}

MatchEfficiency matchEfficiency(const PlayerMatchStat& match)
{
    const int total = match.totalActions();
    // The division below would give 0 here too; returning early is what separates a match without
    // actions ("—") from one whose points and errors cancel out ("0%").
    if (total == 0)
        return { QStringLiteral("—"), QColor::fromRgba(0xFF78909C) };
    const double e = ratio(match.points - match.errors, total);
    // The colour follows the exact value, not the rounded text: one point and no errors in 300
    // actions reads "0%" but is still green.
    const QRgb color = e > 0 ? 0xFF43A047 : e < 0 ? 0xFFF44336 : 0xFF78909C;
    return { percentText(e, 0), QColor::fromRgba(color) };
}

std::vector<Skill> skillsWithActions(const SkillRatingCounts& counts)
{
    std::vector<Skill> skills;
    for (Skill skill : kAllSkills) {
        // The counts are looked up through skillIndex, so the order of the result comes from
        // kAllSkills and not from the array's layout.
        if (tally::total(counts[size_t(skillIndex(skill))]) > 0)
            skills.push_back(skill);
    }
    return skills;
}

QString shortDate(const DateTime& date, const QString& languageCode)
{
    // Testing the prefix lets regional codes such as "en_US" count as English.
    const bool english = languageCode.startsWith(QStringLiteral("en"));
    return date.date().toString(english ? QStringLiteral("MM/dd/yy") : QStringLiteral("dd/MM/yy"));
}

QString bodyLine(const TeamPlayer& player, const AppLocalizations& texts)
{
    QStringList parts;
    // Each test asks whether the figure is set, not whether it is above 0, so a weight set to 0 is
    // still written as "0.0 kg".
    if (player.weight)
        parts << numbers::formatFixed(*player.weight, 1) + QStringLiteral(" kg");
    if (player.height)
        parts << numbers::formatFixed(*player.height, 2) + QStringLiteral(" m");
    if (player.jump)
        parts << QStringLiteral("↑ ") + BodyFigures::jumpText(*player.jump);
    if (player.size)
        parts << texts.playerSizeLabel(*player.size);
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> bmiText(const TeamPlayer& player)
{
    const std::optional<double> bmi = BodyFigures::bmi(player.weight, player.height);
    if (!bmi)
        return std::nullopt;
    return BodyFigures::bmiText(*bmi);
}

QColor attendanceColor(AttendanceStatus status)
{
    switch (status) {
    case AttendanceStatus::presente:
        return QColor::fromRgba(0xFF43A047);
    case AttendanceStatus::assente:
        return QColor::fromRgba(0xFFF44336);
    case AttendanceStatus::infortunio:
        return QColor::fromRgba(0xFFFB8C00);
    case AttendanceStatus::malattia:
        return QColor::fromRgba(0xFF1E88E5);
    }
    // Reached only by a value outside the four enumerators, which then gets the colour of
    // presente.
    return QColor::fromRgba(0xFF43A047);
}

QString AttendanceSummary::rateText() const
{
    // Injured and sick sessions stay in the divisor, so they lower the rate just as absences do: 6
    // present of 7 sessions is 85.7%.
    return percentText(ratio(present, sessions), 1);
}

AttendanceSummary summarize(const std::vector<PlayerAttendanceEntry>& entries)
{
    AttendanceSummary s;
    s.sessions = int(entries.size());
    for (const PlayerAttendanceEntry& e : entries) {
        switch (e.status) {
        case AttendanceStatus::presente:
            ++s.present;
            break;
        case AttendanceStatus::assente:
            ++s.absent;
            break;
        case AttendanceStatus::infortunio:
            ++s.injured;
            break;
        case AttendanceStatus::malattia:
            ++s.sick;
            break;
        }
    }
    return s;
}

} // namespace playerpage
