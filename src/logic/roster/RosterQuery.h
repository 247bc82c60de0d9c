#pragma once

#include "models/StaffMember.h"
#include "models/TeamPlayer.h"

#include <QList>
#include <QString>

class AppLocalizations;

// One row of the players-by-role overview: a role word (empty for the players
// without any role) and its players in the team's stored order.
struct RoleGroup {
    QString role;
    QList<TeamPlayer> players;
};

// How the roster screen orders and filters the team it shows. Everything is
// worked out afresh from the team on every redraw.
class RosterQuery {
public:
    // By shirt number, ascending; the order of equal numbers is not promised.
    static QList<TeamPlayer> sortedByNumber(const QList<TeamPlayer>& players);
    // The query lower-cased, then trimmed.
    static QString searchTerm(const QString& query);
    // A plain substring test against the full name, the shirt number in decimal,
    // and each stored role word or its label in the catalog's language.
    static bool matches(const TeamPlayer& player, const QString& term, const AppLocalizations& texts);
    // The sorted roster, filtered by the query when its term is not empty.
    static QList<TeamPlayer> shown(const QList<TeamPlayer>& players, const QString& query,
        const AppLocalizations& texts);

    // By the rank of the role, then by full name in plain code-unit order.
    static QList<StaffMember> staffInOrder(const QList<StaffMember>& staff);

    // The five player role words in overview order, each with its players, then a
    // last group with an empty role when some players have no role at all.
    static QList<RoleGroup> byRole(const QList<TeamPlayer>& players);
    static const QStringList& playerRoleWords();
};
