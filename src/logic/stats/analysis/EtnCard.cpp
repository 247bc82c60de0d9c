/*
 * Counts the errors for the ETN card by skill and set, adding each skill row into the total row as
 * it goes.
 */
#include "logic/stats/analysis/EtnCard.h"

namespace {

int errorsOf(const std::vector<Player>& players, Skill skill, std::optional<int> setId)
{
    int sum = 0;
    for (const Player& player : players)
        sum += player.count(skill, Evaluation::error, setId);
    return sum;
}

} // namespace

EtnCardFigures EtnCard::figures(const std::vector<Player>& players, const std::vector<int>& playedSets,
                                std::optional<int> onlySetId)
{
    EtnCardFigures out;
    out.sets = playedSets;
    for (auto& column : out.setCounts)
        column.assign(playedSets.size(), 0);
    // The row number also indexes kEtnSkills, so its order must match the Row enum. Set counts of
    // 2, 1 and 3 give 6 in the total row.
    for (size_t row = 0; row < 3; ++row) {
        for (size_t i = 0; i < playedSets.size(); ++i) {
            const int count = errorsOf(players, kEtnSkills[row], playedSets[i]);
            out.setCounts[row][i] = count;
            out.setCounts[EtnCardFigures::total][i] += count;
        }
        // Counted separately, not summed from the set columns.
        out.totals[row] = errorsOf(players, kEtnSkills[row], onlySetId);
        out.totals[EtnCardFigures::total] += out.totals[row];
    }
    return out;
}
