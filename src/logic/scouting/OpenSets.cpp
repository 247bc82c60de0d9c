/*
 * Works out how far the scout may go in a match from its stored scores, its actions and whether it
 * is decided. of() takes the two limits as a snapshot, and the other member functions combine them
 * with the match passed in, so a change to scores or actions calls for a new of(). of() and
 * selectorSets() gather the set numbers with actions once and test each set against them, which
 * spares a walk over the players for each set.
 */
#include "logic/scouting/OpenSets.h"

#include "models/MatchScore.h"
#include "models/Match.h"

#include <QSet>
#include <algorithm>

namespace {

const MatchSet* firstSetNumbered(const Match& match, int setNumber)
{
    for (const auto& set : match.sets)
        if (set.setNumber == setNumber)
            return &set;
    return nullptr;
}

// The set numbers some action is in. Asked on every touch of a long match: the
// usual numbers are bits, not entries of a hash.
class SetNumbers {
public:
    void insert(int number)
    {
        // The range check also keeps the shift below the 64 bits of the type; negative and larger
        // numbers go to the hash.
        if (number >= 0 && number < 64)
            bits_ |= quint64(1) << number;
        else
            others_.insert(number);
    }
    bool contains(int number) const
    {
        return number >= 0 && number < 64 ? (bits_ >> number & 1) != 0 : others_.contains(number);
    }

private:
    quint64 bits_ = 0;
    QSet<int> others_;
};

SetNumbers setsWithActions(const Match& match)
{
    SetNumbers out;
    for (const auto& player : match.players)
        for (const auto& action : player.actions)
            out.insert(action->setId);
    return out;
}

bool playedWith(const Match& match, int setNumber, const SetNumbers& withActions)
{
    const MatchSet* set = firstSetNumbered(match, setNumber);
    if (set && !set->isZeroZero())
        return true;
    return withActions.contains(setNumber);
}

}  // namespace

bool OpenSets::played(const Match& match, int setNumber)
{
    return playedWith(match, setNumber, setsWithActions(match));
}

OpenSets OpenSets::of(const Match& match)
{
    const SetNumbers withActions = setsWithActions(match);
    OpenSets open;
    // Only sets listed in the match count here: an action in an unlisted number does not raise the
    // limit.
    for (const auto& set : match.sets)
        if (playedWith(match, set.setNumber, withActions))
            open.lastPlayedSet = std::max(open.lastPlayedSet, set.setNumber);
    const bool decided = MatchScore::of(match).officialMatchOver();
    // With sets 1 and 2 played and no winner yet, set 3 opens. An official match won in set 3
    // stays at 3, while a friendly one goes on to 4.
    open.lastOpenSet = match.isFriendly || !decided ? open.lastPlayedSet + 1 : open.lastPlayedSet;
    return open;
}

bool OpenSets::appendMissingSets(Match& match) const
{
    if (!match.isFriendly)
        return false;
    bool added = false;
    for (int number = 1; number <= lastOpenSet; ++number) {
        if (!firstSetNumbered(match, number)) {
            match.sets.push_back(MatchSet{number, 0, 0, std::nullopt});
            added = true;
        }
    }
    return added;
}

std::vector<int> OpenSets::selectorSets(const Match& match, int currentSet) const
{
    const SetNumbers withActions = setsWithActions(match);
    std::vector<int> out;
    for (const auto& set : match.sets) {
        const int number = set.setNumber;
        if (number <= lastOpenSet || number == currentSet || playedWith(match, number, withActions))
            out.push_back(number);
    }
    std::sort(out.begin(), out.end());
    // unique() drops only equal neighbours, so the sort has to come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::optional<int> OpenSets::correctedCurrentSet(const Match& match, int currentSet) const
{
    if (currentSet <= lastOpenSet || played(match, currentSet))
        return std::nullopt;
    return std::max(lastOpenSet, 1);
}

int OpenSets::firstUnfinishedSet(const Match& match) const
{
    const MatchScore score = MatchScore::of(match);
    // A number without a result counts as unfinished, so the search stops there too.
    for (int number = 1; number <= lastOpenSet; ++number) {
        const SetResult* set = score.find(number);
        if (!set || !set->finished)
            return number;
    }
    return std::max(lastOpenSet, 1);
}
