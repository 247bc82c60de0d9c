/*
 * Turns a match into set results and counts of won sets. `of` picks the path: a match not scouted
 * live goes to `ofShown` with its stored sets, while a live one has each set rescored by
 * derivedSetScore and tested with setTarget and setEndReached. Both paths end in `counted`, which
 * fills the two totals from SetResult::winner; nothing here updates them later, so a change to
 * `sets` needs a new count. Derived points are us/them but sets hold first/second side, so `of`
 * converts them on the way in and wonFromMySide converts the totals on the way out.
 */
#include "models/MatchScore.h"

#include "models/Match.h"

#include <algorithm>

PointOutcome outcomeOf(Skill skill, Evaluation evaluation)
{
    if (evaluation == Evaluation::error)
        return PointOutcome::them;
    if (evaluation == Evaluation::perfect && skill != Skill::reception)
        return PointOutcome::us;
    return PointOutcome::none;
}

SetScore derivedSetScore(const Match& match, int setNumber)
{
    SetScore score;
    for (const auto& action : match.allActions) {
        if (action->setId != setNumber)
            continue;
        switch (outcomeOf(action->skill, action->evaluation)) {
        case PointOutcome::us: ++score.us; break;
        case PointOutcome::them: ++score.them; break;
        case PointOutcome::none: break;
        }
    }
    for (const auto& event : match.genericEvents) {
        if (event.setId != setNumber)
            continue;
        // The conditional yields the counter itself, not a copy, so the increment lands in
        // `score`.
        ++(genericKindScoresForUs(event.kind) ? score.us : score.them);
    }
    return score;
}

int setTarget(bool friendly, int setNumber)
{
    return friendly || setNumber < kDecidingSet ? kSetTarget : kDecidingSetTarget;
}

int setTarget(const Match& match, int setNumber)
{
    return setTarget(match.isFriendly, setNumber);
}

bool setEndReached(const SetScore& score, int target)
{
    // As differences of wide numbers: absurd stored scores cannot overflow.
    const qint64 high = std::max(score.us, score.them);
    const qint64 low = std::min(score.us, score.them);
    // With a target of 25, 25-24 goes on and 26-24 ends the set; 25-23 ends it at once.
    return high >= target && high - low >= 2;
}

int SetResult::winner() const
{
    // A finished set can still be level, since ofShown marks a typed 20-20 as finished; it counts
    // for neither side.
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
        if (derived.us + derived.them > 0) {
            const auto [first, second] = match.storedScoreFromMySide(derived.us, derived.them);
            result.set.ourScore = first;
            result.set.opponentScore = second;
        }
        const int target = setTarget(match, stored.setNumber);
        const auto reached = [target](int a, int b) { return setEndReached(SetScore{a, b}, target); };
        // Either score may end the set: if 25-23 was stored but the touches give 24-23, the set
        // shows 24-23, is finished, and goes to the side leading in the shown score.
        result.finished = reached(result.set.ourScore, result.set.opponentScore)
                          || reached(stored.ourScore, stored.opponentScore);
        results.push_back(std::move(result));
    }
    return counted(std::move(results));
}

MatchScore MatchScore::ofShown(const std::vector<MatchSet>& shown, const std::vector<int>& unfinished)
{
    std::vector<SetResult> results;
    results.reserve(shown.size());
    for (const MatchSet& set : shown) {
        const bool open = std::find(unfinished.begin(), unfinished.end(), set.setNumber) != unfinished.end();
        // A 0-0 set is never finished here, whether listed or not, which is why unfinishedSets can
        // leave such sets out.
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

std::vector<int> MatchScore::unfinishedSets() const
{
    std::vector<int> out;
    // Two open sets sharing a number give one entry, enough for ofShown, which looks sets up by
    // number.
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

bool MatchScore::officialMatchOver() const
{
    return winsOfficialMatch(firstWon) || winsOfficialMatch(secondWon);
}

MatchOutcome MatchScore::outcome(bool myTeamIsAway, bool friendly) const
{
    if (!friendly && !officialMatchOver())
        return MatchOutcome::undecided;
    const auto [mine, theirs] = wonFromMySide(myTeamIsAway);
    if (mine == theirs)
        return MatchOutcome::undecided;
    return mine > theirs ? MatchOutcome::won : MatchOutcome::lost;
}

const SetResult* MatchScore::find(int setNumber) const
{
    // The result points into `sets`, so it must not be kept across a change to that vector or
    // beyond this object's life.
    for (const SetResult& result : sets)
        if (result.set.setNumber == setNumber)
            return &result;
    return nullptr;
}
