/*
 * Folds matches into totals and one entry per player, then adds the roster links and the display
 * order. Entries sit in one list and are found by position through two hashes: the first keyed by
 * name and number exactly as stored, the second by the normalised playerKey. Positions hold
 * because entries are only appended until finish sorts them, and finish uses the builder up.
 */
#include "logic/datahub/DataHubSummary.h"

#include <algorithm>

QString DataHubSummary::playerKey(const QString& name, int number)
{
    // " Rossi " and "rossi", both with number 7, give "rossi_7". The number comes last and holds
    // no underscore, so an underscore in a name cannot make two players share a key.
    return name.trimmed().toLower() + u'_' + QString::number(number);
}

void DataHubSummary::Builder::add(const Match& match)
{
    add(match.date, MatchFigures::of(match));
}

void DataHubSummary::Builder::add(const DateTime& date, const MatchFigures& match)
{
    for (const PlayerFigures& player : match.players) {
        // The same players come back match after match with the same names: known as
        // stored, they are found without building their key again.
        const std::pair<QString, int> stored { player.name, player.number };
        auto seen = byStored_.constFind(stored);
        if (seen == byStored_.constEnd()) {
            // A new spelling of a known player misses the first hash but finds the entry here, and
            // is then remembered under the same position.
            const QString key = playerKey(player.name, player.number);
            auto found = index_.constFind(key);
            if (found == index_.constEnd()) {
                HubPlayerStats entry;
                entry.name = player.name;
                entry.number = player.number;
                // The size before the append is the position the new entry is about to take.
                found = index_.insert(key, summary_.players.size());
                summary_.players.append(entry);
            }
            seen = byStored_.insert(stored, *found);
        }
        HubPlayerStats& entry = summary_.players[*seen];
        entry.matches += 1;
        entry.actions += player.actions;
        entry.points += player.points;
        entry.errors += player.errors;
        summary_.actionCount += player.actions;
    }
    // A match without a date still counts in every total; it just leaves the date range alone.
    if (!date.isNull()) {
        if (!summary_.firstDate || date < *summary_.firstDate)
            summary_.firstDate = date;
        if (!summary_.lastDate || *summary_.lastDate < date)
            summary_.lastDate = date;
    }
    ++summary_.matchCount;
}

DataHubSummary DataHubSummary::Builder::finish(const std::optional<TeamProfile>& team, int eventCount) &&
{
    DataHubSummary summary = std::move(summary_);
    summary.team = team;
    summary.eventCount = eventCount;
    if (team) {
        // A number given twice in the roster links to the later player.
        QHash<int, TeamPlayer> byNumber;
        for (const TeamPlayer& player : team->players)
            byNumber.insert(player.number, player);
        // Linked by shirt number alone: two entries with number 7 and different names get the same
        // roster player.
        for (HubPlayerStats& entry : summary.players) {
            const auto found = byNumber.constFind(entry.number);
            if (found != byNumber.constEnd())
                entry.rosterPlayer = *found;
        }
    }
    // Stable, so players sharing a number stay in the order they were first met.
    std::stable_sort(summary.players.begin(), summary.players.end(),
        [](const HubPlayerStats& a, const HubPlayerStats& b) { return a.number < b.number; });
    summary.playerCount = int(summary.players.size());
    return summary;
}

DataHubSummary DataHubSummary::fromMatches(const std::vector<Match>& matches, const std::optional<TeamProfile>& team,
    int eventCount)
{
    Builder builder;
    for (const Match& match : matches)
        builder.add(match);
    return std::move(builder).finish(team, eventCount);
}
