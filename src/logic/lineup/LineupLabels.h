#pragma once

#include <QString>

struct Player;

// How the lineup bar, its sheets and the lineup editor name a player.
class LineupLabels {
public:
    // A chip: shirt number, two spaces, name ("7  Rossi").
    static QString chip(const Player& player);
    // A chip of a libero choice: the chip, then "  ·  " and the word for a libero
    // when the player's roles make them one.
    static QString liberoChoiceChip(const Player& player, const QString& liberoWord);
    // In a sentence: shirt number, a space, name ("7 Rossi").
    static QString who(const Player& player);
};
