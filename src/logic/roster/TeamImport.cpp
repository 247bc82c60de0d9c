/*
 * Combines an imported team with the current one, either by adding the players whose numbers are
 * free or by taking over the whole file. Both ways track used shirt numbers and player ids in sets
 * and give a player a fresh id where his own would clash. The ids of the other teams come in as an
 * argument, which playerIdsOfOtherTeams can supply from the stored teams.
 */
#include "logic/roster/TeamImport.h"

#include "core/Clock.h"
#include "logic/persistence/TeamsService.h"

namespace {

// "p" + microseconds + shirt number; a later microsecond when that id is taken
// (two players re-numbered within the same microsecond, or an id from elsewhere).
QString freshId(int number, const QSet<QString>& taken)
{
    for (qint64 micros = Clock::nowMicros();; ++micros) {
        const QString id = QStringLiteral("p") + QString::number(micros) + QString::number(number);
        if (!taken.contains(id))
            return id;
    }
}

} // namespace

TeamImport::Merged TeamImport::merge(
    const TeamProfile& current, const TeamProfile& imported, const QSet<QString>& otherTeamIds)
{
    QSet<int> numbers;
    QSet<QString> ids = otherTeamIds;
    for (const TeamPlayer& p : current.players) {
        numbers.insert(p.number);
        ids.insert(p.id);
    }

    Merged out;
    QList<TeamPlayer> players = current.players;
    std::optional<QString> fileCaptain;
    for (const TeamPlayer& incoming : imported.players) {
        if (!validNumber(incoming.number) || numbers.contains(incoming.number)) {
            ++out.skipped;
            continue;
        }
        TeamPlayer added = incoming;
        if (ids.contains(added.id))
            added.id = freshId(added.number, ids);
        // Compared with the id from the file, since added.id may just have been renewed; the new
        // id is what gets remembered. Skipped players never reach this line, so a captain who was
        // not added cannot be chosen.
        if (imported.captainId && !imported.captainId->isEmpty() && *imported.captainId == incoming.id && !fileCaptain)
            fileCaptain = added.id;
        // Recorded at once, so the file is checked against itself too: with 7 in the team, a file
        // with 7, 9, 9 adds one player and skips two.
        numbers.insert(added.number);
        ids.insert(added.id);
        players.append(added);
        ++out.added;
    }

    std::optional<QString> captain = current.captainId;
    if ((!captain || captain->isEmpty()) && fileCaptain)
        captain = fileCaptain;
    out.team = current.copyWith(TeamProfileChanges { .players = players, .captainId = captain });
    return out;
}

std::optional<TeamProfile> TeamImport::replace(
    const TeamProfile& current, const TeamProfile& imported, const QSet<QString>& otherTeamIds)
{
    QSet<int> numbers;
    QSet<QString> fileIds;
    // The whole file is checked before anything is built, so a bad roster yields no half-made
    // team.
    for (const TeamPlayer& p : imported.players) {
        if (!validNumber(p.number) || numbers.contains(p.number) || fileIds.contains(p.id))
            return std::nullopt;
        numbers.insert(p.number);
        fileIds.insert(p.id);
    }

    // Includes the file's own ids, so a fresh id cannot hit a player further down the file.
    QSet<QString> taken = otherTeamIds + fileIds;
    QList<TeamPlayer> players;
    std::optional<QString> captain;
    for (TeamPlayer p : imported.players) {
        // Decided before the id may change below, because captainId still names the old one.
        const bool isCaptain = imported.captainId && *imported.captainId == p.id;
        if (otherTeamIds.contains(p.id)) {
            p.id = freshId(p.number, taken);
            taken.insert(p.id);
        }
        if (isCaptain)
            captain = p.id;
        players.append(p);
    }

    TeamProfile team = imported;
    team.id = current.id;
    team.label = current.label;
    team.players = players;
    team.captainId = captain;
    return team;
}

QSet<QString> TeamImport::playerIdsOfOtherTeams(const QString& teamId)
{
    QSet<QString> ids;
    for (const TeamProfile& team : TeamsService::loadAll()) {
        if (team.id == teamId)
            continue;
        for (const TeamPlayer& p : team.players)
            ids.insert(p.id);
    }
    return ids;
}
