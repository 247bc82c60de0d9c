// The administrator's access to other users' teams: the upload's merge and the list on
// fixtures, and against the real local cloud the load, edit, upload and discard of an
// administered copy as an administrator, the same requests refused for anybody else,
// the choice between backup and publication, and the refresher's part.
#include "logic/cloud/AdminService.h"

#include "CloudPeople.h"
#include "l10n/AppLocale.h"
#include "logic/cloud/ForeignTeamLoader.h"
#include "logic/cloud/SharedTeamPublisher.h"
#include "logic/cloud/SharedTeamService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"
#include "support/StoredItems.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace cloudtest;
using namespace std::chrono_literals;

namespace {

// Built through ScheduleEvent::toJson, so the fixture has the fields the application itself
// writes. The date is the same for every event, because only id, team and title matter to these
// tests.
Json event(const char* id, const char* teamId, const char* title)
{
    ScheduleEvent e;
    e.id = QString::fromUtf8(id);
    e.date = DateTime::fromParts(2026, 2, 10);
    e.teamId = QString::fromUtf8(teamId);
    e.title = QString::fromUtf8(title);
    return e.toJson();
}

// An owner's whole-data document: two teams with players and staff, their events and
// settings of his own.
Json ownerDoc(const char* tigersName = "Tigers")
{
    // The name is spliced into the JSON text without escaping, so a caller must pass one without
    // quotes or backslashes. The order of the teams matters: Tigers come first and Lions second,
    // and tests address the second by index.
    Json doc = Json::parse(std::string(R"({"version": 8, "matches": [], "schedule": [], "teams": [)")
                           + R"({"id": "t-tig", "teamName": ")" + tigersName + R"(", "label": "U18", "colour": "orange",)"
                           + R"("players": [)"
                           + R"({"id": "p1", "firstName": "Anna", "lastName": "Rossi", "number": 7, "roles": ["Palleggiatore"],)"
                           + R"("note": "ankle", "medCertB64": "JVBERi0=", "medCertExpiry": "2026-09-01", "kitSize": "M"},)"
                           + R"({"id": "p2", "firstName": "Bea", "lastName": "Neri", "number": 9, "roles": []}],)"
                           + R"("staff": [{"id": "s1", "firstName": "Carlo", "lastName": "Blu", "role": "Allenatore"}],)"
                           + R"("captainId": "p1"},)"
                           + R"({"id": "t-lio", "teamName": "Lions", "players": []}],)"
                           + R"("activeTeamId": "t-lio", "appSettings": {"lang": "it"}})");
    doc["schedule"].push_back(event("ev-tig", "t-tig", "Tigers training"));
    doc["schedule"].push_back(event("ev-lio", "t-lio", "Lions training"));
    return doc;
}

// Returns a pointer into the given list, valid only while that list lives and is not changed, or
// nullptr when nothing matches.
const Json* findById(const Json& list, const char* id)
{
    for (const Json& item : list) {
        // An item without an id yields a null value, which equals no string, so it is passed over
        // instead of raising an error.
        if (item.is_object() && item.value("id", Json()) == Json(id))
            return &item;
    }
    return nullptr;
}

QStringList idsOf(const Json& list)
{
    QStringList ids;
    // A missing id appears as "?", so an item that lost its id makes the comparison fail visibly.
    for (const Json& item : list)
        ids << QString::fromStdString(item.value("id", std::string("?")));
    return ids;
}
} // namespace

// Three rules are told apart by key. What the copy holds wins, so p1's number goes from 7 to 8. A
// key the application knows but the copy lacks is removed, like the label. A key the application
// does not know survives from the owner's document, like colour.
TEST(AdminMergeTest, TheCopyDecidesWhatTheApplicationKeepsAndUnknownKeysStay)
{
    // The copy as the local stores give it: label and captain cleared, staff emptied,
    // p1's note and certificate removed, p2 deleted, p3 added, the event replaced.
    const Json local = Json::parse(R"({
      "teams": [{"id": "t-tig", "teamName": "Tigers A", "players": [
         {"id": "p3", "firstName": "Dora", "lastName": "Gialli", "number": 3, "roles": []},
         {"id": "p1", "firstName": "Anna", "lastName": "Rossi", "number": 8, "roles": ["Palleggiatore"]}]}],
      "matches": [], "trainingSheets": []})");
    // The base copy has no "schedule" key at all. Events are added only to this second version,
    // and the base one is used again below for the malformed document.
    Json withEvent = local;
    withEvent["schedule"] = Json::array({event("ev-new", "t-tig", "New training")});

    const Json merged = AdminService::mergedDocument(ownerDoc(), QStringLiteral("t-tig"), withEvent);
    // The merged team goes to the end of the list: the owner had t-tig first, and it now follows
    // t-lio. The index 1 used next depends on this.
    EXPECT_EQ(idsOf(merged["teams"]), (QStringList{QStringLiteral("t-lio"), QStringLiteral("t-tig")}));
    const Json& team = merged["teams"][1];
    EXPECT_EQ(team["teamName"], "Tigers A");
    EXPECT_EQ(team["colour"], "orange") << "a key the application does not know stays";
    // These keys are in the owner's document but not in the copy, which counts as a deletion made
    // by the administrator and not as missing information.
    for (const char* cleared : {"label", "captainId", "staff"})
        EXPECT_FALSE(team.contains(cleared)) << cleared;
    // The list of players follows the copy in order and content: the new p3 stands first, and p2,
    // absent from the copy, is gone.
    EXPECT_EQ(idsOf(team["players"]), (QStringList{QStringLiteral("p3"), QStringLiteral("p1")}));
    const Json& anna = *findById(team["players"], "p1");
    EXPECT_EQ(anna["number"], 8);
    // Players are matched by id and not by position: p1 is first in the owner's list and second in
    // the copy, and still keeps its own kitSize.
    EXPECT_EQ(anna["kitSize"], "M");
    for (const char* cleared : {"note", "medCertB64", "medCertExpiry"})
        EXPECT_FALSE(anna.contains(cleared)) << cleared;
    // The events of the merged team are exchanged as a whole, so ev-tig disappears and ev-new
    // comes in, while the event of the other team stays and stands first.
    EXPECT_EQ(idsOf(merged["schedule"]), (QStringList{QStringLiteral("ev-lio"), QStringLiteral("ev-new")}));
    // Everything outside the team and its events remains the owner's, including which team is
    // active on his own device.
    EXPECT_EQ(merged["activeTeamId"], "t-lio");
    EXPECT_EQ(merged["appSettings"], ownerDoc()["appSettings"]);
    EXPECT_EQ(merged["version"], 8);

    // A document whose "teams" is not a list ends with the uploaded team alone.
    Json odd = ownerDoc();
    odd["teams"] = "broken";
    EXPECT_EQ(idsOf(AdminService::mergedDocument(odd, QStringLiteral("t-tig"), local)["teams"]),
              QStringList{QStringLiteral("t-tig")});
}

TEST(AdminListTest, OptionsComeOncePerOwnerAndTeamNamedAsFoundAndSorted)
{
    // Both parameters are plain JSON values, so that a row can also carry a wrong type, such as a
    // number for the user or a text for the teams.
    auto row = [](const QJsonValue& user, const QJsonValue& teams) {
        return QJsonObject{{QStringLiteral("user_id"), user}, {QStringLiteral("teams"), teams}};
    };
    auto team = [](const QString& id, const QString& name, const QString& label) {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("teamName"), name}, {QStringLiteral("label"), label}};
    };
    // Of these rows, u-me is the caller and drops out, the numeric user and the text in place of a
    // list give nothing, and u-a's six entries give three options: the second t1, the team without
    // an id and the bare 5 are skipped.
    const QList<QJsonObject> rows{
        row(QStringLiteral("u-me"), QJsonArray{team(QStringLiteral("t-mine"), QStringLiteral("Mine"), {})}),
        row(QStringLiteral("u-a"), QJsonArray{team(QStringLiteral("t1"), QStringLiteral(" zebras "), {}),
                                               team(QStringLiteral("t2"), QStringLiteral("  "), QStringLiteral("Label only")),
                                               team(QStringLiteral("t3"), {}, {}), team(QStringLiteral("t1"), QStringLiteral("Again"), {}),
                                               team({}, QStringLiteral("No id"), {}), QJsonValue(5)}),
        row(QStringLiteral("u-b"), QJsonArray{team(QStringLiteral("t1"), QStringLiteral("Apples"), {})}),
        row(QJsonValue(7), QJsonArray{team(QStringLiteral("t9"), QStringLiteral("Bad row"), {})}),
        row(QStringLiteral("u-c"), QJsonValue(QStringLiteral("not a list"))),
    };
    // The key joins owner and team with a bar, so this online name reaches only u-b's t1. The team
    // of u-a with the same id keeps its own name.
    const QMap<QString, QString> online{{QStringLiteral("u-b|t1"), QStringLiteral("Online apples")}};
    const QMap<QString, QString> owners{{QStringLiteral("u-a"), QStringLiteral("Ada")}};
    const QList<GuestSquadraOption> options =
        AdminService::guestOptionsFromSnapshots(rows, QStringLiteral("u-me"), online, owners, QStringLiteral("Unnamed"));
    // A name is trimmed, so " zebras " becomes "zebras". A blank one gives way to the label, and
    // without a label to the fallback text. The id t1 appears twice because its owners differ, and
    // u-b has no known name, so its owner name stays unset.
    const QList<GuestSquadraOption> expected{
        {QStringLiteral("t2"), QStringLiteral("Label only"), QStringLiteral("u-a"), QStringLiteral("Ada")},
        {QStringLiteral("t1"), QStringLiteral("Online apples"), QStringLiteral("u-b"), std::nullopt},
        {QStringLiteral("t3"), QStringLiteral("Unnamed"), QStringLiteral("u-a"), QStringLiteral("Ada")},
        {QStringLiteral("t1"), QStringLiteral("zebras"), QStringLiteral("u-a"), QStringLiteral("Ada")},
    };
    EXPECT_EQ(options, expected);
}

// A tie goes to the backup, so the publication must be later by at least some amount, here one
// millisecond, to be preferred.
TEST(AdminFetchRuleTest, PublishedDataWinOnlyWhenStrictlyNewerOrAlone)
{
    const auto t0 = DateTime::parse(QStringLiteral("2026-03-01T10:00:00.000Z"));
    const auto t1 = DateTime::parse(QStringLiteral("2026-03-01T10:00:00.001Z"));
    const std::optional<DateTime> none;
    struct Case {
        bool backup;
        std::optional<DateTime> backupAt, publishedAt;
        bool wins;
    };
    // Without a backup the publication wins even if no time is known. With a backup, an unknown
    // backup time loses to a known publication time, while an unknown publication time never wins.
    const Case cases[] = {
        {false, none, none, true}, {true, t0, t0, false}, {true, t0, t1, true},
        {true, t1, t0, false},     {true, none, t0, true}, {true, t0, none, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdminService::publishedWins(c.backup, c.backupAt, c.publishedAt), c.wins)
            << c.backup << ' ' << AdminService::timeText(c.backupAt).toStdString() << ' '
            << AdminService::timeText(c.publishedAt).toStdString();
    // The 1500 are microseconds: they come out as .001500, so digits below the millisecond are not
    // cut off when the time is written as text.
    EXPECT_EQ(AdminService::timeText(DateTime::fromParts(2026, 3, 1, 10, 0, 0, 1500, true)),
              QStringLiteral("2026-03-01T10:00:00.001500Z"));
    // A missing time becomes empty text, which keeps it distinct from every real time.
    EXPECT_EQ(AdminService::timeText(none), QString());
}

namespace {

// Turns a call that answers through a callback into one that returns its result. T has to be
// written out by the caller, since it cannot be deduced from a lambda.
template <typename T>
AdminResult<T> await(std::function<void(AdminCallback<T>)> call)
{
    Answer<AdminResult<T>> a;
    call(a.callback());
    // Without an answer there is no value to dereference, so the timeout is turned into an
    // ordinary error whose text then shows up in the failing comparison.
    if (!a.wait())
        return AdminException{QStringLiteral("no answer"), std::nullopt};
    return *a;
}

// Success is an empty text, so one comparison checks the outcome and prints the actual message
// when it is wrong.
QString problem(const AdminStatus& r)
{
    return r.ok() ? QString() : r.error().message;
}

QByteArray dump(const Json& value)
{
    return json::dump(value).toUtf8();
}

// Each case starts with a freshly opened local database and without a client of its own. People
// sign up on demand through people(), and the last one signed up or acted as is the one the
// services run as.
class AdminServiceTest : public PeopleSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        AppLocale::adopt(QStringLiteral("en"));
        // This state belongs to the process and not to the fixture, so it is reset both before and
        // after a case; otherwise one case could influence the next.
        SharedTeamSync::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
    }
    void TearDown() override
    {
        SharedTeamSync::resetForTests();
        people_.reset();
        // The client must go before the transports are cleared, because it was given a plain
        // pointer to one of them.
        BackendClient::install(nullptr);
        transports_.clear();
        DatabaseManager::close();
        VkTest::TearDown();
    }
    // Acts as that person over a transport the test can watch.
    TimeoutHttpClient& actAsWatched(const Person& p)
    {
        // The transport is owned by the fixture and not by People, which gives the test access to
        // it. The returned reference stays valid when the vector grows, since only the owning
        // pointers move.
        transports_.push_back(std::make_unique<TimeoutHttpClient>());
        // Using the session file from the sign-up lets the new client continue as that person
        // without another login.
        auto client = std::make_unique<BackendClient>(cloud_->settings(), transports_.back().get(), p.sessionFile);
        EXPECT_EQ(client->initialize(), std::nullopt);
        BackendClient::install(std::move(client));
        return *transports_.back();
    }
    void storeBackup(const Person& owner, const Json& document, const QString& at)
    {
        // Written straight into the database so that a test can choose the exact time of the
        // backup. A second call for the same owner replaces both data and time.
        cloud_->sql("insert into public.user_backups (user_id, data, updated_at) values ($1::uuid, $2::jsonb, $3) "
                    "on conflict (user_id) do update set data = excluded.data, updated_at = excluded.updated_at",
                    {owner.id.toUtf8(), dump(document), at.toUtf8()});
    }
    Json backupOf(const Person& owner)
    {
        return Json::parse(cloud_->sql("select data::text from public.user_backups where user_id = $1::uuid",
                                       {owner.id.toUtf8()})
                               .toStdString());
    }
    // The time is returned as the database's text, because the test compares it character for
    // character with the time noted for the copy.
    QString backupTimeOf(const Person& owner)
    {
        return QString::fromUtf8(
            cloud_->sql("select updated_at from public.user_backups where user_id = $1::uuid", {owner.id.toUtf8()}));
    }
    // Saves a team as the user's own, with no guest entry, so that a test can give it an id that
    // collides with somebody else's team.
    static QString ownTeam(const QString& id, const QString& name)
    {
        const TeamProfile team = TeamProfile::make(name, {}, id);
        EXPECT_EQ(TeamsService::save(team), WriteResult::saved);
        return team.id;
    }
    // Made by hand, so a load can be tested without fetching the list first. The owner's name is
    // fixed and fits the tests, where the owner is always Olga.
    static GuestSquadraOption tigersOf(const Person& owner)
    {
        return GuestSquadraOption{QStringLiteral("t-tig"), QStringLiteral("Tigers"), owner.id, QStringLiteral("Olga")};
    }

    std::vector<std::unique_ptr<TimeoutHttpClient>> transports_;
};

// This has to be a macro, because GTEST_SKIP returns from the function it stands in and must
// therefore end the test body itself.
#define NEED_CLOUD()                                                                                                   \
    if (!cloud_)                                                                                                       \
    GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString()

} // namespace

TEST_F(AdminServiceTest, AnAdministratorLoadsEditsUploadsAndDiscardsAndNobodyElseMay)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"));
    const Person admin = people().signUp(QStringLiteral("Ada"));
    const Person other = people().signUp(QStringLiteral("Nico"));
    // The right comes from a row in the admins table. All three people signed up with the same
    // default role, so the sign-up data cannot be what tells them apart.
    people().makeAdmin(admin);
    storeBackup(owner, ownerDoc(), QStringLiteral("2026-03-01T10:00:00.000Z"));
    // This own team deliberately has the id of the owner's Lions, which sets up the collision
    // further down. It is made active so that a later switch to t-tig can be seen.
    const QString mine = ownTeam(QStringLiteral("t-lio"), QStringLiteral("Mine"));
    ASSERT_EQ(TeamsService::setActive(mine), WriteResult::saved);

    // Anybody else is refused before anything is read or written.
    people().actAs(other);
    const QString refused = AppLocale::texts().acctAdminNotAllowed();
    EXPECT_EQ(problem(await<CloudDone>([&](auto d) { AdminService::loadGuestSquadra(tigersOf(owner), d); })), refused);
    // No copy of t-tig is on the device yet, and still the answer is the refusal, so the missing
    // right takes precedence over the missing copy.
    EXPECT_EQ(problem(await<CloudDone>([&](auto d) { AdminService::pushGuestChanges(QStringLiteral("t-tig"), d); })), refused);
    EXPECT_EQ(problem(await<CloudDone>([&](auto d) { AdminService::discardGuestChanges(QStringLiteral("t-tig"), d); })), refused);
    // Unlike the other three requests, the list does not fail for a non-administrator: it succeeds
    // and is empty.
    const auto strangersList = await<QList<GuestSquadraOption>>([](auto d) { AdminService::availableGuestSquadre(d); });
    ASSERT_TRUE(strangersList.ok()) << strangersList.error().message.toStdString();
    EXPECT_TRUE(strangersList.value().isEmpty()) << "the server names nobody's teams to a non-administrator";
    EXPECT_FALSE(storedTeam(QStringLiteral("t-tig")));

    // The administrator sees every other user's team with its owner.
    TimeoutHttpClient& adminLine = actAsWatched(admin);
    const auto list = await<QList<GuestSquadraOption>>([](auto d) { AdminService::availableGuestSquadre(d); });
    ASSERT_TRUE(list.ok()) << list.error().message.toStdString();
    QStringList names;
    for (const GuestSquadraOption& o : list.value()) {
        // The cloud is shared between cases, so teams of people from elsewhere may be listed too.
        // Only this owner's are compared.
        if (o.ownerId == owner.id) {
            names << o.name;
            EXPECT_EQ(o.ownerName, std::optional<QString>(QStringLiteral("Olga")));
        }
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Lions"), QStringLiteral("Tigers")}));

    // A team with the id of one of his own is not loaded over it.
    const GuestSquadraOption lions{QStringLiteral("t-lio"), QStringLiteral("Lions"), owner.id, std::nullopt};
    EXPECT_EQ(problem(await<CloudDone>([&](auto d) { AdminService::loadGuestSquadra(lions, d); })),
              AppLocale::texts().acctErrTeamAlreadyOnDevice());
    EXPECT_EQ(storedTeam(mine)->teamName, QStringLiteral("Mine"));

    ASSERT_EQ(problem(await<CloudDone>([&](auto d) { AdminService::loadGuestSquadra(tigersOf(owner), d); })), QString());
    const auto guest = GuestTeamsService::get(QStringLiteral("t-tig"));
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->mode, GuestMode::admin);
    EXPECT_EQ(guest->onlineTeamId, QString());
    // The copy remembers the time of the backup it came from; this is what later shows whether the
    // owner's data have moved on.
    EXPECT_EQ(guest->sharedUpdatedAt, QStringLiteral("2026-03-01T10:00:00.000Z"));
    // Loading makes the copy the active team, and an administered copy can be edited, unlike data
    // shown in read-only mode.
    EXPECT_EQ(TeamsService::activeId(), std::optional<QString>(QStringLiteral("t-tig")));
    EXPECT_FALSE(ReadOnlyMode::active());
    EXPECT_FALSE(AdminService::isGuestModified(QStringLiteral("t-tig")));
    EXPECT_EQ(storedEventIds(true), QStringList{QStringLiteral("ev-tig@t-tig")});

    // Edited here: p2 deleted, label and captain cleared, renamed.
    TeamProfile edited = *storedTeam(QStringLiteral("t-tig"));
    edited.players.removeIf([](const TeamPlayer& p) { return p.id == QStringLiteral("p2"); });
    edited.label.reset();
    edited.captainId.reset();
    edited.teamName = QStringLiteral("Tigers A");
    ASSERT_EQ(TeamsService::save(edited), WriteResult::saved);
    // Saving through the ordinary team service is enough for the copy to count as modified; the
    // test sets no mark of its own.
    EXPECT_TRUE(AdminService::isGuestModified(QStringLiteral("t-tig")));

    ASSERT_EQ(problem(await<CloudDone>([](auto d) { AdminService::pushGuestChanges(QStringLiteral("t-tig"), d); })), QString());
    const Json uploaded = backupOf(owner);
    EXPECT_EQ(idsOf(uploaded["teams"]), (QStringList{QStringLiteral("t-lio"), QStringLiteral("t-tig")}));
    const Json& team = uploaded["teams"][1];
    EXPECT_EQ(team["teamName"], "Tigers A");
    EXPECT_FALSE(team.contains("label"));
    EXPECT_FALSE(team.contains("captainId"));
    EXPECT_EQ(team["colour"], "orange");
    EXPECT_EQ(idsOf(team["players"]), QStringList{QStringLiteral("p1")});
    EXPECT_EQ(uploaded["appSettings"], ownerDoc()["appSettings"]);
    // After an upload the copy takes over the time of the row it has just written and counts as
    // unmodified, so the administrator's own upload is not taken for a change by the owner.
    EXPECT_EQ(GuestTeamsService::get(QStringLiteral("t-tig"))->sharedUpdatedAt, backupTimeOf(owner));
    EXPECT_FALSE(AdminService::isGuestModified(QStringLiteral("t-tig")));

    // The owner's device uploads between the administrator's read and write: the
    // administrator's upload does not land over it.
    edited = *storedTeam(QStringLiteral("t-tig"));
    edited.teamName = QStringLiteral("Tigers B");
    ASSERT_EQ(TeamsService::save(edited), WriteResult::saved);
    Json ownersOwn = ownerDoc("Tigers by Olga");
    bool raced = false;
    QNetworkAccessManager* network = adminLine.findChild<QNetworkAccessManager*>();
    ASSERT_NE(network, nullptr);
    // The network manager's finished signal is the gap needed here: the old backup has been
    // received, but its time is about to become outdated when the owner's version is stored under
    // 2026-03-02T08:00.
    const QMetaObject::Connection race = QObject::connect(network, &QNetworkAccessManager::finished, [&](QNetworkReply* reply) {
        // The only request on the table itself is the read of the owner's backup.
        if (!raced && reply->url().path().endsWith(QStringLiteral("/user_backups"))) {
            // Set before writing, so the change happens once. It is also asserted below, because
            // without the race the test would prove nothing.
            raced = true;
            storeBackup(owner, ownersOwn, QStringLiteral("2026-03-02T08:00:00.000Z"));
        }
    });
    const QString conflict =
        problem(await<CloudDone>([](auto d) { AdminService::pushGuestChanges(QStringLiteral("t-tig"), d); }));
    // Only the beginning is compared, so the message may carry more detail after the conflict
    // code.
    EXPECT_TRUE(conflict.startsWith(AppLocale::texts().acctAdminUploadFailed(QStringLiteral("CONFLICT"))))
        << conflict.toStdString();
    // The handler refers to local variables of this test, while the network manager lives until
    // TearDown, so the connection must end here.
    QObject::disconnect(race);
    ASSERT_TRUE(raced);
    // Compared without regard to key order, which the database does not keep.
    EXPECT_EQ(nlohmann::json::parse(backupOf(owner).dump()), nlohmann::json::parse(ownersOwn.dump()));
    // A refused upload loses nothing: the renamed copy stays on the device and still counts as
    // modified.
    EXPECT_TRUE(AdminService::isGuestModified(QStringLiteral("t-tig")));

    // Discarding brings the owner's current version back and makes it active.
    ASSERT_EQ(TeamsService::setActive(mine), WriteResult::saved);
    ASSERT_EQ(problem(await<CloudDone>([](auto d) { AdminService::discardGuestChanges(QStringLiteral("t-tig"), d); })), QString());
    EXPECT_EQ(storedTeam(QStringLiteral("t-tig"))->teamName, QStringLiteral("Tigers by Olga"));
    EXPECT_EQ(TeamsService::activeId(), std::optional<QString>(QStringLiteral("t-tig")));
    EXPECT_FALSE(AdminService::isGuestModified(QStringLiteral("t-tig")));
    EXPECT_EQ(GuestTeamsService::get(QStringLiteral("t-tig"))->sharedUpdatedAt, QStringLiteral("2026-03-02T08:00:00.000Z"));
    EXPECT_EQ(storedTeam(mine)->teamName, QStringLiteral("Mine"));
}

TEST_F(AdminServiceTest, TheNewerOfBackupAndPublicationIsLoadedAndOnlyItsTeamIsTaken)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"));
    const Person admin = people().signUp(QStringLiteral("Ada"));
    const Person empty = people().signUp(QStringLiteral("Emil"));
    people().makeAdmin(admin);
    storeBackup(owner, ownerDoc(), QStringLiteral("2026-03-01T10:00:00.000Z"));

    // The owner shares the team online; his publication also carries a team with the
    // id of one of the administrator's own teams and an event for it.
    people().actAs(owner);
    // Sharing gives the team an online id, which the publication below is stored under. It must
    // run as the owner, whose client was installed just before.
    const auto twin = [] {
        Answer<TeamResult<Team>> a;
        TeamService::shareTeam(QStringLiteral("t-tig"), QStringLiteral("Tigers"), a.callback());
        EXPECT_TRUE(a.wait());
        return *a;
    }();
    ASSERT_TRUE(twin.ok()) << twin.error().message.toStdString();
    Json published = ownerDoc("Tigers published");
    // Index 1 is Lions in the fixture, so the publication now holds Tigers and a team with the id
    // of the administrator's own one.
    published["teams"][1] = Json::parse(R"({"id": "t-own", "teamName": "Hijacked", "players": []})");
    published["schedule"].push_back(event("ev-hijack", "t-own", "Not yours"));
    // The upsert is keyed by the team id, so each call replaces the previous publication with the
    // same data at another time. An ASSERT inside leaves only this lambda and not the test.
    auto publish = [&](const QString& at) {
        const QJsonObject data = QJsonDocument::fromJson(dump(published)).object();
        Answer<CloudResult<QJsonArray>> a;
        BackendClient::current().from(QStringLiteral("team_shared_data"))
            .upsert({QJsonObject{{QStringLiteral("team_id"), twin.value().id}, {QStringLiteral("data"), data},
                                 {QStringLiteral("updated_at"), at}}},
                    QStringLiteral("team_id"), a.callback());
        ASSERT_TRUE(a.wait());
        ASSERT_TRUE(a->ok()) << a->error().message.toStdString();
    };

    people().actAs(admin);
    const QString own = ownTeam(QStringLiteral("t-own"), QStringLiteral("Own"));
    struct Case {
        const char* publishedAt;
        const char* expectedName;
        const char* expectedTime;
    };
    // The backup is fixed at 10:00:00.000 on 1 March. The same time keeps the backup, one
    // millisecond later takes the publication, and a month earlier keeps the backup again.
    const Case cases[] = {
        {"2026-03-01T10:00:00.000Z", "Tigers", "2026-03-01T10:00:00.000Z"},
        {"2026-03-01T10:00:00.001Z", "Tigers published", "2026-03-01T10:00:00.001Z"},
        {"2026-02-01T10:00:00.000Z", "Tigers", "2026-03-01T10:00:00.000Z"},
    };
    for (const Case& c : cases) {
        // Publishing needs the owner's session and loading the administrator's, so the client is
        // changed twice in each round.
        people().actAs(owner);
        publish(QString::fromUtf8(c.publishedAt));
        people().actAs(admin);
        // From the second round on, a copy of t-tig is already there and is loaded over. The
        // refusal for a team already on the device therefore concerns own teams and not
        // administered copies.
        ASSERT_EQ(problem(await<CloudDone>([&](auto d) { AdminService::loadGuestSquadra(tigersOf(owner), d); })), QString())
            << c.publishedAt;
        EXPECT_EQ(storedTeam(QStringLiteral("t-tig"))->teamName, QString::fromUtf8(c.expectedName)) << c.publishedAt;
        // The noted time is that of the source that won, not simply the latest or that of the
        // backup.
        EXPECT_EQ(GuestTeamsService::get(QStringLiteral("t-tig"))->sharedUpdatedAt, QString::fromUtf8(c.expectedTime));
        EXPECT_EQ(storedTeam(own)->teamName, QStringLiteral("Own"));
        // Neither the event for t-own nor the one for Lions gets in, because only events of the
        // requested team are taken.
        EXPECT_EQ(storedEventIds(true), QStringList{QStringLiteral("ev-tig@t-tig")});
    }

    // Without a backup the publication is used; without both, or without the team, the
    // load says why and writes nothing.
    cloud_->sql("delete from public.user_backups where user_id = $1::uuid", {owner.id.toUtf8()});
    ASSERT_EQ(problem(await<CloudDone>([&](auto d) { AdminService::loadGuestSquadra(tigersOf(owner), d); })), QString());
    EXPECT_EQ(storedTeam(QStringLiteral("t-tig"))->teamName, QStringLiteral("Tigers published"));
    const GuestSquadraOption nothing{QStringLiteral("t-x"), QStringLiteral("X"), empty.id, std::nullopt};
    EXPECT_EQ(problem(await<CloudDone>([&](auto d) { AdminService::loadGuestSquadra(nothing, d); })),
              AppLocale::texts().acctAdminNoSnapshot());
    // The same request now finds data, but no t-x in them, so the reason changes from no data at
    // all to a team not contained in the data.
    storeBackup(empty, ownerDoc(), QStringLiteral("2026-03-01T10:00:00.000Z"));
    EXPECT_EQ(problem(await<CloudDone>([&](auto d) { AdminService::loadGuestSquadra(nothing, d); })),
              AppLocale::texts().acctAdminTeamNotInData());
    EXPECT_FALSE(storedTeam(QStringLiteral("t-x")));
}

TEST_F(AdminServiceTest, TheRefresherRenewsAnUneditedCopyOnlyForAnAdministrator)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"));
    const Person admin = people().signUp(QStringLiteral("Ada"));
    people().makeAdmin(admin);
    storeBackup(owner, ownerDoc(), QStringLiteral("2026-03-01T10:00:00.000Z"));
    people().actAs(admin);
    const QString mine = ownTeam(QStringLiteral("t-mine"), QStringLiteral("Mine"));
    ASSERT_EQ(problem(await<CloudDone>([&](auto d) { AdminService::loadGuestSquadra(tigersOf(owner), d); })), QString());
    // Loading made the copy active. Switching away lets the test see that a refresh, unlike a
    // load, does not change the active team.
    ASSERT_EQ(TeamsService::setActive(mine), WriteResult::saved);

    // The answer is the number of copies actually renewed, so 0 means that nothing was written.
    auto refresh = [] {
        Answer<int> a;
        SharedTeamSync::refreshFollowed(a.callback());
        EXPECT_TRUE(a.wait());
        return *a;
    };
    auto stale = [] {
        Answer<bool> a;
        AdminService::isGuestStale(*GuestTeamsService::get(QStringLiteral("t-tig")), a.callback());
        EXPECT_TRUE(a.wait());
        return *a;
    };
    EXPECT_FALSE(stale());
    EXPECT_EQ(refresh(), 0);

    // Both name and time change; the later time makes the copy stale, and the name proves that the
    // new content arrived.
    storeBackup(owner, ownerDoc("Tigers renamed"), QStringLiteral("2026-03-03T10:00:00.000Z"));
    EXPECT_TRUE(stale());
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(storedTeam(QStringLiteral("t-tig"))->teamName, QStringLiteral("Tigers renamed"));
    EXPECT_EQ(TeamsService::activeId(), std::optional<QString>(mine)) << "the active team stays";
    EXPECT_FALSE(stale());

    // Owner's data that cannot be imported leave the copy as it was.
    Json broken = ownerDoc("Tigers broken");
    // The numeric date makes the event impossible to import. The backup is newer than the copy, so
    // the refresh has a reason to try, and the failure must leave neither a half-changed team nor
    // missing events.
    broken["schedule"].push_back(Json::parse(R"({"id": "ev-bad", "teamId": "t-tig", "date": 5})"));
    storeBackup(owner, broken, QStringLiteral("2026-03-03T12:00:00.000Z"));
    EXPECT_EQ(refresh(), 0);
    EXPECT_EQ(storedTeam(QStringLiteral("t-tig"))->teamName, QStringLiteral("Tigers renamed"));
    EXPECT_EQ(storedEventIds(true), QStringList{QStringLiteral("ev-tig@t-tig")});
    ASSERT_TRUE(GuestTeamsService::get(QStringLiteral("t-tig")));
    EXPECT_FALSE(AdminService::isGuestModified(QStringLiteral("t-tig")));

    // Local edits are never overwritten by a refresh.
    TeamProfile edited = *storedTeam(QStringLiteral("t-tig"));
    edited.teamName = QStringLiteral("Edited here");
    ASSERT_EQ(TeamsService::save(edited), WriteResult::saved);
    storeBackup(owner, ownerDoc("Tigers again"), QStringLiteral("2026-03-04T10:00:00.000Z"));
    // The backup of 4 March is newer than the copy, yet the copy is not reported as stale, because
    // local edits take it out of refreshing.
    EXPECT_FALSE(stale());
    EXPECT_EQ(refresh(), 0);
    EXPECT_EQ(storedTeam(QStringLiteral("t-tig"))->teamName, QStringLiteral("Edited here"));

    // An account that is no longer an administrator refreshes nothing.
    edited.teamName = QStringLiteral("Tigers renamed");
    ASSERT_EQ(TeamsService::save(edited), WriteResult::saved);
    ASSERT_FALSE(AdminService::isGuestModified(QStringLiteral("t-tig")));
    cloud_->sql("delete from public.admins where user_id = $1::uuid", {admin.id.toUtf8()});
    // The copy is unedited and the owner's backup is newer, so the missing administrator's right
    // is the only thing left that can hold the refresh back.
    EXPECT_EQ(refresh(), 0);
    EXPECT_EQ(storedTeam(QStringLiteral("t-tig"))->teamName, QStringLiteral("Tigers renamed"));
}
