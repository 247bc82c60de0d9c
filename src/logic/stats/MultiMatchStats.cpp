/*
 * Combines several matches into one unsaved match whose roster is merged by shirt number, and
 * supplies the set count and file name for a report on them.
 */
#include "logic/stats/MultiMatchStats.h"

#include <algorithm>
#include <map>

std::vector<Player> MultiMatchStats::mergePlayers(const std::vector<Match>& matches)
{
    // The map's key order is what sorts the merged roster by number.
    std::map<int, Player> byNumber;
    for (const Match& match : matches) {
        for (const Player& player : match.players) {
            // Creates a player only for a new number; otherwise the existing entry is returned. If
            // two matches list different names under 7, the first name stays and collects the
            // actions of both.
            auto [it, added] = byNumber.try_emplace(player.number, player.id, player.name, player.number);
            std::vector<ActionPtr>& actions = it->second.actions;
            actions.insert(actions.end(), player.actions.begin(), player.actions.end());
        }
    }
    std::vector<Player> out;
    out.reserve(byNumber.size());
    // The map is dropped afterwards, so its players can be moved out instead of copied.
    for (auto& [number, player] : byNumber)
        out.push_back(std::move(player));
    return out;
}

int MultiMatchStats::setCount(const std::vector<Match>& matches)
{
    int count = 0;
    for (const Match& match : matches)
        count += int(match.sets.size());
    return count;
}

Match MultiMatchStats::syntheticMatch(const std::vector<Match>& matches, const DateTime& now)
{
    Match match;
    match.date = now;
    match.ourTeamName = QStringLiteral("TOTALE");
    match.opponentName = QString::number(matches.size()) + QStringLiteral("_PARTITE");
    match.players = mergePlayers(matches);
    return match;
}

QString MultiMatchStats::workbookFileName(int matchCount)
{
    return QStringLiteral("Report_Globale_") + QString::number(matchCount) + QStringLiteral("_Partite.xlsx");
}
