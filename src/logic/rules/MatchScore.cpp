/*
 * Works out which sets are finished, who won them and how many each side has. Live scouted matches
 * go through of, which prefers scores derived from the recorded rallies; other matches go through
 * ofShown, which takes the scores as given. Both end in counted, where the wins are added up from
 * SetResult::winner.
 */
#include "logic/rules/MatchScore.h"

#include "logic/rules/MatchRules.h"
#include "logic/scouting/SetEndRule.h"
#include "models/Match.h"

#include <algorithm>

// Returns 1 or 2 for the side that won and 0 for no winner, so an open set at 24-20 counts for
// nobody.
int SetResult::winner() const
{
    if (!finished || set.ourScore == set.opponentScore)
        return 0;
    return set.ourScore > set.opponentScore ? 1 : 2;
}

MatchScore MatchScore::counted(std::vector<SetResult> sets)
{
    MatchScore score;
    score.sets = std::move(sets);
    for (const SetResult& result : score.sets) {
        if (result.winner() == 1)
            ++score.firstWon;
        else if (result.winner() == 2)
            ++score.secondWon;
    }
    return score;
}

MatchScore MatchScore::of(const Match& match)
{
    if (!match.liveScouting)
        return ofShown(match.sets);
    std::vector<SetResult> results;
    results.reserve(match.sets.size());
    for (const MatchSet& stored : match.sets) {
        SetResult result{stored, false};
        const SetScore derived = derivedSetScore(match, stored.setNumber);
        // Without a recorded rally the stored score stays in the result.
        if (derived.us + derived.them > 0) {
            // The derived score is ours and theirs, so it is put into the stored order of sides
            // before it replaces the stored one.
            const auto [first, second] = match.storedScoreFromMySide(derived.us, derived.them);
            result.set.ourScore = first;
            result.set.opponentScore = second;
        }
        const int target = SetEndRule::target(match, stored.setNumber);
        const auto reached = [target](int a, int b) { return SetEndRule::reached(SetScore{a, b}, target); };
        // Either score can finish the set, but winner() then compares the one kept in the result.
        result.finished = reached(result.set.ourScore, result.set.opponentScore)
                          || reached(stored.ourScore, stored.opponentScore);
        results.push_back(std::move(result));
    }
    return counted(std::move(results));
}

// No target is checked here: 12-10 counts as a won set unless its number is in `unfinished`.
MatchScore MatchScore::ofShown(const std::vector<MatchSet>& shown, const std::vector<int>& unfinished)
{
    std::vector<SetResult> results;
    results.reserve(shown.size());
    for (const MatchSet& set : shown) {
        const bool open = std::find(unfinished.begin(), unfinished.end(), set.setNumber) != unfinished.end();
        results.push_back(SetResult{set, !set.isZeroZero() && !open});
    }
    return counted(std::move(results));
}

std::vector<MatchSet> MatchScore::shownSets() const
{
    std::vector<MatchSet> out;
    out.reserve(sets.size());
    for (const SetResult& result : sets)
        out.push_back(result.set);
    return out;
}

// Lists each number once and leaves out 0-0 sets, which ofShown treats as open anyway.
std::vector<int> MatchScore::unfinishedSets() const
{
    std::vector<int> out;
    for (const SetResult& result : sets)
        if (!result.finished && !result.set.isZeroZero()
            && std::find(out.begin(), out.end(), result.set.setNumber) == out.end())
            out.push_back(result.set.setNumber);
    return out;
}

bool MatchScore::hasPoints() const
{
    return std::any_of(sets.begin(), sets.end(), [](const SetResult& r) { return !r.set.isZeroZero(); });
}

std::pair<int, int> MatchScore::wonFromMySide(bool myTeamIsAway) const
{
    return myTeamIsAway ? std::pair{secondWon, firstWon} : std::pair{firstWon, secondWon};
}

// The pointer leads into `sets`, so it must not outlive this score or a change to that vector.
// With repeated numbers the first wins.
const SetResult* MatchScore::find(int setNumber) const
{
    for (const SetResult& result : sets)
        if (result.set.setNumber == setNumber)
            return &result;
    return nullptr;
}
