// Chat, proposals and the team context against the local cloud: the owner's device
// is the process's client, a follower's device a second client.
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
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

using namespace std::chrono_literals;
using collabtest::await;

namespace {

const QString kLocalTeam = QStringLiteral("team-local-1");

class CollabCloudTest : public LocalCloudSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        if (!cloud_)
            GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
        clock().setMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
        TeamContextService::forgetOwned();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_EQ(BackendClient::start(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("owner.json"))),
            std::nullopt);
        const int n = ++serial_;
        ASSERT_TRUE(collabtest::signUp(BackendClient::current(), QStringLiteral("owner%1@example.org").arg(n),
            QStringLiteral("coach"), QStringLiteral("Olga")));
        follower_ = std::make_unique<collabtest::SecondDevice>(
            cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("follower.json")));
        ASSERT_TRUE(collabtest::signUp(*follower_->client, QStringLiteral("follower%1@example.org").arg(n),
            QStringLiteral("athlete"), QStringLiteral("Fabio")));

        TeamPlayer player;
        player.id = QStringLiteral("p-1");
        player.firstName = QStringLiteral("Anna");
        player.lastName = QStringLiteral("Neri");
        player.number = 7;
        ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Volley Test"), { player }, kLocalTeam)),
            WriteResult::saved);
        ASSERT_EQ(TeamsService::setActive(kLocalTeam), WriteResult::saved);
        Match m;
        m.uid = QStringLiteral("match-uid-1");
        m.teamId = kLocalTeam;
        m.ourTeamName = QStringLiteral("Volley Test");
        m.opponentName = QStringLiteral("Lupi");
        m.date = DateTime::fromParts(2025, 3, 1, 18, 30);
        m.sets = { MatchSet { 1, 25, 20, std::nullopt }, MatchSet { 2, 25, 21, std::nullopt },
            MatchSet { 3, 25, 18, std::nullopt } };
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    }

    void TearDown() override
    {
        follower_.reset();
        ProposalMarkers::clear();
        TeamContextService::forgetOwned();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    QString share() { return collabtest::shareAndFollow(BackendClient::current(), *follower_->client, kLocalTeam); }

    std::optional<ActiveTeamContext> resolve()
    {
        std::optional<std::optional<ActiveTeamContext>> answer;
        TeamContextService::resolve([&answer](std::optional<ActiveTeamContext> c) { answer = c; });
        EXPECT_TRUE(uitest::waitUntil([&] { return answer.has_value(); }, 20000ms));
        return answer.value_or(std::nullopt);
    }

    int unread(const QString& team)
    {
        std::optional<int> count;
        TeamChatService().unreadCount(team, [&count](int n) { count = n; });
        EXPECT_TRUE(uitest::waitUntil([&] { return count.has_value(); }, 20000ms));
        return count.value_or(-1);
    }

    template <typename T, typename Call>
    CollabResult<T> wait(Call call)
    {
        std::optional<CollabResult<T>> answer;
        call([&answer](CollabResult<T> r) { answer.emplace(std::move(r)); });
        EXPECT_TRUE(uitest::waitUntil([&] { return answer.has_value(); }, 20000ms));
        return answer ? *answer : CollabResult<T>::failure(QStringLiteral("no answer"));
    }

    static inline int serial_ = 0;
    std::unique_ptr<collabtest::SecondDevice> follower_;
};

TEST_F(CollabCloudTest, ChatMessagesTravelAndUnreadFollowsTheNewestMessageSeen)
{
    const QString team = share();
    ASSERT_FALSE(team.isEmpty());
    const TeamChatService owner;
    const TeamChatService follower(*follower_->client);

    int changes = 0;
    const std::unique_ptr<TeamSubscription> live = owner.subscribe(team, [&changes] { ++changes; });
    ASSERT_TRUE(live);
    // Once joined, the listener reads everything once: nothing written before the join travels.
    ASSERT_TRUE(uitest::waitUntil([&] { return changes == 1; }, 20000ms)) << "joining did not call the listener";

    EXPECT_EQ(unread(team), 0);
    const CollabResult<TeamMessage> sent = wait<TeamMessage>([&](auto done) {
        follower.send(team, QStringLiteral("  Ciao a tutti  "), std::nullopt, std::nullopt, done);
    });
    ASSERT_TRUE(sent) << sent.message().toStdString();
    EXPECT_EQ(sent.value().body, QStringLiteral("Ciao a tutti"));
    EXPECT_EQ(sent.value().authorName, QStringLiteral("Fabio Test"));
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
        if (!r)
            EXPECT_EQ(r.message(), AppLocale::texts().chatErrInvalidBody());
    }

    const CollabResult<QList<TeamMessage>> loaded = wait<QList<TeamMessage>>([&](auto done) { owner.load(team, done); });
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded.value().size(), 2);
    EXPECT_EQ(loaded.value().first().body.size(), 2000); // newest first
    EXPECT_EQ(unread(team), 2);
    TeamChatService::markRead(team, loaded.value());
    EXPECT_EQ(unread(team), 0);

    // The owner's own messages never count; the follower's next one does.
    ASSERT_TRUE(wait<TeamMessage>([&](auto done) { owner.send(team, QStringLiteral("Benvenuto"), std::nullopt, std::nullopt, done); }));
    EXPECT_EQ(unread(team), 0);
    ASSERT_TRUE(wait<TeamMessage>([&](auto done) { follower.send(team, QStringLiteral("Grazie"), std::nullopt, std::nullopt, done); }));
    EXPECT_EQ(unread(team), 1);

    // A member deletes his own message only.
    const QString ownersMessage = wait<QList<TeamMessage>>([&](auto done) { owner.load(team, done); }).value().at(1).id;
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
    RealtimeChannel* channel = BackendClient::current().realtime().channel(live->channelName());

    // The gateway restarts; the follower writes while the owner's connection waits for its next try.
    QString error;
    ASSERT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();
    ASSERT_TRUE(uitest::waitUntil([&] { return channel->state() != RealtimeChannel::State::joined; }, 20000ms));
    ASSERT_TRUE(wait<TeamMessage>([&](auto done) {
        TeamChatService(*follower_->client).send(team, QStringLiteral("Mentre eri via"), std::nullopt, std::nullopt, done);
    }));
    EXPECT_EQ(changes, 1);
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

    const ProposalTarget target { ProposalType::setScore, kLocalTeam, QStringLiteral("match-uid-1"), 2,
        QStringLiteral("opponentScore") };
    const TeamProposalService followerSide(*follower_->client);
    const CollabResult<TeamProposal> made = wait<TeamProposal>([&](auto done) {
        followerSide.propose(21, QStringLiteral("Set 2 · opponent points"), QStringLiteral("era 23"), 23, target, team, done);
    });
    ASSERT_TRUE(made) << made.message().toStdString();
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
    ASSERT_EQ(chat.value().size(), 1);
    EXPECT_TRUE(chat.value().first().isProposal());
    EXPECT_EQ(chat.value().first().proposalId, made.value().id);
    ProposalMarkers::refresh();
    ASSERT_TRUE(uitest::waitUntil([] { return ProposalMarkers::entities().contains(QStringLiteral("match-uid-1")); }, 20000ms));

    const TeamProposalService ownerSide;
    const CollabResult<QList<TeamProposal>> proposals = wait<QList<TeamProposal>>([&](auto done) { ownerSide.load(team, done); });
    ASSERT_TRUE(proposals);
    ASSERT_EQ(proposals.value().size(), 1);
    const TeamProposal& proposal = proposals.value().first();
    EXPECT_EQ(ProposalApplier::check(proposal, kLocalTeam).outcome, ApplyOutcome::ready);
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
    EXPECT_FALSE(resolve());
    clock().advanceMicros(TeamContextService::kNotSharedMicros);
    const std::optional<ActiveTeamContext> owner = resolve();
    ASSERT_TRUE(owner);
    EXPECT_EQ(*owner, (ActiveTeamContext { team, kLocalTeam, QStringLiteral("Volley Test"), true, false }));

    // The follower's copy, with an athlete profile: a context without ownership.
    GuestTeam copy;
    copy.teamId = QStringLiteral("copy-1");
    copy.ownerId = BackendClient::current().sessionUser()->id;
    copy.onlineTeamId = team;
    copy.name = QStringLiteral("Copia");
    ASSERT_EQ(GuestTeamsService::add(copy), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Copia"), {}, copy.teamId)), WriteResult::saved);
    ASSERT_EQ(TeamsService::setActive(copy.teamId), WriteResult::saved);
    collabtest::ProcessAccount account;
    account.actAs(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("follower.json")));
    EXPECT_EQ(resolve(), (ActiveTeamContext { team, copy.teamId, QStringLiteral("Copia"), false, false }));
    copy.onlineTeamId.clear();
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

} // namespace
