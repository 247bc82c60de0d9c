// Chat, proposals and the team context against the local cloud: the owner's device
// is the process's client, a follower's device a second client.
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/backup/BackupService.h"
#include "logic/cloud/CloudSync.h"
#include "logic/cloud/SessionService.h"
#include "logic/cloud/SharedTeamPublisher.h"
#include "logic/cloud/SharedTeamService.h"
#include "logic/collab/CollabSetup.h"
#include "logic/collab/ProposalApplier.h"
#include "logic/collab/ProposalMarkers.h"
#include "logic/collab/TeamChatService.h"
#include "logic/collab/TeamContextService.h"
#include "logic/collab/TeamProposalService.h"
#include "logic/collab/TeamSubscription.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "platform/cloud/BackendClient.h"
#include "platform/cloud/RealtimeClient.h"
#include "support/CollabCloud.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace std::chrono_literals;
using collabtest::await;

namespace {

// The team's id on the owner's device. Sharing gives the same team a second, online id, which
// share() returns; calls such as republish() take both, and the two are not interchangeable.
const QString kLocalTeam = QStringLiteral("team-local-1");

// Every case starts with two signed-in accounts on one local cloud: the owner through the
// process-wide BackendClient::current(), the follower through follower_->client. Services built
// without an argument act for the owner; those given the follower's client act for the follower.
// The owner's device holds one active team with one player and one match, but nothing is online
// until a case calls share().
class CollabCloudTest : public LocalCloudSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        if (!cloud_)
            GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
        // The clock counts microseconds, hence the factor 1000 on the millisecond time. It starts
        // at the real time, and cases that need time to pass advance it by hand.
        clock().setMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
        // Team context and read-only mode are static state of the process, so they outlive a case.
        // They are cleared here as well as in TearDown, so that a case never starts from what an
        // earlier one left.
        TeamContextService::forgetOwned();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_EQ(BackendClient::start(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("owner.json"))),
            std::nullopt);
        // The counter is static and runs on from case to case, so accounts never collide in a
        // cloud that several cases use: the first case signs up owner1 and follower1, the next
        // owner2 and follower2.
        const int n = ++serial_;
        ownerEmail_ = QStringLiteral("owner%1@example.org").arg(n);
        ASSERT_TRUE(collabtest::signUp(BackendClient::current(), ownerEmail_,
            QStringLiteral("coach"), QStringLiteral("Olga")));
        // The follower's session lives in its own file beside owner.json. The two must stay apart,
        // since a case can later switch the whole process to either account by naming its file.
        follower_ = std::make_unique<collabtest::SecondDevice>(
            cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("follower.json")));
        followerEmail_ = QStringLiteral("follower%1@example.org").arg(n);
        ASSERT_TRUE(collabtest::signUp(*follower_->client, followerEmail_,
            QStringLiteral("athlete"), QStringLiteral("Fabio")));

        TeamPlayer player;
        player.id = QStringLiteral("p-1");
        player.firstName = QStringLiteral("Anna");
        player.lastName = QStringLiteral("Neri");
        player.number = 7;
        // The fixed id matters: the match below and the proposals' targets name the team by it.
        ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Volley Test"), { player }, kLocalTeam)),
            WriteResult::saved);
        // resolve() answers for the active team, so without this step the context cases would have
        // nothing to ask about.
        ASSERT_EQ(TeamsService::setActive(kLocalTeam), WriteResult::saved);
        Match m;
        m.uid = QStringLiteral("match-uid-1");
        m.teamId = kLocalTeam;
        m.ourTeamName = QStringLiteral("Volley Test");
        m.opponentName = QStringLiteral("Lupi");
        m.date = DateTime::fromParts(2025, 3, 1, 18, 30);
        // Each set holds its number, our points and the opponent's. Set 2 is therefore 25 to 21,
        // and that 21 is the value the score proposal later turns into 23.
        m.sets = { MatchSet { 1, 25, 20, std::nullopt }, MatchSet { 2, 25, 21, std::nullopt },
            MatchSet { 3, 25, 18, std::nullopt } };
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp skipped the case; follower_ is then still null and the
        // reset does nothing. The second client goes before VkTest takes down the environment it
        // was created in.
        follower_.reset();
        ProposalMarkers::clear();
        TeamContextService::forgetOwned();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    // Puts the local team online and makes the follower a member, then returns the online id.
    // Cases check that the id is not empty before using it, as everything after depends on it.
    QString share() { return collabtest::shareAndFollow(BackendClient::current(), *follower_->client, kLocalTeam); }

    // Asks for the context and blocks until the answer is in. No context is a valid answer, so a
    // timeout also returns nullopt; only the failed expectation inside tells the two apart.
    std::optional<ActiveTeamContext> resolve()
    {
        // Two levels of optional: the outer one says that an answer came, the inner one whether it
        // holds a context. With a single level, an empty answer would look like none and the wait
        // would run to its timeout.
        std::optional<std::optional<ActiveTeamContext>> answer;
        TeamContextService::resolve([&answer](std::optional<ActiveTeamContext> c) { answer = c; });
        EXPECT_TRUE(uitest::waitUntil([&] { return answer.has_value(); }, 20000ms));
        return answer.value_or(std::nullopt);
    }

    int unread(const QString& team)
    {
        std::optional<int> count;
        // The service is a temporary, gone at the end of this statement, while the answer may come
        // later during the wait. The call therefore must not rely on the service object staying
        // alive.
        TeamChatService().unreadCount(team, [&count](int n) { count = n; });
        EXPECT_TRUE(uitest::waitUntil([&] { return count.has_value(); }, 20000ms));
        // Minus one stands for no answer, so a timeout cannot be mistaken for zero unread
        // messages.
        return count.value_or(-1);
    }

    // Turns a call that answers through a callback into one that returns its result. The caller
    // passes a lambda that forwards the callback it is given; T must be written out, because it
    // cannot be deduced from a generic lambda.
    template <typename T, typename Call>
    CollabResult<T> wait(Call call)
    {
        std::optional<CollabResult<T>> answer;
        call([&answer](CollabResult<T> r) { answer.emplace(std::move(r)); });
        EXPECT_TRUE(uitest::waitUntil([&] { return answer.has_value(); }, 20000ms));
        // A timeout becomes an ordinary failure with its own text, so a case that expects a
        // refusal must also compare the message to know that the refusal is the right one.
        return answer ? *answer : CollabResult<T>::failure(QStringLiteral("no answer"));
    }

    static inline int serial_ = 0;
    std::unique_ptr<collabtest::SecondDevice> follower_;
    QString ownerEmail_;
    QString followerEmail_;
};

// The published document as a follower receives it.
QJsonObject sharedDocument(BackendClient& follower, const QString& team)
{
    const CloudResult<QJsonValue> shared
        = collabtest::rpc(follower, QStringLiteral("get_shared_data"), { { QStringLiteral("p_team"), team } });
    EXPECT_TRUE(shared.ok());
    // The function answers with an array of rows, and the document sits under "data" in the first.
    // A failed call gives an empty object, in which later lookups find nothing.
    return shared.ok() ? shared.value().toArray().first().toObject().value(QStringLiteral("data")).toObject() : QJsonObject();
}

// A missing key on the way down yields an empty object instead of an error, so a number read from
// the result is then 0 and differs from the shirt numbers the cases expect.
QJsonObject firstSharedPlayer(const QJsonObject& document)
{
    return document.value(QStringLiteral("teams")).toArray().first().toObject().value(QStringLiteral("players")).toArray().first().toObject();
}

TEST_F(CollabCloudTest, ChatMessagesTravelAndUnreadFollowsTheNewestMessageSeen)
{
    const QString team = share();
    ASSERT_FALSE(team.isEmpty());
    const TeamChatService owner;
    const TeamChatService follower(*follower_->client);

    int changes = 0;
    // The subscription lasts as long as this pointer. The counter is declared before it and so
    // destroyed after it, which keeps the callback from writing to a variable that is gone.
    const std::unique_ptr<TeamSubscription> live = owner.subscribe(team, [&changes] { ++changes; });
    ASSERT_TRUE(live);
    // Once joined, the listener reads everything once: nothing written before the join travels.
    ASSERT_TRUE(uitest::waitUntil([&] { return changes == 1; }, 20000ms)) << "joining did not call the listener";

    EXPECT_EQ(unread(team), 0);
    const CollabResult<TeamMessage> sent = wait<TeamMessage>([&](auto done) {
        follower.send(team, QStringLiteral("  Ciao a tutti  "), std::nullopt, std::nullopt, done);
    });
    ASSERT_TRUE(sent) << sent.message().toStdString();
    // The body was sent with two spaces at each end; the stored message comes back trimmed.
    EXPECT_EQ(sent.value().body, QStringLiteral("Ciao a tutti"));
    EXPECT_EQ(sent.value().authorName, QStringLiteral("Fabio Test"));
    // Waits for more than one call, not for exactly two: how many calls a single message causes is
    // not part of what is checked.
    ASSERT_TRUE(uitest::waitUntil([&] { return changes > 1; }, 20000ms)) << "no realtime change reached the owner";
    EXPECT_EQ(unread(team), 1);

    // Refused before reaching the server: blank, too long; 2,000 characters go through.
    const struct {
        QString body;
        bool sent;
    } bodies[] = { { QStringLiteral("   "), false }, { QString(2001, u'x'), false }, { QString(2000, u'y'), true } };
    for (const auto& b : bodies) {
        const CollabResult<TeamMessage> r = wait<TeamMessage>(
            [&](auto done) { follower.send(team, b.body, std::nullopt, std::nullopt, done); });
        EXPECT_EQ(r.ok(), b.sent) << b.body.size();
        // Blank and too long share one message, so the text does not tell which limit was hit.
        if (!r)
            EXPECT_EQ(r.message(), AppLocale::texts().chatErrInvalidBody());
    }

    const CollabResult<QList<TeamMessage>> loaded = wait<QList<TeamMessage>>([&](auto done) { owner.load(team, done); });
    ASSERT_TRUE(loaded);
    // Four bodies were sent and two refused, which leaves the greeting and the 2,000 characters.
    // The same two make the unread count below.
    ASSERT_EQ(loaded.value().size(), 2);
    EXPECT_EQ(loaded.value().first().body.size(), 2000); // newest first
    EXPECT_EQ(unread(team), 2);
    // Marking as read has no callback: it must have taken effect by the time it returns, as the
    // next line already expects zero.
    TeamChatService::markRead(team, loaded.value());
    EXPECT_EQ(unread(team), 0);

    // The owner's own messages never count; the follower's next one does.
    ASSERT_TRUE(wait<TeamMessage>([&](auto done) { owner.send(team, QStringLiteral("Benvenuto"), std::nullopt, std::nullopt, done); }));
    EXPECT_EQ(unread(team), 0);
    ASSERT_TRUE(wait<TeamMessage>([&](auto done) { follower.send(team, QStringLiteral("Grazie"), std::nullopt, std::nullopt, done); }));
    EXPECT_EQ(unread(team), 1);

    // A member deletes his own message only.
    const QString ownersMessage = wait<QList<TeamMessage>>([&](auto done) { owner.load(team, done); }).value().at(1).id;
    // With the newest first, the list is now "Grazie", "Benvenuto", the 2,000 characters and "Ciao
    // a tutti", so index 1 is the owner's message. Another message sent before this point would
    // shift that index.
    const CollabResult<CollabDone> refused = wait<CollabDone>([&](auto done) { follower.remove(ownersMessage, done); });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), AppLocale::texts().chatErrNotAllowed());
    EXPECT_TRUE(wait<CollabDone>([&](auto done) { follower.remove(sent.value().id, done); }));
}

TEST_F(CollabCloudTest, AMessageWrittenWhileTheConnectionWasDownIsReadOnRejoining)
{
    const QString team = share();
    ASSERT_FALSE(team.isEmpty());
    int changes = 0;
    const std::unique_ptr<TeamSubscription> live = TeamChatService().subscribe(team, [&changes] { ++changes; });
    ASSERT_TRUE(live);
    ASSERT_TRUE(uitest::waitUntil([&] { return changes == 1; }, 20000ms));
    // Looked up by the subscription's own channel name, so that the case watches the very
    // connection whose loss and return it tests.
    RealtimeChannel* channel = BackendClient::current().realtime().channel(live->channelName());

    // The gateway restarts; the follower writes while the owner's connection waits for its next try.
    QString error;
    ASSERT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();
    // The message must be written only after the channel has left the joined state. Sent earlier,
    // it could arrive as a live change and the case would prove nothing about rejoining.
    ASSERT_TRUE(uitest::waitUntil([&] { return channel->state() != RealtimeChannel::State::joined; }, 20000ms));
    ASSERT_TRUE(wait<TeamMessage>([&](auto done) {
        TeamChatService(*follower_->client).send(team, QStringLiteral("Mentre eri via"), std::nullopt, std::nullopt, done);
    }));
    // The message is on the server, yet the listener has not been called: still only the call from
    // the first join.
    EXPECT_EQ(changes, 1);
    // The next try waits on the test's clock, which stands still during the send above. Each poll
    // moves it by 0.2 seconds until the channel is joined again.
    ASSERT_TRUE(uitest::waitUntil([&] {
        clock().advanceMicros(200000);
        return channel->state() == RealtimeChannel::State::joined;
    }, 20000ms));
    EXPECT_TRUE(uitest::waitUntil([&] { return changes == 2; }, 20000ms)) << "rejoining did not call the listener";
}

TEST_F(CollabCloudTest, AcceptedProposalChangesTheMatchOnceAndReachesTheFollower)
{
    const QString team = share();
    ASSERT_FALSE(team.isEmpty());
    ASSERT_TRUE(wait<CollabDone>([&](auto done) { ProposalApplier::republish(kLocalTeam, team, done); }));

    // The target names the match by its uid and the set by its number, counted from 1: set 2 is
    // sets.at(1) in the checks below.
    const ProposalTarget target { ProposalType::setScore, kLocalTeam, QStringLiteral("match-uid-1"), 2,
        QStringLiteral("opponentScore") };
    const TeamProposalService followerSide(*follower_->client);
    const CollabResult<TeamProposal> made = wait<TeamProposal>([&](auto done) {
        // The 21 is the value the follower saw and the 23 the one proposed; the text between them
        // is a note for the owner.
        followerSide.propose(21, QStringLiteral("Set 2 · opponent points"), QStringLiteral("era 23"), 23, target, team, done);
    });
    ASSERT_TRUE(made) << made.message().toStdString();
    // Equal keys show that the target came back from the server unchanged, set number and field
    // included.
    EXPECT_EQ(made.value().target->key(), target.key());

    // A proposal that names another of the owner's teams never gets stored.
    ProposalTarget elsewhere = target;
    elsewhere.team = QStringLiteral("team-local-2");
    const CollabResult<TeamProposal> refused = wait<TeamProposal>(
        [&](auto done) { followerSide.propose(21, QStringLiteral("x"), std::nullopt, 23, elsewhere, team, done); });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), AppLocale::texts().proposalErrInvalid());

    // The owner sees it in the chat and in the proposals, and his marks show the match.
    const CollabResult<QList<TeamMessage>> chat = wait<QList<TeamMessage>>([&](auto done) { TeamChatService().load(team, done); });
    ASSERT_TRUE(chat);
    // Exactly one message: the accepted proposal put it in the chat, and the refused one left no
    // trace there.
    ASSERT_EQ(chat.value().size(), 1);
    EXPECT_TRUE(chat.value().first().isProposal());
    EXPECT_EQ(chat.value().first().proposalId, made.value().id);
    // The refresh only starts the reading; the marks change when the server has answered, hence
    // the wait.
    ProposalMarkers::refresh();
    ASSERT_TRUE(uitest::waitUntil([] { return ProposalMarkers::entities().contains(QStringLiteral("match-uid-1")); }, 20000ms));

    const TeamProposalService ownerSide;
    const CollabResult<QList<TeamProposal>> proposals = wait<QList<TeamProposal>>([&](auto done) { ownerSide.load(team, done); });
    ASSERT_TRUE(proposals);
    ASSERT_EQ(proposals.value().size(), 1);
    const TeamProposal& proposal = proposals.value().first();
    // The check only looks. Had it written the score, the apply after it would answer
    // alreadyApplied instead of applied.
    EXPECT_EQ(ProposalApplier::check(proposal, kLocalTeam).outcome, ApplyOutcome::ready);
    // Applied here first, then published, then decided. The server takes only one decision per
    // proposal, so deciding first would leave it closed as accepted even if the local write then
    // failed.
    ASSERT_EQ(ProposalApplier::apply(proposal, kLocalTeam).value(), ApplyOutcome::applied);
    ASSERT_TRUE(wait<CollabDone>([&](auto done) { ProposalApplier::republish(kLocalTeam, team, done); }));
    const CollabResult<TeamProposal> decided = wait<TeamProposal>(
        [&](auto done) { ownerSide.decide(proposal.id, ProposalStatus::accepted, std::nullopt, done); });
    ASSERT_TRUE(decided) << decided.message().toStdString();
    EXPECT_EQ(decided.value().status, ProposalStatus::accepted);

    // Once, in the right match.
    const std::vector<Match> matches = DatabaseManager::getAllMatches();
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches.front().sets.at(1).opponentScore, 23);
    EXPECT_EQ(matches.front().sets.at(0).opponentScore, 20);
    // This is the copy loaded before the decision, so its own status still says pending. A repeat
    // must be recognised without relying on that field.
    EXPECT_EQ(ProposalApplier::apply(proposal, kLocalTeam).value(), ApplyOutcome::alreadyApplied);
    // A second decision is refused by the server.
    const CollabResult<TeamProposal> again = wait<TeamProposal>(
        [&](auto done) { ownerSide.decide(proposal.id, ProposalStatus::rejected, std::nullopt, done); });
    ASSERT_FALSE(again);
    EXPECT_EQ(again.message(), AppLocale::texts().proposalErrAlreadyDecided());

    // The follower's copy of the published data carries the new score.
    const CloudResult<QJsonValue> shared = collabtest::rpc(*follower_->client, QStringLiteral("get_shared_data"), { { QStringLiteral("p_team"), team } });
    ASSERT_TRUE(shared.ok());
    const QJsonObject document = shared.value().toArray().first().toObject().value(QStringLiteral("data")).toObject();
    const QJsonArray sharedMatches = document.value(QStringLiteral("matches")).toArray();
    ASSERT_EQ(sharedMatches.size(), 1);
    EXPECT_EQ(sharedMatches.first().toObject().value(QStringLiteral("sets")).toArray().at(1).toObject().value(QStringLiteral("opponentScore")).toInt(), 23);

    // The owner's marks are cleared of decided proposals.
    ProposalMarkers::refresh();
    ASSERT_TRUE(uitest::waitUntil([] { return ProposalMarkers::entities().isEmpty(); }, 20000ms));
}

TEST_F(CollabCloudTest, ContextKnowsOwnerAndFollowerAndTrustsNotSharedForFiveMinutes)
{
    // Not shared yet: asked once, then trusted for five minutes.
    EXPECT_FALSE(resolve());
    const QString team = share();
    ASSERT_FALSE(team.isEmpty());
    // The team is online by now, but the answer from before sharing is still trusted, so the
    // context stays empty.
    EXPECT_FALSE(resolve());
    // Advances by exactly the trusted time: at the limit itself the old answer no longer counts
    // and the server is asked again.
    clock().advanceMicros(TeamContextService::kNotSharedMicros);
    const std::optional<ActiveTeamContext> owner = resolve();
    ASSERT_TRUE(owner);
    EXPECT_EQ(*owner, (ActiveTeamContext { team, kLocalTeam, QStringLiteral("Volley Test"), true, false }));

    // The follower's copy, with an athlete profile: a context without ownership.
    GuestTeam copy;
    copy.teamId = QStringLiteral("copy-1");
    // Read while the process still acts as the owner; after the switch below, the session's user
    // would be the follower.
    copy.ownerId = BackendClient::current().sessionUser()->id;
    copy.onlineTeamId = team;
    copy.name = QStringLiteral("Copia");
    ASSERT_EQ(GuestTeamsService::add(copy), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Copia"), {}, copy.teamId)), WriteResult::saved);
    ASSERT_EQ(TeamsService::setActive(copy.teamId), WriteResult::saved);
    collabtest::ProcessAccount account;
    account.actAs(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("follower.json")));
    // The same online team as before, now reached through the local copy's id and without
    // ownership.
    EXPECT_EQ(resolve(), (ActiveTeamContext { team, copy.teamId, QStringLiteral("Copia"), false, false }));
    copy.onlineTeamId.clear();
    // Adding the same copy again replaces its link. With no online id left, the team is a purely
    // local copy and has no context.
    ASSERT_EQ(GuestTeamsService::add(copy), WriteResult::saved);
    EXPECT_FALSE(resolve());
    account.actAs(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("owner.json")));

    // Signed out: nothing, even with the owned team cached before.
    ASSERT_EQ(TeamsService::setActive(kLocalTeam), WriteResult::saved);
    // The server's answer does not matter: the session ends here either way.
    (void)await<CloudDone>([](auto done) { BackendClient::current().signOut(done); });
    TeamContextService::forgetOwned();
    EXPECT_FALSE(resolve());
}

// Another account signing in on this device, or a sign-out, leaves nothing of the
// previous account's teams or pending marks behind, however often the listener was
// put in place.
TEST_F(CollabCloudTest, AnAccountSwitchForgetsTheTeamContextAndThePendingMarks)
{
    ASSERT_FALSE(share().isEmpty());
    CollabSetup::followAccount();
    // The second call is deliberate: it must not add a second listener, which the count of clears
    // below would show as 2.
    CollabSetup::followAccount();
    const std::optional<ActiveTeamContext> owned = resolve();
    ASSERT_TRUE(owned && owned->owner);
    // Marks set by hand, with no proposal behind them, so that there is something for the switch
    // to clear.
    ProposalMarkers::replace({ QStringLiteral("p-1") });

    BackendClient& client = BackendClient::current();
    int clears = 0;
    // Owns the connection made below. Declared after the counter, it is destroyed first and ends
    // the connection before the counter goes.
    const QObject listening;
    QObject::connect(&ProposalMarkers::instance(), &ProposalMarkers::changed, &listening, [&clears] {
        if (ProposalMarkers::entities().isEmpty())
            ++clears;
    });
    // Signs in as the follower without signing the owner out first, so the change of account alone
    // has to do the clearing.
    const CloudResult<CloudUser> switched = await<CloudUser>(
        [&](auto done) { client.signIn(followerEmail_, QStringLiteral("correct horse"), done); });
    ASSERT_TRUE(switched.ok());
    EXPECT_EQ(clears, 1) << "the listener ran once per sign-in";
    EXPECT_TRUE(ProposalMarkers::entities().isEmpty());
    // The follower owns no online twin of the local team: the owner's cached answer is gone.
    EXPECT_FALSE(resolve().has_value());

    ProposalMarkers::replace({ QStringLiteral("p-1") });
    ASSERT_TRUE(await<CloudDone>([&](auto done) { client.signOut(done); }).ok());
    EXPECT_TRUE(ProposalMarkers::entities().isEmpty());
}

// The owner's account is taken over by a second device: this device turns read-only
// at once. It neither edits, nor decides the follower's proposal, nor publishes, nor
// uploads its backup, and the followers keep the newer device's data.
TEST_F(CollabCloudTest, ADeviceThatLostTheAccountWritesNothingAndFollowersKeepTheNewerData)
{
    const QString team = share();
    ASSERT_FALSE(team.isEmpty());
    BackendClient& here = BackendClient::current();
    const QString userId = here.sessionUser()->id;
    bool started = false;
    SessionService::start([&started] { started = true; });
    ASSERT_TRUE(uitest::waitUntil([&] { return started; }, 20000ms));
    // The takeover is announced on this channel. Waiting until it is joined makes sure that the
    // announcement below is not missed.
    ASSERT_TRUE(uitest::waitUntil([&] {
        return here.realtime().channel(QStringLiteral("active_session_") + userId)->state() == RealtimeChannel::State::joined;
    }, 20000ms));
    // Publishing and uploading both succeed while the device holds the account, so the later
    // refusals can only come from losing it. The upload also creates the backup row whose stamp is
    // compared at the end.
    ASSERT_TRUE(wait<CollabDone>([&](auto done) { ProposalApplier::republish(kLocalTeam, team, done); }));
    std::optional<CloudSyncAnswer<bool>> uploaded;
    CloudSyncService::pushSnapshot([&uploaded](CloudSyncAnswer<bool> answer) { uploaded = answer; });
    ASSERT_TRUE(uitest::waitUntil([&] { return uploaded.has_value(); }, 20000ms));
    ASSERT_TRUE(uploaded->ok());

    // The follower proposes a new shirt number for Anna.
    const ProposalTarget target { ProposalType::playerField, kLocalTeam, QStringLiteral("p-1"), std::nullopt,
        QStringLiteral("number") };
    const CollabResult<TeamProposal> made = wait<TeamProposal>([&](auto done) {
        TeamProposalService(*follower_->client).propose(7, QStringLiteral("Anna Neri · number"), std::nullopt, 9, target, team, done);
    });
    ASSERT_TRUE(made) << made.message().toStdString();

    // The second device signs in, claims the account and publishes its own data (Anna wears 11).
    collabtest::SecondDevice other(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("owner-tablet.json")));
    ASSERT_TRUE(await<CloudUser>([&](auto done) { other.client->signIn(ownerEmail_, QStringLiteral("correct horse"), done); }).ok());
    // The row is keyed by the user, so the upsert replaces this device's claim with the tablet's
    // instead of adding a second one.
    ASSERT_TRUE(await<QJsonArray>([&](auto done) {
        other.client->from(QStringLiteral("active_sessions"))
            .upsert({ QJsonObject { { QStringLiteral("user_id"), userId }, { QStringLiteral("device_id"), QStringLiteral("tablet") },
                        { QStringLiteral("device_label"), QStringLiteral("linux") } } },
                QStringLiteral("user_id"), done);
    }).ok());
    // The newer data starts as this device's own document and differs only in Anna's number, so
    // that number alone tells later whose data the followers hold.
    QJsonObject newer = QJsonDocument::fromJson(json::dump(*BackupService::sharedTeamDocument(kLocalTeam)).toUtf8()).object();
    QJsonArray teams = newer.value(QStringLiteral("teams")).toArray();
    QJsonObject first = teams.first().toObject();
    QJsonArray players = first.value(QStringLiteral("players")).toArray();
    QJsonObject anna = players.first().toObject();
    anna.insert(QStringLiteral("number"), 11);
    // Qt's JSON values are copies, so a change deep inside does not reach the document by itself.
    // Each level is put back into its parent in turn: player, list, team, teams, document.
    players.replace(0, anna);
    first.insert(QStringLiteral("players"), players);
    teams.replace(0, first);
    newer.insert(QStringLiteral("teams"), teams);
    // Far ahead of the real time and compared as text at the end, so a publication by this device
    // with its own time would show.
    const QString newerStamp = QStringLiteral("2099-01-01T10:00:00.000Z");
    ASSERT_TRUE(await<QJsonArray>([&](auto done) {
        other.client->from(QStringLiteral("team_shared_data"))
            .upsert({ QJsonObject { { QStringLiteral("team_id"), team }, { QStringLiteral("data"), newer },
                        { QStringLiteral("updated_at"), newerStamp } } },
                QStringLiteral("team_id"), done);
    }).ok());

    // This device hears it and is read-only at once.
    ASSERT_TRUE(uitest::waitUntil([] { return !SessionService::isActive(); }, 20000ms));
    EXPECT_TRUE(ReadOnlyMode::active());
    EXPECT_TRUE(ReadOnlyMode::accountElsewhere());
    // Read after the takeover and before any attempt to write, so the comparison below covers just
    // the refused uploads.
    const QByteArray backupStamp = cloud_->sql("select updated_at from public.user_backups where user_id = $1::uuid", { userId.toUtf8() });
    ASSERT_FALSE(backupStamp.isEmpty());

    // No edit: a new player and a changed match are refused and nothing is stored.
    TeamProfile edited = *TeamsService::loadActive();
    TeamPlayer added;
    added.id = QStringLiteral("p-2");
    added.firstName = QStringLiteral("Bruno");
    added.number = 4;
    edited.players.push_back(added);
    EXPECT_EQ(TeamsService::save(edited), WriteResult::refused);
    EXPECT_EQ(TeamsService::loadActive()->players.size(), 1u);
    EXPECT_FALSE(TeamsService::create(QStringLiteral("New here")));
    EXPECT_EQ(TeamsService::loadAll().size(), 1);
    Match match = DatabaseManager::getAllMatches().front();
    match.opponentName = QStringLiteral("Orsi");
    EXPECT_EQ(DatabaseManager::saveMatch(match), WriteResult::refused);
    EXPECT_EQ(DatabaseManager::getAllMatches().front().opponentName, QStringLiteral("Lupi"));

    // No proposal decision: neither the local write nor the decision is made.
    const QString refusal = AppLocale::texts().mainOtherDeviceBanner();
    const CollabResult<ApplyOutcome> applied = ProposalApplier::apply(made.value(), kLocalTeam);
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.message(), refusal);
    EXPECT_EQ(TeamsService::loadActive()->players.front().number, 7);
    // Rejecting changes no local data, yet it is refused like accepting, because either would
    // close the proposal on the server.
    for (const ProposalStatus decision : { ProposalStatus::accepted, ProposalStatus::rejected }) {
        const CollabResult<TeamProposal> decided = wait<TeamProposal>(
            [&](auto done) { TeamProposalService().decide(made.value().id, decision, std::nullopt, done); });
        ASSERT_FALSE(decided);
        EXPECT_EQ(decided.message(), refusal);
    }

    // No publication, by any path.
    const CollabResult<CollabDone> republished
        = wait<CollabDone>([&](auto done) { ProposalApplier::republish(kLocalTeam, team, done); });
    ASSERT_FALSE(republished);
    EXPECT_EQ(republished.message(), refusal);
    SharedTeamSync::markDirty();
    bool passEnded = false;
    SharedTeamSync::publishPending([&passEnded] { passEnded = true; });
    // No wait here: without the account the pass has nothing to send and must end before
    // publishPending() returns.
    ASSERT_TRUE(passEnded);
    EXPECT_TRUE(SharedTeamSync::dirty()) << "the publication waits for the account to come back";

    // No backup upload, asked or automatic.
    uploaded.reset();
    CloudSyncService::pushSnapshot([&uploaded](CloudSyncAnswer<bool> answer) { uploaded = answer; });
    ASSERT_TRUE(uitest::waitUntil([&] { return uploaded.has_value(); }, 20000ms));
    ASSERT_FALSE(uploaded->ok());
    EXPECT_EQ(uploaded->failure->kind, CloudSyncFailure::Kind::otherDevice);
    std::optional<AutoSyncOutcome> pass;
    CloudSyncService::autoSync(true, [&pass](AutoSyncOutcome outcome) { pass = outcome; });
    ASSERT_TRUE(uitest::waitUntil([&] { return pass.has_value(); }, 20000ms));
    EXPECT_EQ(*pass, AutoSyncOutcome::nothing);
    EXPECT_EQ(cloud_->sql("select updated_at from public.user_backups where user_id = $1::uuid", { userId.toUtf8() }), backupStamp);

    // The followers keep the newer device's data, and the proposal is still to decide.
    EXPECT_EQ(cloud_->sql("select updated_at from public.team_shared_data where team_id = $1::uuid", { team.toUtf8() }),
        newerStamp.toUtf8());
    // Eleven is the tablet's number. A 7 would mean that this device had published its own data, a
    // 9 that the proposal had been applied.
    EXPECT_EQ(firstSharedPlayer(sharedDocument(*follower_->client, team)).value(QStringLiteral("number")).toInt(), 11);
    const CollabResult<QList<TeamProposal>> pending = wait<QList<TeamProposal>>(
        [&](auto done) { TeamProposalService(*follower_->client).load(team, done); });
    ASSERT_TRUE(pending);
    ASSERT_EQ(pending.value().size(), 1);
    // Still pending on the server, so neither of the two refused decisions reached it.
    EXPECT_EQ(pending.value().first().status, ProposalStatus::pending);

    // Taking the account back makes the device writable again.
    started = false;
    SessionService::start([&started] { started = true; });
    ASSERT_TRUE(uitest::waitUntil([&] { return started && SessionService::isActive(); }, 20000ms));
    EXPECT_FALSE(ReadOnlyMode::active());
    // The very profile that was refused above is now stored, which shows that only the lost
    // account stood in its way.
    EXPECT_EQ(TeamsService::save(edited), WriteResult::saved);
}

} // namespace
