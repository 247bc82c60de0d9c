// Published team data against the real local cloud: an owner publishes, a follower
// keeps a read-only copy that follows the owner's changes through the refresher, and
// nothing the owner sends reaches past that copy; the publisher's timing on the test
// clock.
#include "logic/cloud/ForeignTeamLoader.h"
#include "logic/cloud/SharedTeamPublisher.h"
#include "logic/cloud/SharedTeamService.h"

#include "CloudPeople.h"
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "logic/backup/BackupService.h"
#include "logic/persistence/DataEpoch.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"
#include "platform/cloud/RealtimeClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/StoredItems.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>

using namespace cloudtest;
using namespace std::chrono_literals;

namespace {

// Turns a callback answer into a return value, so that a test reads from top to bottom. The call
// gets the callback of a local Answer and the wait then runs until it is filled. If nothing
// arrives in time, the caller gets a TeamException saying "no answer", which fails the test's next
// check with a readable message.
template <typename T>
TeamResult<T> await(std::function<void(TeamCallback<T>)> call)
{
    Answer<TeamResult<T>> a;
    call(a.callback());
    if (!a.wait())
        return TeamException{QStringLiteral("no answer"), std::nullopt};
    return *a;
}

// Reduces a status to one comparable string: empty for success, the error's message otherwise.
// Tests compare it with QString(), so a failed step prints why it failed, and with a fixed text
// where a refusal is expected.
QString problem(const TeamStatus& r)
{
    return r.ok() ? QString() : r.error().message;
}

// A team of this device with one training event of its own.
QString localTeam(const QString& name, const QString& eventId)
{
    const auto team = TeamsService::create(name);
    EXPECT_TRUE(team);
    ScheduleEvent event;
    event.id = eventId;
    event.date = DateTime::fromParts(2025, 11, 20);
    // The event must carry the team's id: stored items are compared as "event@team", and a
    // published subset is chosen by that id.
    event.teamId = team->id;
    event.title = name + QStringLiteral(" training");
    EXPECT_EQ(ScheduleService::addOrUpdate(event), WriteResult::saved);
    return team->id;
}

class SharedTeamDataTest : public PeopleSuite<VkTest> {
protected:
    // Another person takes the device: nothing of the previous one stays here.
    static void leaveDevice()
    {
        // Both people use one local database in turn. If the owner's team stayed here, the
        // follower's load would find it as a team of his own and be refused.
        ASSERT_EQ(TeamsService::clear(), WriteResult::saved);
        ASSERT_EQ(ScheduleService::clear(), WriteResult::saved);
    }

    void SetUp() override
    {
        VkTest::SetUp();
        // Some tests compare whole English sentences, so the language is set before any message is
        // made.
        AppLocale::adopt(QStringLiteral("en"));
        // The sync keeps its dirty mark, timers and remembered lookups in static state. Without
        // this reset they would carry over from one test to the next.
        SharedTeamSync::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
    }
    void TearDown() override
    {
        SharedTeamSync::resetForTests();
        // The owner's clients go before the transports they were given as bare pointers.
        ownerClients_.clear();
        people_.reset();
        transports_.clear();
        BackendClient::install(nullptr);
        DatabaseManager::close();
        VkTest::TearDown();
    }

    // The owner on a device of his own, beside the process's client.
    BackendClient& ownerDevice(const Person& owner)
    {
        // This client is not installed as BackendClient::current(), so the follower remains the
        // process's user while the owner publishes. It opens the owner's own session file and
        // therefore needs no new sign-in. The returned reference holds until TearDown, since the
        // vector owns the client by pointer and may grow without moving it.
        transports_.push_back(std::make_unique<TimeoutHttpClient>());
        ownerClients_.push_back(std::make_unique<BackendClient>(cloud_->settings(), transports_.back().get(), owner.sessionFile));
        EXPECT_EQ(ownerClients_.back()->initialize(), std::nullopt);
        return *ownerClients_.back();
    }
    static void publishFrom(BackendClient& device, const QString& onlineTeamId, const Json& document, const QString& at)
    {
        // The cloud client takes Qt JSON while the backup code builds its own Json type, so the
        // document crosses over as UTF-8 text.
        const QJsonObject data = QJsonDocument::fromJson(json::dump(document).toUtf8()).object();
        Answer<CloudResult<QJsonArray>> a;
        // Writes the row directly instead of through TeamService, which lets the test choose both
        // the device and updated_at. The conflict key is team_id, so a second publication of a
        // team replaces the first one's row.
        device.from(QStringLiteral("team_shared_data"))
            .upsert({QJsonObject{{QStringLiteral("team_id"), onlineTeamId}, {QStringLiteral("data"), data}, {QStringLiteral("updated_at"), at}}},
                    QStringLiteral("team_id"), a.callback());
        ASSERT_TRUE(a.wait());
        ASSERT_TRUE(a->ok()) << a->error().message.toStdString();
    }

    // The owner (the process's client) lets followers see the team's data, or stops
    // them: a new follower sees nothing until he is allowed.
    static void letFollowersSeeData(const QString& onlineTeamId, bool allowed)
    {
        ASSERT_EQ(problem(await<CloudDone>([&](auto done) {
            TeamService::setGroupPermissions(onlineTeamId, QStringLiteral("follower"),
                {{QStringLiteral("see_data"), allowed}}, done);
        })), QString());
    }

    std::vector<std::unique_ptr<TimeoutHttpClient>> transports_;
    std::vector<std::unique_ptr<BackendClient>> ownerClients_;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// leave the test body itself. It comes first in each test that uses it, before cloud_ is used; the
// caller supplies the closing semicolon.
#define NEED_CLOUD()                                                                                                   \
    if (!cloud_)                                                                                                       \
    GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString()

// Plays both people in one process. The owner shares and publishes, the device is emptied, and the
// follower loads the copy beside a team of his own. From then on the owner publishes through a
// separate client, first an honest change and then a crafted document, and after each the
// follower's own team and event must be as they were.
TEST_F(SharedTeamDataTest, FollowerCopyFollowsTheOwnerStaysReadOnlyAndNothingElseChanges)
{
    NEED_CLOUD();
    // The owner's device: a team with an event, shared and published.
    const Person owner = people().signUp(QStringLiteral("Olga"));
    people().actAs(owner);
    const QString tigers = localTeam(QStringLiteral("Tigers"), QStringLiteral("ev-owner"));
    // Two ids are in play from here: tigers is the owner's local team id, which the document
    // carries, and twin.id is the online team. The follower's copy is stored under the local id
    // and remembers the online one.
    const Team twin = await<Team>([&](auto done) { TeamService::shareTeam(tigers, QStringLiteral("Tigers"), done); }).value();
    // The payload is read from the local stores, so it has to be built before leaveDevice()
    // empties them. It also serves below as the base of the changed documents.
    const Json firstDocument = BackupService::buildPayload(tigers);
    ASSERT_EQ(problem(await<CloudDone>([&](auto done) { TeamService::pushSharedData(twin.id, firstDocument, done); })), QString());
    // Must run while the owner is still the process's user. Without this permission the follower's
    // load further down would be refused.
    letFollowersSeeData(twin.id, true);
    leaveDevice();

    // The follower's device: a team of his own, then the followed copy.
    const Person fan = people().signUp(QStringLiteral("Fabio"));
    people().actAs(fan);
    const QString mine = localTeam(QStringLiteral("Mine"), QStringLiteral("ev-mine"));
    ASSERT_TRUE(await<Team>([&](auto done) { TeamService::followByCode(twin.joinCode, done); }).ok());
    const auto followed = await<QList<MyTeam>>([](auto done) { TeamService::followedSquadre(done); });
    ASSERT_TRUE(followed.ok());
    ASSERT_EQ(followed.value().size(), 1);
    ASSERT_EQ(problem(await<CloudDone>([&](auto done) { TeamService::loadFollowedSquadra(followed.value().first(), done); })), QString());
    const auto guest = GuestTeamsService::get(tigers);
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->mode, GuestMode::follower);
    EXPECT_EQ(guest->onlineTeamId, twin.id);
    EXPECT_TRUE(guest->viewerOnly);
    EXPECT_FALSE(guest->sharedUpdatedAt.isEmpty());
    // Right after loading, the recorded signature equals the one computed from the stored team. A
    // later difference would mean that the local copy was altered.
    EXPECT_EQ(guest->originalSig, ForeignTeamLoader::localSubsetSignature(tigers));
    EXPECT_EQ(TeamsService::activeId(), tigers);
    EXPECT_TRUE(ReadOnlyMode::active());
    EXPECT_EQ(storedEventIds(true), (QStringList{QStringLiteral("ev-mine@") + mine, QStringLiteral("ev-owner@") + tigers}));
    // The copy is read-only here.
    TeamProfile edited = *storedTeam(tigers);
    edited.teamName = QStringLiteral("Changed here");
    EXPECT_NE(TeamsService::save(edited), WriteResult::saved);
    // Starts as true so that the wait can end only when the callback has really reported the copy
    // as up to date.
    bool stale = true;
    TeamService::isFollowedStale(*guest, [&stale](bool s) { stale = s; });
    ASSERT_TRUE(uitest::waitUntil([&] { return !stale; }, 20s));

    // The owner edits and publishes from his device; the refresher brings it here once, 2 s after the announcement.
    SharedTeamSync::setRefreshGate([] { return true; });
    SharedTeamSync::ensureLive();
    ASSERT_TRUE(SharedTeamSync::listening());
    // The channel has to be joined before the owner publishes, since a change announced earlier
    // could pass unheard and the timer awaited below would not be armed.
    ASSERT_TRUE(uitest::waitUntil([] { return BackendClient::current().realtime().channel(QStringLiteral("shared_data_") + *TeamService::uid())->state() == RealtimeChannel::State::joined; }, 20s));
    BackendClient& ownerSide = ownerDevice(owner);
    Json secondDocument = firstDocument;
    secondDocument["teams"][0]["teamName"] = "Tigers renamed";
    // A date this far ahead is later than the stamp of the first publication on whatever day the
    // test runs, so the row counts as newer than the copy. The crafted one below is dated a day
    // later for the same reason.
    publishFrom(ownerSide, twin.id, secondDocument, QStringLiteral("2099-01-01T10:00:00.000Z"));
    ASSERT_TRUE(uitest::waitUntil([] { return SharedTeamSync::remoteTimerArmed(); }, 20s));
    // The announcement arrives in real time, but the refresh waits on the test clock, which stands
    // still. The old name is therefore certain here until the clock is moved by the full 2 s.
    EXPECT_EQ(storedTeam(tigers)->teamName, QStringLiteral("Tigers"));
    clock().advanceMicros(2'000'000);
    ASSERT_TRUE(uitest::waitUntil([&] { return storedTeam(tigers)->teamName == QStringLiteral("Tigers renamed"); }, 20s));
    EXPECT_EQ(GuestTeamsService::get(tigers)->sharedUpdatedAt, QStringLiteral("2099-01-01T10:00:00.000Z"));
    EXPECT_TRUE(GuestTeamsService::isReadOnly(tigers));
    EXPECT_EQ(storedTeam(mine)->teamName, QStringLiteral("Mine"));

    // A crafted publication naming the follower's own team and carrying items of other
    // teams or of none: the copy is refreshed, the rest of the device is untouched.
    Json crafted = secondDocument;
    // Starts from the owner's valid team and changes the id and name, so the document now holds
    // two well-formed teams: the followed one and one that claims the follower's own id.
    Json hijack = crafted["teams"][0];
    hijack["id"] = mine.toStdString();
    hijack["teamName"] = "Hacked";
    crafted["teams"].push_back(hijack);
    ScheduleEvent evil;
    evil.id = QStringLiteral("ev-evil");
    evil.date = DateTime::fromParts(2025, 11, 21);
    evil.teamId = mine;
    crafted["schedule"].push_back(evil.toJson());
    ScheduleEvent loose;
    // This event is given no teamId, unlike ev-evil, which names the follower's own team. Both
    // kinds have to be dropped.
    loose.id = QStringLiteral("ev-loose");
    loose.date = DateTime::fromParts(2025, 11, 22);
    crafted["schedule"].push_back(loose.toJson());
    crafted["activeTeamId"] = mine.toStdString();
    publishFrom(ownerSide, twin.id, crafted, QStringLiteral("2099-01-02T10:00:00.000Z"));
    ASSERT_TRUE(uitest::waitUntil([] { return SharedTeamSync::remoteTimerArmed(); }, 20s));
    clock().advanceMicros(2'000'000);
    // Waits for the new date and not for the name: the crafted document still says "Tigers
    // renamed", so the name could not show that this second refresh has finished.
    ASSERT_TRUE(uitest::waitUntil([&] { return GuestTeamsService::get(tigers)->sharedUpdatedAt.startsWith(QStringLiteral("2099-01-02")); }, 20s));
    EXPECT_EQ(storedTeam(mine)->teamName, QStringLiteral("Mine"));
    EXPECT_EQ(storedEventIds(true), (QStringList{QStringLiteral("ev-mine@") + mine, QStringLiteral("ev-owner@") + tigers}));
    EXPECT_EQ(TeamsService::loadAll().size(), 2);

    // The same crafted document imported straight (as an administrator's whole document
    // would be) still takes only the one team.
    ReadOnlyMode::TrustedWrites trusted;
    // The crafted document has two teams and three events. Only the Tigers team and ev-owner
    // belong to the requested id; ev-evil names another team and ev-loose names none, so one of
    // each is left.
    const auto subset = ForeignTeamLoader::subsetFor(crafted, tigers);
    ASSERT_TRUE(subset);
    EXPECT_EQ((*subset)["teams"].size(), 1u);
    EXPECT_EQ((*subset)["schedule"].size(), 1u);
    (void)ForeignTeamLoader::importSubset(crafted, tigers);
    EXPECT_EQ(storedTeam(mine)->teamName, QStringLiteral("Mine"));
    EXPECT_EQ(storedEventIds(true), (QStringList{QStringLiteral("ev-mine@") + mine, QStringLiteral("ev-owner@") + tigers}));
}

// Covers the loads that must be turned down: nothing published yet, a record whose local id does
// not match the publication, and a local team that already has the published id. Each gives its
// own message and leaves the stored teams as they were.
TEST_F(SharedTeamDataTest, ARefreshTouchesOnlyItsCopyAndUnpublishedTeamsSayWhy)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Rita"));
    people().actAs(owner);
    const QString local = localTeam(QStringLiteral("Rays"), QStringLiteral("ev-r"));
    const Team twin = await<Team>([&](auto done) { TeamService::shareTeam(local, QStringLiteral("Rays"), done); }).value();
    // Built now but pushed only later, after the follower has met the unpublished team. By then
    // the owner's local data are gone, so the document could not be built again.
    const Json document = BackupService::buildPayload(local);
    leaveDevice();

    const Person fan = people().signUp(QStringLiteral("Franco"));
    people().actAs(fan);
    ASSERT_TRUE(await<Team>([&](auto done) { TeamService::followByCode(twin.joinCode, done); }).ok());
    const MyTeam entry = await<QList<MyTeam>>([](auto done) { TeamService::followedSquadre(done); }).value().first();
    EXPECT_EQ(problem(await<CloudDone>([&](auto done) { TeamService::loadFollowedSquadra(entry, done); })),
              QStringLiteral("The coach hasn't published this team's data yet."));
    EXPECT_TRUE(TeamsService::loadAll().isEmpty());

    people().actAs(owner);
    // With the last argument true the row's notify_at equals its updated_at, which the query below
    // reads back from the database.
    ASSERT_EQ(problem(await<CloudDone>([&](auto done) { TeamService::pushSharedData(twin.id, document, done, true); })), QString());
    EXPECT_EQ(cloud_->sql("select (notify_at = updated_at)::text from public.team_shared_data where team_id = $1::uuid", {twin.id.toUtf8()}), "true");
    people().actAs(fan);

    // A copy recorded under another local id is not overwritten by this publication.
    const QString mine = localTeam(QStringLiteral("Mine"), QStringLiteral("ev-m"));
    // A record made by hand that pairs the follower's own team with the owner's online team. The
    // publication carries the id of Rays and not this one, so the refresh must fail and not write
    // Rays over Mine.
    GuestTeam wrong;
    wrong.teamId = mine;
    wrong.onlineTeamId = twin.id;
    wrong.mode = GuestMode::follower;
    EXPECT_EQ(problem(await<CloudDone>([&](auto done) { TeamService::refreshFollowedSquadra(wrong, done); })),
              QStringLiteral("Team data not available."));
    EXPECT_EQ(TeamsService::loadAll().size(), 1);

    // A team already here as the user's own is not loaded over.
    TeamProfile same = *storedTeam(mine);
    same.id = local;
    ASSERT_EQ(TeamsService::save(same), WriteResult::saved);
    EXPECT_EQ(problem(await<CloudDone>([&](auto done) { TeamService::loadFollowedSquadra(entry, done); })),
              QStringLiteral("This team is already on this phone as your own: I can't load it again as another user's team."));
    // The refused load must leave no guest record, or the user's own team would be listed as
    // somebody else's copy.
    EXPECT_FALSE(GuestTeamsService::get(local));
}

// An account at its limits of shared teams and published data is told so in the page's
// language, not in the server's words; the publisher leaves a team that is over the limits
// and still publishes the others.
TEST_F(SharedTeamDataTest, AnAccountAtItsSharingLimitsIsToldWhyInThePagesLanguage)
{
    NEED_CLOUD();
    // Lowers the limits in the database for the length of this test. The destructor puts them back
    // even when a failed ASSERT leaves the test early.
    struct Quotas {
        LocalCloud& cloud;
        explicit Quotas(LocalCloud& c) : cloud(c)
        {
            cloud.sql("update private.quotas set value = 2 where name = 'shared_teams'");
            cloud.sql("update private.quotas set value = 6000 where name = 'shared_document_bytes'");
        }
        ~Quotas()
        {
            // These numbers are written out and not read before the change, so they have to match
            // the limits the cloud normally runs with.
            cloud.sql("update private.quotas set value = 100 where name = 'shared_teams'");
            cloud.sql("update private.quotas set value = 67108864 where name = 'shared_document_bytes'");
        }
    } lowered(*cloud_);
    const Person owner = people().signUp(QStringLiteral("Olga"));
    people().actAs(owner);
    const QString tigers = localTeam(QStringLiteral("Tigers"), QStringLiteral("ev-full-1"));
    const QString owls = localTeam(QStringLiteral("Owls"), QStringLiteral("ev-full-2"));
    const QString bears = localTeam(QStringLiteral("Bears"), QStringLiteral("ev-full-3"));
    ScheduleEvent wordy;
    wordy.id = QStringLiteral("ev-full-notes");
    wordy.date = DateTime::fromParts(2025, 11, 21);
    wordy.teamId = tigers;
    // Each of the 8000 letters takes one byte in UTF-8, so the notes alone carry the Tigers'
    // document over the 6000 bytes allowed. The Owls have one short event and stay below.
    wordy.notes = QString(8000, u'n');
    ASSERT_EQ(ScheduleService::addOrUpdate(wordy), WriteResult::saved);
    const Team tigersTwin = await<Team>([&](auto done) { TeamService::shareTeam(tigers, QStringLiteral("Tigers"), done); }).value();
    const Team owlsTwin = await<Team>([&](auto done) { TeamService::shareTeam(owls, QStringLiteral("Owls"), done); }).value();
    auto published = [&](const Team& twin) {
        return cloud_->sql("select count(*) from private.team_documents where team_id = $1::uuid", {twin.id.toUtf8()});
    };

    SharedTeamSync::markDirty();
    Answer<bool> pass;
    // Runs the pass at once instead of waiting for the timer; the callback comes when the pass is
    // over, whether or not every team could be published.
    SharedTeamSync::publishPending([&pass] { pass.callback()(true); });
    ASSERT_TRUE(pass.wait());
    EXPECT_EQ(published(tigersTwin), "0");
    EXPECT_EQ(published(owlsTwin), "1");
    // A document over the limit does not keep the mark, unlike the server failure at the end of
    // the publisher's timing test. Trying the same data again would only be refused again.
    EXPECT_FALSE(SharedTeamSync::dirty());

    const Json document = BackupService::buildPayload(tigers);
    for (const char* lang : {"de", "ja"}) {
        SCOPED_TRACE(lang);
        AppLocale::adopt(QString::fromLatin1(lang));
        // Tigers and Owls already fill the limit of two, so Bears is the third. The language was
        // adopted before the call, and the expected text is taken from the same locale.
        const auto third = await<Team>([&](auto done) { TeamService::shareTeam(bears, QStringLiteral("Bears"), done); });
        ASSERT_FALSE(third.ok());
        EXPECT_EQ(third.error().message, AppLocale::texts().acctErrShareTeamsFull());
        EXPECT_EQ(problem(await<CloudDone>([&](auto done) { TeamService::pushSharedData(tigersTwin.id, document, done); })),
                  AppLocale::texts().acctErrPublishTooLarge());
    }
    AppLocale::adopt(QStringLiteral("en"));
    EXPECT_EQ(cloud_->sql("select count(*) from public.teams where owner_id = $1::uuid", {owner.id.toUtf8()}), "2");
    EXPECT_EQ(published(tigersTwin), "0");
}

TEST_F(SharedTeamDataTest, AFollowerWhoMayNotSeeTheDataKeepsNoCopyOfThem)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olivia"));
    people().actAs(owner);
    const QString owls = localTeam(QStringLiteral("Owls"), QStringLiteral("ev-owls"));
    const Team twin = await<Team>([&](auto done) { TeamService::shareTeam(owls, QStringLiteral("Owls"), done); }).value();
    ASSERT_EQ(problem(await<CloudDone>([&](auto done) {
        TeamService::pushSharedData(twin.id, BackupService::buildPayload(owls), done);
    })), QString());
    leaveDevice();

    // A new follower sees nothing: the bare team the server answers is not taken for an empty roster.
    const Person fan = people().signUp(QStringLiteral("Filippo"));
    people().actAs(fan);
    ASSERT_TRUE(await<Team>([&](auto done) { TeamService::followByCode(twin.joinCode, done); }).ok());
    const MyTeam entry = await<QList<MyTeam>>([](auto done) { TeamService::followedSquadre(done); }).value().first();
    const TeamStatus refused = await<CloudDone>([&](auto done) { TeamService::loadFollowedSquadra(entry, done); });
    ASSERT_FALSE(refused.ok());
    // The flag sets a refusal of the data apart from other failures; further down, the same kind
    // of answer makes a refresh remove the copy.
    EXPECT_TRUE(refused.error().dataRefused);
    EXPECT_EQ(refused.error().message, AppLocale::texts().acctAthleteSoon());
    EXPECT_TRUE(TeamsService::loadAll().isEmpty());
    EXPECT_TRUE(GuestTeamsService::all().isEmpty());

    // Once allowed, the copy comes; when the data are refused again, it goes with everything it held.
    const struct {
        const char* name;
        std::function<void()> refuse;
        QString message;
    } cases[] = {
        {"the permission is taken back", [&] { letFollowersSeeData(twin.id, false); }, AppLocale::texts().acctAthleteSoon()},
        {"the follower is blocked",
         [&] {
             ASSERT_EQ(problem(await<CloudDone>([&](auto done) { TeamService::blockMember(twin.id, fan.id, true, done); })),
                       QString());
         },
         AppLocale::texts().acctErrBlocked()},
    };
    // Each round begins by allowing the data again, because the first case has taken the
    // permission back. Nothing lifts the block, so that case has to stay last: a round after it
    // could not load the copy.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        people().actAs(owner);
        letFollowersSeeData(twin.id, true);
        people().actAs(fan);
        ASSERT_EQ(problem(await<CloudDone>([&](auto done) { TeamService::loadFollowedSquadra(entry, done); })), QString());
        // Held by value, since the refresh needs the record as its argument and removes the stored
        // one while it runs.
        const std::optional<GuestTeam> copy = GuestTeamsService::get(owls);
        ASSERT_TRUE(copy);
        EXPECT_EQ(storedEventIds(true), QStringList{QStringLiteral("ev-owls@") + owls});

        people().actAs(owner);
        c.refuse();
        people().actAs(fan);
        // Read just before the refresh, so that the loading above does not count. The check asks
        // for any increase and leaves open how many changes a removal makes.
        const int epoch = DataEpoch::changes();
        const TeamStatus gone = await<CloudDone>([&](auto done) { TeamService::refreshFollowedSquadra(*copy, done); });
        ASSERT_FALSE(gone.ok());
        EXPECT_TRUE(gone.error().dataRefused);
        EXPECT_EQ(gone.error().message, c.message);
        EXPECT_TRUE(TeamsService::loadAll().isEmpty());
        EXPECT_FALSE(GuestTeamsService::get(owls));
        EXPECT_TRUE(storedEventIds(true).isEmpty());
        EXPECT_GT(DataEpoch::changes(), epoch) << "open pages hear that the data went";
    }
}

// Follows the publisher on the test clock: the delay after a change, the pause before a team
// without an online twin is looked up again, the signed-out state and a server that fails. The
// steps build on one another, so changing one clock advance shifts the later sums.
TEST_F(SharedTeamDataTest, PublisherWaitsTwentySecondsFromTheFirstChangeAndRetriesWhatFailed)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Paolo"));
    people().actAs(owner);
    const QString shared = localTeam(QStringLiteral("Sharks"), QStringLiteral("ev-s"));
    const QString later = localTeam(QStringLiteral("Later"), QStringLiteral("ev-l"));
    const Team twin = await<Team>([&](auto done) { TeamService::shareTeam(shared, QStringLiteral("Sharks"), done); }).value();
    auto publishedCount = [&](const QString& onlineId) {
        return cloud_->sql("select count(*)::text from public.team_shared_data where team_id = $1::uuid", {onlineId.toUtf8()});
    };

    // Two saves 5 s apart: one pass, 20 s after the first.
    SharedTeamSync::markDirty();
    ASSERT_TRUE(SharedTeamSync::publishTimerArmed());
    clock().advanceMicros(5'000'000);
    SharedTeamSync::markDirty();
    // The clock now stands at 5 + 14.9 = 19.9 s after the first mark. The short real wait that
    // follows gives a pass started too early time to reach the server. The last 0.1 s makes 20 s;
    // had the second mark restarted the timer, the pass would be due at 25 s.
    clock().advanceMicros(14'900'000);
    (void)uitest::waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(publishedCount(twin.id), "0");
    bool published = false;
    QObject::connect(&SharedTeamSync::instance(), &SharedTeamSync::published, [&published] { published = true; });
    clock().advanceMicros(100'000);
    ASSERT_TRUE(uitest::waitUntil([&] { return published; }, 20s));
    EXPECT_EQ(publishedCount(twin.id), "1");
    EXPECT_FALSE(SharedTeamSync::dirty());

    // "Later" had no twin: it is looked up again only 120 s after that finding.
    const Team laterTwin = await<Team>([&](auto done) { TeamService::shareTeam(later, QStringLiteral("Later"), done); }).value();
    // The pass above found no twin for Later, and sharing the team since then does not undo that
    // finding. After 60 s the next pass still skips it; another 60 s make the full 120, and the
    // pass after that looks again and publishes.
    clock().advanceMicros(60'000'000);
    SharedTeamSync::markDirty();
    Answer<bool> pass;
    SharedTeamSync::publishPending([&pass] { pass.callback()(true); });
    ASSERT_TRUE(pass.wait());
    EXPECT_EQ(publishedCount(laterTwin.id), "0");
    clock().advanceMicros(60'000'000);
    SharedTeamSync::markDirty();
    Answer<bool> again;
    SharedTeamSync::publishPending([&again] { again.callback()(true); });
    ASSERT_TRUE(again.wait());
    EXPECT_EQ(publishedCount(laterTwin.id), "1");

    // Signed out: the mark waits without a timer.
    people().actAsNobody();
    SharedTeamSync::markDirty();
    EXPECT_FALSE(SharedTeamSync::publishTimerArmed());
    EXPECT_TRUE(SharedTeamSync::dirty());

    // A pass that fails keeps the data dirty for the next one.
    LoopbackHttpServer down;
    ASSERT_TRUE(down.listening());
    down.answer(500, R"({"message":"down"})");
    CloudSettings settings;
    settings.url = down.url({});
    settings.key = QStringLiteral("key");
    const QString file = QDir(configDir()).filePath(QStringLiteral("down-session.json"));
    CloudSession session;
    session.accessToken = QStringLiteral("a");
    session.refreshToken = QStringLiteral("r");
    // Clock gives microseconds and the session wants seconds. One day ahead is far beyond the 200
    // s the clock still moves, so the token does not run out during the test.
    session.expiresAt = Clock::nowMicros() / 1000000 + 86400;
    // The same account as before, so the failing server is what differs for this pass and not the
    // user.
    session.user.id = owner.id;
    ASSERT_TRUE(SessionFile(file).save(session, settings.base()));
    transports_.push_back(std::make_unique<TimeoutHttpClient>());
    auto client = std::make_unique<BackendClient>(settings, transports_.back().get(), file);
    ASSERT_EQ(client->initialize(), std::nullopt);
    BackendClient::install(std::move(client));
    // Longer than both the 20 s delay and the 120 s lookup pause, so neither can keep this pass
    // from asking the server.
    clock().advanceMicros(200'000'000);
    Answer<bool> failed;
    SharedTeamSync::publishPending([&failed] { failed.callback()(true); });
    ASSERT_TRUE(failed.wait());
    // Proves that the pass really reached the server; without it, a pass that did nothing would
    // also leave the data dirty.
    EXPECT_GE(down.requests(), 1);
    EXPECT_TRUE(SharedTeamSync::dirty());
    // The failed pass has to end its running state as well, so that a later one can start.
    EXPECT_FALSE(SharedTeamSync::publishing());
}

} // namespace
