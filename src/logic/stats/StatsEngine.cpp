/*
 * Computes player, team and set figures from the players' actions and the stored sets. The table
 * calculation drives the rest: it builds a section of player lines and team sums for each listed
 * set with actions, then one for the whole match. An absent set number stands for the whole match.
 * Inputs are only read, and no state is kept between calls.
 */
#include "logic/stats/StatsEngine.h"

#include <algorithm>

namespace {

size_t at(Skill skill)
{
    return size_t(skillIndex(skill));
}

// Returns the first set with that number, or null. The pointer leads into the caller's vector, so
// it must not outlive it or be kept across a change to it.
const MatchSet* findSet(const std::vector<MatchSet>& sets, int setNumber)
{
    auto it = std::find_if(sets.begin(), sets.end(), [&](const MatchSet& s) { return s.setNumber == setNumber; });
    return it == sets.end() ? nullptr : &*it;
}

} // namespace

int PlayerStatsLine::count(Skill skill, Evaluation rating) const
{
    return counts[at(skill)][size_t(evaluationIndex(rating))];
}

int PlayerStatsLine::total(Skill skill) const
{
    return totals[at(skill)];
}

double PlayerStatsLine::efficiencyOf(Skill skill) const
{
    return efficiency[at(skill)];
}

double PlayerStatsLine::efficacyOf(Skill skill) const
{
    return efficacy[at(skill)];
}

bool StatsSectionFigures::hasNotes() const
{
    // A section has no set when it covers the whole match or when no stored set has its number, so
    // that is tested before the notes.
    return set && set->notes && !set->notes->isEmpty();
}

TeamStats StatsEngine::calculateTeamStats(const std::vector<Player>& players, std::optional<int> setId)
{
    TeamStats stats;
    for (const Player& player : players) {
        stats.totalPoints += player.points(setId);
        stats.totalErrors += player.errors(setId);
        for (Skill skill : kAllSkills)
            for (Evaluation rating : kAllEvaluations)
                stats.distributions[at(skill)][size_t(evaluationIndex(rating))] += player.count(skill, rating, setId);
    }
    // Rates are taken from the summed counts once all players are in, so a player with many
    // actions weighs more than one with few.
    for (Skill skill : kAllSkills) {
        const int n = stats.total(skill);
        // Skips the division by zero for a skill nobody performed.
        if (n < 1)
            continue;
        const int perfect = stats.count(skill, Evaluation::perfect);
        // With 10 actions, of which 3 perfect, 2 plus and 1 error, efficacy is (3 + 2) / 10 = 0.5
        // and efficiency (3 - 1) / 10 = 0.2. The cast to double prevents an integer division.
        stats.efficacy[at(skill)] = double(perfect + stats.count(skill, Evaluation::plus)) / n;
        stats.efficiency[at(skill)] = double(perfect - stats.count(skill, Evaluation::error)) / n;
    }
    for (Skill skill : kEtnSkills)
        stats.etn += stats.count(skill, Evaluation::error);
    return stats;
}

PlayerStatsLine StatsEngine::playerLine(const Player& player, std::optional<int> setId)
{
    PlayerStatsLine line;
    line.playerId = player.id;
    line.number = player.number;
    line.name = player.name;
    for (Skill skill : kAllSkills) {
        for (Evaluation rating : kAllEvaluations)
            line.counts[at(skill)][size_t(evaluationIndex(rating))] = player.count(skill, rating, setId);
        // Totals and rates come from the player's own methods with the same set filter as the
        // counts, so the whole line covers one scope.
        line.totals[at(skill)] = player.total(skill, setId);
        line.efficiency[at(skill)] = player.efficiency(skill, setId);
        line.efficacy[at(skill)] = player.efficacy(skill, setId);
    }
    line.points = player.points(setId);
    line.errors = player.errors(setId);
    return line;
}

bool StatsEngine::setHasActions(const std::vector<Player>& players, int setNumber)
{
    return std::any_of(players.begin(), players.end(), [&](const Player& p) {
        return std::any_of(
            p.actions.begin(), p.actions.end(), [&](const ActionPtr& a) { return a->setId == setNumber; });
    });
}

bool StatsEngine::resultFlag(const std::vector<MatchSet>& sets)
{
    return std::any_of(
        sets.begin(), sets.end(), [](const MatchSet& s) { return s.ourScore >= 1 || s.opponentScore >= 1; });
}

std::vector<int> StatsEngine::playedSets(
    const std::vector<Player>& players, const std::vector<int>& setNumbers, const std::vector<MatchSet>& sets)
{
    std::vector<bool> withActions;
    withActions.reserve(setNumbers.size());
    for (int n : setNumbers)
        withActions.push_back(setHasActions(players, n));
    const bool anyActions = std::find(withActions.begin(), withActions.end(), true) != withActions.end();
    // With neither a score nor an action to tell the sets apart, the full list is returned instead
    // of an empty one.
    if (!resultFlag(sets) && !anyActions)
        return setNumbers;
    std::vector<int> played;
    for (size_t i = 0; i < setNumbers.size(); ++i) {
        const MatchSet* set = findSet(sets, setNumbers[i]);
        // Either sign is enough. For sets 1 to 5 with points in 1 and 2 and actions only in 3, the
        // result is 1, 2, 3. A number without a stored set counts only through its actions.
        if (withActions[i] || (set && !set->isZeroZero()))
            played.push_back(setNumbers[i]);
    }
    return played;
}

StatsSectionFigures StatsEngine::section(
    const std::vector<Player>& players, std::optional<int> setNumber, const std::vector<MatchSet>& sets)
{
    StatsSectionFigures figures;
    figures.setNumber = setNumber;
    if (setNumber) {
        if (const MatchSet* set = findSet(sets, *setNumber))
            figures.set = *set;
    }
    figures.players.reserve(players.size());
    for (const Player& player : players)
        figures.players.push_back(playerLine(player, setNumber));
    // Uses the same set number as the player lines, so the team figures cover the same actions as
    // the rows.
    figures.team = calculateTeamStats(players, setNumber);
    return figures;
}

StatsTableFigures StatsEngine::tableFigures(
    const std::vector<Player>& players, const std::vector<int>& setNumbers, const std::vector<MatchSet>& sets)
{
    StatsTableFigures table;
    table.resultFlag = resultFlag(sets);
    table.playedSets = playedSets(players, setNumbers, sets);
    for (int n : setNumbers) {
        // Stricter than playedSets: a set known only by its score is listed there but gets no
        // section.
        if (setHasActions(players, n))
            table.sections.push_back(section(players, n, sets));
    }
    // The whole-match section must be added last, since the next line takes the match figures from
    // the back of the list. It is added even without actions, so the list is not empty there.
    table.sections.push_back(section(players, std::nullopt, sets));
    table.match = table.sections.back().team;
    return table;
}
