/*
 * The tests check how a team read from a file is brought into an existing one, either by merging
 * in its players or by replacing the roster. Both operations take the current team, the file's
 * team and the set of player ids used by other teams; the last test shows how that set is gathered
 * from the store. Throughout, t1 is the team being kept and t9 the one from the file. New ids are
 * predicted from the test clock, so expectations hold only while it stands still at
 * kTestNowMicros.
 */
#include "logic/roster/TeamImport.h"

#include "logic/persistence/TeamsService.h"
#include "support/TestEnvironment.h"

namespace {

TeamPlayer player(const char* id, int number)
{
    TeamPlayer p;
    p.id = QString::fromLatin1(id);
    p.number = number;
    p.firstName = QString::fromLatin1(id);
    return p;
}

// The captain is stored as given, without a look at the roster, so tests can name one who is not
// among the players.
TeamProfile team(const char* id, QList<TeamPlayer> players, std::optional<QString> captain = std::nullopt)
{
    TeamProfile t = TeamProfile::make(QStringLiteral("Falcons"), std::move(players), QString::fromLatin1(id));
    t.captainId = captain;
    return t;
}

// Puts id and number into one string per player, such as a#1, in roster order. Comparing such
// lists checks ids, numbers and order together.
QStringList idsOf(const TeamProfile& t)
{
    QStringList ids;
    for (const TeamPlayer& p : t.players)
        ids << p.id + u'#' + QString::number(p.number);
    return ids;
}

// "p" + the test clock's microseconds + the shirt number.
QString freshId(int number, qint64 later = 0)
{
    // The number is appended as text and not added, while later shifts the time itself. For number
    // 8 and a shift of 1 the id is "p", then the clock value plus one, then "8".
    return QStringLiteral("p") + QString::number(kTestNowMicros + later) + QString::number(number);
}

class TeamImportTest : public VkTest { };

} // namespace

TEST_F(TeamImportTest, MergeAddsOnlyValidFreeNumbersWithUniqueIds)
{
    const TeamProfile current = team("t1", { player("a", 1), player("b", 2) });
    // The number decides whether a player is added, and the id only whether he keeps his own.
    // Player a with number 4 is therefore added although the id exists, and gets a fresh one. When
    // a number or an id repeats within the file, the first player wins it. In the last row both a
    // and the first fresh id are taken, so the time moves on by one microsecond. In each row added
    // and skipped together make up the file's players.
    const struct {
        const char* what;
        QList<TeamPlayer> file;
        QSet<QString> otherTeams;
        QStringList expected; // id#number after the current players
        int added;
        int skipped;
    } cases[] = {
        { "the same team again adds nothing", { player("a", 1), player("b", 2) }, {}, {}, 0, 2 },
        { "a free number keeps its id", { player("c", 3) }, {}, { QStringLiteral("c#3") }, 1, 0 },
        { "a renumbered player gets a new id", { player("a", 4) }, {}, { freshId(4) + QStringLiteral("#4") }, 1, 0 },
        { "a number repeated in the file is added once", { player("c", 5), player("d", 5) }, {},
            { QStringLiteral("c#5") }, 1, 1 },
        { "numbers outside 1 to 99 are left out", { player("c", 0), player("d", 100), player("e", -3) }, {}, {}, 0, 3 },
        { "an id repeated in the file is made unique", { player("c", 6), player("c", 7) }, {},
            { QStringLiteral("c#6"), freshId(7) + QStringLiteral("#7") }, 2, 0 },
        { "an id another team uses is replaced", { player("x", 8) }, { QStringLiteral("x") },
            { freshId(8) + QStringLiteral("#8") }, 1, 0 },
        { "a new id that is taken moves on", { player("a", 8) }, { freshId(8) },
            { freshId(8, 1) + QStringLiteral("#8") }, 1, 0 },
    };
    for (const auto& c : cases) {
        const TeamImport::Merged merged = TeamImport::merge(current, team("t9", c.file), c.otherTeams);
        // Each expected list starts with the two current players: a merge appends and never
        // reorders or renumbers them.
        EXPECT_EQ(idsOf(merged.team), QStringList({ QStringLiteral("a#1"), QStringLiteral("b#2") }) + c.expected)
            << c.what;
        EXPECT_EQ(merged.added, c.added) << c.what;
        EXPECT_EQ(merged.skipped, c.skipped) << c.what;
    }
}

TEST_F(TeamImportTest, MergeKeepsTheTeamAndTakesTheFileCaptainOnlyWhenAdded)
{
    TeamProfile current = team("t1", { player("a", 1) });
    current.label = QStringLiteral("Our label");
    current.staff = { StaffMember { QStringLiteral("s1"), {}, QStringLiteral("Bruni"), QStringLiteral("Allenatore") } };
    // Number 1 is taken by the current player a, so d is left out while c with number 3 comes in.
    // The captain checks below rely on this difference.
    TeamProfile file = team("t9", { player("c", 3), player("d", 1) }, QStringLiteral("c"));
    file.teamName = QStringLiteral("Other name");
    file.label = QStringLiteral("Other label");
    file.staff.clear();

    TeamImport::Merged merged = TeamImport::merge(current, file, {});
    EXPECT_EQ(merged.team.id, QStringLiteral("t1"));
    EXPECT_EQ(merged.team.teamName, QStringLiteral("Falcons"));
    EXPECT_EQ(merged.team.label, QStringLiteral("Our label"));
    // The file brings no staff, and that must not empty ours.
    EXPECT_EQ(merged.team.staff.size(), 1);
    EXPECT_EQ(merged.team.captainId, QStringLiteral("c"));

    // The file's captain is not added: no captain.
    file.captainId = QStringLiteral("d");
    EXPECT_EQ(TeamImport::merge(current, file, {}).team.captainId, std::nullopt);
    // The current captain stays.
    current.captainId = QStringLiteral("a");
    file.captainId = QStringLiteral("c");
    EXPECT_EQ(TeamImport::merge(current, file, {}).team.captainId, QStringLiteral("a"));
    // A captain who needed a new id stays captain under it.
    current.captainId.reset();
    // The id a is already in the current team, so the imported player is renamed and the captain's
    // id must follow the change.
    file.players = { player("a", 5) };
    file.captainId = QStringLiteral("a");
    EXPECT_EQ(TeamImport::merge(current, file, {}).team.captainId, freshId(5));
}

TEST_F(TeamImportTest, ReplaceTakesTheFileUnderOurIdAndLabelOrRefusesABrokenRoster)
{
    TeamProfile current = team("t1", { player("a", 1) });
    current.label = QStringLiteral("Our label");
    // The captain id matches no player in the file, so the replaced team has to end up without a
    // captain.
    TeamProfile file = team("t9", { player("c", 3), player("x", 4) }, QStringLiteral("gone"));
    file.teamName = QStringLiteral("New name");
    file.label.reset();

    // Another team uses x, so only that player is renamed; c keeps its id even though the roster
    // is a new one.
    const auto replaced = TeamImport::replace(current, file, { QStringLiteral("x") });
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->id, QStringLiteral("t1"));
    EXPECT_EQ(replaced->label, QStringLiteral("Our label"));
    EXPECT_EQ(replaced->teamName, QStringLiteral("New name"));
    EXPECT_EQ(replaced->captainId, std::nullopt);
    EXPECT_EQ(idsOf(*replaced), QStringList({ QStringLiteral("c#3"), freshId(4) + QStringLiteral("#4") }));

    current.label.reset();
    // The captain is now the renamed player, and the reference must move to the new id with him.
    file.captainId = QStringLiteral("x");
    const auto followed = TeamImport::replace(current, file, { QStringLiteral("x") });
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->label, std::nullopt);
    EXPECT_EQ(followed->captainId, freshId(4));

    // Replacing is stricter than merging. A merge skips a player with a bad or repeated number and
    // renames one with a repeated id, whereas here a single such player makes the whole file
    // refused.
    const struct {
        const char* what;
        QList<TeamPlayer> players;
    } broken[] = {
        { "a repeated number", { player("c", 3), player("d", 3) } },
        { "a repeated id", { player("c", 3), player("c", 4) } },
        { "a number of 0", { player("c", 0) } },
        { "a number above 99", { player("c", 100) } },
    };
    for (const auto& b : broken)
        EXPECT_FALSE(TeamImport::replace(current, team("t9", b.players), {})) << b.what;
}

TEST_F(TeamImportTest, OtherTeamsPlayerIdsComeFromTheStore)
{
    // A failed save stops the test at once, since the check on ids would mean nothing after it.
    ASSERT_EQ(TeamsService::save(team("t1", { player("a", 1) })), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(team("t2", { player("b", 1), player("c", 2) })), WriteResult::saved);
    // The team with the given id is left out. The set must match exactly, so the store may hold no
    // further teams with players when the test starts.
    EXPECT_EQ(TeamImport::playerIdsOfOtherTeams(QStringLiteral("t1")), QSet<QString>({ QStringLiteral("b"), QStringLiteral("c") }));
}
