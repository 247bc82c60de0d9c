#include "logic/datahub/DataHubSummary.h"

#include <QHash>
#include <algorithm>

QString DataHubSummary::playerKey(const QString& name, int number)
{
    return name.trimmed().toLower() + u'_' + QString::number(number);
}

DataHubSummary DataHubSummary::fromMatches(const std::vector<Match>& matches, const std::optional<TeamProfile>& team,
    int eventCount)
{
    DataHubSummary summary;
    summary.team = team;
    summary.eventCount = eventCount;

    QHash<QString, qsizetype> index;
    QList<HubPlayerStats> players;
    for (const Match& match : matches) {
        for (const Player& player : match.players) {
            const QString key = playerKey(player.name, player.number);
            auto found = index.constFind(key);
            if (found == index.constEnd()) {
                HubPlayerStats entry;
                entry.name = player.name;
                entry.number = player.number;
                found = index.insert(key, players.size());
                players.append(entry);
            }
            HubPlayerStats& entry = players[*found];
            const int actions = int(player.actions.size());
            entry.matches += 1;
            entry.actions += actions;
            entry.points += player.points();
            entry.errors += player.errors();
            summary.actionCount += actions;
        }
        if (!match.date.isNull()) {
            if (!summary.firstDate || match.date < *summary.firstDate)
                summary.firstDate = match.date;
            if (!summary.lastDate || *summary.lastDate < match.date)
                summary.lastDate = match.date;
        }
    }

    if (team) {
        // A number given twice in the roster links to the later player.
        QHash<int, TeamPlayer> byNumber;
        for (const TeamPlayer& player : team->players)
            byNumber.insert(player.number, player);
        for (HubPlayerStats& entry : players) {
            const auto found = byNumber.constFind(entry.number);
            if (found != byNumber.constEnd())
                entry.rosterPlayer = *found;
        }
    }
    std::stable_sort(players.begin(), players.end(),
        [](const HubPlayerStats& a, const HubPlayerStats& b) { return a.number < b.number; });

    summary.matchCount = int(matches.size());
    summary.playerCount = int(players.size());
    summary.players = std::move(players);
    return summary;
}
