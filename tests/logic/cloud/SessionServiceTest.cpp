// The device session and the presence ping over the real cloud client: the hand-over
// between two devices against the local cloud, the throttle against a loopback server
// that counts the pings, on the test clock.
#include "logic/cloud/SessionService.h"

#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "logic/cloud/CloudSync.h"
#include "logic/cloud/SharedTeamService.h"
#include "logic/collab/TeamProposalService.h"
#include "logic/persistence/DatabaseManager.h"
#include "platform/PreferenceStore.h"
#include "platform/cloud/BackendClient.h"
#include "platform/cloud/RealtimeClient.h"
#include "support/CollabCloud.h"
#include "support/LocalCloud.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

class SessionServiceTest : public VkTest {
protected:
    // A second device: its own client and session file, signed in to the same account.
    std::unique_ptr<BackendClient> otherDevice(LocalCloud& cloud, const QString& email)
    {
        transports_.push_back(std::make_unique<TimeoutHttpClient>());
        auto client = std::make_unique<BackendClient>(cloud.settings(), transports_.back().get(),
                                                      QDir(configDir()).filePath(QStringLiteral("other-device.json")));
        EXPECT_EQ(client->initialize(), std::nullopt);
        bool done = false;
        client->signIn(email, QStringLiteral("correct horse"), [&done](CloudResult<CloudUser> r) {
            EXPECT_TRUE(r.ok());
            done = true;
        });
        EXPECT_TRUE(uitest::waitUntil([&] { return done; }, 20000ms));
        return client;
    }

    // This device's client on `cloud`, signed up as `email`.
    bool signUpHere(LocalCloud& cloud, const QString& email)
    {
        return BackendClient::start(cloud.settings(), QDir(configDir()).filePath(QStringLiteral("cloud-session.json"))) == std::nullopt
            && collabtest::signUp(BackendClient::current(), email, QStringLiteral("coach"), QStringLiteral("Ivo"));
    }

    static void claim(BackendClient& device, const QString& deviceId)
    {
        bool done = false;
        device.from(QStringLiteral("active_sessions"))
            .upsert({QJsonObject{{QStringLiteral("user_id"), device.sessionUser()->id}, {QStringLiteral("device_id"), deviceId}}},
                    QStringLiteral("user_id"), [&done](CloudResult<QJsonArray> r) {
                        EXPECT_TRUE(r.ok());
                        done = true;
                    });
        EXPECT_TRUE(uitest::waitUntil([&] { return done; }, 20000ms));
    }

    std::vector<std::unique_ptr<TimeoutHttpClient>> transports_;
};

TEST_F(SessionServiceTest, DeviceIdIsMadeOnceAndKept)
{
    const QString id = SessionService::deviceId();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+-\\d+$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(prefs().getString(QStringLiteral("device_id_v1")), id);
    SessionService::resetForTests();
    EXPECT_EQ(SessionService::deviceId(), id);

    // A store that refuses the write gives an id for this run alone.
    ASSERT_TRUE(prefs().remove(QStringLiteral("device_id_v1")));
    SessionService::resetForTests();
    prefs().setFailWrites(true);
    const QString unstored = SessionService::deviceId();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(unstored).hasMatch()) << unstored.toStdString();
    EXPECT_FALSE(prefs().contains(QStringLiteral("device_id_v1")));
}

TEST_F(SessionServiceTest, WithoutClientOrUserNothingHappens)
{
    bool done = false;
    SessionService::start([&done] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(SessionService::isActive());
    SessionService::stop();
    EXPECT_TRUE(SessionService::isActive());
    PresenceService::touch(true); // offline: no call, no failure
}

TEST_F(SessionServiceTest, AnotherDeviceTakesTheSessionAndThisOneTakesItBack)
{
    LocalCloud cloud;
    QString error;
    if (!cloud.start(&error))
        GTEST_SKIP() << "the local cloud could not be started: " << error.toStdString();
    const QString email = QStringLiteral("hand.over@example.org");
    ASSERT_TRUE(signUpHere(cloud, email));
    BackendClient& here = BackendClient::current();
    auto there = otherDevice(cloud, email);

    QSignalSpy changes(&SessionService::instance(), &SessionService::activeChanged);
    bool started = false;
    SessionService::start([&started] { started = true; });
    ASSERT_TRUE(uitest::waitUntil([&] { return started; }, 20000ms));
    EXPECT_TRUE(SessionService::isActive());
    const QString mine = SessionService::deviceId();
    EXPECT_EQ(cloud.sql("select device_id || ' ' || device_label from public.active_sessions where user_id = $1::uuid",
                        {here.sessionUser()->id.toUtf8()}),
              (mine + QStringLiteral(" linux")).toUtf8());
    RealtimeChannel* channel = here.realtime().channel(QStringLiteral("active_session_") + here.sessionUser()->id);
    ASSERT_TRUE(uitest::waitUntil([&] { return channel->state() == RealtimeChannel::State::joined; }, 20000ms));

    // The other device claims the account: this one is no longer active.
    claim(*there, QStringLiteral("other-device"));
    ASSERT_TRUE(uitest::waitUntil([] { return !SessionService::isActive(); }, 20000ms));

    // Starting again takes the session back.
    started = false;
    SessionService::start([&started] { started = true; });
    ASSERT_TRUE(uitest::waitUntil([&] { return started && SessionService::isActive(); }, 20000ms));
    EXPECT_EQ(cloud.sql("select device_id from public.active_sessions where user_id = $1::uuid", {here.sessionUser()->id.toUtf8()}),
              mine.toUtf8());
    RealtimeChannel* rejoined = here.realtime().channel(QStringLiteral("active_session_") + here.sessionUser()->id);
    ASSERT_TRUE(uitest::waitUntil([&] { return rejoined->state() == RealtimeChannel::State::joined; }, 20000ms));

    // A deletion of the row says nothing about who holds the account.
    // (No client may delete the row; the server's owner does.)
    cloud.sql("delete from public.active_sessions where user_id = $1::uuid", {here.sessionUser()->id.toUtf8()});
    (void)uitest::waitUntil([] { return false; }, 500ms);
    EXPECT_TRUE(SessionService::isActive());
    EXPECT_GE(changes.size(), 2);

    // The presence ping names this platform.
    PresenceService::touch(true);
    ASSERT_TRUE(uitest::waitUntil([&] {
        return cloud.sql("select platform from public.user_presence where user_id = $1::uuid", {here.sessionUser()->id.toUtf8()})
            == "linux";
    }, 20000ms));
}

TEST_F(SessionServiceTest, AClaimMadeWhileTheConnectionWasDownIsSeenOnRejoining)
{
    LocalCloud cloud;
    QString error;
    if (!cloud.start(&error))
        GTEST_SKIP() << "the local cloud could not be started: " << error.toStdString();
    const QString email = QStringLiteral("away@example.org");
    ASSERT_TRUE(signUpHere(cloud, email));
    BackendClient& here = BackendClient::current();
    auto there = otherDevice(cloud, email);
    bool started = false;
    SessionService::start([&started] { started = true; });
    ASSERT_TRUE(uitest::waitUntil([&] { return started; }, 20000ms));
    RealtimeChannel* channel = here.realtime().channel(QStringLiteral("active_session_") + here.sessionUser()->id);
    ASSERT_TRUE(uitest::waitUntil([&] { return channel->state() == RealtimeChannel::State::joined; }, 20000ms));

    // The gateway restarts; the other device claims the account while this one waits to reconnect.
    ASSERT_TRUE(cloud.restartGateway(&error)) << error.toStdString();
    ASSERT_TRUE(uitest::waitUntil([&] { return channel->state() != RealtimeChannel::State::joined; }, 20000ms));
    claim(*there, QStringLiteral("other-device"));
    (void)uitest::waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(SessionService::isActive());
    ASSERT_TRUE(uitest::waitUntil([&] {
        clock().advanceMicros(200000);
        return channel->state() == RealtimeChannel::State::joined;
    }, 20000ms));
    EXPECT_TRUE(uitest::waitUntil([] { return !SessionService::isActive(); }, 20000ms));
    SessionService::stop();
}

// The server takes a publication or a backup only from the sign-in that holds the
// account. A new sign-in claims it before its first such write; once another device
// holds it, the server's refusal reads as that, and this device knows it lost the account.
TEST_F(SessionServiceTest, ASignInClaimsTheAccountBeforeItWritesAndARefusalSaysAnotherDeviceHoldsIt)
{
    LocalCloud cloud;
    QString error;
    if (!cloud.start(&error))
        GTEST_SKIP() << "the local cloud could not be started: " << error.toStdString();
    AppLocale::adopt(QStringLiteral("en"));
    ASSERT_TRUE(DatabaseManager::init());
    const QString email = QStringLiteral("holder@example.org");
    ASSERT_TRUE(signUpHere(cloud, email));
    BackendClient& here = BackendClient::current();
    const QByteArray userId = here.sessionUser()->id.toUtf8();
    bool started = false;
    SessionService::start([&started] { started = true; });
    ASSERT_TRUE(uitest::waitUntil([&] { return started; }, 20000ms));
    std::optional<TeamResult<Team>> shared;
    TeamService::shareTeam(QStringLiteral("t-1"), QStringLiteral("Tigers"), [&shared](TeamResult<Team> r) { shared = r; });
    ASSERT_TRUE(uitest::waitUntil([&] { return shared.has_value(); }, 20000ms));
    ASSERT_TRUE(shared->ok());
    const QString team = shared->value().id;
    const Json document = Json::parse(R"({"version":7,"teams":[{"id":"t-1","teamName":"Tigers","players":[],"staff":[]}],
        "matches":[],"schedule":[],"trainingSheets":[]})");
    auto publish = [&] {
        std::optional<TeamStatus> answer;
        TeamService::pushSharedData(team, document, [&answer](TeamStatus r) { answer = r; });
        EXPECT_TRUE(uitest::waitUntil([&] { return answer.has_value(); }, 20000ms));
        return answer.value_or(TeamException{QStringLiteral("no answer"), std::nullopt});
    };
    auto backUp = [] {
        std::optional<CloudSyncAnswer<bool>> answer;
        CloudSyncService::pushSnapshot([&answer](CloudSyncAnswer<bool> r) { answer = r; });
        EXPECT_TRUE(uitest::waitUntil([&] { return answer.has_value(); }, 20000ms));
        return answer.value_or(CloudSyncAnswer<bool>{});
    };

    // Signed out and in again: the account's holder is the earlier sign-in, so the first
    // publication and backup of this one claim the account first.
    bool out = false;
    CloudSyncService::signOut([&out] { out = true; });
    ASSERT_TRUE(uitest::waitUntil([&] { return out; }, 20000ms));
    std::optional<CloudResult<CloudUser>> in;
    here.signIn(email, QStringLiteral("correct horse"), [&in](CloudResult<CloudUser> r) { in = r; });
    ASSERT_TRUE(uitest::waitUntil([&] { return in.has_value(); }, 20000ms));
    ASSERT_TRUE(in->ok());
    const TeamStatus published = publish();
    EXPECT_TRUE(published.ok()) << published.error().message.toStdString();
    EXPECT_EQ(cloud.sql("select device_id from public.active_sessions where user_id = $1::uuid", {userId}),
              SessionService::deviceId().toUtf8());
    EXPECT_TRUE(backUp().ok());
    const QByteArray publishedAt = cloud.sql("select updated_at from public.team_shared_data where team_id = $1::uuid", {team.toUtf8()});
    const QByteArray backedUpAt = cloud.sql("select updated_at from public.user_backups where user_id = $1::uuid", {userId});
    ASSERT_FALSE(publishedAt.isEmpty());
    ASSERT_FALSE(backedUpAt.isEmpty());

    // Another device signs in and claims the account: what this one still sends is refused.
    auto there = otherDevice(cloud, email);
    claim(*there, QStringLiteral("other-device"));
    const QString otherDevice = AppLocale::texts().mainOtherDeviceBanner();
    const TeamStatus late = publish();
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error().message, otherDevice);
    const CloudSyncAnswer<bool> lateBackup = backUp();
    ASSERT_FALSE(lateBackup.ok());
    EXPECT_EQ(lateBackup.failure->kind, CloudSyncFailure::Kind::otherDevice);
    EXPECT_EQ(lateBackup.failure->message, otherDevice);
    EXPECT_FALSE(SessionService::isActive());
    EXPECT_EQ(cloud.sql("select updated_at from public.team_shared_data where team_id = $1::uuid", {team.toUtf8()}), publishedAt);
    EXPECT_EQ(cloud.sql("select updated_at from public.user_backups where user_id = $1::uuid", {userId}), backedUpAt);
    // A proposal decided from here reads the same.
    CloudError refusal;
    refusal.kind = CloudError::Kind::server;
    refusal.status = 403;
    refusal.message = QStringLiteral("SESSION_TAKEN_OVER: another device holds this account");
    EXPECT_EQ(TeamProposalService::messageFor(refusal, QStringLiteral("failed")), otherDevice);
    SessionService::stop();
    DatabaseManager::close();
}

// The presence pings of a signed-in client, counted by a loopback server.
class PresenceTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ASSERT_TRUE(server_.listening());
        server_.answer(204, {});
        CloudSettings settings;
        settings.url = server_.url({});
        settings.key = QStringLiteral("key");
        // A stored session that is far from expiring: the client asks nothing at start.
        const QString file = QDir(configDir()).filePath(QStringLiteral("cloud-session.json"));
        CloudSession session;
        session.accessToken = QStringLiteral("access");
        session.refreshToken = QStringLiteral("refresh");
        session.expiresAt = Clock::nowMicros() / 1000000 + 365LL * 86400;
        session.user.id = QStringLiteral("00000000-0000-0000-0000-000000000001");
        ASSERT_TRUE(SessionFile(file).save(session, settings.base()));
        ASSERT_EQ(BackendClient::start(settings, file), std::nullopt);
        ASSERT_TRUE(BackendClient::current().sessionUser());
    }

    // Whether the server has heard `pings` pings in all.
    bool heard(int pings)
    {
        return uitest::waitUntil([&] { return server_.requests() == pings; });
    }

    LoopbackHttpServer server_;
};

TEST_F(PresenceTest, OnePingPerThirtySecondsUnlessForced)
{
    PresenceService::touch(false);
    ASSERT_TRUE(heard(1));
    EXPECT_TRUE(server_.lastRequest().startsWith("POST /rest/v1/rpc/touch_presence"));
    clock().advanceMicros(29999999);
    // Held back at once, before anything is sent; the forced one goes.
    PresenceService::touch(false);
    PresenceService::touch(true);
    ASSERT_TRUE(heard(2));
    EXPECT_TRUE(server_.lastRequest().startsWith("POST /rest/v1/rpc/touch_presence"));
    clock().advanceMicros(30000000);
    PresenceService::touch(false);
    ASSERT_TRUE(heard(3));
    QCoreApplication::processEvents();
    EXPECT_EQ(server_.requests(), 3);
}

TEST_F(PresenceTest, AFailedPingLetsTheNextOneThrough)
{
    server_.answer(500, R"({"message":"down"})");
    PresenceService::touch(false);
    ASSERT_TRUE(heard(1));
    server_.answer(204, {});
    // The clock stands still: only the failure, once it is in, lets a touch through.
    ASSERT_TRUE(uitest::waitUntil([&] {
        PresenceService::touch(false);
        return server_.requests() == 2;
    }));
    // A ping that went through holds the next one back.
    PresenceService::touch(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(server_.requests(), 2);
}

} // namespace
