/*
 * Builds the summary in two passes, because whether an unplayed row is hidden depends on all the
 * rows.
 */
#include "logic/setup/SetupSummary.h"

namespace {

QString cellText(const QString& typed)
{
    // Compares the text, not its value, so "00" stays as typed.
    return typed == QLatin1String("0") ? QStringLiteral("-") : typed;
}

} // namespace

SetupSummary SetupSummary::of(const std::vector<SetupRow>& rows)
{
    SetupSummary summary;
    bool anyPlayed = false;
    for (const SetupRow& row : rows) {
        summary.homeTotal += row.homeValue();
        summary.awayTotal += row.awayValue();
        anyPlayed = anyPlayed || row.isPlayed();
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const SetupRow& row = rows[i];
        if (anyPlayed && !row.isPlayed())
            continue;
        const int home = row.homeValue();
        const int away = row.awayValue();
        summary.shownRows.push_back(int(i));
        // The strict comparisons leave both cells plain on a tie, such as 20-20.
        summary.home.push_back({ cellText(row.home), home > away && home > 0 });
        summary.away.push_back({ cellText(row.away), away > home && away > 0 });
    }
    return summary;
}
