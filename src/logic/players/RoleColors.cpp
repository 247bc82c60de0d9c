/*
 * Picks a fixed colour for a role word, and for a player by the first of his roles.
 */
#include "logic/players/RoleColors.h"

#include "models/TeamPlayer.h"

QColor RoleColors::of(const QString& roleWord)
{
    // The comparison is exact and case-sensitive; a word matching none of these gets the grey at
    // the end.
    if (roleWord == QLatin1String("Banda"))
        return QColor::fromRgb(0xFF3949AB);
    if (roleWord == QLatin1String("Centrale"))
        return QColor::fromRgb(0xFF00796B);
    if (roleWord == QLatin1String("Libero"))
        return QColor::fromRgb(0xFFC62828);
    if (roleWord == QLatin1String("Opposto"))
        return QColor::fromRgb(0xFFE65100);
    if (roleWord == QLatin1String("Palleggiatore"))
        return QColor::fromRgb(0xFF1565C0);
    return QColor::fromRgb(0xFF546E7A);
}

QColor RoleColors::ofPlayer(const TeamPlayer& player)
{
    // A player without roles gets a darker grey than an unknown role word does.
    return player.roles.isEmpty() ? QColor::fromRgb(0xFF455A64) : of(player.roles.first());
}
