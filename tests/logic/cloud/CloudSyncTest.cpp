// The whole-data backup sync against the local cloud, with two devices of one account:
// each device has its own match file, preferences, cloud session and clock, and the
// case switches between them as a coach switches laptops.
#include "logic/cloud/CloudSync.h"

#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/backup/BackupService.h"
#include "logic/backup/DocumentSignature.h"
#include "logic/cloud/SessionService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/TeamDataService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/UnreadableKeeper.h"
#include "platform/AppPaths.h"
#include "platform/PreferenceStore.h"
#include "platform/cloud/BackendClient.h"
#include "support/LocalCloud.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDir>

using namespace std::chrono_literals;

namespace {

constexpr auto kPassword = "correct horse";

struct Device {
    QString name;
    qint64 clockOffsetMicros = 0; // this laptop's clock, against the real time
};

class CloudSyncTest : public LocalCloudSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        if (!cloud_)
            GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
        clock().setMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
        email_ = QStringLiteral("sync.%1@example.org").arg(++serial_);
        CloudSyncService::resetForTests();
    }

    void TearDown() override
    {
        CloudSyncService::resetForTests();
        PersistenceHealth::resetForTests();
        VkTest::TearDown();
    }

    // Makes `device` the one this process acts as: its files, its session, its clock.
    void become(const Device& device)
    {
        DatabaseManager::close();
        const QString root = tempPath(device.name);
        QDir().mkpath(root + QStringLiteral("/data"));
        AppPaths::setDataDirOverride(root + QStringLiteral("/data"));
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(root + QStringLiteral("/prefs.json")));
        SessionService::resetForTests();
        CloudSyncService::resetForTests();
        BackendClient::install(nullptr);
        ASSERT_EQ(BackendClient::start(cloud_->settings(), root + QStringLiteral("/session.json")), std::nullopt);
        ASSERT_TRUE(DatabaseManager::init());
        clock().setMicros(QDateTime::currentMSecsSinceEpoch() * 1000 + device.clockOffsetMicros);
    }

    void signUp(const QString& email)
    {
        bool done = false;
        BackendClient::current().signUp(email, QString::fromLatin1(kPassword), {}, {},
                                        [&done](CloudResult<CloudUser> r) { done = r.ok(); });
        ASSERT_TRUE(uitest::waitUntil([&] { return done; }, 20000ms));
    }

    // `device` makes the account and sends its one team, "Seniors", to the cloud.
    void firstDeviceSendsSeniors(const Device& device)
    {
        become(device);
        signUp(email_);
        addTeam(QStringLiteral("Seniors"));
        ASSERT_EQ(pass(), AutoSyncOutcome::pushed);
    }

    void signIn(const QString& email)
    {
        bool done = false;
        BackendClient::current().signIn(email, QString::fromLatin1(kPassword),
                                        [&done](CloudResult<CloudUser> r) { done = r.ok(); });
        ASSERT_TRUE(uitest::waitUntil([&] { return done; }, 20000ms));
    }

    AutoSyncOutcome pass(bool allowPull = true)
    {
        return pass([allowPull] { return allowPull; });
    }

    // A pass whose permission to pull is asked as it goes; `started` runs as soon as
    // the pass is under way, before the cloud has answered.
    AutoSyncOutcome pass(CloudSyncService::PullGate mayPull, const std::function<void()>& started = {})
    {
        std::optional<AutoSyncOutcome> outcome;
        CloudSyncService::autoSync(std::move(mayPull), [&outcome](AutoSyncOutcome o) { outcome = o; });
        if (started)
            started();
        EXPECT_TRUE(uitest::waitUntil([&] { return outcome.has_value(); }, 30000ms));
        return outcome.value_or(AutoSyncOutcome::error);
    }

    QString rowTime()
    {
        return QString::fromUtf8(cloud_->sql("select updated_at from public.user_backups b join auth.users u"
                                             " on u.id = b.user_id where u.email = $1",
                                             {email_.toUtf8()}));
    }

    static QString addTeam(const QString& name)
    {
        const auto team = TeamsService::create(name);
        EXPECT_TRUE(team.has_value());
        return team ? team->id : QString();
    }

    static void addSheet(const QString& id, const QString& title, const QString& teamId)
    {
        TrainingSheet sheet;
        sheet.id = id;
        sheet.title = title;
        sheet.teamId = teamId;
        EXPECT_EQ(TrainingSheetService::addOrUpdateSheet(sheet), WriteResult::saved);
    }

    static QStringList sheetTitles()
    {
        QStringList titles;
        for (const TrainingSheet& sheet : TrainingSheetService::loadSheets())
            titles << sheet.title;
        titles.sort();
        return titles;
    }

    static QStringList teamNames()
    {
        QStringList names;
        for (const TeamProfile& team : TeamsService::loadAll())
            names << team.teamName;
        names.sort();
        return names;
    }

    static inline int serial_ = 0;
    QString email_;
};

// One account on two laptops; the second laptop's clock is five minutes behind, so
// its uploads carry older times than the first one's baseline.
TEST_F(CloudSyncTest, EachPassDecidesFromTheBaselineAndTheCloudTime)
{
    const Device a{QStringLiteral("a"), 0};
    const Device b{QStringLiteral("b"), -300LL * 1000 * 1000};
    become(b);
    signUp(email_);
    become(a);
    signIn(email_);

    struct Step {
        const char* what;
        const Device* on;
        std::function<void()> before;
        bool allowPull;
        AutoSyncOutcome expected;
    };
    QString teamId;
    const std::vector<Step> steps = {
        {"empty data and no cloud copy: nothing is uploaded", &a, [] {}, true, AutoSyncOutcome::nothing},
        {"data and no cloud copy: uploaded", &a, [&] { teamId = addTeam(QStringLiteral("Under 16")); }, true,
         AutoSyncOutcome::pushed},
        {"no change on either side", &a, [] {}, true, AutoSyncOutcome::nothing},
        {"a local change over an unchanged copy", &a, [&] { addSheet(QStringLiteral("s1"), QStringLiteral("Serve"), teamId); },
         true, AutoSyncOutcome::pushed},
        {"a fresh laptop pulls the account's data", &b, [] {}, true, AutoSyncOutcome::pulled},
        {"the late clock's change goes up", &b, [&] { addSheet(QStringLiteral("s2"), QStringLiteral("Block"), teamId); },
         true, AutoSyncOutcome::pushed},
        {"an older cloud time still counts as newer: not while pulls wait", &a, [] {}, false, AutoSyncOutcome::nothing},
        {"an older cloud time still counts as newer", &a, [] {}, true, AutoSyncOutcome::pulled},
        {"one laptop's change goes up", &b, [&] { addSheet(QStringLiteral("s4"), QStringLiteral("Set"), teamId); }, true,
         AutoSyncOutcome::pushed},
        {"changes on both sides are a question", &a, [&] { addSheet(QStringLiteral("s3"), QStringLiteral("Dig"), teamId); },
         true, AutoSyncOutcome::conflict},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        become(*step.on);
        step.before();
        EXPECT_EQ(pass(step.allowPull), step.expected);
    }
    become(a);
    EXPECT_EQ(sheetTitles(), (QStringList{QStringLiteral("Block"), QStringLiteral("Dig"), QStringLiteral("Serve")}));
    EXPECT_EQ(Preferences::store().getString(QStringLiteral("cloud_sync_owner_v1")), CloudSyncService::currentUser()->id);
}

TEST_F(CloudSyncTest, NothingGoesUpWhenTheCloudCannotBeReadOrTheLocalDataWereReadInPart)
{
    const Device a{QStringLiteral("a"), 0};
    firstDeviceSendsSeniors(a);
    const QString written = rowTime();
    addTeam(QStringLiteral("Juniors"));

    // A store read in part blocks the pass and the explicit upload alike.
    const QString teams = UnreadableKeeper::storedText(Preferences::store(), QStringLiteral("teams_v1")).value_or(QString());
    ASSERT_TRUE(teams.endsWith(u']'));
    ASSERT_TRUE(Preferences::store().setString(QStringLiteral("teams_v1"), teams.chopped(1) + QStringLiteral(",{\"id\":7}]")));
    EXPECT_EQ(pass(), AutoSyncOutcome::error);
    std::optional<CloudSyncAnswer<bool>> pushed;
    CloudSyncService::pushSnapshot([&pushed](CloudSyncAnswer<bool> answer) { pushed = answer; });
    ASSERT_TRUE(uitest::waitUntil([&] { return pushed.has_value(); }, 20000ms));
    ASSERT_TRUE(pushed->failure.has_value());
    EXPECT_EQ(pushed->failure->kind, CloudSyncFailure::Kind::localReadFailed);
    ASSERT_TRUE(Preferences::store().setString(QStringLiteral("teams_v1"), teams));

    // A cloud that does not answer is not a missing cloud copy.
    cloud_->stopGateway();
    EXPECT_EQ(pass(), AutoSyncOutcome::error);
    // (The page that asked words a connection problem itself.)
    EXPECT_EQ(CloudSyncService::takeLastProblem(), std::nullopt);
    QString error;
    ASSERT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();
    EXPECT_EQ(rowTime(), written);

    // An unreadable cloud time cannot be compared: the user is asked.
    cloud_->sql("update public.user_backups b set updated_at = '2025-02-30T99:99' from auth.users u"
                " where u.id = b.user_id and u.email = $1",
                {email_.toUtf8()});
    EXPECT_EQ(pass(), AutoSyncOutcome::conflict);
}

// The sign-in ended at the server (signed out everywhere) while this device was away: the pass
// that finds it out says that signing in is needed, not that the connection failed, and changes
// nothing on either side.
TEST_F(CloudSyncTest, ASignInTheServerNoLongerRenewsIsNamedAsSuch)
{
    const Device a{QStringLiteral("a"), 0};
    firstDeviceSendsSeniors(a);
    const QString written = rowTime();
    addTeam(QStringLiteral("Juniors"));
    cloud_->sql("update gateway.sessions s set revoked = true from auth.users u where u.id = s.user_id and u.email = $1",
                {email_.toUtf8()});
    clock().advanceSeconds(2 * 3600);
    EXPECT_EQ(pass(), AutoSyncOutcome::error);
    EXPECT_EQ(CloudSyncService::takeLastProblem(), AppLocale::texts().acctSyncLoginRequired());
    EXPECT_FALSE(CloudSyncService::currentUser().has_value());
    EXPECT_EQ(rowTime(), written);
    EXPECT_EQ(TeamsService::loadAll().size(), 2);
}

// A download the server refuses fails the pass with the server's word, where it used to
// leave the page to guess at the connection; nothing here changes.
TEST_F(CloudSyncTest, ARefusedDownloadIsNamedAndChangesNothing)
{
    const Device a{QStringLiteral("a"), 0};
    firstDeviceSendsSeniors(a);
    // Newer than this device's last sync, with nothing changed here: the pass pulls it.
    cloud_->sql("update public.user_backups b set updated_at = '2031-01-01T10:00:00.000Z' from auth.users u"
                " where u.id = b.user_id and u.email = $1",
                {email_.toUtf8()});
    // Between the pass's look at the row and its download, the copy can no longer be read.
    CloudSyncService::holdPassesForTests([this](std::function<void()> decide) {
        cloud_->sql("alter table public.user_backups rename column data to data_moved");
        decide();
    });
    const AutoSyncOutcome outcome = pass();
    cloud_->sql("alter table public.user_backups rename column data_moved to data");
    EXPECT_EQ(outcome, AutoSyncOutcome::error);
    const std::optional<QString> problem = CloudSyncService::takeLastProblem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(*problem, AppLocale::texts().acctDownloadFailedCheckConnection());
    EXPECT_EQ(teamNames(), QStringList{QStringLiteral("Seniors")});
}

TEST_F(CloudSyncTest, DeletedDataAreNotBroughtBackBehindTheUsersBack)
{
    const Device a{QStringLiteral("a"), 0};
    firstDeviceSendsSeniors(a);

    // Everything deleted here: the next pass asks instead of pulling it all back.
    for (const TeamProfile& team : TeamsService::loadAll())
        ASSERT_EQ(TeamDataService::deleteTeamAndData(team.id, false), WriteResult::saved);
    EXPECT_EQ(pass(), AutoSyncOutcome::deletedHere);
    EXPECT_TRUE(teamNames().isEmpty());

    // Data of another account on this laptop stop the pass before the cloud is asked.
    addTeam(QStringLiteral("Neighbours"));
    Preferences::store().setString(QStringLiteral("cloud_sync_owner_v1"), QStringLiteral("someone-else"));
    EXPECT_EQ(pass(), AutoSyncOutcome::otherAccount);
}

// A cloud copy emptied on one laptop removes nothing on another by itself: whether the other
// changed its data since or not, its pass asks, and only the answer empties it.
TEST_F(CloudSyncTest, ACopyEmptiedOnAnotherLaptopIsAskedAboutBeforeAnythingGoes)
{
    const Device a{QStringLiteral("a"), 0};
    const Device b{QStringLiteral("b"), 0};
    firstDeviceSendsSeniors(a);
    become(b);
    signIn(email_);
    ASSERT_EQ(pass(), AutoSyncOutcome::pulled);

    // A deletes everything and empties the cloud copy.
    become(a);
    for (const TeamProfile& team : TeamsService::loadAll())
        ASSERT_EQ(TeamDataService::deleteTeamAndData(team.id, false), WriteResult::saved);
    ASSERT_EQ(pass(), AutoSyncOutcome::deletedHere);
    std::optional<CloudSyncAnswer<bool>> emptied;
    CloudSyncService::pushSnapshot([&emptied](CloudSyncAnswer<bool> answer) { emptied = answer; });
    ASSERT_TRUE(uitest::waitUntil([&] { return emptied.has_value(); }, 20000ms));
    ASSERT_TRUE(emptied->ok());

    // B, unchanged since its pull, and then changed: asked both times, nothing removed.
    become(b);
    EXPECT_EQ(pass(), AutoSyncOutcome::emptiedElsewhere);
    EXPECT_EQ(teamNames(), QStringList{QStringLiteral("Seniors")});
    addTeam(QStringLiteral("Juniors"));
    EXPECT_EQ(pass(), AutoSyncOutcome::emptiedElsewhere);
    EXPECT_EQ(teamNames(), (QStringList{QStringLiteral("Juniors"), QStringLiteral("Seniors")}));
    // The answer "empty this device too" takes the copy in as the truth.
    std::optional<CloudSyncAnswer<BackupResult>> taken;
    CloudSyncService::pullSnapshot(true, [&taken](CloudSyncAnswer<BackupResult> answer) { taken = answer; });
    ASSERT_TRUE(uitest::waitUntil([&] { return taken.has_value(); }, 20000ms));
    ASSERT_TRUE(taken->ok());
    EXPECT_TRUE(teamNames().isEmpty());
    EXPECT_EQ(pass(), AutoSyncOutcome::nothing);
}

// Edit on one laptop, delete on the other, sync both ways: both end with the same data
// and nothing deleted comes back.
TEST_F(CloudSyncTest, TwoLaptopsEndTheDayWithOneSetOfData)
{
    const Device a{QStringLiteral("a"), 0};
    const Device b{QStringLiteral("b"), 0};
    become(a);
    signUp(email_);
    const QString seniors = addTeam(QStringLiteral("Seniors"));
    const QString juniors = addTeam(QStringLiteral("Juniors"));
    addSheet(QStringLiteral("s1"), QStringLiteral("Serve"), seniors);
    addSheet(QStringLiteral("s2"), QStringLiteral("Block"), seniors);
    ASSERT_EQ(pass(), AutoSyncOutcome::pushed);

    become(b);
    signIn(email_);
    ASSERT_EQ(pass(), AutoSyncOutcome::pulled);
    ASSERT_EQ(sheetTitles(), (QStringList{QStringLiteral("Block"), QStringLiteral("Serve")}));

    become(a);
    addSheet(QStringLiteral("s1"), QStringLiteral("Serve and receive"), seniors);
    ASSERT_EQ(pass(), AutoSyncOutcome::pushed);

    become(b);
    ASSERT_EQ(pass(), AutoSyncOutcome::pulled);
    ASSERT_EQ(TrainingSheetService::deleteSheet(QStringLiteral("s2")), WriteResult::saved);
    ASSERT_EQ(TeamDataService::deleteTeamAndData(juniors, false), WriteResult::saved);
    ASSERT_EQ(pass(), AutoSyncOutcome::pushed);

    become(a);
    ASSERT_EQ(pass(), AutoSyncOutcome::pulled);
    addTeam(QStringLiteral("Minis"));
    ASSERT_EQ(pass(), AutoSyncOutcome::pushed);

    become(b);
    ASSERT_EQ(pass(), AutoSyncOutcome::pulled);
    const QString docB = DocumentSignature::of(BackupService::buildPayload());
    const QStringList sheetsB = sheetTitles();
    const QStringList teamsB = teamNames();
    become(a);
    EXPECT_EQ(pass(), AutoSyncOutcome::nothing);
    EXPECT_EQ(sheetTitles(), QStringList{QStringLiteral("Serve and receive")});
    EXPECT_EQ(teamNames(), (QStringList{QStringLiteral("Minis"), QStringLiteral("Seniors")}));
    EXPECT_EQ(sheetsB, sheetTitles());
    EXPECT_EQ(teamsB, teamNames());
    EXPECT_EQ(docB, DocumentSignature::of(BackupService::buildPayload()));
}

// The pass started on the archive; the user opened a page over it before the newer copy
// was in hand. Whenever that happens, the data under the page stay as they are.
TEST_F(CloudSyncTest, APassTakesInTheCloudCopyOnlyIfItMayStillWhenTheCopyArrives)
{
    const Device a{QStringLiteral("a"), 0};
    const Device b{QStringLiteral("b"), 0};
    firstDeviceSendsSeniors(a);
    become(b);
    signIn(email_);

    bool onArchive = true;
    EXPECT_EQ(pass([&] { return onArchive; }, [&] { onArchive = false; }), AutoSyncOutcome::nothing);
    EXPECT_TRUE(teamNames().isEmpty());

    // Still there when the newer copy is found, gone when it arrives.
    int asked = 0;
    EXPECT_EQ(pass([&] { return ++asked == 1; }), AutoSyncOutcome::nothing);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(teamNames().isEmpty());

    EXPECT_EQ(pass(), AutoSyncOutcome::pulled);
    EXPECT_EQ(teamNames(), QStringList{QStringLiteral("Seniors")});
}

TEST_F(CloudSyncTest, UsingTheAccountsDataDownloadsBeforeAnythingIsRemoved)
{
    // The account's copy, uploaded from another laptop.
    const Device other{QStringLiteral("other"), 0};
    become(other);
    signUp(email_);
    addTeam(QStringLiteral("Account team"));
    ASSERT_EQ(pass(), AutoSyncOutcome::pushed);

    // This laptop holds a neighbour's data and signs in to the account.
    const Device here{QStringLiteral("here"), 0};
    become(here);
    addTeam(QStringLiteral("Neighbour team"));
    Preferences::store().setString(QStringLiteral("cloud_sync_owner_v1"), QStringLiteral("neighbour"));
    signIn(email_);
    ASSERT_EQ(pass(), AutoSyncOutcome::otherAccount);

    auto use = [] {
        std::optional<CloudSyncAnswer<BackupResult>> answer;
        CloudSyncService::useAccountDataInstead([&answer](CloudSyncAnswer<BackupResult> a) { answer = a; });
        EXPECT_TRUE(uitest::waitUntil([&] { return answer.has_value(); }, 30000ms));
        return answer.value_or(CloudSyncAnswer<BackupResult>{});
    };
    cloud_->stopGateway();
    const CloudSyncAnswer<BackupResult> offline = use();
    ASSERT_TRUE(offline.failure.has_value());
    EXPECT_EQ(offline.failure->kind, CloudSyncFailure::Kind::transport);
    EXPECT_EQ(teamNames(), QStringList{QStringLiteral("Neighbour team")});
    QString error;
    ASSERT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();

    const CloudSyncAnswer<BackupResult> used = use();
    ASSERT_TRUE(used.ok()) << used.failure->message.toStdString();
    EXPECT_EQ(teamNames(), QStringList{QStringLiteral("Account team")});
    EXPECT_EQ(CloudSyncService::localDataOwner(), CloudSyncService::currentUser()->id);
    EXPECT_EQ(pass(), AutoSyncOutcome::nothing);
}

// A server whose answer breaks off in the middle of the cloud copy.
TEST_F(CloudSyncTest, ADownloadBrokenOffHalfWayLeavesTheLocalDataAlone)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    const QByteArray whole = R"([{"data":{"version":8,"teams":[{"id":"t1","teamName":"Cloud"}]},"updated_at":"2025-11-14T20:00:00.000Z"}])";
    server.answer(200, whole.left(whole.size() / 2));
    CloudSettings settings;
    settings.url = server.url(QString());
    settings.key = QString::fromLatin1(LocalCloud::kApiKey);
    CloudSession session;
    session.accessToken = QStringLiteral("access");
    session.refreshToken = QStringLiteral("refresh");
    session.expiresAt = Clock::nowMicros() / 1000000 + 3600;
    session.user.id = QStringLiteral("00000000-0000-0000-0000-000000000001");
    session.user.email = QStringLiteral("coach@example.org");
    const QString sessionFile = tempPath(QStringLiteral("session.json"));
    ASSERT_TRUE(SessionFile(sessionFile).save(session, settings.base()));
    ASSERT_EQ(BackendClient::start(settings, sessionFile), std::nullopt);
    ASSERT_TRUE(BackendClient::current().signedInUser().has_value());
    ASSERT_TRUE(DatabaseManager::init());
    addTeam(QStringLiteral("Mine"));

    std::optional<CloudSyncAnswer<BackupResult>> answer;
    CloudSyncService::useAccountDataInstead([&answer](CloudSyncAnswer<BackupResult> a) { answer = a; });
    ASSERT_TRUE(uitest::waitUntil([&] { return answer.has_value(); }, 30000ms));
    EXPECT_FALSE(answer->ok());
    EXPECT_GE(server.requests(), 1);
    EXPECT_EQ(teamNames(), QStringList{QStringLiteral("Mine")});
    EXPECT_FALSE(CloudSyncService::localDataOwner().has_value());
}

class CloudSyncRulesTest : public VkTest {};

TEST_F(CloudSyncRulesTest, SignatureAndFriendlyErrors)
{
    // The signature of the same document is stable and tells documents apart.
    const Json one = Json::parse(R"({"version":8,"teams":[{"id":"t1"}]})");
    const Json two = Json::parse(R"({"version":8,"teams":[{"id":"t2"}]})");
    EXPECT_EQ(DocumentSignature::of(one), DocumentSignature::of(Json::parse(json::dump(one).toStdString())));
    EXPECT_NE(DocumentSignature::of(one), DocumentSignature::of(two));

    struct Case {
        const char* message;
        QString expected;
    };
    const AppLocalizations& t = AppLocale::texts();
    const std::vector<Case> cases = {
        {"relation \"public.user_backups\" does not exist", t.acctSyncErrTableMissing()},
        {"Permission denied for table user_backups", t.acctSyncErrPermissionDenied()},
        {"new row violates row-level security policy", t.acctSyncErrRls()},
        {"disk full", t.acctSyncErrGeneric(QStringLiteral("disk full"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloudSyncService::friendlyError(CloudError::server(400, {}, QString::fromUtf8(c.message))), c.expected)
            << c.message;

    struct Emptiness {
        const char* document;
        bool empty;
    };
    for (const Emptiness& e : std::vector<Emptiness>{{R"({"version":8,"appSettings":{}})", true},
                                                     {R"({"version":8,"matches":[],"schedule":[]})", true},
                                                     {R"({"version":8,"teams":[]})", false},
                                                     {R"({"version":8,"matches":[{}]})", false}})
        EXPECT_EQ(CloudSyncService::isLocalEmpty(Json::parse(e.document)), e.empty) << e.document;
}

} // namespace
