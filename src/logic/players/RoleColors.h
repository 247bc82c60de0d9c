#pragma once

#include <QColor>
#include <QString>

struct TeamPlayer;

// The colour of each stored role word on chips, avatars and roster badges.
class RoleColors {
public:
    static QColor of(const QString& roleWord);   // any other word: blue grey
    // The colour of the player's first role, slate without roles.
    static QColor ofPlayer(const TeamPlayer& player);
};
