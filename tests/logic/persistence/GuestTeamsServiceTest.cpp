/*
 * Checks the registry of guest teams, kept as one JSON object under a single preference key, and
 * which teams it makes read-only. The tests go through add, replace and remove, then write damaged
 * text straight into the preferences. Doubt counts as read-only: an entry that does not read locks
 * its own team, and a registry that does not read locks whatever id is asked for, until its text
 * has been copied aside.
 */
#include "logic/persistence/GuestTeamsService.h"

#include "StoreTestFixture.h"

namespace {

class GuestTeamsServiceTest : public StoreTest { };

// An entry that is not read-only, in contrast to follower(). The owner's name is set so that
// comparing whole entries also covers that field.
GuestTeam admin(const char* teamId)
{
    GuestTeam g;
    g.teamId = QString::fromLatin1(teamId);
    g.mode = GuestMode::admin;
    g.ownerName = QStringLiteral("Owner");
    return g;
}

TEST_F(GuestTeamsServiceTest, AddReplaceAndRemove)
{
    EXPECT_TRUE(GuestTeamsService::all().isEmpty());
    EXPECT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::saved);
    EXPECT_EQ(GuestTeamsService::add(admin("t2")), WriteResult::saved);
    EXPECT_EQ(GuestTeamsService::ids(), (QSet<QString> { "t1", "t2" }));
    EXPECT_EQ(GuestTeamsService::readOnlyIds(), QSet<QString> { "t1" });
    EXPECT_EQ(GuestTeamsService::get(QStringLiteral("t2")), admin("t2"));

    // Adding an id already present replaces its entry: the size stays 2, and t2 turns from admin
    // to follower, so it joins the read-only ids.
    GuestTeam changed = follower("t2");
    changed.name = QStringLiteral("Lupi");
    EXPECT_EQ(GuestTeamsService::add(changed), WriteResult::saved);
    EXPECT_EQ(GuestTeamsService::all().size(), 2);
    EXPECT_EQ(GuestTeamsService::readOnlyIds(), (QSet<QString> { "t1", "t2" }));

    EXPECT_EQ(GuestTeamsService::remove(QStringLiteral("t1")), WriteResult::saved);
    EXPECT_EQ(GuestTeamsService::ids(), QSet<QString> { "t2" });
    EXPECT_FALSE(GuestTeamsService::get(QStringLiteral("t1")).has_value());
    EXPECT_EQ(GuestTeamsService::add(GuestTeam {}), WriteResult::failed); // no id
}

TEST_F(GuestTeamsServiceTest, UnreadableEntryIsKeptAndCountsAsReadOnly)
{
    prefs().setString(
        "guest_teams_v1", R"({"t1":{"teamId":"t1","mode":"admin"},"t2":{"name":"no id"},"t3":{"teamId":"t3"}})");
    // t1 and t3 are listed. t2 lacks its teamId, so it is left out here but still counts as
    // read-only under its key.
    EXPECT_EQ(GuestTeamsService::all().size(), 2);
    EXPECT_EQ(GuestTeamsService::readOnlyIds(), (QSet<QString> { "t2", "t3" })); // t3 has no mode: follower
    EXPECT_TRUE(GuestTeamsService::isReadOnly(QStringLiteral("t2")));
    EXPECT_FALSE(GuestTeamsService::isReadOnly(QStringLiteral("t1")));
    EXPECT_FALSE(GuestTeamsService::isReadOnly(QStringLiteral("own")));

    EXPECT_EQ(GuestTeamsService::add(admin("t4")), WriteResult::saved);
    // An add must carry the unreadable entry over unchanged: three entries before, four after.
    const Json stored = *json::parse(text("guest_teams_v1"));
    EXPECT_EQ(json::dump(stored["t2"]), R"({"name":"no id"})");
    EXPECT_EQ(stored.size(), 4u);
}

TEST_F(GuestTeamsServiceTest, UnreadableRegistryFailsClosedAndIsCopiedAside)
{
    // Valid JSON, but an array where an object is needed.
    prefs().setString("guest_teams_v1", "[\"not an object\"]");
    EXPECT_FALSE(GuestTeamsService::registryReadable());
    EXPECT_TRUE(GuestTeamsService::isReadOnly(QStringLiteral("any")));
    // An empty list alone does not tell an unreadable registry from one without teams;
    // registryReadable() does.
    EXPECT_TRUE(GuestTeamsService::all().isEmpty());

    EXPECT_EQ(GuestTeamsService::add(admin("t1")), WriteResult::saved);
    EXPECT_EQ(text("guest_teams_v1_corrupt"), "[\"not an object\"]");
    EXPECT_TRUE(GuestTeamsService::registryReadable());
    EXPECT_FALSE(GuestTeamsService::isReadOnly(QStringLiteral("t1")));

    prefs().setString("guest_teams_v1", "");
    EXPECT_TRUE(GuestTeamsService::registryReadable());
    EXPECT_TRUE(GuestTeamsService::ids().isEmpty());
}

TEST_F(GuestTeamsServiceTest, AnUnreadableRegistryIsSetAsideOnlyWithItsCopyKept)
{
    ASSERT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::saved);
    const QString readable = text("guest_teams_v1");
    // A registry that reads is never set aside, and its text stays as it was.
    EXPECT_EQ(GuestTeamsService::setUnreadableAside(), WriteResult::refused);
    EXPECT_EQ(text("guest_teams_v1"), readable);

    prefs().setString("guest_teams_v1", "{\"t1\": ");
    prefs().setFailWrites(true);
    // With writes failing no copy can be kept, so the damaged text stays in place and the registry
    // remains unreadable.
    EXPECT_EQ(GuestTeamsService::setUnreadableAside(), WriteResult::failed);
    EXPECT_FALSE(GuestTeamsService::registryReadable());
    prefs().setFailWrites(false);

    EXPECT_EQ(GuestTeamsService::setUnreadableAside(), WriteResult::saved);
    EXPECT_EQ(text("guest_teams_v1_corrupt"), "{\"t1\": ");
    EXPECT_TRUE(GuestTeamsService::registryReadable());
    EXPECT_TRUE(GuestTeamsService::ids().isEmpty());
    // t1 was a follower before the damage; the fresh registry no longer knows it, so it is not
    // read-only.
    EXPECT_FALSE(GuestTeamsService::isReadOnly(QStringLiteral("t1")));
}

TEST_F(GuestTeamsServiceTest, WriteFailureIsReported)
{
    prefs().setFailWrites(true);
    EXPECT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::failed);
    EXPECT_EQ(GuestTeamsService::remove(QStringLiteral("t1")), WriteResult::failed);
}

} // namespace
