// The shared-team service against the real local cloud (gateway over a throwaway
// PostgreSQL with the schema), as owner, co-coach, athlete, follower, anonymous code
// holder and administrator; the reply rules as tables.
#include "logic/cloud/SharedTeamService.h"

#include "CloudPeople.h"
#include "l10n/AppLocale.h"
#include "platform/cloud/BackendClient.h"
#include "platform/cloud/CloudSettings.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <tuple>

using namespace cloudtest;

namespace {

// Turns a callback-style service call into a plain return value: it passes in the callback, waits,
// and hands back whatever result arrived. A wait that ends without a reply becomes a failed result
// with the text "no answer", so callers need no separate check. T cannot be deduced from a lambda,
// so callers spell it out, as in await<Team>, and that also fixes the type their "auto done"
// parameter takes.
template <typename T>
TeamResult<T> await(std::function<void(TeamCallback<T>)> call)
{
    Answer<TeamResult<T>> a;
    call(a.callback());
    if (!a.wait())
        return TeamException{QStringLiteral("no answer"), std::nullopt};
    return *a;
}

// Unwraps a result that should be a success. An error is recorded with its message but does not
// stop the test, because ASSERT macros cannot be used in a function that returns a value. The
// caller then goes on with a default T, so an empty list or empty optional after a recorded
// failure says nothing about the server.
template <typename T>
T value(const TeamResult<T>& r)
{
    EXPECT_TRUE(r.ok()) << (r.ok() ? std::string() : r.error().message.toStdString());
    return r.ok() ? r.value() : T{};
}

// Reduces a status to text that can be compared. An unexpected success gives "(it worked)", which
// neither equals nor begins any of the expected messages, so a refusal that did not happen fails
// the comparison.
QString failure(const TeamStatus& r)
{
    return r.ok() ? QStringLiteral("(it worked)") : r.error().message;
}

// Serves the calls whose callback takes a bare bool. These have no way to carry an error, so
// await, which expects a TeamResult, does not fit them.
bool boolAnswer(std::function<void(std::function<void(bool)>)> call)
{
    Answer<bool> a;
    call(a.callback());
    EXPECT_TRUE(a.wait());
    return *a;
}

// What the user may see of a team's data: (known, data, actions).
std::tuple<bool, bool, bool> accessTo(const QString& onlineTeamId)
{
    Answer<TeamAccess> a;
    TeamService::myAccess(onlineTeamId, a.callback());
    EXPECT_TRUE(a.wait());
    return {a->known, a->seesData, a->seeActions};
}

// Keeps the order in which the service returned the members, so comparing the list checks the
// sorting as well as the content.
QStringList names(const QList<TeamMember>& members)
{
    QStringList out;
    for (const auto& m : members)
        out << m.displayName();
    return out;
}

QStringList teamNames(const QList<MyTeam>& teams)
{
    QStringList out;
    for (const auto& t : teams)
        out << t.team.name;
    return out;
}

// A JSON document must have an array or object at the top, so the text is wrapped in brackets and
// the only element taken out again. This lets bare values through: null becomes [null] and comes
// back as a null value, and [] becomes [[]] and comes back as an empty array.
QJsonValue parsed(const char* text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
}

// Fixture for all the tests here. The acting person is shared state: share, follow and as switch
// to the person they are given and do not switch back, so a later call without actAs runs as
// whoever was chosen last.
class SharedTeamServiceTest : public PeopleSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // The expected messages are written out in English, so the language must be fixed before a
        // test body runs. A test that adopts another language has to put English back before it
        // relies on such texts again.
        AppLocale::adopt(QStringLiteral("en"));
    }
    void TearDown() override
    {
        // The people go first, then the installed client, and the base environment last, the
        // reverse of the order in which they build on one another. Installing null keeps this
        // test's client from staying in place for the next one.
        people_.reset();
        BackendClient::install(nullptr);
        VkTest::TearDown();
    }

    // A null cloud_ means that the start failed; startError_ then holds the reason that NEED_CLOUD
    // prints.
    bool cloudUp()
    {
        return cloud_ != nullptr;
    }

    // A team shared by a fresh owner; `local` is the owner's local team id.
    Team share(const Person& owner, const QString& local, const QString& name)
    {
        // The owner remains the acting person after this returns, and some tests use that to call
        // the service for him straight away.
        people().actAs(owner);
        return value(await<Team>([&](auto done) { TeamService::shareTeam(local, name, done); }));
    }
    Team follow(const Person& who, const QString& code)
    {
        people().actAs(who);
        return value(await<Team>([&](auto done) { TeamService::followByCode(code, done); }));
    }
    // Returns the status unchecked, so the same helper serves both the operations that must
    // succeed and those that must be refused.
    TeamStatus as(const Person& who, std::function<void(TeamCallback<CloudDone>)> call)
    {
        people().actAs(who);
        return await<CloudDone>(call);
    }

};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would run on without a cloud. The caller's semicolon
// ends the statement.
#define NEED_CLOUD()                                                                                                   \
    if (!cloudUp())                                                                                                    \
    GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString()

TEST_F(SharedTeamServiceTest, OwnerSharesOnceAndOthersJoinByCode)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"), QStringLiteral("Owner"));
    const Team team = share(owner, QStringLiteral("t-local-1"), QStringLiteral("Tigers"));
    EXPECT_FALSE(team.id.isEmpty());
    EXPECT_EQ(team.ownerId, owner.id);
    EXPECT_EQ(team.localRef, QStringLiteral("t-local-1"));
    EXPECT_EQ(team.joinCode.size(), 8);

    // Sharing the same local team again gives the same twin.
    EXPECT_EQ(share(owner, QStringLiteral("t-local-1"), QStringLiteral("Tigers")).id, team.id);
    // Runs as the owner, who is still the acting person after the second share.
    const auto owned = value(await<std::optional<Team>>([](auto done) { TeamService::ownedOnlineTeam(QStringLiteral("t-local-1"), done); }));
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->id, team.id);
    // An unknown local id is a successful reply with no team in it, not an error: value() would
    // record an error, while the EXPECT_FALSE checks that the optional is empty.
    EXPECT_FALSE(value(await<std::optional<Team>>([](auto done) { TeamService::ownedOnlineTeam(QStringLiteral("other"), done); })));

    // A follower with an account, typing the code in lower case.
    const Person fan = people().signUp(QStringLiteral("Fabio"), QStringLiteral("Follower"));
    EXPECT_EQ(follow(fan, team.joinCode.toLower()).id, team.id);
    const auto followed = value(await<QList<MyTeam>>([](auto done) { TeamService::followedSquadre(done); }));
    ASSERT_EQ(followed.size(), 1);
    EXPECT_TRUE(followed.first().isFollower());
    EXPECT_FALSE(followed.first().isOwner);
    // A new follower sees neither the data nor the actions.
    EXPECT_EQ(accessTo(team.id), std::make_tuple(true, false, false));

    // Somebody without any account follows as a guest: an anonymous sign-in that stays.
    BackendClient& nobody = people().actAsNobody();
    // Checked before following, so that the session found further down can only have come from
    // followByCode.
    EXPECT_FALSE(TeamService::isLoggedIn());
    const auto guestFollow = await<Team>([&](auto done) { TeamService::followByCode(team.joinCode, done); });
    // Stops the test here on failure, since the next line reads the value of the result.
    ASSERT_TRUE(guestFollow.ok()) << guestFollow.error().message.toStdString();
    EXPECT_EQ(guestFollow.value().name, QStringLiteral("Tigers"));
    ASSERT_TRUE(nobody.sessionUser());
    EXPECT_TRUE(nobody.sessionUser()->anonymous);
    EXPECT_TRUE(TeamService::isLoggedIn());

    // The owner's own list: his team, as owner and coach.
    people().actAs(owner);
    // The owner appears as a coach too, although nobody gave him that role, and his own team is
    // left out of the followed list below.
    const auto mine = value(await<QList<MyTeam>>([](auto done) { TeamService::myTeams(done); }));
    ASSERT_EQ(mine.size(), 1);
    EXPECT_TRUE(mine.first().isOwner);
    EXPECT_TRUE(mine.first().isCoach());
    EXPECT_TRUE(value(await<QList<MyTeam>>([](auto done) { TeamService::followedSquadre(done); })).isEmpty());
    EXPECT_EQ(accessTo(team.id), std::make_tuple(true, true, true));
}

// No answer from the server is told in the page's language, as something to check and
// try again: the client's own wording of a lost connection is no text for a screen.
TEST_F(SharedTeamServiceTest, AnUnansweredRequestIsToldInThePagesLanguage)
{
    // The order matters: accounts, team and membership are all made while the gateway runs, and
    // only then is it stopped. The failures that follow can therefore come only from the missing
    // answer.
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Nina"), QStringLiteral("Owner"));
    const Team team = share(owner, QStringLiteral("t-local-gone"), QStringLiteral("Owls"));
    const Person fan = people().signUp(QStringLiteral("Gino"), QStringLiteral("Follower"));
    ASSERT_EQ(follow(fan, team.joinCode).id, team.id);
    cloud_->stopGateway();
    // Two languages are tried because a message fixed in one of them could not match both passes,
    // as long as the two translations differ.
    for (const char* lang : {"de", "ja"}) {
        SCOPED_TRACE(lang);
        AppLocale::adopt(QString::fromLatin1(lang));
        // Read after adopt, because texts() follows the language in force at the time of the call.
        const QString told = AppLocale::texts().acctSomethingWentWrong();
        // The comparison is exact, so the usual "Couldn't leave: " prefix must be absent when no
        // answer came. A change (leaveTeam) and a read (members) are both tried, as both have to
        // end in the same text.
        EXPECT_EQ(failure(as(fan, [&](auto done) { TeamService::leaveTeam(team.id, done); })), told);
        const auto members = await<QList<TeamMember>>([&](auto done) { TeamService::members(team.id, done); });
        EXPECT_EQ(members.ok() ? QStringLiteral("(it worked)") : members.error().message, told);
    }
    AppLocale::adopt(QStringLiteral("en"));
    QString error;
    ASSERT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();
    // Once the gateway is back the same account can leave without signing up again, so the failed
    // attempts have not broken its use of the service.
    EXPECT_TRUE(as(fan, [&](auto done) { TeamService::leaveTeam(team.id, done); }).ok());
}

// The first part provokes real refusals from the server; the table at the end feeds
// followErrorText directly, to pin combinations and unknown messages that are hard to provoke.
TEST_F(SharedTeamServiceTest, FollowCodeErrorsMapToTheirTexts)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Bruno"));
    const Team team = share(owner, QStringLiteral("t-b"), QStringLiteral("Bears"));
    const Person pest = people().signUp(QStringLiteral("Pietro"));
    // He joins before he is blocked, because the block is placed on a member of the team.
    follow(pest, team.joinCode);
    ASSERT_TRUE(as(owner, [&](auto done) { TeamService::blockMember(team.id, pest.id, true, done); }).ok());

    people().actAs(pest);
    const auto blocked = await<Team>([&](auto done) { TeamService::followByCode(team.joinCode, done); });
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().message, QStringLiteral("The team owner has blocked you."));

    // A fresh person is neither blocked nor has wrong tries behind him, so the limit is the only
    // reason left for refusing the correct code at the end.
    const Person guesser = people().signUp(QStringLiteral("Gino"));
    people().actAs(guesser);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The wrong code has eight characters like a real one, so it is not its length that gets
        // it refused.
        const auto wrong = await<Team>([](auto done) { TeamService::followByCode(QStringLiteral("WRONG123"), done); });
        ASSERT_FALSE(wrong.ok());
        EXPECT_EQ(wrong.error().message, QStringLiteral("Invalid code. Check it and try again.")) << attempt;
    }
    // The code is correct this time. Five wrong tries are still answered as invalid, and the sixth
    // request is refused whatever it carries, so the limit takes precedence over a valid code.
    const auto limited = await<Team>([&](auto done) { TeamService::followByCode(team.joinCode, done); });
    ASSERT_FALSE(limited.ok());
    EXPECT_EQ(limited.error().message, QStringLiteral("Too many wrong codes. Try again in 15 minutes."));

    struct Case {
        const char* message;
        const char* text;
    };
    // Markers are looked for inside the message, by rank and not by position: TOO_MANY_ATTEMPTS
    // wins over BLOCKED, and INVALID_CODE wins over BLOCKED even where BLOCKED comes first in the
    // text. A message with no known marker is shown whole behind the general prefix.
    const Case cases[] = {
        {"INVALID_CODE", "Invalid code. Check it and try again."},
        {"TOO_MANY_ATTEMPTS and BLOCKED", "Too many wrong codes. Try again in 15 minutes."},
        {"BLOCKED", "The team owner has blocked you."},
        {"BLOCKED but INVALID_CODE", "Invalid code. Check it and try again."},
        {"permission denied", "Couldn't complete the operation: permission denied"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeamService::followErrorText(QString::fromUtf8(c.message)), QString::fromUtf8(c.text)) << c.message;
}

TEST_F(SharedTeamServiceTest, MembersListCoachesFirstFlagsGuestsAndHidesAdministrators)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"), QStringLiteral("Owner"));
    const Team team = share(owner, QStringLiteral("t-m"), QStringLiteral("Mares"));
    const Person coach = people().signUp(QStringLiteral("carla"), QStringLiteral("Coach"));
    const Person athlete = people().signUp(QStringLiteral("Anna"), QStringLiteral("Athlete"), QStringLiteral("athlete"));
    const Person fan = people().signUp(QStringLiteral("Fabio"), QStringLiteral("Follower"));
    const Person admin = people().signUp(QStringLiteral("Ada"), QStringLiteral("Admin"));
    people().makeAdmin(admin);
    // The role in the profile is separate from what makeAdmin grants. TeamMember takes isAdmin
    // from the profile's role, so the administrator's own view near the end of this test depends
    // on this update.
    cloud_->sql("update public.profiles set role = 'admin' where id = $1::uuid", {admin.id.toUtf8()});
    for (const Person* p : {&coach, &athlete, &fan, &admin})
        follow(*p, team.joinCode);
    people().actAsNobody();
    ASSERT_TRUE(await<Team>([&](auto done) { TeamService::followByCode(team.joinCode, done); }).ok());
    // Must be read while the guest is still the acting person. He has an id only since
    // followByCode signed him in anonymously, and the next call switches to the owner.
    const QString guestId = *TeamService::uid();

    // The owner links two followers to roster components: they are invited until they accept.
    ASSERT_TRUE(as(owner, [&](auto done) { TeamService::linkMember(team.id, coach.id, QStringLiteral("staff:s1"), done); }).ok());
    ASSERT_TRUE(as(owner, [&](auto done) { TeamService::setMemberPlayer(team.id, athlete.id, QStringLiteral("p7"), done); }).ok());
    people().actAs(athlete);
    const auto invites = value(await<QList<MyTeam>>([](auto done) { TeamService::pendingInvites(done); }));
    ASSERT_EQ(invites.size(), 1);
    EXPECT_EQ(invites.first().team.id, team.id);
    ASSERT_TRUE(as(athlete, [&](auto done) { TeamService::acceptRosterInvite(team.id, done); }).ok());
    // A suggestion is kept beside the link and does not replace it: after suggesting p8 the
    // athlete is still linked to p7, and myLink returns both.
    ASSERT_TRUE(as(athlete, [&](auto done) { TeamService::suggestMemberPlayer(team.id, QStringLiteral("p8"), done); }).ok());
    people().actAs(athlete);
    Answer<TeamMemberLink> link;
    TeamService::myLink(team.id, link.callback());
    ASSERT_TRUE(link.wait());
    EXPECT_EQ(link->playerId, QStringLiteral("p7"));
    EXPECT_EQ(link->suggestedPlayerId, QStringLiteral("p8"));
    // An athlete on the roster follows the team (not a coach) and sees its actions by default.
    EXPECT_EQ(value(await<QList<MyTeam>>([](auto done) { TeamService::followedSquadre(done); })).size(), 1);
    // A new follower gets (true, false, false) from the same call. The seesData flag is not the
    // see_data permission, which is off by default for the athlete group, as the table in the last
    // test shows.
    EXPECT_EQ(accessTo(team.id), std::make_tuple(true, true, true));
    ASSERT_TRUE(as(coach, [&](auto done) { TeamService::acceptRosterInvite(team.id, done); }).ok());
    // The role is raised only after she has accepted; the next test prepares its coach in the same
    // sequence of link, accept, role.
    ASSERT_TRUE(as(owner, [&](auto done) { TeamService::setMemberRole(team.id, coach.id, QStringLiteral("coach"), done); }).ok());

    people().actAs(owner);
    const auto seen = value(await<QList<TeamMember>>([&](auto done) { TeamService::members(team.id, done); }));
    // Coaches come first, and names are sorted without regard to case: by character code "Olga"
    // would come before "carla", since capitals sort ahead of small letters. Anna, Fabio and the
    // guest would stand in this order by name alone, so the list does not settle whether athletes
    // rank before followers. Ada follows the team too but is missing.
    EXPECT_EQ(names(seen), (QStringList{QStringLiteral("carla Coach"), QStringLiteral("Olga Owner"), QStringLiteral("Anna Athlete"),
                                         QStringLiteral("Fabio Follower"), QStringLiteral("Unnamed")}));
    for (const auto& m : seen) {
        EXPECT_EQ(m.isAnonymous, m.userId == guestId) << m.displayName().toStdString();
        EXPECT_NE(m.userId, admin.id);
    }
    // Index 2 is Anna in the order just checked. Her playerId is still p7, so the pending
    // suggestion does not show up as her link.
    EXPECT_EQ(seen.at(2).playerId, QStringLiteral("p7"));
    EXPECT_EQ(seen.at(2).status, QStringLiteral("active"));

    // A member's private details reach the team only while he makes them public.
    auto fanAsSeen = [&] {
        // Every look is a new request made as the owner, because the profile is changed by SQL
        // between looks and a list fetched earlier would not show it.
        people().actAs(owner);
        const auto listed = value(await<QList<TeamMember>>([&](auto done) { TeamService::members(team.id, done); }));
        const auto row = std::find_if(listed.begin(), listed.end(), [&](const TeamMember& m) { return m.userId == fan.id; });
        // If the row is missing a blank member is returned, whose name is "Unnamed", so the name
        // check fails instead of the end iterator being read.
        return row == listed.end() ? TeamMember{} : *row;
    };
    // The details are stored in the same update that makes them private. The empty fields checked
    // next are then the effect of the flag and not of missing data.
    cloud_->sql("update public.profiles set birth_date = '2004-05-06', club = 'Old club', height_cm = 181, "
                "public_extra_info = false where id = $1::uuid", {fan.id.toUtf8()});
    TeamMember hidden = fanAsSeen();
    // The name stays visible even while the extra details are hidden.
    EXPECT_EQ(hidden.displayName(), QStringLiteral("Fabio Follower"));
    EXPECT_FALSE(hidden.publicExtraInfo);
    EXPECT_EQ(hidden.birthDate, std::nullopt);
    EXPECT_EQ(hidden.club, std::nullopt);
    EXPECT_EQ(hidden.heightCm, std::nullopt);
    // Only the flag changes here, so the values that now appear must be the ones stored before.
    cloud_->sql("update public.profiles set public_extra_info = true where id = $1::uuid", {fan.id.toUtf8()});
    const TeamMember shown = fanAsSeen();
    EXPECT_TRUE(shown.publicExtraInfo);
    EXPECT_EQ(shown.birthDate, QDate(2004, 5, 6));
    EXPECT_EQ(shown.club, QStringLiteral("Old club"));
    EXPECT_EQ(shown.heightCm, 181);

    // The administrator sees himself among the members; a follower sees only his own row.
    people().actAs(admin);
    const auto adminView = value(await<QList<TeamMember>>([&](auto done) { TeamService::members(team.id, done); }));
    EXPECT_TRUE(std::any_of(adminView.begin(), adminView.end(), [&](const TeamMember& m) { return m.userId == admin.id && m.isAdmin; }));
    people().actAs(fan);
    const auto fanView = value(await<QList<TeamMember>>([&](auto done) { TeamService::members(team.id, done); }));
    // Four others follow or coach this team besides him, and the guest as well, yet his list has
    // one row. Tests that need the full list must therefore ask as the owner or a coach.
    ASSERT_EQ(fanView.size(), 1);
    EXPECT_EQ(fanView.first().userId, fan.id);
}

TEST_F(SharedTeamServiceTest, ManagersChangeMembersAndOthersAreRefused)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"));
    const Team team = share(owner, QStringLiteral("t-r"), QStringLiteral("Rays"));
    const Person coach = people().signUp(QStringLiteral("Carla"));
    const Person athlete = people().signUp(QStringLiteral("Anna"));
    const Person fan = people().signUp(QStringLiteral("Fabio"));
    const Person other = people().signUp(QStringLiteral("Otto"));
    // All four start as followers. Carla and Anna then go through the roster, while Fabio and Otto
    // stay plain followers to stand for those with the fewest rights.
    for (const Person* p : {&coach, &athlete, &fan, &other})
        follow(*p, team.joinCode);
    ASSERT_TRUE(as(owner, [&](auto done) { TeamService::linkMember(team.id, coach.id, QStringLiteral("staff:s1"), done); }).ok());
    ASSERT_TRUE(as(coach, [&](auto done) { TeamService::acceptRosterInvite(team.id, done); }).ok());
    ASSERT_TRUE(as(owner, [&](auto done) { TeamService::setMemberRole(team.id, coach.id, QStringLiteral("coach"), done); }).ok());
    ASSERT_TRUE(as(owner, [&](auto done) { TeamService::linkMember(team.id, athlete.id, QStringLiteral("p1"), done); }).ok());
    ASSERT_TRUE(as(athlete, [&](auto done) { TeamService::acceptRosterInvite(team.id, done); }).ok());
    const QString opFailed = QStringLiteral("Couldn't complete the operation: ");

    // What managers may do.
    const TeamPermissions chatOnly{{QStringLiteral("chat"), true}, {QStringLiteral("see_video"), false}};
    EXPECT_TRUE(as(coach, [&](auto done) { TeamService::setMemberPermissions(team.id, fan.id, chatOnly, done); }).ok());
    EXPECT_TRUE(as(owner, [&](auto done) { TeamService::setGroupPermissions(team.id, QStringLiteral("follower"), chatOnly, done); }).ok());
    // Blocking is undone at once, so that Otto counts as an ordinary follower when the join code
    // is asked for below.
    EXPECT_TRUE(as(coach, [&](auto done) { TeamService::blockMember(team.id, other.id, true, done); }).ok());
    EXPECT_TRUE(as(coach, [&](auto done) { TeamService::blockMember(team.id, other.id, false, done); }).ok());
    people().actAs(owner);
    const auto code = await<QString>([&](auto done) { TeamService::regenerateCode(team.id, done); });
    ASSERT_TRUE(code.ok());
    // From here on team.joinCode is the old code; the current one is code.value().
    EXPECT_NE(code.value(), team.joinCode);
    const auto mine = value(await<QList<MyTeam>>([](auto done) { TeamService::myTeams(done); }));
    ASSERT_EQ(mine.size(), 1);
    // The team's row never carries the code: the owner and the roster ask for it, nobody else gets it.
    EXPECT_TRUE(mine.first().team.joinCode.isEmpty());
    // Being on the roster is what counts, not being a manager: Anna is an athlete and gets the
    // code, while Fabio and Otto follow the same team and are refused.
    const struct {
        const Person* who;
        bool holds;
    } holders[] = {{&owner, true}, {&coach, true}, {&athlete, true}, {&fan, false}, {&other, false}};
    for (const auto& h : holders) {
        people().actAs(*h.who);
        const auto held = await<QString>([&](auto done) { TeamService::joinCode(team.id, done); });
        SCOPED_TRACE(h.who->email.toStdString());
        if (h.holds)
            EXPECT_EQ(value(held), code.value());
        else
            EXPECT_TRUE(!held.ok() && held.error().message.contains(QStringLiteral("NOT_ALLOWED")));
    }
    // The loop ended with Otto acting, and a follower gets only his own row from members, so Fabio
    // would not be found without this switch.
    people().actAs(owner);
    // This reads the list fetched after setGroupPermissions, so it shows the permissions as the
    // server returned them.
    EXPECT_TRUE(mine.first().team.groupCan(QStringLiteral("follower"), QStringLiteral("chat")));
    EXPECT_FALSE(mine.first().team.groupCan(QStringLiteral("follower"), QStringLiteral("see_video")));
    // Only the follower group was written, so the athlete group still answers from its default.
    EXPECT_TRUE(mine.first().team.groupCan(QStringLiteral("athlete"), QStringLiteral("see_contacts"))); // default
    const auto listed = value(await<QList<TeamMember>>([&](auto done) { TeamService::members(team.id, done); }));
    const auto fanRow = std::find_if(listed.begin(), listed.end(), [&](const TeamMember& m) { return m.userId == fan.id; });
    ASSERT_NE(fanRow, listed.end());
    EXPECT_EQ(fanRow->permissions, chatOnly);

    // What others may not: each refusal names the operation and the server's reason.
    struct Refusal {
        // The calls are kept as std::function so that one loop can pass them to as(). They capture
        // the team and the people by reference, which is fine because the table is used up inside
        // this test.
        const Person* who;
        std::function<void(TeamCallback<CloudDone>)> call;
        QString startsWith;
    };
    // The steps after the table count on these calls changing nothing: Anna must still be a member
    // and the team must still exist. The rows also mark the limits of a coach, who may set one
    // member's permissions, block and demote, but not set a group's permissions, demote the owner,
    // remove members or delete the team. Accepting or declining without an invitation gives
    // NOT_FOUND.
    const Refusal refusals[] = {
        {&athlete, [&](auto done) { TeamService::setMemberRole(team.id, fan.id, QStringLiteral("coach"), done); }, opFailed},
        {&fan, [&](auto done) { TeamService::setGroupPermissions(team.id, QStringLiteral("follower"), {}, done); }, opFailed},
        {&coach, [&](auto done) { TeamService::setGroupPermissions(team.id, QStringLiteral("athlete"), {}, done); }, opFailed},
        {&owner, [&](auto done) { TeamService::setGroupPermissions(team.id, QStringLiteral("coach"), {}, done); }, opFailed + QStringLiteral("INVALID_GROUP")},
        {&fan, [&](auto done) { TeamService::blockMember(team.id, athlete.id, true, done); }, opFailed},
        {&coach, [&](auto done) { TeamService::demoteToFollower(team.id, owner.id, done); }, opFailed},
        {&fan, [&](auto done) { TeamService::acceptRosterInvite(team.id, done); }, QStringLiteral("Couldn't accept: NOT_FOUND")},
        {&fan, [&](auto done) { TeamService::declineRosterInvite(team.id, done); }, QStringLiteral("Couldn't decline: NOT_FOUND")},
        {&coach, [&](auto done) { TeamService::removeMember(team.id, athlete.id, done); }, QStringLiteral("Couldn't remove: ")},
        {&coach, [&](auto done) { TeamService::deleteTeam(team.id, done); }, QStringLiteral("Couldn't delete: ")},
        {&owner, [&](auto done) { TeamService::leaveTeam(team.id, done); }, QStringLiteral("Couldn't leave: ")},
    };
    for (const auto& r : refusals) {
        const TeamStatus outcome = as(*r.who, r.call);
        // Only the beginning is compared where the server's reason may vary; where the reason
        // itself matters, it is part of the expected text.
        EXPECT_TRUE(failure(outcome).startsWith(r.startsWith)) << failure(outcome).toStdString();
    }
    people().actAs(coach);
    // Kept out of the table because its reply carries a QString and not a CloudDone.
    const auto regen = await<QString>([&](auto done) { TeamService::regenerateCode(team.id, done); });
    ASSERT_FALSE(regen.ok());
    EXPECT_TRUE(regen.error().message.startsWith(QStringLiteral("Couldn't regenerate the code: "))) << regen.error().message.toStdString();

    // A blocked member cannot leave (his row keeps the code from letting him back).
    ASSERT_TRUE(as(owner, [&](auto done) { TeamService::blockMember(team.id, other.id, true, done); }).ok());
    EXPECT_TRUE(failure(as(other, [&](auto done) { TeamService::leaveTeam(team.id, done); })).startsWith(QStringLiteral("Couldn't leave: ")));

    // Leaving, demoting, removing and deleting as the rules allow.
    EXPECT_TRUE(as(fan, [&](auto done) { TeamService::leaveTeam(team.id, done); }).ok());
    people().actAs(fan);
    EXPECT_TRUE(value(await<QList<MyTeam>>([](auto done) { TeamService::myTeams(done); })).isEmpty());
    EXPECT_TRUE(as(coach, [&](auto done) { TeamService::demoteToFollower(team.id, athlete.id, done); }).ok());
    EXPECT_TRUE(as(owner, [&](auto done) { TeamService::removeMember(team.id, other.id, done); }).ok());
    EXPECT_TRUE(as(owner, [&](auto done) { TeamService::deleteTeam(team.id, done); }).ok());
    // Demotion left Anna in the team as a follower, so her empty list now is the effect of the
    // deletion.
    people().actAs(athlete);
    EXPECT_TRUE(value(await<QList<MyTeam>>([](auto done) { TeamService::myTeams(done); })).isEmpty());
}

TEST_F(SharedTeamServiceTest, AdministratorListEndsWithEveryOtherTeamAndItsOwner)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"), QStringLiteral("Owner"));
    const Person nameless = people().signUp(QStringLiteral("Nina"));
    // A first name of blanks and no last name make a profile without a usable name, needed for the
    // check that ownerName then stays empty.
    cloud_->sql("update public.profiles set first_name = '  ', last_name = null where id = $1::uuid", {nameless.id.toUtf8()});
    const Team tigers = share(owner, QStringLiteral("t1"), QStringLiteral("tigers"));
    const Team bears = share(nameless, QStringLiteral("t2"), QStringLiteral("Bears"));
    const Person admin = people().signUp(QStringLiteral("Ada"));
    // The administrator has one team of her own and follows another. Their names run against the
    // alphabet, so Zebras before Ants shows that these entries do not belong to the name-sorted
    // part of the list.
    const Team own = share(admin, QStringLiteral("t3"), QStringLiteral("Zebras"));
    const Team followedByAdmin = share(owner, QStringLiteral("t4"), QStringLiteral("Ants"));
    follow(admin, followedByAdmin.joinCode);

    people().actAs(admin);
    // Asked before the right is granted, as a baseline: she sees just her two teams, and tigers
    // and Bears are absent.
    const auto before = value(await<QList<MyTeam>>([](auto done) { TeamService::myTeams(done); }));
    EXPECT_EQ(teamNames(before), (QStringList{QStringLiteral("Zebras"), QStringLiteral("Ants")}));
    EXPECT_FALSE(boolAnswer([](auto done) { TeamService::isAdmin(done); }));

    people().makeAdmin(admin);
    EXPECT_TRUE(boolAnswer([](auto done) { TeamService::isAdmin(done); }));
    const auto list = value(await<QList<MyTeam>>([](auto done) { TeamService::myTeams(done); }));
    // Only a minimum is required, since any further team in the database belongs in the tail too.
    // For the same reason the tail is checked for its order and for containing both teams, not for
    // an exact list.
    ASSERT_GE(list.size(), 4);
    EXPECT_EQ(list.at(0).team.name, QStringLiteral("Zebras"));
    EXPECT_EQ(list.at(1).team.name, QStringLiteral("Ants"));
    EXPECT_TRUE(list.at(1).isFollower());
    QStringList tail;
    // Positions 0 and 1 are her own and her followed team. Entries from 2 on are there only
    // because of the administrator's right: she has no membership in them, hence no role or
    // status, and the first two must not be repeated here.
    for (int i = 2; i < list.size(); ++i) {
        const MyTeam& entry = list.at(i);
        EXPECT_TRUE(entry.isAdminView);
        EXPECT_FALSE(entry.isOwner);
        EXPECT_TRUE(entry.role.isEmpty() && entry.status.isEmpty());
        EXPECT_NE(entry.team.id, own.id);
        EXPECT_NE(entry.team.id, followedByAdmin.id);
        // Lower-cased so that the plain sort below gives the order of names without regard to
        // case.
        tail << entry.team.name.toLower();
        if (entry.team.id == tigers.id)
            EXPECT_EQ(entry.ownerName, QStringLiteral("Olga Owner"));
        // The blank profile gives no owner name at all, rather than an empty string or a
        // placeholder.
        if (entry.team.id == bears.id)
            EXPECT_EQ(entry.ownerName, std::nullopt);
    }
    QStringList sorted = tail;
    std::stable_sort(sorted.begin(), sorted.end());
    EXPECT_EQ(tail, sorted);
    EXPECT_TRUE(tail.contains(QStringLiteral("tigers")) && tail.contains(QStringLiteral("bears")));
    // Administered entries are not followed teams.
    const auto followed = value(await<QList<MyTeam>>([](auto done) { TeamService::followedSquadre(done); }));
    EXPECT_EQ(teamNames(followed), QStringList{QStringLiteral("Ants")});
}

TEST_F(SharedTeamServiceTest, WithoutBackendReadsAreEmptyAndWritesSayWhy)
{
    // No NEED_CLOUD here: with no client installed the test needs no server, and it runs even
    // where the local cloud cannot start.
    BackendClient::install(nullptr);
    EXPECT_FALSE(TeamService::isLoggedIn());
    // Reads count as successes with nothing in them. value() would record an error, so this line
    // checks both the success and the emptiness.
    EXPECT_TRUE(value(await<QList<MyTeam>>([](auto done) { TeamService::myTeams(done); })).isEmpty());
    EXPECT_TRUE(value(await<QList<TeamMember>>([](auto done) { TeamService::members(QStringLiteral("x"), done); })).isEmpty());
    EXPECT_FALSE(value(await<std::optional<Team>>([](auto done) { TeamService::ownedOnlineTeam(QStringLiteral("x"), done, true); })));
    EXPECT_FALSE(boolAnswer([](auto done) { TeamService::isAdmin(done); }));
    // Here even the first flag is false: access is unknown, which is not the same as the (true,
    // false, false) of a follower who is known to have no rights.
    EXPECT_EQ(accessTo(QStringLiteral("x")), std::make_tuple(false, false, false));
    Answer<TeamMemberLink> link;
    TeamService::myLink(QStringLiteral("x"), link.callback());
    ASSERT_TRUE(link.wait());
    EXPECT_FALSE(link->playerId || link->suggestedPlayerId);

    // A copy that names no cloud server says so: signing in could not help there.
    const auto follow = await<Team>([](auto done) { TeamService::followByCode(QStringLiteral("ABC"), done); });
    // A success is turned into an empty string, so it fails the comparison instead of asking a
    // successful result for its error.
    EXPECT_EQ(follow.ok() ? QString() : follow.error().message,
              QStringLiteral("This copy of Volley KELM has no cloud server set up, so accounts, syncing and following teams are "
                             "not available here. Everything else works without them."));
    // A server that is named but was not reached at start leaves signing in as the way on.
    CloudSettings named;
    named.url = QUrl(QStringLiteral("https://cloud.example.org"));
    named.key = QStringLiteral("publishable-key");
    // The call is the same as the one before and still has no signed-in user. Only the presence of
    // a client with a server named in its settings differs, and that alone changes the text.
    BackendClient::install(std::make_unique<BackendClient>(named, nullptr, QString()));
    const auto unreached = await<Team>([](auto done) { TeamService::followByCode(QStringLiteral("ABC"), done); });
    EXPECT_EQ(unreached.ok() ? QString() : unreached.error().message, QStringLiteral("You need to sign in to follow a team."));
    BackendClient::install(nullptr);
    // With no client at all, sharing asks for a sign-in, unlike followByCode, which reports the
    // missing server in the same state.
    const auto shared = await<Team>([](auto done) { TeamService::shareTeam(QStringLiteral("t"), QStringLiteral("n"), done); });
    EXPECT_EQ(shared.ok() ? QString() : shared.error().message, QStringLiteral("You need to sign in to share a team."));
    EXPECT_EQ(failure(await<CloudDone>([](auto done) { TeamService::setMemberRole(QStringLiteral("x"), QStringLiteral("u"), QStringLiteral("coach"), done); })),
              QStringLiteral("Backend not available."));
    const auto regen = await<QString>([](auto done) { TeamService::regenerateCode(QStringLiteral("x"), done); });
    EXPECT_EQ(regen.ok() ? QString() : regen.error().message, QStringLiteral("Backend not available."));
    // These five report success without a backend, unlike setMemberRole and regenerateCode above,
    // so a caller cannot take their success as proof that the server did anything. The
    // std::function type is spelled out because each lambda has a type of its own and the list
    // needs a common one.
    for (const auto& quiet : std::initializer_list<std::function<void(TeamCallback<CloudDone>)>>{
             [](auto done) { TeamService::removeMember(QStringLiteral("x"), QStringLiteral("u"), done); },
             [](auto done) { TeamService::acceptRosterInvite(QStringLiteral("x"), done); },
             [](auto done) { TeamService::declineRosterInvite(QStringLiteral("x"), done); },
             [](auto done) { TeamService::leaveTeam(QStringLiteral("x"), done); },
             [](auto done) { TeamService::deleteTeam(QStringLiteral("x"), done); }})
        EXPECT_TRUE(await<CloudDone>(quiet).ok());
}

TEST_F(SharedTeamServiceTest, RepliesAndPermissionMapsAreReadAsTheServerMeansThem)
{
    struct RowCase {
        const char* reply;
        const char* idOrError;
    };
    // The first row of an array is used and a bare object counts as the row itself. An empty array
    // has a message of its own, while an array whose first element is not an object, as in [1], is
    // as unexpected as plain text or null.
    const RowCase rows[] = {
        {R"([{"id":"a"},{"id":"b"}])", "a"},
        {R"({"id":"c"})", "c"},
        {"[]", "Empty reply from the server."},
        {"[1]", "Unexpected reply from the server."},
        {"\"text\"", "Unexpected reply from the server."},
        {"null", "Unexpected reply from the server."},
    };
    for (const auto& c : rows) {
        const auto r = TeamService::firstRow(parsed(c.reply));
        EXPECT_EQ(r.ok() ? r.value().value(QStringLiteral("id")).toString() : r.error().message, QString::fromUtf8(c.idOrError)) << c.reply;
    }

    // Unknown keys and non-boolean values fall back to the defaults; a group that is not an
    // object falls back entirely.
    const Team team = Team::fromMap(parsed(R"({"id":"t","group_permissions":{
        "follower":{"chat":true,"see_video":"yes","hack":true,"see_contacts":false},
        "athlete":["see_data"]}})").toObject());
    struct PermCase {
        const char* group;
        const char* key;
        bool allowed;
    };
    // For followers "yes" is not a boolean, so see_video falls back to its default, off. The
    // athletes' entry is an array, so all their answers are defaults: see_trajectories and
    // see_video on, see_data and propose off. The coach group has no entry and gets false for both
    // keys asked, so groupCan is not the way to find out what a coach may do.
    const PermCase perms[] = {
        {"follower", "chat", true},           {"follower", "see_video", false}, {"follower", "see_contacts", false},
        {"follower", "see_actions", false},   {"follower", "see_data", false},  {"athlete", "see_data", false},
        {"athlete", "see_trajectories", true}, {"athlete", "propose", false},   {"athlete", "see_video", true},
        {"coach", "see_contacts", false},      {"follower", "hack", false},     {"coach", "see_video", false},
    };
    for (const auto& c : perms)
        EXPECT_EQ(team.groupCan(QString::fromUtf8(c.group), QString::fromUtf8(c.key)), c.allowed) << c.group << " " << c.key;
    // An unknown key is dropped while reading, not merely denied when asked for, and a malformed
    // group leaves no entry behind.
    EXPECT_FALSE(team.groupPermissions.value(QStringLiteral("follower")).contains(QStringLiteral("hack")));
    EXPECT_FALSE(team.groupPermissions.contains(QStringLiteral("athlete")));
    EXPECT_TRUE(Team::fromMap(parsed(R"({"group_permissions":"x"})").toObject()).groupPermissions.isEmpty());

    // The number 1 is not taken as true: chat disappears and only comment remains in the
    // permissions. A null profile is accepted and gives the placeholder name and private details.
    const TeamMember bare = TeamMember::fromMap(parsed(R"({"user_id":"u","role":"athlete","status":"blocked",
        "permissions":{"chat":1,"comment":true},"member_profiles":null})").toObject());
    EXPECT_EQ(bare.displayName(), QStringLiteral("Unnamed"));
    EXPECT_TRUE(bare.isBlocked());
    EXPECT_FALSE(bare.publicExtraInfo);
    EXPECT_EQ(bare.permissions, (TeamPermissions{{QStringLiteral("comment"), true}}));
    // One bad field does not spoil the rest of the profile: the impossible date 31/02/2001 leaves
    // birthDate empty while the role, flag and height are still read. Blanks around the first name
    // are trimmed, and an empty last name adds no trailing space, so " Ida " and "" give "Ida".
    const TeamMember named = TeamMember::fromMap(parsed(R"({"user_id":"u","member_profiles":{"first_name":" Ida ","last_name":"",
        "birth_date":"31/02/2001","role":"admin","public_extra_info":true,"height_cm":181}})").toObject());
    EXPECT_EQ(named.displayName(), QStringLiteral("Ida"));
    EXPECT_FALSE(named.birthDate);
    EXPECT_TRUE(named.isAdmin);
    EXPECT_TRUE(named.publicExtraInfo);
    EXPECT_EQ(named.heightCm, 181);
}

} // namespace
