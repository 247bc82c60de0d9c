/*
 * Orders, filters and groups the people of a team for display. shown produces the player list: it
 * sorts by number, reduces the query to a term and drops the players that matches refuses. Sorting
 * and filtering work on copies, so the caller's list keeps its order, and byRole keeps the order
 * it is given within each group.
 */
#include "logic/roster/RosterQuery.h"

#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"

#include <algorithm>

QList<TeamPlayer> RosterQuery::sortedByNumber(const QList<TeamPlayer>& players)
{
    QList<TeamPlayer> sorted = players;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const TeamPlayer& a, const TeamPlayer& b) { return a.number < b.number; });
    return sorted;
}

QString RosterQuery::searchTerm(const QString& query)
{
    return query.toLower().trimmed();
}

bool RosterQuery::matches(const TeamPlayer& player, const QString& term, const AppLocalizations& texts)
{
    // An empty term would match every player here; shown handles that case before calling.
    if (player.fullName().toLower().contains(term))
        return true;
    // Digits match anywhere in the number: "1" finds 1, 10 and 21.
    if (QString::number(player.number).contains(term))
        return true;
    for (const QString& role : player.roles) {
        if (role.toLower().contains(term) || DomainLabels::role(texts, role).toLower().contains(term))
            return true;
    }
    return false;
}

QList<TeamPlayer> RosterQuery::shown(const QList<TeamPlayer>& players, const QString& query,
    const AppLocalizations& texts)
{
    QList<TeamPlayer> sorted = sortedByNumber(players);
    const QString term = searchTerm(query);
    if (term.isEmpty())
        return sorted;
    sorted.removeIf([&](const TeamPlayer& p) { return !matches(p, term, texts); });
    return sorted;
}

QList<StaffMember> RosterQuery::staffInOrder(const QList<StaffMember>& staff)
{
    QList<StaffMember> sorted = staff;
    std::stable_sort(sorted.begin(), sorted.end(), [](const StaffMember& a, const StaffMember& b) {
        const int ra = a.roleRank();
        const int rb = b.roleRank();
        if (ra != rb)
            return ra < rb;
        // Code-unit order, case-sensitive: the same order on every machine.
        return QString::compare(a.fullName(), b.fullName(), Qt::CaseSensitive) < 0;
    });
    return sorted;
}

const QStringList& RosterQuery::playerRoleWords()
{
    // byRole compares these words exactly, case included, so they have to equal the stored role
    // words.
    static const QStringList words = { QStringLiteral("Banda"), QStringLiteral("Centrale"),
        QStringLiteral("Libero"), QStringLiteral("Opposto"), QStringLiteral("Palleggiatore") };
    return words;
}

QList<RoleGroup> RosterQuery::byRole(const QList<TeamPlayer>& players)
{
    QList<RoleGroup> groups;
    for (const QString& role : playerRoleWords()) {
        RoleGroup group { role, {} };
        for (const TeamPlayer& p : players) {
            // A player with several of these roles appears in several groups, so the group sizes
            // can add up to more than the roster.
            if (p.roles.contains(role))
                group.players << p;
        }
        groups << group;
    }
    RoleGroup none;
    for (const TeamPlayer& p : players) {
        if (p.roles.isEmpty())
            none.players << p;
    }
    // The groups of the role words stay even when empty; this one is added only when it has
    // players.
    if (!none.players.isEmpty())
        groups << none;
    return groups;
}
