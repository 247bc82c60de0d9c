#pragma once

#include "logic/datahub/DataHubSummary.h"

#include <functional>

class AppLocalizations;
class QWidget;

// The rows of the data hub's players and team-profile sections.
class HubPlayerRows {
public:
    // A player met in the matches: number, name, roles of the linked roster player,
    // match and action counts, point and error pills and the body-mass index. Without
    // a roster player it offers "Add to roster", which runs `onAdd`.
    static QWidget* playerCard(const AppLocalizations& t, const HubPlayerStats& entry, std::function<void()> onAdd,
        QWidget* parent);
    // A roster player: number, full name, roles, jump and body-mass index.
    static QWidget* rosterTile(const AppLocalizations& t, const TeamPlayer& player, QWidget* parent);
    // The whole roster, by ascending shirt number, in one card.
    static QWidget* rosterCard(const AppLocalizations& t, const TeamProfile& team, QWidget* parent);
};
