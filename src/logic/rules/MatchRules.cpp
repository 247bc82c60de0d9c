#include "logic/rules/MatchRules.h"

#include "models/Match.h"

#include <algorithm>
#include <limits>
#include <set>

namespace {

// A rally reduced to what ordering and the side-out rule need. The sort key is
// (day, micros): the wall-clock day and time when every timestamp of the set has
// the same local/UTC flag (the order DateTime's comparison gives, without its cost),
// the instant in microseconds on day 0 when the flags are mixed.
struct Rally {
    qint64 day = 0;
    qint64 micros = 0;
    bool won = false;
};

constexpr qint64 kNullDay = std::numeric_limits<qint64>::min();  // a null timestamp sorts first

bool earlier(const Rally& a, const Rally& b)
{
    return a.day != b.day ? a.day < b.day : a.micros < b.micros;
}

class RallyCollector {
public:
    void add(const DateTime& timestamp, bool won)
    {
        if (!timestamp.isNull())
            (timestamp.isUtc() ? sawUtc_ : sawLocal_) = true;
        stamps_.push_back(&timestamp);
        rallies_.push_back(Rally{0, 0, won});
    }

    std::vector<Rally> sorted()
    {
        const bool mixed = sawUtc_ && sawLocal_;
        for (size_t i = 0; i < rallies_.size(); ++i) {
            const DateTime& t = *stamps_[i];
            if (t.isNull()) {
                rallies_[i].day = kNullDay;
            } else if (mixed) {
                rallies_[i].micros = t.toMicrosSinceEpoch();
            } else {
                rallies_[i].day = t.date().toJulianDay();
                rallies_[i].micros = t.microsOfDay();
            }
        }
        std::stable_sort(rallies_.begin(), rallies_.end(), earlier);
        return std::move(rallies_);
    }

private:
    std::vector<const DateTime*> stamps_;
    std::vector<Rally> rallies_;
    bool sawUtc_ = false;
    bool sawLocal_ = false;
};

// Point events go in first so that, after the stable sort, an action with the same
// timestamp as a point event comes after it (the tie rule of the match's undo).
std::vector<Rally> ralliesOfSet(const Match& match, int setNumber)
{
    RallyCollector collector;
    for (const auto& event : match.genericEvents)
        if (event.setId == setNumber)
            collector.add(event.timestamp, genericKindScoresForUs(event.kind));
    for (const auto& action : match.allActions) {
        if (action->setId != setNumber)
            continue;
        const PointOutcome outcome = outcomeOf(action->skill, action->evaluation);
        if (outcome != PointOutcome::none)
            collector.add(action->timestamp, outcome == PointOutcome::us);
    }
    return collector.sorted();
}

// The number of rallies of the set, without ordering them.
size_t rallyCount(const Match& match, int setNumber)
{
    size_t count = 0;
    for (const auto& event : match.genericEvents)
        count += event.setId == setNumber ? 1 : 0;
    for (const auto& action : match.allActions)
        if (action->setId == setNumber && outcomeOf(action->skill, action->evaluation) != PointOutcome::none)
            ++count;
    return count;
}

// The side-out rule, the one walk behind every rotation figure. `onRally` sees the
// state in which each rally is played, before the rally changes it.
template <typename OnRally>
RotationState walkRallies(const std::vector<Rally>& rallies, const Lineup& lineup, OnRally&& onRally)
{
    RotationState state{qint64(lineup.manualRotation), lineup.firstServe};
    for (const Rally& rally : rallies) {
        onRally(state, rally.won);
        if (rally.won && !state.weServe) {
            ++state.rotation;  // side-out: the team rotates and takes the serve
            state.weServe = true;
        } else if (!rally.won && state.weServe) {
            state.weServe = false;
        }
    }
    return state;
}

void addInto(PointsByRotation& total, const PointsByRotation& part)
{
    for (const auto& [key, points] : part) {
        RotationPoints& sum = total[key];
        sum.them += points.them;
        sum.us += points.us;
    }
}

} // namespace

int rotationKey(qint64 rotation)
{
    return int(((rotation % 6) + 6) % 6);
}

std::vector<bool> setPointWinners(const Match& match, int setNumber)
{
    const std::vector<Rally> rallies = ralliesOfSet(match, setNumber);
    std::vector<bool> winners;
    winners.reserve(rallies.size());
    for (const Rally& rally : rallies)
        winners.push_back(rally.won);
    return winners;
}

std::optional<RotationState> rotationOfSet(const Match& match, int setNumber)
{
    const Lineup* lineup = match.lineupOfSet(setNumber);
    if (!lineup)
        return std::nullopt;
    return walkRallies(ralliesOfSet(match, setNumber), *lineup, [](const RotationState&, bool) {});
}

PointsByRotation pointsByRotation(const Match& match, int setNumber)
{
    const Lineup* lineup = match.lineupOfSet(setNumber);
    if (!lineup)
        return {};
    // Six counters instead of map look-ups per rally; the map is built once.
    RotationPoints perKey[6];
    bool played[6] = {};
    walkRallies(ralliesOfSet(match, setNumber), *lineup, [&](const RotationState& state, bool won) {
        const int key = rotationKey(state.rotation);
        ++(won ? perKey[key].us : perKey[key].them);
        played[key] = true;
    });
    PointsByRotation out;
    for (int key = 0; key < 6; ++key)
        if (played[key])
            out.emplace(key, perKey[key]);
    return out;
}

PointsByRotation matchPointsByRotation(const Match& match)
{
    PointsByRotation total;
    std::set<int> counted;
    for (const Lineup& lineup : match.lineups)
        if (counted.insert(lineup.setId).second)
            addInto(total, pointsByRotation(match, lineup.setId));
    return total;
}

RalliesOnCourt ralliesOnCourtInSet(const Match& match, int setNumber)
{
    const Lineup* lineup = match.lineupOfSet(setNumber);
    return lineup ? ralliesOnCourt(*lineup, rallyCount(match, setNumber)) : RalliesOnCourt{};
}

RalliesOnCourt ralliesOnCourt(const Lineup& lineup, size_t rallies)
{
    if (rallies == 0)
        return {};

    std::vector<SubEvent> subs = lineup.subs;
    std::stable_sort(subs.begin(), subs.end(), [](const SubEvent& a, const SubEvent& b) { return a.at < b.at; });

    RalliesOnCourt out;
    std::vector<qint64> court = lineup.start;
    size_t nextSub = 0;
    // The court only changes where a substitution applies, so count whole stretches
    // of rallies between those points.
    size_t rally = 0;
    while (rally < rallies) {
        while (nextSub < subs.size() && qint64(subs[nextSub].at) <= qint64(rally)) {
            const SubEvent& sub = subs[nextSub++];
            auto place = std::find(court.begin(), court.end(), sub.out);
            if (place != court.end())
                *place = sub.in;
        }
        size_t stretchEnd = rallies;
        if (nextSub < subs.size())
            stretchEnd = std::min(rallies, size_t(subs[nextSub].at));
        const int stretch = int(stretchEnd - rally);
        for (size_t i = 0; i < court.size(); ++i) {
            if (std::find(court.begin(), court.begin() + qsizetype(i), court[i]) != court.begin() + qsizetype(i))
                continue;  // the same id twice on court still spends each rally there once
            out[court[i]] += stretch;
        }
        rally = stretchEnd;
    }
    return out;
}
