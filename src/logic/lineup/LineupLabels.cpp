/*
 * Builds a player's display texts from shirt number and name, with the caller's word for a libero
 * appended where a libero is being chosen.
 */
#include "logic/lineup/LineupLabels.h"

#include "models/Player.h"

QString LineupLabels::chip(const Player& player)
{
    return QString::number(player.number) + QStringLiteral("  ") + player.name;
}

QString LineupLabels::liberoChoiceChip(const Player& player, const QString& liberoWord)
{
    return player.isLibero() ? chip(player) + QStringLiteral("  ·  ") + liberoWord : chip(player);
}

QString LineupLabels::who(const Player& player)
{
    return QString::number(player.number) + QLatin1Char(' ') + player.name;
}
