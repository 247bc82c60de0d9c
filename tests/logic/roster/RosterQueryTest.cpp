/*
 * Checks how the roster is searched, sorted and grouped for display. The player tests share kTeam,
 * a small constant list whose numbers, names and roles are chosen so that a single query can match
 * in different ways. RosterQuery gets the list together with the query and the language texts and
 * returns players or groups, which numbersOf reduces to shirt numbers for comparison.
 */
#include "logic/roster/RosterQuery.h"

#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

namespace {

TeamPlayer player(const char* id, int number, const char* first, const char* last, QStringList roles = {})
{
    TeamPlayer p;
    p.id = QString::fromLatin1(id);
    p.number = number;
    p.firstName = QString::fromLatin1(first);
    p.lastName = QString::fromLatin1(last);
    p.roles = roles;
    return p;
}

// The id is joined from both names, so "Bruno" and "bruno" remain two different members.
StaffMember staff(const char* first, const char* last, const char* role)
{
    StaffMember s;
    s.id = QString::fromLatin1(first) + QString::fromLatin1(last);
    s.firstName = QString::fromLatin1(first);
    s.lastName = QString::fromLatin1(last);
    s.role = QString::fromUtf8(role);
    return s;
}

QList<int> numbersOf(const QList<TeamPlayer>& players)
{
    QList<int> numbers;
    for (const TeamPlayer& p : players)
        numbers << p.number;
    return numbers;
}

// Stored out of number order so that sorting is visible. "Sette7" puts a digit into a name, "d"
// has two roles and "e" has none. Keep "e" last, because the grouping test removes the last player
// to get a team in which everybody has a role.
const QList<TeamPlayer> kTeam = {
    player("a", 70, "Marta", "Neri", { QStringLiteral("Centrale") }),
    player("b", 7, "Anna", "Rossi", { QStringLiteral("Banda") }),
    player("c", 3, "Giulia", "Sette7", { QStringLiteral("Libero") }),
    player("d", 17, "Sara", "Bianchi", { QStringLiteral("Palleggiatore"), QStringLiteral("Opposto") }),
    player("e", 1, "Elena", "Verdi"),
};

} // namespace

using RosterQueryTest = VkTest;

// A query may match part of the number, the name, the stored Italian role word or the role's label
// in the given language. "setter" therefore finds 17 with the English texts through the label for
// Palleggiatore, but finds nobody with the Italian ones.
TEST_F(RosterQueryTest, SearchFindsNumbersNamesAndRolesInNumberOrder)
{
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    struct Case {
        const char* query;
        const AppLocalizations* texts;
        QList<int> expected;
    };
    // "7" also returns number 3, through the surname Sette7. Results come in ascending number
    // order, whichever field matched.
    const Case cases[] = {
        { "", &it, { 1, 3, 7, 17, 70 } },
        { "   ", &it, { 1, 3, 7, 17, 70 } },     // blanks only: everyone
        { "7", &it, { 3, 7, 17, 70 } },          // 7, 17, 70 and a name holding 7
        { " ANNA ", &it, { 7 } },                // lower-cased, then trimmed
        { "anna rossi", &it, { 7 } },            // the full name
        { "libero", &it, { 3 } },                // the stored role word
        { "setter", &en, { 17 } },               // the label in the screen's language
        { "setter", &it, {} },
        { "opp", &it, { 17 } },                  // any of several roles
        { "xyz", &it, {} },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numbersOf(RosterQuery::shown(kTeam, QString::fromLatin1(c.query), *c.texts)), c.expected)
            << c.query;
    }
}

// Ranked roles come first, and a role outside the ranking, here "Magazziniere", goes last. Equal
// roles are ordered by name without folding case: "B" is code unit 66 and "b" is 98, so "Bruno"
// precedes "bruno" although the input has them the other way round.
TEST_F(RosterQueryTest, StaffSortsByRoleRankThenByNameInCodeUnitOrder)
{
    const QList<StaffMember> sorted = RosterQuery::staffInOrder({
        staff("Zeno", "Custom", "Magazziniere"),
        staff("bruno", "Coach", "Allenatore"),
        staff("Bruno", "Coach", "Allenatore"),
        staff("Paola", "Pres", "Presidente"),
        staff("Anna", "Scout", "Scoutman"),
    });
    QStringList names;
    for (const StaffMember& s : sorted)
        names << s.fullName();
    EXPECT_EQ(names, (QStringList { "Paola Pres", "Bruno Coach", "bruno Coach", "Anna Scout", "Zeno Custom" }));
}

// A player with several roles appears once in each of their groups, so the groups can hold more
// entries than the team has players: 17 is in both group 3 and group 4.
TEST_F(RosterQueryTest, PlayersByRoleListEachRoleInStoredOrderAndTheRoleless)
{
    const QList<RoleGroup> groups = RosterQuery::byRole(kTeam);
    ASSERT_EQ(groups.size(), 6);
    EXPECT_EQ(groups.at(0).role, QStringLiteral("Banda"));
    EXPECT_EQ(numbersOf(groups.at(0).players), QList<int> { 7 });
    EXPECT_EQ(numbersOf(groups.at(3).players), QList<int> { 17 }); // Opposto
    EXPECT_EQ(numbersOf(groups.at(4).players), QList<int> { 17 }); // Palleggiatore: listed twice overall
    // The group of players without a role has an empty role name and comes last.
    EXPECT_TRUE(groups.at(5).role.isEmpty());
    EXPECT_EQ(numbersOf(groups.at(5).players), QList<int> { 1 });

    // Works on a copy without the roleless player. The group with the empty name then disappears
    // instead of staying as an empty one, which leaves five.
    QList<TeamPlayer> allWithRoles = kTeam;
    allWithRoles.removeLast();
    EXPECT_EQ(RosterQuery::byRole(allWithRoles).size(), 5);
}
