#pragma once

#include "models/Player.h"

#include <QString>
#include <QStringList>
#include <vector>

// What re-linking left behind.
struct RelinkResult {
    int lostActions = 0; // actions (readable or not) that no player of the new roster holds
    QStringList lostLabels; // "#" + shirt number + " " + name of each player whose actions went

    bool anyLost() const { return lostActions > 0; }
};

// Keeps the recorded actions of an edited match with the right players after the
// roster was changed on the set-up screen.
//
// Each stored player with actions finds its player in the new roster by id, else by
// shirt number. A player still in the roster keeps its actions. Another player
// takes them over (with its own id) when it holds none yet; the readable actions
// and the unread ones are handed over separately under that rule. Everything that
// finds no taker is counted as lost, so the user is told about every action the
// saved match no longer has.
class ActionRelinker {
public:
    static RelinkResult relink(const std::vector<Player>& storedRoster, std::vector<Player>& roster);

    static QString labelOf(const Player& player);
};
