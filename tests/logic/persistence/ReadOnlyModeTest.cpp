/*
 * Checks when the active team counts as read-only and which writes that blocks. The state follows
 * from the active team and its guest record, and is kept as an observable value that refresh
 * recomputes. The write guard is separate: it can block while the observable still says writable,
 * and a trusted scope lifts it while the observable still says read-only. Scopes nest by a depth
 * count, and the recomputation waits until the outermost one ends.
 */
#include "logic/persistence/ReadOnlyMode.h"

#include "StoreTestFixture.h"
#include "logic/persistence/TeamsService.h"

#include <QSignalSpy>

namespace {

class ReadOnlyModeTest : public StoreTest {
protected:
    // Two teams; "t-follow" is a followed copy and active.
    void followActive()
    {
        // The teams go in before the guest record, because saving "t-follow" is refused once it is
        // both active and followed.
        ASSERT_EQ(TeamsService::replaceAll(
                      { team("t-own", "Own"), team("t-follow", "Followed") }, QStringLiteral("t-follow")),
            WriteResult::saved);
        GuestTeam g = follower("t-follow");
        g.viewerOnly = true;
        g.seeActions = true;
        ASSERT_EQ(GuestTeamsService::add(g), WriteResult::saved);
    }
};

TEST_F(ReadOnlyModeTest, RefreshFollowsTheActiveTeamAndItsGuestRecord)
{
    EXPECT_FALSE(ReadOnlyMode::active());
    followActive();
    // No refresh is called here, so adding the guest record has to update the state by itself.
    EXPECT_TRUE(ReadOnlyMode::active());
    EXPECT_TRUE(ReadOnlyMode::isOn());
    EXPECT_TRUE(ReadOnlyMode::viewerOnly());
    EXPECT_TRUE(ReadOnlyMode::seeActions());

    // The guest record of "t-follow" still exists, but only the active team's record counts, so
    // all three values drop.
    EXPECT_EQ(TeamsService::setActive(QStringLiteral("t-own")), WriteResult::saved);
    EXPECT_FALSE(ReadOnlyMode::active());
    EXPECT_FALSE(ReadOnlyMode::viewerOnly());
    EXPECT_FALSE(ReadOnlyMode::seeActions());

    // An administered copy is writable.
    GuestTeam admin;
    // "t-own" is active now and gets a guest record too. Its admin mode keeps it writable, so
    // having a record is not enough to make a team read-only.
    admin.teamId = QStringLiteral("t-own");
    admin.mode = GuestMode::admin;
    EXPECT_EQ(GuestTeamsService::add(admin), WriteResult::saved);
    EXPECT_FALSE(ReadOnlyMode::active());
}

TEST_F(ReadOnlyModeTest, AnonymousUserHookDecidesViewerOnlyWithoutTeams)
{
    ReadOnlyMode::refresh();
    EXPECT_FALSE(ReadOnlyMode::viewerOnly());
    // The hook is read on refresh. It turns on viewerOnly alone, while active() stays false
    // because there is no followed team.
    ReadOnlyMode::setAnonymousUserCheck([] { return true; });
    ReadOnlyMode::refresh();
    EXPECT_TRUE(ReadOnlyMode::viewerOnly());
    EXPECT_FALSE(ReadOnlyMode::active());
    // An exception from the hook must not leave refresh, and it counts as not anonymous.
    ReadOnlyMode::setAnonymousUserCheck([]() -> bool { throw std::runtime_error("no backend"); });
    ReadOnlyMode::refresh();
    EXPECT_FALSE(ReadOnlyMode::viewerOnly());
}

TEST_F(ReadOnlyModeTest, NestedTrustedScopesAllowWritesAndRefreshOnlyAtTheOutermostEnd)
{
    followActive();
    // Created after followActive, so the signals from the setup are not counted.
    QSignalSpy spy(ReadOnlyMode::instance(), &ReadOnlyMode::changed);
    EXPECT_EQ(TeamsService::save(team("t-follow", "Edited")), WriteResult::refused);
    {
        ReadOnlyMode::TrustedWrites outer;
        EXPECT_FALSE(ReadOnlyMode::blocksWrites());
        // The screens keep seeing the copy as read-only while the import runs.
        EXPECT_TRUE(ReadOnlyMode::active());
        ReadOnlyMode::suspendDuring([] {
            EXPECT_EQ(ReadOnlyMode::trustedDepth(), 2);
            EXPECT_EQ(TeamsService::save(TeamProfile::make("Inner", {}, "t-follow")), WriteResult::saved);
            // The guest record goes away inside the scope; refresh waits for the end.
            EXPECT_EQ(GuestTeamsService::remove(QStringLiteral("t-follow")), WriteResult::saved);
        });
        EXPECT_EQ(ReadOnlyMode::trustedDepth(), 1);
        // The guest record is already gone, but closing the inner scope only lowers the depth from
        // 2 to 1, so the old state stays and no signal is sent.
        EXPECT_TRUE(ReadOnlyMode::active());
        EXPECT_EQ(TeamsService::save(TeamProfile::make("Outer", {}, "t-follow")), WriteResult::saved);
        EXPECT_EQ(spy.count(), 0);
    }
    EXPECT_EQ(ReadOnlyMode::trustedDepth(), 0);
    EXPECT_FALSE(ReadOnlyMode::active()); // recomputed once, at the end
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(TeamsService::loadActive()->teamName, QStringLiteral("Outer"));
}

TEST_F(ReadOnlyModeTest, FailingActionStillClosesTheScopeAndPassesTheError)
{
    followActive();
    // The scope has to close while the exception passes through. A depth left at 1 would keep the
    // guard lifted for later saves.
    EXPECT_THROW(ReadOnlyMode::suspendDuring([]() -> int {
        EXPECT_EQ(TeamsService::save(TeamProfile::make("Imported", {}, "t-follow")), WriteResult::saved);
        throw std::runtime_error("import failed");
    }),
        std::runtime_error);
    EXPECT_EQ(ReadOnlyMode::trustedDepth(), 0);
    EXPECT_TRUE(ReadOnlyMode::active());
    EXPECT_TRUE(ReadOnlyMode::blocksWrites());
    EXPECT_EQ(TeamsService::save(team("t-follow", "Later")), WriteResult::refused);
    // The action's return value is handed back to the caller.
    EXPECT_EQ(ReadOnlyMode::suspendDuring([] { return 42; }), 42);
}

TEST_F(ReadOnlyModeTest, GuardDoesNotTrustAStaleObservable)
{
    EXPECT_EQ(TeamsService::replaceAll({ team("t1", "A") }, QStringLiteral("t1")), WriteResult::saved);
    // A registry written behind the observable's back, before any refresh.
    prefs().setString("guest_teams_v1", R"({"t1":{"teamId":"t1","mode":"follower"}})");
    ASSERT_FALSE(ReadOnlyMode::active());
    EXPECT_TRUE(ReadOnlyMode::blocksWrites());
    EXPECT_EQ(TeamsService::save(team("t1", "Edited")), WriteResult::refused);
    ReadOnlyMode::TrustedWrites trusted;
    EXPECT_EQ(TeamsService::save(team("t1", "Edited")), WriteResult::saved);
}

TEST_F(ReadOnlyModeTest, DamagedGuestRegistryKeepsTheActiveTeamReadOnly)
{
    EXPECT_EQ(TeamsService::replaceAll({ team("t1", "A") }, QStringLiteral("t1")), WriteResult::saved);
    // With an unreadable registry nobody can tell whether the team is followed, so it is treated
    // as read-only.
    prefs().setString("guest_teams_v1", "{not json");
    ReadOnlyMode::refresh();
    EXPECT_TRUE(ReadOnlyMode::active());
    // Damage is judged by entry: t1 is valid and admin, so it is writable, while t2 has a number
    // as its teamId and becomes read-only once it is active.
    prefs().setString("guest_teams_v1", R"({"t1":{"teamId":"t1","mode":"admin"},"t2":{"teamId":7}})");
    ReadOnlyMode::refresh();
    EXPECT_FALSE(ReadOnlyMode::active());
    EXPECT_EQ(TeamsService::replaceAll({ team("t1", "A"), team("t2", "B") }, QStringLiteral("t2")), WriteResult::saved);
    EXPECT_TRUE(ReadOnlyMode::active());
}

} // namespace
