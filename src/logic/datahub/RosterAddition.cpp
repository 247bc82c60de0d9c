/*
 * Splits a typed name, reads a typed measure and appends a player to the active roster. The
 * addition loads the team, checks the number against it and saves the whole team, so nothing is
 * written unless both checks pass.
 */
#include "logic/datahub/RosterAddition.h"

#include "core/Clock.h"
#include "core/Numbers.h"
#include "logic/persistence/TeamsService.h"

std::pair<QString, QString> RosterAddition::splitName(const QString& name)
{
    // Splitting gives at least one piece even for an empty name, so there is a first one to take.
    // Two blanks in a row leave an empty piece: "Anna  Rossi" gives "Anna" and " Rossi".
    QStringList pieces = name.trimmed().split(u' ');
    const QString first = pieces.takeFirst();
    return { first, pieces.join(u' ') };
}

std::optional<double> RosterAddition::parseMeasure(const QString& text)
{
    QString typed = text;
    typed.replace(u',', u'.');
    return numbers::parseDecimal(typed);
}

RosterAddition::Outcome RosterAddition::add(const Request& request)
{
    if (!numberFits(request.number))
        return Outcome::numberOutOfRange;
    TeamProfile team = TeamsService::loadActive().value_or(TeamProfile::make(QString()));
    for (const TeamPlayer& player : team.players) {
        if (player.number == request.number)
            return Outcome::numberTaken;
    }
    TeamPlayer player;
    player.id = QString::number(Clock::nowMillis());
    player.firstName = request.firstName;
    player.lastName = request.lastName;
    player.number = request.number;
    player.roles = request.roles;
    player.weight = request.weight;
    player.height = request.height;
    QList<TeamPlayer> players = team.players;
    players.append(player);
    // The changes name just the roster, extended in a copy of the loaded list.
    TeamProfileChanges changes;
    changes.players = players;
    switch (TeamsService::save(team.copyWith(changes))) {
    case WriteResult::saved:
        return Outcome::added;
    case WriteResult::refused:
        return Outcome::refused;
    case WriteResult::failed:
        break;
    }
    return Outcome::failed;
}
