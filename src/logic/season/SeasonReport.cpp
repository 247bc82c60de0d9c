/*
 * Turns a team profile, its played matches and its calendar into the figures of a season. Both the
 * direct load and the asynchronous start hand their data to build, which separates matches with a
 * known side from the rest, orders what it keeps by date and then counts results. Match results
 * are turned to the user's side through userIsAway, which depends on the stored profile, so the
 * profile has to be in place before counting. Result counts are kept from then on, while
 * attendance, labels and name lists are worked out anew at each call.
 */
#include "logic/season/SeasonReport.h"

#include "logic/archive/ArchiveList.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/KeptMatchRead.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/players/StoredMatchWalk.h"
#include "models/MatchScore.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

template <typename T, typename DateOf>
void sortByDate(T& items, DateOf dateOf)
{
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) { return dateOf(a) < dateOf(b); });
}

// The order here is the order in which resultTypes lists them, and a result missing from this
// table is treated there as a further one.
const SeasonResultType kUsualTypes[] = {
    { { 3, 0 }, 0xFF1B5E20 },
    { { 3, 1 }, 0xFF2E7D32 },
    { { 3, 2 }, 0xFF43A047 },
    { { 2, 3 }, 0xFFE65100 },
    { { 1, 3 }, 0xFFC62828 },
    { { 0, 3 }, 0xFF8B0000 },
};

} // namespace

SeasonReport SeasonReport::build(std::optional<TeamProfile> profile, std::vector<MatchSummary> playedMatches,
    const QList<ScheduleEvent>& events)
{
    SeasonReport report;
    report.profile_ = std::move(profile);
    // Read from the report, because the profile parameter has just been moved from.
    const QString name = report.teamName();
    for (MatchSummary& match : playedMatches) {
        // Without a usable name no side can be told, so all matches are kept rather than set
        // aside. With a name, a match whose side is unknown goes to unnamed_, which takes no part
        // in the figures but feeds teamMissingFromMatches and teamNamesInMatches.
        if (name.trimmed().isEmpty() || ArchiveList::side(match, name).has_value())
            report.matches_.push_back(std::move(match));
        else
            report.unnamed_.push_back(std::move(match));
    }
    sortByDate(report.matches_, [](const MatchSummary& m) { return m.date; });
    for (const ScheduleEvent& event : events)
        if (event.type == EventType::training || event.type == EventType::weights)
            report.events_.push_back(event);
    sortByDate(report.events_, [](const ScheduleEvent& e) { return e.date; });
    // Comes after the profile and matches are stored, since counting asks for the user's side of
    // each match.
    report.count();
    return report;
}

void SeasonReport::count()
{
    decided_ = 0;
    wins_ = 0;
    typeCounts_.clear();
    for (const MatchSummary& match : matches_) {
        if (!isDecided(match))
            continue;
        ++decided_;
        if (isWin(match))
            ++wins_;
        const SeasonSetCount sets = resultForUser(match);
        auto found = std::find_if(typeCounts_.begin(), typeCounts_.end(),
            [&](const TypeCount& type) { return type.sets == sets; });
        // The insert may reallocate the vector, so found is taken from its return value and stays
        // valid for the increment below.
        if (found == typeCounts_.end())
            found = typeCounts_.insert(typeCounts_.end(), TypeCount { sets, 0, 0 });
        // The parentheses matter: the conditional picks one of the two counters and the increment
        // then applies to it. A friendly won 3-1 raises friendly of the 3-1 entry by one.
        ++(match.isFriendly ? found->friendly : found->official);
    }
}

std::optional<SeasonReport> SeasonReport::load(QString* error)
{
    std::optional<TeamProfile> team = TeamsService::loadActive();
    std::vector<MatchSummary> matches = DatabaseManager::getMatchSummariesOfActiveTeam();
    // An empty list alone would look like a team without matches, so the failure flag is what
    // separates the two.
    if (DatabaseManager::lastReadFailed()) {
        if (error)
            *error = QStringLiteral("the match database could not be read");
        return std::nullopt;
    }
    // Planned matches have no result yet; left in, they would be listed as played and could also
    // end up in unnamed_.
    std::erase_if(matches, [](const MatchSummary& m) { return m.isPlanned(); });
    return build(std::move(team), std::move(matches), ScheduleService::loadForActiveTeam());
}

void SeasonReport::start(QObject* context, std::function<void(SeasonReportLoaded)> done)
{
    // Used both for the immediate answer and as the fallback after the worker. It captures
    // nothing, so copying it into the later callback leaves no dangling reference.
    const auto atOnce = [] {
        SeasonReportLoaded loaded;
        loaded.report = load(&loaded.error);
        return loaded;
    };
    const std::optional<QString> teamId = TeamsService::activeId();
    if (DemoMode::active() || !DatabaseManager::isOpen() || !teamId) {
        // On this path done runs before start returns, so the caller must be ready for the answer
        // already.
        done(atOnce());
        return;
    }
    // The captures are evaluated here, on the calling thread: path, team and calendar are read
    // before the work begins, and the worker uses its own copies. Only the match summaries are
    // read inside it.
    StoredMatchWalk::answer<std::optional<SeasonReport>>(
        context,
        [path = DatabaseManager::filePath(), teamId = *teamId, team = TeamsService::loadActive(),
            events = ScheduleService::loadForActiveTeam()](const std::atomic_bool& stop) -> std::optional<SeasonReport> {
            try {
                std::optional<std::vector<MatchSummary>> matches = KeptMatchRead::summaries(path, { teamId, true }, stop);
                if (!matches)
                    return std::nullopt;
                return build(team, std::move(*matches), events);
            } catch (const std::exception& e) {
                // An exception ends as an empty result, which the callback treats like missing
                // summaries, so the user still gets an answer from the direct load.
                qWarning().noquote() << "Season report on a worker failed: " + QString::fromUtf8(e.what());
                return std::nullopt;
            }
        },
        // Called only while the context lives.
        [atOnce, done = std::move(done)](std::optional<SeasonReport> report) {
            // The fallback load runs inside this callback and holds up its thread while it reads.
            // An error text can come only from there, since the worker reports nothing but an
            // empty result.
            done(report ? SeasonReportLoaded { std::move(report), {} } : atOnce());
        });
}

QString SeasonReport::teamName() const
{
    return profile_ ? profile_->teamName : QString();
}

bool SeasonReport::userIsAway(const MatchSummary& match) const
{
    // Compares an optional with false: true only when the side is known and is not home. An
    // unknown side therefore counts as home, which matters for a team without a name.
    return ArchiveList::side(match, teamName()) == false;
}

SeasonSetCount SeasonReport::resultForUser(const MatchSummary& match) const
{
    const auto [ours, theirs] = match.score().wonFromMySide(userIsAway(match));
    return SeasonSetCount{ours, theirs};
}

bool SeasonReport::isDecided(const MatchSummary& match) const
{
    return match.outcome(userIsAway(match)) != MatchOutcome::undecided;
}

bool SeasonReport::isWin(const MatchSummary& match) const
{
    return match.outcome(userIsAway(match)) == MatchOutcome::won;
}

QString SeasonReport::opponentForUser(const MatchSummary& match) const
{
    // The match's ourTeamName is the home side here, so for a user who played away it names the
    // opponent.
    return userIsAway(match) ? match.ourTeamName : match.opponentName;
}

QString SeasonReport::setsLabelForUser(const MatchSummary& match) const
{
    const bool away = userIsAway(match);
    QStringList parts;
    for (const MatchSet& set : match.sets) {
        // Skips a set only when neither side has a point; 25-0 is still shown.
        if (set.ourScore < 1 && set.opponentScore < 1)
            continue;
        const int mine = away ? set.opponentScore : set.ourScore;
        const int theirs = away ? set.ourScore : set.opponentScore;
        parts << QString::number(mine) + QLatin1Char('-') + QString::number(theirs);
    }
    return parts.join(QStringLiteral("  "));
}

QRgb SeasonReport::resultColor(const MatchSummary& match) const
{
    if (!isDecided(match))
        return kNeutralColor;
    return isWin(match) ? kWinColor : kLossColor;
}

QRgb SeasonReport::attendanceColor(double rate)
{
    // Both limits are inclusive: 0.8 is green, 0.6 is orange and 0.59 is red.
    if (rate >= 0.8)
        return 0xFF2E7D32;
    return rate >= 0.6 ? 0xFFE65100 : 0xFFC62828;
}

int SeasonReport::decidedMatches() const
{
    return decided_;
}

int SeasonReport::wins() const
{
    return wins_;
}

int SeasonReport::losses() const
{
    // A decided match is either won or lost, so the difference needs no counter of its own.
    return decidedMatches() - wins();
}

double SeasonReport::winRate() const
{
    const int decided = decidedMatches();
    // The cast keeps the fraction: 3 wins of 4 give 0.75, where integer division would give 0.
    return decided > 0 ? double(wins()) / decided : 0.0;
}

std::vector<SeasonResultType> SeasonReport::resultTypes() const
{
    std::vector<SeasonResultType> types(std::begin(kUsualTypes), std::end(kUsualTypes));
    std::vector<SeasonSetCount> further;
    for (const TypeCount& met : typeCounts_) {
        const SeasonSetCount count = met.sets;
        // Usual results are in the list already, even with no match behind them; only the others
        // are gathered.
        const bool usual = std::any_of(std::begin(kUsualTypes), std::end(kUsualTypes),
            [&](const SeasonResultType& type) { return type.sets == count; });
        if (!usual && std::find(further.begin(), further.end(), count) == further.end())
            further.push_back(count);
    }
    // For 1-0, 2-1, 2-0 and 0-1 this gives 2-0 (margin 2), then 2-1 and 1-0 (margin 1, more sets
    // first), then the loss 0-1.
    std::stable_sort(further.begin(), further.end(), [](const SeasonSetCount& a, const SeasonSetCount& b) {
        const bool aWin = a.our > a.their;
        const bool bWin = b.our > b.their;
        if (aWin != bWin)
            return aWin;
        const int aMargin = std::abs(a.our - a.their);
        const int bMargin = std::abs(b.our - b.their);
        if (aMargin != bMargin)
            return aMargin > bMargin;
        return a.our > b.our;
    });
    for (const SeasonSetCount& count : further)
        types.push_back({ count, count.our > count.their ? kWinColor : kLossColor });
    return types;
}

int SeasonReport::countOfType(const SeasonResultType& type, bool friendly) const
{
    // Matches on the sets alone and ignores the colour. A usual result nobody reached has no entry
    // and counts 0.
    const auto found = std::find_if(typeCounts_.begin(), typeCounts_.end(),
        [&](const TypeCount& met) { return met.sets == type.sets; });
    if (found == typeCounts_.end())
        return 0;
    return friendly ? found->friendly : found->official;
}

bool SeasonReport::hasAttendance() const
{
    return std::any_of(events_.begin(), events_.end(), [](const ScheduleEvent& e) { return !e.attendances.isEmpty(); });
}

namespace {

// Shared by the team totals and the player rows, so a status falls into the same counter in both.
// A new status needs its own case, or its records are left out of the total and the rate.
void addRecord(SeasonAttendanceCounts& counts, AttendanceStatus status)
{
    switch (status) {
    case AttendanceStatus::presente:
        ++counts.present;
        break;
    case AttendanceStatus::assente:
        ++counts.absent;
        break;
    case AttendanceStatus::infortunio:
        ++counts.injured;
        break;
    case AttendanceStatus::malattia:
        ++counts.ill;
        break;
    }
}

} // namespace

SeasonAttendance SeasonReport::attendance() const
{
    SeasonAttendance out;
    for (const ScheduleEvent& event : events_) {
        if (!event.attendances.isEmpty())
            ++out.sessions;
        // Counts records of players no longer on the roster too, so these totals can exceed the
        // sum of the rows from playerAttendance.
        for (const PlayerAttendance& record : event.attendances)
            addRecord(out.counts, record.status);
    }
    return out;
}

std::vector<SeasonPlayerAttendance> SeasonReport::playerAttendance() const
{
    std::vector<SeasonPlayerAttendance> rows;
    if (!profile_)
        return rows;
    QHash<QString, SeasonAttendanceCounts> byId;
    // The index operator creates a zeroed entry at a player's first record, so no separate check
    // is needed.
    for (const ScheduleEvent& event : events_)
        for (const PlayerAttendance& record : event.attendances)
            addRecord(byId[record.playerId], record.status);
    for (const TeamPlayer& player : profile_->players) {
        const auto found = byId.constFind(player.id);
        if (found != byId.constEnd() && found->total() > 0) {
            // The counts are copied into the row before the entry is removed, because the removal
            // invalidates the iterator.
            rows.push_back({ player, *found });
            byId.remove(player.id); // a duplicated roster entry gets one row
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const SeasonPlayerAttendance& a, const SeasonPlayerAttendance& b) {
        return a.player.number < b.player.number;
    });
    return rows;
}

QString SeasonReport::seasonLabel(const QDate& today) const
{
    int first = 0;
    int last = 0;
    for (const MatchSummary& match : matches_) {
        if (match.date.isNull())
            continue;
        const int year = match.date.year();
        // Zero marks that no year was seen yet; without that test the minimum would stay 0.
        // Matches dated 2025 and 2024 give first 2024 and last 2025.
        first = first == 0 ? year : std::min(first, year);
        last = std::max(last, year);
    }
    // Also taken when matches exist but none has a date.
    if (first == 0)
        return QString::number(today.year());
    return first == last ? QString::number(first) : QString::number(first) + QLatin1Char('-') + QString::number(last);
}

bool SeasonReport::teamMissingFromMatches() const
{
    // Requires that matches were set aside, so a team that simply has not played yet does not get
    // this answer.
    return profile_ && !teamName().trimmed().isEmpty() && matches_.empty() && !unnamed_.empty();
}

QStringList SeasonReport::teamNamesInMatches() const
{
    QSet<QString> names;
    // Goes through both lists, so the names are complete whether or not a match was assigned to
    // the team.
    for (const auto* list : { &matches_, &unnamed_ })
        for (const MatchSummary& match : *list)
            for (const QString& name : { match.ourTeamName.trimmed(), match.opponentName.trimmed() })
                if (!name.isEmpty())
                    names.insert(name);
    // A set has no useful order, hence the sort. It ignores case but the set does not, so two
    // spellings differing only in case both stay.
    QStringList sorted(names.begin(), names.end());
    sorted.sort(Qt::CaseInsensitive);
    return sorted;
}
