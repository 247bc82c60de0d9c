/*
 * Checks the edits made to a team's roster and what they leave behind in the calendar. The
 * RosterEdits calls for players, staff and names take a team and return a result, so those tests
 * need no storage. The attendance purge instead loads and saves through the preference store,
 * which is why its test first saves a team and a schedule. The last test covers the tel and mailto
 * links that ContactRules builds from contact texts.
 */
#include "logic/roster/RosterEdits.h"

#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/roster/ContactRules.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

namespace {

// The id doubles as the first name, which keeps the players easy to tell apart.
TeamPlayer player(const char* id, int number)
{
    TeamPlayer p;
    p.id = QString::fromLatin1(id);
    p.number = number;
    p.firstName = QString::fromLatin1(id);
    return p;
}

// Players "a" and "b" in team "t1"; the captain is passed in as an optional so that no captain and
// an empty id can both be tried.
TeamProfile team(std::optional<QString> captain)
{
    TeamProfile t = TeamProfile::make(QStringLiteral("Falcons"), { player("a", 1), player("b", 2) }, QStringLiteral("t1"));
    t.captainId = captain;
    return t;
}

// Adds one present mark per listed id and keeps repeats, so a player can be marked twice in the
// same event.
ScheduleEvent event(const char* id, const char* teamId, QStringList players)
{
    ScheduleEvent e;
    e.id = QString::fromLatin1(id);
    e.teamId = QString::fromLatin1(teamId);
    e.date = DateTime::fromParts(2025, 10, 1);
    for (const QString& p : players)
        e.attendances << PlayerAttendance { p, AttendanceStatus::presente };
    return e;
}

// Gives the ids in stored order with repeats, so a mark that was left behind shows up in the
// comparison.
QStringList marksOf(const ScheduleEvent& e)
{
    QStringList ids;
    for (const PlayerAttendance& a : e.attendances)
        ids << a.playerId;
    return ids;
}

} // namespace

using RosterEditsTest = VkTest;

// savePlayer takes the state of the captain switch and then whether the player is new. The switch
// can give the captaincy to the saved player or take it from them, but turning it off for one
// player leaves another captain in place.
TEST_F(RosterEditsTest, CaptainFollowsTheSwitchAndSaysWhenItMoved)
{
    const std::optional<QString> none;
    struct Case {
        std::optional<QString> before;
        const char* saved;
        bool captain;
        std::optional<QString> after;
        // True only when the captaincy passes from one player to a different one. An empty captain
        // id counts as no captain, so the last row expects no notice either.
        bool moved;
    };
    const Case cases[] = {
        { QStringLiteral("a"), "b", true, QStringLiteral("b"), true },   // another player becomes captain
        { QStringLiteral("a"), "a", true, QStringLiteral("a"), false },  // the captain stays captain
        { QStringLiteral("a"), "a", false, none, false },               // switch turned off
        { QStringLiteral("a"), "b", false, QStringLiteral("a"), false }, // someone else edited
        { none, "b", true, QStringLiteral("b"), false },                // first captain: no notice
        { QString(), "b", true, QStringLiteral("b"), false },
    };
    for (const Case& c : cases) {
        TeamPlayer edited = player(c.saved, 9);
        const auto saved = RosterEdits::savePlayer(team(c.before), edited, c.captain, false);
        EXPECT_EQ(saved.team.captainId, c.after) << c.saved << c.captain;
        EXPECT_EQ(saved.captainMoved, c.moved) << c.saved << c.captain;
        // An edit replaces the player with the same id, so the team stays at two.
        EXPECT_EQ(saved.team.players.size(), 2);
    }
    // With the last argument true the player is appended, here as the third and last one.
    const auto added = RosterEdits::savePlayer(team(none), player("c", 3), false, true);
    ASSERT_EQ(added.team.players.size(), 3);
    EXPECT_EQ(added.team.players.last().id, QStringLiteral("c"));
}

TEST_F(RosterEditsTest, RemovingTheCaptainClearsTheCaptaincy)
{
    // A captain id must not outlive its player: removing "a" resets it to nullopt, while removing
    // "b" leaves "a" as captain.
    EXPECT_EQ(RosterEdits::removePlayer(team(QStringLiteral("a")), QStringLiteral("a")).captainId, std::nullopt);
    const TeamProfile kept = RosterEdits::removePlayer(team(QStringLiteral("a")), QStringLiteral("b"));
    EXPECT_EQ(kept.captainId, QStringLiteral("a"));
    ASSERT_EQ(kept.players.size(), 1);

    StaffMember coach;
    coach.id = QStringLiteral("s1");
    coach.role = QStringLiteral("Allenatore");
    TeamProfile withStaff = RosterEdits::saveStaff(team(std::nullopt), coach, true);
    // An edited member that was removed meanwhile comes back at the end.
    coach.firstName = QStringLiteral("Edited");
    // No member with id "s1" is left to replace at this point, so saving as an edit has to append
    // instead of dropping the user's changes.
    withStaff = RosterEdits::saveStaff(RosterEdits::removeStaff(withStaff, QStringLiteral("s1")), coach, false);
    ASSERT_EQ(withStaff.staff.size(), 1);
    EXPECT_EQ(withStaff.staff.first().firstName, QStringLiteral("Edited"));
}

// nameToStore trims first and compares afterwards: "Falcons " equals the current name once
// trimmed, so it returns no value and the caller has nothing to save.
TEST_F(RosterEditsTest, ABlankOrUnchangedNameIsNeverStored)
{
    const TeamProfile t = team(std::nullopt);
    EXPECT_EQ(RosterEdits::nameToStore(t, QStringLiteral("  Eagles ")), QStringLiteral("Eagles"));
    EXPECT_FALSE(RosterEdits::nameToStore(t, QStringLiteral("Falcons ")));
    EXPECT_FALSE(RosterEdits::nameToStore(t, QStringLiteral("   ")));
}

TEST_F(RosterEditsTest, AttendancePurgeTouchesOnlyThisTeamsEvents)
{
    // Another team knows a player with the same id (both came from one team file).
    ASSERT_EQ(TeamsService::save(team(std::nullopt)), WriteResult::saved);
    // "e1" marks "a" twice, so the purge has to take out each mark and not stop at the first. "e2"
    // has the same player ids under team "t2" and must stay as it is.
    ASSERT_EQ(ScheduleService::saveAll({ event("e1", "t1", { "a", "b", "a" }), event("e2", "t2", { "a", "b" }),
                  event("e3", "t1", { "b" }) }),
        WriteResult::saved);
    EXPECT_EQ(RosterEdits::purgeAttendances(QStringLiteral("t1"), QStringLiteral("a")), WriteResult::saved);
    const QList<ScheduleEvent> events = ScheduleService::load();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(marksOf(events.at(0)), QStringList { "b" });
    EXPECT_EQ(marksOf(events.at(1)), (QStringList { "a", "b" }));
    EXPECT_EQ(marksOf(events.at(2)), QStringList { "b" });

    // Nothing to take out: the calendar is not written at all.
    const QString stored = prefs().getString(QStringLiteral("schedule_events_v1")).value_or(QString());
    // Makes sure the key really holds the calendar; otherwise the comparison below could pass on
    // empty text.
    ASSERT_FALSE(stored.isEmpty());
    // The extra leading blank works as a marker. A purge that wrote the loaded events back would
    // lose it, even if the events themselves were unchanged.
    ASSERT_TRUE(prefs().setString(QStringLiteral("schedule_events_v1"), QStringLiteral(" ") + stored));
    EXPECT_EQ(RosterEdits::purgeAttendances(QStringLiteral("t1"), QStringLiteral("zz")), WriteResult::saved);
    EXPECT_EQ(prefs().getString(QStringLiteral("schedule_events_v1")), QStringLiteral(" ") + stored);
}

// callLink drops the spaces of a number but keeps the plus, brackets and hyphens. A text that
// fails the check yields no link at all, not a shortened one.
TEST_F(RosterEditsTest, ContactLinksAreBuiltFromCheckedPartsOnly)
{
    struct Case {
        const char* value;
        bool phone;
        const char* link; // "" when no link may be made
    };
    // In a link a "?" would open a query that can add recipients or a body, and a line break could
    // start another mail header. Values holding either one are refused.
    const Case cases[] = {
        { "+39 (02) 123-456", true, "tel:+39(02)123-456" },
        { "123?body=x", true, "" },
        { "abc", true, "" },
        { "a.b+x@club.it", false, "mailto:a.b+x@club.it" },
        { "a@b.cc?cc=evil@x.zz&body=hi", false, "" },
        { "a@b.cc\nBcc: x@y.zz", false, "" },
    };
    for (const Case& c : cases) {
        const QString value = QString::fromLatin1(c.value);
        const auto link = c.phone ? ContactRules::callLink(value) : ContactRules::mailLink(value);
        // A refused value is mapped to an empty text so that it can be compared with the "" in the
        // table.
        EXPECT_EQ(link ? link->toString() : QString(), QString::fromLatin1(c.link)) << c.value;
        if (link)
            EXPECT_FALSE(link->hasQuery()) << c.value;
    }
}
