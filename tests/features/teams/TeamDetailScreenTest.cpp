// The shared team's page against the real local cloud, as each kind of viewer: the
// owner, a co-coach, athletes on the roster, invited and blocked members, a
// follower and an administrator, with the server deciding what each may do.
#include "features/teams/PermissionSheets.h"
#include "features/teams/RosterPickerSheet.h"
#include "features/teams/TeamDetailScreen.h"

#include "app/MainFlowScreens.h"
#include "features/chat/TeamChatScreen.h"
#include "l10n/AppLocale.h"
#include "logic/backup/BackupService.h"
#include "l10n/AppLocalizations.h"
#include "logic/cloud/CloudPeople.h"
#include "logic/persistence/TeamsService.h"
#include "logic/settings/UpdateSettings.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFeedback.h"
#include "widgets/FeedbackCard.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QElapsedTimer>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace cloudtest;
using namespace std::chrono_literals;

namespace {

// The id of the team on this device. SetUp() stores a profile under it and squad() shares that
// team, which is how the page finds the roster that belongs to the shared team.
const QString kLocal = QStringLiteral("t-local");

// Turns a call that answers through a callback into one that returns its result, so the tests read
// from top to bottom. If no answer comes in time, the result is a failure with the text "no
// answer" instead of a hang. T has to be written out by the caller, because it cannot be deduced
// from a lambda.
template <typename T>
TeamResult<T> await(std::function<void(TeamCallback<T>)> call)
{
    Answer<TeamResult<T>> a;
    call(a.callback());
    if (!a.wait())
        return TeamException { QStringLiteral("no answer"), std::nullopt };
    return *a;
}

// Finds a visible widget of a type, wherever it hangs. Top-level windows are tested themselves
// first, because findChildren() does not include the object it is called on. An empty name accepts
// the first match, so that form suits types shown one at a time, such as a dialog or a sheet. Null
// means nothing of the kind is on screen, which is also how tests check that no sheet opened.
template <typename T>
T* shown(const QString& name = {})
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* self = qobject_cast<T*>(top); self && self->isVisible() && (name.isEmpty() || top->objectName() == name))
            return self;
        for (T* candidate : top->findChildren<T*>()) {
            if (candidate->isVisible() && (name.isEmpty() || candidate->objectName() == name))
                return candidate;
        }
    }
    return nullptr;
}

// A roster entry for the local team. The number 0 stands for no number: the picker then shows the
// name alone.
TeamPlayer player(const QString& id, const QString& first, const QString& last, int number)
{
    TeamPlayer p;
    p.id = id;
    p.firstName = first;
    p.lastName = last;
    p.number = number;
    return p;
}

// Who is who on the shared team "Rays".
struct Squad {
    // After squad() these people stand as follows: the coach is active and linked to staff entry
    // s1, the athlete is active and linked to p1, the invited one has an unanswered invitation for
    // p2, the fan just follows, and the administrator has not joined the team.
    Person owner, coach, athlete, invited, blocked, fan, admin;
    // A copy from the moment of sharing. Its joinCode does not follow a later regeneration, so it
    // can serve as the code to compare with.
    Team team;
};

// Puts a page navigator in a real window, stores a local team with two players and one staff
// member, and lets each test create accounts on the cloud. The page under test talks to the server
// as whoever acted last through people(), so choosing the person comes before opening the page or
// pressing a button.
class TeamDetailScreenTest : public PeopleSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // The expected texts in the tests are English unless a test adopts another language
        // itself.
        AppLocale::adopt(QStringLiteral("en"));
        // The application's own wiring: the page reaches the chat through it.
        (void)MainFlowScreens::standard();
        window_ = std::make_unique<QWidget>();
        window_->resize(1024, 700);
        // The navigator is not in a layout, so it does not follow the window: tests that resize
        // the window resize the navigator as well.
        navigator_ = new PageNavigator(window_.get());
        navigator_->resize(window_->size());
        // An empty page at the bottom gives popToRoot() a place to return to. At that point
        // depth() is 0.
        navigator_->setRoot(new QWidget(navigator_));
        host_ = NoticeHost::install(window_.get());
        window_->show();
        TeamProfile local = TeamProfile::make(QStringLiteral("Rays"),
            { player(QStringLiteral("p1"), QStringLiteral("Anna"), QStringLiteral("Rossi"), 7),
                player(QStringLiteral("p2"), QStringLiteral("Bea"), QStringLiteral("Verdi"), 0) },
            kLocal);
        // Linked to accounts under the key "staff:s1", with a prefix that tells it from the plain
        // player ids p1 and p2.
        StaffMember staff;
        staff.id = QStringLiteral("s1");
        staff.firstName = QStringLiteral("Carla");
        staff.lastName = QStringLiteral("Neri");
        staff.role = QStringLiteral("allenatore");
        local.staff = { staff };
        ASSERT_EQ(TeamsService::save(local), WriteResult::saved);
    }
    void TearDown() override
    {
        // The pages go first, while the accounts and the client they talk to still exist; then the
        // people, then the installed client, and the base class comes last.
        window_.reset();
        people_.reset();
        BackendClient::install(nullptr);
        VkTest::TearDown();
    }

    // Runs one team action as the given person. The change of person outlasts the call: whatever
    // follows runs as him until someone else is chosen.
    TeamStatus as(const Person& who, std::function<void(TeamCallback<CloudDone>)> call)
    {
        people().actAs(who);
        return await<CloudDone>(std::move(call));
    }

    // The owner's shared team with one member of every kind.
    Squad squad()
    {
        // The order matters. People first follow by code, which makes them followers; linking then
        // turns a follower into an invited member, and accepting makes him active. The coach gets
        // his role after accepting. EXPECT is used because ASSERT cannot leave a function that
        // returns a value.
        Squad s;
        s.owner = people().signUp(QStringLiteral("Olga"), QStringLiteral("Owner"));
        people().actAs(s.owner);
        // The result is read with value() directly: without a shared team there is no squad to
        // build.
        s.team = await<Team>([](auto done) { TeamService::shareTeam(kLocal, QStringLiteral("Rays"), done); }).value();
        s.coach = people().signUp(QStringLiteral("Carla"), QStringLiteral("Coach"));
        s.athlete = people().signUp(QStringLiteral("Anna"), QStringLiteral("Athlete"), QStringLiteral("athlete"));
        s.invited = people().signUp(QStringLiteral("Ines"), QStringLiteral("Invited"), QStringLiteral("athlete"));
        s.blocked = people().signUp(QStringLiteral("Bruno"), QStringLiteral("Blocked"), QStringLiteral("guest"));
        s.fan = people().signUp(QStringLiteral("Fabio"), QStringLiteral("Fan"), QStringLiteral("guest"));
        for (const Person* p : { &s.coach, &s.athlete, &s.invited, &s.blocked, &s.fan }) {
            people().actAs(*p);
            EXPECT_TRUE(await<Team>([&](auto done) { TeamService::followByCode(s.team.joinCode, done); }).ok());
        }
        const QString id = s.team.id;
        EXPECT_TRUE(as(s.owner, [&](auto done) { TeamService::linkMember(id, s.coach.id, QStringLiteral("staff:s1"), done); }).ok());
        EXPECT_TRUE(as(s.coach, [&](auto done) { TeamService::acceptRosterInvite(id, done); }).ok());
        EXPECT_TRUE(as(s.owner, [&](auto done) { TeamService::setMemberRole(id, s.coach.id, QStringLiteral("coach"), done); }).ok());
        EXPECT_TRUE(as(s.owner, [&](auto done) { TeamService::linkMember(id, s.athlete.id, QStringLiteral("p1"), done); }).ok());
        EXPECT_TRUE(as(s.athlete, [&](auto done) { TeamService::acceptRosterInvite(id, done); }).ok());
        // The same step as for the athlete above, but with no acceptance after it, so this
        // membership stays pending.
        EXPECT_TRUE(as(s.owner, [&](auto done) { TeamService::linkMember(id, s.invited.id, QStringLiteral("p2"), done); }).ok());
        EXPECT_TRUE(as(s.owner, [&](auto done) { TeamService::blockMember(id, s.blocked.id, true, done); }).ok());
        // Signed up after the loop that follows the team, so the administrator sees it through his
        // office and not through a membership.
        s.admin = people().signUp(QStringLiteral("Ada"), QStringLiteral("Admin"));
        people().makeAdmin(s.admin);
        return s;
    }

    // The membership as the data hub lists it for that person.
    MyTeam membership(const Person& who, const QString& teamId)
    {
        // Leaves this person acting, and the tests count on it: open(membership(s.owner, id)) both
        // fetches the entry and makes the page's requests go out as the owner.
        people().actAs(who);
        const auto mine = await<QList<MyTeam>>([](auto done) { TeamService::myTeams(done); });
        EXPECT_TRUE(mine.ok());
        for (const MyTeam& entry : mine.ok() ? mine.value() : QList<MyTeam>())
            if (entry.team.id == teamId)
                return entry;
        // Marks the test as failed but lets it run on with an empty entry, because a value has to
        // be returned.
        ADD_FAILURE() << "no membership of " << who.email.toStdString();
        return {};
    }

    // Pushes the page and waits for its first load, so that callers find the member tiles in
    // place. The page belongs to the navigator, so popping it ends its use.
    TeamDetailScreen* open(const MyTeam& team)
    {
        auto* page = new TeamDetailScreen(team, navigator_);
        navigator_->push(page);
        EXPECT_TRUE(uitest::waitUntil([page] { return !page->isLoading(); }, 20000ms));
        uitest::processEvents();
        return page;
    }

    // Finds a part of the page by object name and treats a hidden one as absent. isVisibleTo(page)
    // asks whether it would show if the page did, so the answer does not depend on the window
    // itself. Menu actions are not widgets, so tests fetch them with findChild() instead.
    template <typename T = QWidget>
    T* named(TeamDetailScreen* page, const QString& name)
    {
        T* found = page->findChild<T*>(name);
        return found && found->isVisibleTo(page) ? found : nullptr;
    }

    // The message on the current notice, or an empty string when there is none or it carries no
    // feedback card.
    QString feedback() const
    {
        FeedbackCard* card = host_ && host_->current() ? host_->current()->findChild<FeedbackCard*>() : nullptr;
        return card ? card->message() : QString();
    }
    [[nodiscard]] bool waitFeedback(const QString& text)
    {
        return uitest::waitUntil([&] { return feedback() == text; }, 20000ms);
    }
    // For failures where the server's own reason follows a fixed beginning: just that beginning is
    // compared.
    [[nodiscard]] bool waitFeedbackStarting(const QString& text)
    {
        return uitest::waitUntil([&] { return feedback().startsWith(text); }, 20000ms);
    }

    // Answers the confirmation that is open with the button of that label.
    [[nodiscard]] bool answer(const QString& label)
    {
        // The dialog may open a moment after the click that asks for it, so this waits up to five
        // seconds. Labels are compared without regard to case. False means that no dialog came or
        // that it has no such button, and callers assert on it so the test does not go on with the
        // question open.
        AlertDialog* dialog = nullptr;
        if (!uitest::waitUntil([&] { return (dialog = shown<AlertDialog>()) != nullptr; }, 5000ms))
            return false;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text().compare(label, Qt::CaseInsensitive) == 0) {
                button->click();
                uitest::processEvents();
                return true;
            }
        }
        return false;
    }

    // Asks the database directly, past the application, so a test can tell what the server holds
    // from what the page shows. Parameters travel as text, which is why the statements cast them,
    // as in $1::uuid. A query that finds no row gives an empty string.
    QString sql(const QString& statement, const QStringList& params = {})
    {
        QList<QByteArray> bytes;
        for (const QString& p : params)
            bytes << p.toUtf8();
        return QString::fromUtf8(cloud_->sql(statement.toUtf8(), bytes));
    }
    // Reads one column of a membership and keeps two cases apart: "-" is a row whose value is
    // null, an empty string is no row at all. The column name is put into the statement with
    // arg(), because a query parameter can stand for a value but not for a name.
    QString memberColumn(const Squad& s, const Person& who, const QString& column)
    {
        return sql(QStringLiteral("select coalesce(%1::text, '-') from public.team_members where team_id = $1::uuid and user_id = $2::uuid").arg(column),
            { s.team.id, who.id });
    }

    // The window owns the navigator and the notice host; the two plain pointers below are valid
    // until TearDown() resets it.
    std::unique_ptr<QWidget> window_;
    PageNavigator* navigator_ = nullptr;
    NoticeHost* host_ = nullptr;
};

// A macro and not a function, because GTEST_SKIP() returns from the function it stands in and so
// has to be expanded in the test body. It comes before squad(), which needs the cloud to sign
// people up.
#define NEED_CLOUD()                                                                                                   \
    if (!cloud_)                                                                                                       \
    GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString()

} // namespace

// Checks the permission rules as plain functions, with no page or server. The values of a group
// come from three layers, and the member editor is tested as a round trip: start values, some
// switches flipped, then what is left to save.
TEST(TeamPermissionRulesTest, TheMemberEditorStartsFromOwnValuesAndSavesOnlyWhatDiffers)
{
    Team team;
    team.groupPermissions.insert(QStringLiteral("follower"), { { QStringLiteral("see_video"), true } });
    // Holds what the page has saved since it loaded the team. Chat for athletes is set here and
    // not in the team itself, so the two checks below differ just by this argument.
    const teamperms::GroupOverrides overrides = QMap<QString, TeamPermissions> {
        { QStringLiteral("athlete"), { { QStringLiteral("chat"), true } } }
    };
    // Page overrides first, then the team row, then the defaults.
    EXPECT_TRUE(teamperms::groupCan(team, overrides, QStringLiteral("athlete"), QStringLiteral("chat")));
    EXPECT_FALSE(teamperms::groupCan(team, std::nullopt, QStringLiteral("athlete"), QStringLiteral("chat")));
    EXPECT_TRUE(teamperms::groupCan(team, overrides, QStringLiteral("follower"), QStringLiteral("see_video")));
    // Followers get no video until the owner allows it; roster athletes do.
    EXPECT_FALSE(teamperms::groupCan(Team(), std::nullopt, QStringLiteral("follower"), QStringLiteral("see_video")));
    EXPECT_TRUE(teamperms::groupCan(Team(), std::nullopt, QStringLiteral("athlete"), QStringLiteral("see_video")));

    // The values an athlete inherits: the defaults plus the chat from the overrides. They are both
    // the starting point and the yardstick in the cases below.
    const TeamPermissions athleteGroup = teamperms::groupValues(team, overrides, QStringLiteral("athlete"));
    TeamMember plainAthlete;
    plainAthlete.role = QStringLiteral("athlete");
    plainAthlete.status = QStringLiteral("active");
    TeamMember withOwn = plainAthlete;
    withOwn.permissions = { { QStringLiteral("see_contacts"), true } };
    // This see_data was stored while he was a coach. It must not count once he is an athlete, so
    // his editor starts from the group's values and an unchanged save gives an empty set.
    TeamMember coach = plainAthlete;
    coach.role = QStringLiteral("coach");
    coach.permissions = { { QStringLiteral("see_data"), true } };

    // A member, the switches flipped in the editor and the permissions that should be sent.
    struct Case {
        const char* name;
        TeamMember member;
        QMap<QString, bool> flips;
        TeamPermissions expected;
    };
    const Case cases[] = {
        { "untouched inherited values are not sent", plainAthlete, {}, {} },
        { "a changed value is sent alone", plainAthlete, { { QStringLiteral("propose"), true } },
            { { QStringLiteral("propose"), true } } },
        { "own values are kept", withOwn, { { QStringLiteral("see_data"), true } },
            { { QStringLiteral("see_contacts"), true }, { QStringLiteral("see_data"), true } } },
        { "an ex-coach starts from the group", coach, {}, {} },
    };
    // Traced for the second case: the athlete has no values of his own, so he starts from the
    // group; propose is flipped to true, and as the one key that differs it is all that is sent.
    // In the third case see_contacts goes along although it was not flipped, because it was his
    // own before.
    for (const Case& c : cases) {
        const TeamPermissions start = teamperms::editorStart(c.member, athleteGroup);
        if (c.member.isCoach())
            EXPECT_EQ(start, athleteGroup) << c.name;
        TeamPermissions edited = start;
        for (auto it = c.flips.cbegin(); it != c.flips.cend(); ++it)
            edited.insert(it.key(), it.value());
        EXPECT_EQ(teamperms::toSave(c.member, start, edited, athleteGroup), c.expected) << c.name;
    }
}

// Walks through the kinds of viewer without a server. Managing and the code depend on being
// active, an owner has no way to leave, and the administrator's view shows the members but neither
// the code nor the management.
TEST(TeamViewerTest, OnlyActiveMembersHoldTheCode)
{
    // The role, the status and the two flags of the first three lines are the input; the last line
    // lists what the viewer should be allowed.
    struct Case {
        const char* role;
        const char* status;
        bool owner, admin;
        bool manage, codeCard, members, leave, whoAmI;
    };
    const Case cases[] = {
        { "coach", "active", true, false, true, true, true, false, false },
        { "coach", "active", false, false, true, true, true, true, false },
        { "athlete", "active", false, false, false, true, false, true, true },
        { "athlete", "requested", false, false, false, false, false, true, false },
        { "athlete", "blocked", false, false, false, false, false, true, false },
        { "athlete", "follower", false, false, false, false, false, true, false },
        { "", "", false, true, false, false, true, false, false },
    };
    for (const Case& c : cases) {
        MyTeam team;
        team.role = QString::fromUtf8(c.role);
        team.status = QString::fromUtf8(c.status);
        team.isOwner = c.owner;
        team.isAdminView = c.admin;
        const TeamViewer v = TeamViewer::of(team);
        const std::string what = std::string(c.role) + "/" + c.status + (c.owner ? "/owner" : "");
        EXPECT_EQ(v.canManage, c.manage) << what;
        EXPECT_EQ(v.showsCodeCard(QStringLiteral("ABC123")), c.codeCard) << what;
        // Without a code there is no card, whoever looks.
        EXPECT_FALSE(v.showsCodeCard(QString())) << what;
        EXPECT_EQ(v.showsMembers(), c.members) << what;
        EXPECT_EQ(v.showsLeave(), c.leave) << what;
        EXPECT_EQ(v.activeAthlete, c.whoAmI) << what;
    }
}

TEST_F(TeamDetailScreenTest, EachViewerSeesTheColumnOfItsKind)
{
    NEED_CLOUD();
    const Squad s = squad();
    // Object names that must be visible on the page, names that must not be, and the label of the
    // leave button. An empty label means there is no such button to read, as for the owner and the
    // administrator.
    struct Case {
        const char* name;
        const Person* who;
        bool adminView;
        QStringList present;
        QStringList absent;
        QString leaveText;
    };
    // Short names for the ids that end the button names, since the buttons on member tiles are
    // called after their action and the member, as in "block-" plus the id.
    const QString fan = s.fan.id;
    const QString ath = s.athlete.id;
    const QString blk = s.blocked.id;
    const Case cases[] = {
        { "owner", &s.owner, false,
            { "join-code-card", "copy-code", "share-invite", "regen-code", "update-shared", "group-perms", "roster-header",
                "team-menu", "team-chat", "add-member-" + fan, "perms-" + ath, "link-member-" + ath, "demote-" + ath,
                "block-" + blk, "remove-member-" + fan, "perms-" + s.coach.id },
            { "admin-banner", "athlete-status", "who-am-i", "leave-team", "perms-" + s.owner.id, "roster-empty-hint" }, {} },
        { "co-coach", &s.coach, false,
            { "join-code-card", "copy-code", "update-shared", "roster-header", "leave-team", "team-chat", "perms-" + ath },
            { "regen-code", "group-perms", "team-menu", "remove-member-" + fan, "perms-" + s.owner.id, "athlete-status" },
            QStringLiteral("Leave team") },
        { "roster athlete", &s.athlete, false, { "join-code-card", "athlete-status", "who-am-i", "leave-team" },
            { "regen-code", "update-shared", "roster-header", "team-menu" }, QStringLiteral("Leave team") },
        { "invited athlete", &s.invited, false, { "athlete-status", "leave-team" }, { "join-code-card", "who-am-i" },
            QStringLiteral("Leave team") },
        { "follower", &s.fan, false, { "athlete-status", "leave-team" }, { "join-code-card", "who-am-i", "roster-header" },
            QStringLiteral("Stop following") },
        { "administrator", &s.admin, true, { "admin-banner", "roster-header", "team-chat" },
            { "join-code-card", "update-shared", "leave-team", "team-menu", "perms-" + ath, "block-" + blk, "remove-member-" + fan,
                "add-member-" + fan },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyTeam mine;
        // The administrator has no membership, yet the team is in his list with isAdminView set.
        // That flag is asserted before the page opens, because the rest of his case rests on it.
        if (c.adminView) {
            people().actAs(*c.who);
            const auto all = await<QList<MyTeam>>([](auto done) { TeamService::myTeams(done); });
            ASSERT_TRUE(all.ok());
            for (const MyTeam& entry : all.value())
                if (entry.team.id == s.team.id)
                    mine = entry;
            ASSERT_TRUE(mine.isAdminView);
        } else {
            mine = membership(*c.who, s.team.id);
        }
        TeamDetailScreen* page = open(mine);
        for (const QString& name : c.present)
            EXPECT_NE(named(page, name), nullptr) << name.toStdString();
        for (const QString& name : c.absent)
            EXPECT_EQ(named(page, name), nullptr) << name.toStdString();
        // Reads the label without a null check: the cases that set a text also list leave-team
        // among the parts that must be present.
        if (!c.leaveText.isEmpty())
            EXPECT_EQ(named<QPushButton>(page, QStringLiteral("leave-team"))->text(), c.leaveText);
        if (c.adminView) {
            EXPECT_EQ(named<QLabel>(page, QStringLiteral("admin-banner-line"))->text(), QStringLiteral("Olga Owner's team · read-only."));
            // The administrator reads the chat without a voice of his own.
            named<QToolButton>(page, QStringLiteral("team-chat"))->click();
            auto* chat = qobject_cast<TeamChatScreen*>(navigator_->top());
            ASSERT_NE(chat, nullptr);
            EXPECT_TRUE(chat->params().adminView);
            EXPECT_FALSE(chat->params().canManage);
            EXPECT_EQ(chat->params().myUserId, std::nullopt);
        }
        // Back to the empty root, so that the next viewer's page is not stacked on this one.
        navigator_->popToRoot();
        uitest::processEvents();
    }

    // The linked athlete is named and has nothing left to pick.
    TeamDetailScreen* athletePage = open(membership(s.athlete, s.team.id));
    // The line about the link may be filled in after the page has loaded, so the test waits for
    // the text and allows for the label not being there yet.
    ASSERT_TRUE(uitest::waitUntil([&] {
        auto* line = named<QLabel>(athletePage, QStringLiteral("who-am-i-line"));
        return line && line->text() == QStringLiteral("You are linked to #7 Anna Rossi: you can see your training sheets.");
    }, 20000ms));
    EXPECT_EQ(named(athletePage, QStringLiteral("who-am-i-pick")), nullptr);
    navigator_->popToRoot();

    // A guest without an account follows by the code: he cannot be put on the roster.
    BackendClient& guest = people().actAsNobody();
    // Following by code is what gives this visitor a session, so his id can be read just after it.
    ASSERT_TRUE(await<Team>([&](auto done) { TeamService::followByCode(s.team.joinCode, done); }).ok());
    ASSERT_TRUE(guest.sessionUser().has_value());
    const QString guestId = guest.sessionUser()->id;

    // The owner's sections: coaches lead, the invitation waits below the roster and
    // the blocked member counts among the followers.
    people().actAs(s.owner);
    TeamDetailScreen* page = open(membership(s.owner, s.team.id));
    // The coach is active but is no athlete, and the invited member has not accepted, which leaves
    // Anna as the one counted.
    EXPECT_EQ(named<QLabel>(page, QStringLiteral("roster-header-count"))->text(), QStringLiteral("1 athlete"));
    // The three are the fan, the blocked member and the guest who has just joined.
    EXPECT_EQ(named<QLabel>(page, QStringLiteral("followers-header-count"))->text(), QStringLiteral("3"));
    ASSERT_NE(named(page, QStringLiteral("member-") + guestId), nullptr);
    EXPECT_EQ(named(page, QStringLiteral("add-member-") + guestId), nullptr);
    EXPECT_EQ(named(page, QStringLiteral("member-") + guestId)->findChild<QLabel*>(QStringLiteral("member-role"))->text(),
        QStringLiteral("Follows the team · Guest"));
    // Gives an empty text when the tile or its label is missing, so a missing member shows up as a
    // failed comparison and not as a crash.
    auto roleOf = [&](const Person& p) {
        QWidget* tile = named(page, QStringLiteral("member-") + p.id);
        QLabel* role = tile ? tile->findChild<QLabel*>(QStringLiteral("member-role")) : nullptr;
        return role ? role->text() : QString();
    };
    EXPECT_EQ(roleOf(s.coach), QStringLiteral("Coach"));
    EXPECT_EQ(roleOf(s.invited), QStringLiteral("Roster invite sent · pending"));
    EXPECT_EQ(roleOf(s.blocked), QStringLiteral("Blocked"));
    EXPECT_EQ(roleOf(s.athlete), QStringLiteral("Athlete"));
    QWidget* athleteTile = named(page, QStringLiteral("member-") + s.athlete.id);
    EXPECT_EQ(athleteTile->findChild<QLabel*>(QStringLiteral("member-link"))->text(), QStringLiteral("Linked to #7 Anna Rossi"));
    // An invitation gets only the permissions (and the owner's remove).
    for (const QString& prefix : { QStringLiteral("link-member-"), QStringLiteral("demote-"), QStringLiteral("block-") })
        EXPECT_EQ(named(page, prefix + s.invited.id), nullptr) << prefix.toStdString();
    EXPECT_NE(named(page, QStringLiteral("perms-") + s.invited.id), nullptr);
    EXPECT_NE(named(page, QStringLiteral("remove-member-") + s.invited.id), nullptr);

    // The chat opens with what the viewer may do there.
    named<QToolButton>(page, QStringLiteral("team-chat"))->click();
    auto* chat = qobject_cast<TeamChatScreen*>(navigator_->top());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->params().teamId, s.team.id);
    EXPECT_EQ(chat->params().localTeamId, kLocal);
    EXPECT_TRUE(chat->params().canManage);
    // The owner writes under his own id; the administrator above had no id, because he just reads.
    EXPECT_EQ(chat->params().myUserId, s.owner.id);
    EXPECT_FALSE(chat->params().adminView);
    navigator_->popToRoot();
    uitest::processEvents();

    people().actAs(s.coach);
    page = open(membership(s.coach, s.team.id));
    named<QToolButton>(page, QStringLiteral("team-chat"))->click();
    chat = qobject_cast<TeamChatScreen*>(navigator_->top());
    ASSERT_NE(chat, nullptr);
    // A co-coach manages the team on its page, but the chat gives the right to manage to the
    // owner: he gets his id and no more.
    EXPECT_FALSE(chat->params().canManage);
    EXPECT_EQ(chat->params().myUserId, s.coach.id);
}

TEST_F(TeamDetailScreenTest, TheOwnerSharesRegeneratesPublishesAndDeletes)
{
    NEED_CLOUD();
    const Squad s = squad();
    TeamDetailScreen* page = open(membership(s.owner, s.team.id));
    // Kept to tell apart the code before and after the regeneration, and to find it in the copied
    // texts.
    const QString firstCode = page->joinCode();

    named<QToolButton>(page, QStringLiteral("copy-code"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), firstCode);
    EXPECT_EQ(feedback(), QStringLiteral("Code copied."));
    // The invitation is read from the clipboard, where sharing leaves it here. It has to name the
    // team, contain the code and end with the site's address from the settings.
    named<QToolButton>(page, QStringLiteral("share-invite"))->click();
    const QString invitation = QApplication::clipboard()->text();
    EXPECT_TRUE(invitation.contains(QStringLiteral("I follow Rays on Volley KELM")));
    EXPECT_TRUE(invitation.contains(firstCode));
    EXPECT_TRUE(invitation.endsWith(UpdateSettings::current().site)) << invitation.toStdString();

    // A dismissed question changes nothing; a confirmed one gives a new code.
    named<QToolButton>(page, QStringLiteral("regen-code"))->click();
    // The dialog's answer is handled before the code is compared, so an unwanted change would have
    // had its chance to happen.
    ASSERT_TRUE(answer(QStringLiteral("Cancel")));
    uitest::processEvents();
    EXPECT_EQ(page->joinCode(), firstCode);
    named<QToolButton>(page, QStringLiteral("regen-code"))->click();
    ASSERT_TRUE(answer(QStringLiteral("Regenerate")));
    ASSERT_TRUE(waitFeedback(QStringLiteral("New code generated.")));
    EXPECT_NE(page->joinCode(), firstCode);
    // Compares the code on the page with the one the server holds; a page that made up its own
    // code would fail here.
    EXPECT_EQ(sql(QStringLiteral("select code from private.team_codes where team_id = $1::uuid"), { s.team.id }), page->joinCode());
    EXPECT_EQ(named<QLabel>(page, QStringLiteral("join-code"))->text(), page->joinCode());

    // Publishing tells the followers (the notification time is set).
    named<QPushButton>(page, QStringLiteral("update-shared"))->click();
    // Checked before events are processed again: the flag is raised by the click itself, and the
    // answer from the server cannot have been handled yet.
    EXPECT_TRUE(page->isUpdating());
    ASSERT_TRUE(waitFeedback(QStringLiteral("Shared data updated: followers will see the latest version.")));
    EXPECT_FALSE(page->isUpdating());
    EXPECT_EQ(sql(QStringLiteral("select (notify_at is not null)::text from public.team_shared_data where team_id = $1::uuid"), { s.team.id }),
        QStringLiteral("true"));
    // The published document carries the local team as its first entry, found by its local id.
    EXPECT_EQ(sql(QStringLiteral("select data->'teams'->0->>'id' from private.team_documents where team_id = $1::uuid"), { s.team.id }), kLocal);

    // Deleting asks first, then the page ends with the result and the team is gone.
    bool ended = false;
    // The flag takes over the reported result, so an ending with false would leave the wait below
    // to run out.
    QObject::connect(page, &TeamDetailScreen::finished, [&ended](bool result) { ended = result; });
    page->findChild<QAction*>(QStringLiteral("delete-team"))->trigger();
    ASSERT_TRUE(answer(QStringLiteral("Delete")));
    ASSERT_TRUE(uitest::waitUntil([&] { return ended; }, 20000ms));
    // The page has left the navigator, so the pointer to it is not used from here on.
    EXPECT_EQ(navigator_->depth(), 0);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from public.teams where id = $1::uuid"), { s.team.id }), QStringLiteral("0"));
}

TEST_F(TeamDetailScreenTest, PublishingATeamMissingOnThisDeviceSendsNothing)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"));
    // Shared under the local id "gone", for which this device has no profile, unlike kLocal from
    // SetUp().
    const Team team = await<Team>([](auto done) { TeamService::shareTeam(QStringLiteral("gone"), QStringLiteral("Ghosts"), done); }).value();
    TeamDetailScreen* page = open(membership(owner, team.id));
    named<QPushButton>(page, QStringLiteral("update-shared"))->click();
    // Read at once, without waiting: the missing data is noticed on the device before a request is
    // made. The count below confirms that the server has nothing.
    EXPECT_EQ(feedback(), QStringLiteral("Team data not available."));
    EXPECT_FALSE(page->isUpdating());
    EXPECT_EQ(sql(QStringLiteral("select count(*) from public.team_shared_data where team_id = $1::uuid"), { team.id }), QStringLiteral("0"));
    // Nobody on the roster but the owner: the hint says how it fills up.
    EXPECT_NE(named(page, QStringLiteral("roster-empty-hint")), nullptr);
    EXPECT_NE(named(page, QStringLiteral("no-followers")), nullptr);
}

// Takes a follower and an athlete through the actions of the owner's tiles. The steps build on
// each other: the athlete is linked anew, moved back to follower and then removed, and after each
// action the test looks at the notice, at the server's row and at the end of the reload.
TEST_F(TeamDetailScreenTest, MemberActionsReachTheServerAndReload)
{
    NEED_CLOUD();
    const Squad s = squad();
    // Names are people's own text: shown as typed, never as markup.
    sql(QStringLiteral("update public.profiles set first_name = '<b>Fabio</b>' where id = $1::uuid"), { s.fan.id });
    TeamDetailScreen* page = open(membership(s.owner, s.team.id));
    // The tags must come out as characters. The text is compared and the label's format as well,
    // because a label left to guess its format could take such a name for markup.
    QLabel* fanName = named(page, QStringLiteral("member-") + s.fan.id)->findChild<QLabel*>(QStringLiteral("member-name"));
    EXPECT_EQ(fanName->text(), QStringLiteral("<b>Fabio</b> Fan"));
    EXPECT_EQ(fanName->textFormat(), Qt::PlainText);
    // Clears the last notice first, so that a later wait cannot be met by an old message. A
    // missing button ends this lambda, not the test.
    auto click = [&](const QString& name) {
        host_->clear();
        auto* button = named<QToolButton>(page, name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        uitest::processEvents();
    };

    // Blocking asks first; unblocking does not.
    click(QStringLiteral("block-") + s.fan.id);
    // The name appears in the question as well, so its title is held to the same rule as the tile.
    AlertDialog* question = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (question = shown<AlertDialog>()) != nullptr; }, 5000ms));
    QLabel* title = question->findChild<QLabel*>(QStringLiteral("alert-title"));
    EXPECT_EQ(title->text(), QStringLiteral("Block <b>Fabio</b> Fan?"));
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    ASSERT_TRUE(answer(QStringLiteral("Block")));
    ASSERT_TRUE(waitFeedback(QStringLiteral("<b>Fabio</b> Fan blocked.")));
    EXPECT_EQ(memberColumn(s, s.fan, QStringLiteral("status")), QStringLiteral("blocked"));
    // A finished action makes the page load the members again. Waiting for that means the next
    // click meets a button made from the new data.
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));
    // The same button now undoes the block, because its meaning follows the member's status. He
    // comes back as a follower.
    click(QStringLiteral("block-") + s.fan.id);
    ASSERT_TRUE(waitFeedback(QStringLiteral("<b>Fabio</b> Fan unblocked.")));
    EXPECT_EQ(memberColumn(s, s.fan, QStringLiteral("status")), QStringLiteral("follower"));
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));

    // Linking through the picker: the current link is marked, another entry replaces it.
    click(QStringLiteral("link-member-") + s.athlete.id);
    RosterPickerSheet* picker = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (picker = shown<RosterPickerSheet>()) != nullptr; }, 5000ms));
    // The athlete was linked to p1 in squad(), so that row is marked when the picker opens.
    EXPECT_TRUE(picker->row(QStringLiteral("p1"))->property("chosen").toBool());
    ASSERT_NE(picker->row(QStringLiteral("staff:s1")), nullptr);
    EXPECT_EQ(picker->row(QStringLiteral("p2"))->accessibleName(), QStringLiteral("Bea Verdi")); // no number 0
    // The entry p2 is also the one the pending invitation was sent for; the new link is saved all
    // the same.
    picker->row(QStringLiteral("p2"))->click();
    ASSERT_TRUE(waitFeedback(QStringLiteral("Link saved")));
    EXPECT_EQ(memberColumn(s, s.athlete, QStringLiteral("player_id")), QStringLiteral("p2"));
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));

    // Adding a follower invites him to the roster, linked to the entry picked.
    click(QStringLiteral("add-member-") + s.fan.id);
    ASSERT_TRUE(uitest::waitUntil([&] { return (picker = shown<RosterPickerSheet>()) != nullptr; }, 5000ms));
    // The row with an empty id stands for "no link" and is marked because the fan has none so far.
    EXPECT_TRUE(picker->row(QString())->property("chosen").toBool());
    picker->row(QStringLiteral("staff:s1"))->click();
    ASSERT_TRUE(waitFeedback(QStringLiteral("<b>Fabio</b> Fan was added to the team.")));
    // Status and link are read together: "requested" followed by "staff:s1". The fan is invited
    // and not active, since the acceptance is up to him.
    EXPECT_EQ(memberColumn(s, s.fan, QStringLiteral("status")) + memberColumn(s, s.fan, QStringLiteral("player_id")),
        QStringLiteral("requestedstaff:s1"));
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));

    click(QStringLiteral("demote-") + s.athlete.id);
    ASSERT_TRUE(answer(QStringLiteral("Back to follower")));
    ASSERT_TRUE(waitFeedback(QStringLiteral("Anna Athlete is a follower again.")));
    EXPECT_EQ(memberColumn(s, s.athlete, QStringLiteral("status")), QStringLiteral("follower"));
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));

    click(QStringLiteral("remove-member-") + s.athlete.id);
    ASSERT_TRUE(answer(QStringLiteral("Remove")));
    ASSERT_TRUE(waitFeedback(QStringLiteral("Anna Athlete removed.")));
    // An empty text and not "-": the whole row is gone, not just the link.
    EXPECT_EQ(memberColumn(s, s.athlete, QStringLiteral("status")), QString());
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));
    EXPECT_EQ(named(page, QStringLiteral("member-") + s.athlete.id), nullptr);
}

TEST_F(TeamDetailScreenTest, AddingAFollowerWithNoLinkInvitesHimInEveryLanguage)
{
    NEED_CLOUD();
    const Squad s = squad();
    // Fetched once and used for the three pages, which load their members anew when they open.
    const MyTeam mine = membership(s.owner, s.team.id);
    const struct {
        const char* language;
        QString added;
    } cases[] = {
        { "en", QStringLiteral("Fabio Fan was added to the team.") },
        { "de", QStringLiteral("Fabio Fan wurde zum Team hinzugefügt.") },
        { "ja", QStringLiteral("Fabio Fan をチームに追加しました。") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Chosen before the page opens, so that its texts and the notice come in this language.
        AppLocale::adopt(QString::fromUtf8(c.language));
        TeamDetailScreen* page = open(mine);
        host_->clear();
        auto* add = named<QToolButton>(page, QStringLiteral("add-member-") + s.fan.id);
        ASSERT_NE(add, nullptr);
        add->click();
        RosterPickerSheet* picker = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] { return (picker = shown<RosterPickerSheet>()) != nullptr; }, 5000ms));
        // "No link" is the row picked when nothing else is.
        EXPECT_TRUE(picker->row(QString())->property("chosen").toBool());
        picker->row(QString())->click();
        ASSERT_TRUE(waitFeedback(c.added));
        // The follower is invited onto the roster, with no link; the page shows him pending.
        EXPECT_EQ(memberColumn(s, s.fan, QStringLiteral("status")) + memberColumn(s, s.fan, QStringLiteral("player_id")),
            QStringLiteral("requested-"));
        ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));
        EXPECT_EQ(named(page, QStringLiteral("add-member-") + s.fan.id), nullptr);
        navigator_->popToRoot();
        uitest::processEvents();
        // Makes him a follower again directly in the database, so that the next language finds the
        // same button. The link was null already and needs no reset.
        sql(QStringLiteral("update public.team_members set status = 'follower' where team_id = $1::uuid and user_id = $2::uuid"),
            { s.team.id, s.fan.id });
    }
    // The invitation is his to accept; then he is on the roster, to be linked later.
    people().actAs(s.owner);
    ASSERT_TRUE(as(s.owner, [&](auto done) { TeamService::linkMember(s.team.id, s.fan.id, std::nullopt, done); }).ok());
    ASSERT_TRUE(as(s.fan, [&](auto done) { TeamService::acceptRosterInvite(s.team.id, done); }).ok());
    // Accepting changes the status and leaves the link empty.
    EXPECT_EQ(memberColumn(s, s.fan, QStringLiteral("status")) + memberColumn(s, s.fan, QStringLiteral("player_id")),
        QStringLiteral("active-"));
}

TEST_F(TeamDetailScreenTest, ACoCoachPublishesTheTeamsCurrentDataWithOrWithoutACopy)
{
    NEED_CLOUD();
    const Squad s = squad();
    // Gives the two times as one text, "updated/notified", so that a single comparison notices a
    // change in either. With nothing published there is no row, and the text is empty.
    const QString published = QStringLiteral("select updated_at || '/' || coalesce(notify_at, '-') from public.team_shared_data where team_id = $1::uuid");
    const QString document = QStringLiteral("select data::text from private.team_documents where team_id = $1::uuid");
    // Fetched while he is still a co-coach and used again at the end, after his role has been
    // taken away: the page then shows a button the server no longer honours.
    const MyTeam coached = membership(s.coach, s.team.id);
    // The notice is cleared before the click, because two rounds of this test can end in the same
    // kind of message.
    auto press = [&](TeamDetailScreen* page) {
        host_->clear();
        auto* button = named<QPushButton>(page, QStringLiteral("update-shared"));
        ASSERT_NE(button, nullptr);
        button->click();
        uitest::processEvents();
    };

    // Nothing published yet: said in the chosen language, nothing written.
    AppLocale::adopt(QStringLiteral("de"));
    TeamDetailScreen* page = open(coached);
    press(page);
    ASSERT_TRUE(waitFeedback(QStringLiteral("Der Trainer hat die Daten dieses Teams noch nicht veröffentlicht.")));
    EXPECT_FALSE(page->isUpdating());
    EXPECT_EQ(sql(published, { s.team.id }), QString());
    navigator_->popToRoot();

    // The owner publishes; the co-coach, with this device's copy of the team, announces the
    // owner's data again: new times for the followers, the document as the owner wrote it.
    people().actAs(s.owner);
    // The document is built from this device's team and sent through the service, so the owner's
    // publication needs no page.
    const std::optional<Json> payload = BackupService::sharedTeamDocument(kLocal);
    ASSERT_TRUE(payload.has_value());
    ASSERT_TRUE(await<CloudDone>([&](auto done) { TeamService::pushSharedData(s.team.id, *payload, done); }).ok());
    const QString ownerData = sql(document, { s.team.id });
    // The copy on this device now differs from what the owner published. If the co-coach's button
    // sent that copy, the stored document would change and the comparison with ownerData would
    // fail.
    TeamProfile changed = TeamsService::loadAll().first();
    changed.teamName = QStringLiteral("Older copy");
    ASSERT_EQ(TeamsService::save(changed), WriteResult::saved);
    // The round with a copy has to come first, because the second one deletes it from the device.
    for (const bool withCopy : { true, false }) {
        SCOPED_TRACE(withCopy ? "with a copy" : "without a copy");
        if (!withCopy)
            ASSERT_EQ(TeamsService::remove(kLocal), WriteResult::saved);
        AppLocale::adopt(withCopy ? QStringLiteral("ja") : QStringLiteral("en"));
        people().actAs(s.coach);
        // The times as they stand before this round, to show afterwards that the publication was
        // announced again.
        const QString before = sql(published, { s.team.id });
        page = open(coached);
        // The notice stays its usual time, as the owner's does, whatever the publication
        // sets off meanwhile. Its time on screen runs from the moment the host shows it to
        // the moment it goes, not from when this case first looks (a loaded machine may
        // look late).
        const QString updated = AppLocale::texts().acctSharedDataUpdated();
        // Started before the button is pressed. The handler below notes the first moment the
        // expected notice is up and the first moment after that when it is not, both on this
        // clock.
        QElapsedTimer clock;
        clock.start();
        qint64 shownAt = -1;
        qint64 goneAt = -1;
        const QMetaObject::Connection watch = QObject::connect(host_, &NoticeHost::currentChanged, host_, [&] {
            const bool showing = feedback() == updated;
            if (showing && shownAt < 0)
                shownAt = clock.elapsed();
            else if (!showing && shownAt >= 0 && goneAt < 0)
                goneAt = clock.elapsed();
        });
        press(page);
        ASSERT_TRUE(waitFeedback(updated));
        ASSERT_TRUE(uitest::waitUntil([&] { return goneAt >= 0; }, 20000ms));
        // The handler holds references to variables of this round, so it has to be cut off before
        // they go out of scope.
        QObject::disconnect(watch);
        // The 50 milliseconds allow for timers that fire slightly early.
        EXPECT_GE(goneAt - shownAt, AppFeedback::durationOf(FeedbackKind::info).count() - 50);
        EXPECT_FALSE(page->isUpdating());
        const QString after = sql(published, { s.team.id });
        EXPECT_NE(after, before);
        // The part before the slash is the update time, and the whole has to end with it as well:
        // "T/T" passes, "T/-" or an older second time does not. Followers are thus notified with
        // the same time as the update.
        EXPECT_TRUE(after.endsWith(after.section(QLatin1Char('/'), 0, 0))) << after.toStdString();
        EXPECT_EQ(sql(document, { s.team.id }), ownerData);
        navigator_->popToRoot();
    }

    // A co-coach moved back meanwhile: refused by the server, told in the chosen language.
    AppLocale::adopt(QStringLiteral("ja"));
    // Opened before the role changes, so the page still offers the button and the refusal has to
    // come from the server.
    page = open(coached);
    ASSERT_TRUE(as(s.owner, [&](auto done) { TeamService::setMemberRole(s.team.id, s.coach.id, QStringLiteral("athlete"), done); }).ok());
    people().actAs(s.coach);
    press(page);
    ASSERT_TRUE(waitFeedback(QStringLiteral("この操作はこのアカウントでは利用できません。")));
    EXPECT_FALSE(page->isUpdating());
    EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("team-detail-ja-coach-publish-refused")).isNull());
}

TEST_F(TeamDetailScreenTest, PermissionEditorsKeepInheritedValuesInherited)
{
    NEED_CLOUD();
    const Squad s = squad();
    TeamDetailScreen* page = open(membership(s.owner, s.team.id));
    // Searches for a general button type, because the sheets are opened both from the member tiles
    // and from the page itself.
    auto openSheet = [&](const QString& name) {
        host_->clear();
        auto* button = page->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        uitest::processEvents();
    };

    // One switch changed: only that key becomes the athlete's own.
    openSheet(QStringLiteral("perms-") + s.athlete.id);
    MemberPermissionSheet* sheet = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (sheet = shown<MemberPermissionSheet>()) != nullptr; }, 5000ms));
    ASSERT_NE(sheet->coachSwitch(), nullptr);
    EXPECT_FALSE(sheet->coachSwitch()->isChecked());
    // The athlete has no value of his own here: the switch shows what the group gives him.
    EXPECT_TRUE(sheet->permissionSwitch(QStringLiteral("see_video"))->isChecked());
    sheet->permissionSwitch(QStringLiteral("chat"))->click();
    sheet->saveButton()->click();
    ASSERT_TRUE(waitFeedback(QStringLiteral("Permissions saved")));
    // The text is the stored JSON as the database prints it. A see_video in it would mean that an
    // inherited value had been copied, and he would then no longer follow changes to the group.
    EXPECT_EQ(memberColumn(s, s.athlete, QStringLiteral("permissions")), QStringLiteral("{\"chat\": true}"));
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));

    // A coach's sheet shows the co-coach switch on and nothing else; saving it unchanged sends nothing.
    openSheet(QStringLiteral("perms-") + s.coach.id);
    ASSERT_TRUE(uitest::waitUntil([&] { return (sheet = shown<MemberPermissionSheet>()) != nullptr; }, 5000ms));
    EXPECT_TRUE(sheet->coachSwitch()->isChecked());
    // The switch exists but is hidden, since a coach's rights do not come from these permissions.
    EXPECT_FALSE(sheet->permissionSwitch(QStringLiteral("chat"))->isVisible());
    sheet->saveButton()->click();
    ASSERT_TRUE(waitFeedback(QStringLiteral("Permissions saved")));
    EXPECT_EQ(memberColumn(s, s.coach, QStringLiteral("role")), QStringLiteral("coach"));
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));

    // Turned back into an athlete, the coach starts from the roster group's values.
    openSheet(QStringLiteral("perms-") + s.coach.id);
    ASSERT_TRUE(uitest::waitUntil([&] { return (sheet = shown<MemberPermissionSheet>()) != nullptr; }, 5000ms));
    // Switching the role off brings the permission switches into view, set to what the roster
    // group allows.
    sheet->coachSwitch()->click();
    EXPECT_TRUE(sheet->permissionSwitch(QStringLiteral("see_contacts"))->isVisible());
    EXPECT_TRUE(sheet->permissionSwitch(QStringLiteral("see_contacts"))->isChecked());
    sheet->saveButton()->click();
    ASSERT_TRUE(waitFeedback(QStringLiteral("Permissions saved")));
    // Role and permissions are read together: "athlete" and an empty object. The start values
    // match the group's, so none of them is stored as his own.
    EXPECT_EQ(memberColumn(s, s.coach, QStringLiteral("role")) + memberColumn(s, s.coach, QStringLiteral("permissions")),
        QStringLiteral("athlete{}"));
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));

    // A follower cannot be made co-coach from here.
    openSheet(QStringLiteral("perms-") + s.fan.id);
    ASSERT_TRUE(uitest::waitUntil([&] { return (sheet = shown<MemberPermissionSheet>()) != nullptr; }, 5000ms));
    EXPECT_EQ(sheet->coachSwitch(), nullptr);
    sheet->reject();
    uitest::processEvents();

    // The group editor: followers start without the data and the video, and get the
    // data; the page remembers it for the next editor.
    openSheet(QStringLiteral("group-perms"));
    GroupPermissionSheet* groups = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (groups = shown<GroupPermissionSheet>()) != nullptr; }, 5000ms));
    EXPECT_FALSE(groups->permissionSwitch(QStringLiteral("follower"), QStringLiteral("see_video"))->isChecked());
    EXPECT_TRUE(groups->permissionSwitch(QStringLiteral("athlete"), QStringLiteral("see_video"))->isChecked());
    QCheckBox* data = groups->permissionSwitch(QStringLiteral("follower"), QStringLiteral("see_data"));
    // Asserted because click() toggles: if the switch were on already, the next line would turn it
    // off.
    ASSERT_FALSE(data->isChecked());
    data->click();
    groups->saveButton()->click();
    ASSERT_TRUE(waitFeedback(QStringLiteral("Permissions saved")));
    EXPECT_EQ(sql(QStringLiteral("select group_permissions->'follower'->>'see_data' from public.teams where id = $1::uuid"), { s.team.id }),
        QStringLiteral("true"));
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));
    // The fan's sheet is opened again to see the group's new value arrive: see_data is now
    // inherited as on, while see_video, left alone, stays off.
    openSheet(QStringLiteral("perms-") + s.fan.id);
    ASSERT_TRUE(uitest::waitUntil([&] { return (sheet = shown<MemberPermissionSheet>()) != nullptr; }, 5000ms));
    EXPECT_TRUE(sheet->permissionSwitch(QStringLiteral("see_data"))->isChecked());
    EXPECT_FALSE(sheet->permissionSwitch(QStringLiteral("see_video"))->isChecked());
    sheet->reject();
}

// A co-coach's sheet holds its title, its hint and one switch: they stay at the top
// of the tall sheet at their natural spacing, the switch at the right end of its
// row beside its text, in each language.
TEST_F(TeamDetailScreenTest, ACoCoachsSheetKeepsItsFewPartsTogetherAtTheTop)
{
    NEED_CLOUD();
    const Squad s = squad();
    const MyTeam mine = membership(s.owner, s.team.id);
    // The sheet is measured at a fixed window size, set for the navigator as well because it does
    // not follow the window.
    window_->resize(1024, 700);
    navigator_->resize(1024, 700);
    for (const QString& language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        AppLocale::adopt(language);
        TeamDetailScreen* page = open(mine);
        page->findChild<QAbstractButton*>(QStringLiteral("perms-") + s.coach.id)->click();
        MemberPermissionSheet* sheet = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] { return (sheet = shown<MemberPermissionSheet>()) != nullptr; }, 5000ms));
        uitest::processEvents();
        const AppLocalizations& t = AppLocale::texts();
        // The column holds the title, the hint and the row with the switch at positions 0, 1 and
        // 2. A new part placed among them would shift these indexes.
        auto* title = qobject_cast<QLabel*>(sheet->column()->itemAt(0)->widget());
        auto* hint = qobject_cast<QLabel*>(sheet->column()->itemAt(1)->widget());
        ASSERT_NE(title, nullptr);
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text(), t.acctPermHint());
        QCheckBox* coach = sheet->coachSwitch();
        ASSERT_TRUE(coach->isVisible());
        QWidget* row = coach->parentWidget();
        EXPECT_EQ(sheet->column()->itemAt(2)->widget(), row);
        const int spacing = sheet->column()->spacing();
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A title from y
        // 20 with height 30 has its bottom at 49; a hint at y 60 then leaves 60 - 49 - 1 = 10
        // pixels between them.
        EXPECT_EQ(hint->y() - title->geometry().bottom() - 1, spacing);
        EXPECT_EQ(row->y() - hint->geometry().bottom() - 1, spacing);
        // The panel is much taller than its content: what is left stays below it.
        EXPECT_GT(sheet->panel()->height(), row->geometry().bottom() + 200);
        // The switch keeps to the right end of its row, level with its text.
        EXPECT_EQ(row->width() - coach->geometry().right() - 1, row->layout()->contentsMargins().right());
        auto* text = row->findChild<QLabel*>();
        ASSERT_NE(text, nullptr);
        // Two pixels of tolerance for rounding when heights are odd.
        EXPECT_LE(std::abs(coach->geometry().center().y() - row->rect().center().y()), 2);
        // The row may be as high as its taller part plus 40 pixels of margin; a row stretched by
        // the tall panel would exceed that.
        EXPECT_LE(row->height(), std::max(text->height(), coach->height()) + 40);
        uitest::shoot(sheet, QStringLiteral("team-detail-coach-permissions-") + language);
        sheet->reject();
        navigator_->popToRoot();
        uitest::processEvents();
    }
}

TEST_F(TeamDetailScreenTest, TheServerRefusesOwnerActionsToACoach)
{
    NEED_CLOUD();
    const Squad s = squad();
    // A co-coach whose page believes him the owner: only the server stands in the way.
    MyTeam claimed = membership(s.coach, s.team.id);
    // Changes just the copy given to the page. It now shows the owner's buttons, while the session
    // still belongs to the co-coach.
    claimed.isOwner = true;
    TeamDetailScreen* page = open(claimed);

    named<QToolButton>(page, QStringLiteral("regen-code"))->click();
    ASSERT_TRUE(answer(QStringLiteral("Regenerate")));
    ASSERT_TRUE(waitFeedbackStarting(QStringLiteral("Couldn't regenerate the code: ")));
    // The page keeps the code it had: a refused request must not leave a new one on display.
    EXPECT_EQ(page->joinCode(), s.team.joinCode);

    named<QToolButton>(page, QStringLiteral("remove-member-") + s.fan.id)->click();
    ASSERT_TRUE(answer(QStringLiteral("Remove")));
    ASSERT_TRUE(waitFeedbackStarting(QStringLiteral("Couldn't remove: ")));
    EXPECT_EQ(memberColumn(s, s.fan, QStringLiteral("status")), QStringLiteral("follower"));

    page->findChild<QAbstractButton*>(QStringLiteral("group-perms"))->click();
    GroupPermissionSheet* groups = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (groups = shown<GroupPermissionSheet>()) != nullptr; }, 5000ms));
    // Saved without a change, and still a request goes out and is refused, as the notice shows.
    groups->saveButton()->click();
    ASSERT_TRUE(waitFeedbackStarting(QStringLiteral("Couldn't complete the operation: ")));

    page->findChild<QAction*>(QStringLiteral("delete-team"))->trigger();
    ASSERT_TRUE(answer(QStringLiteral("Delete")));
    ASSERT_TRUE(waitFeedbackStarting(QStringLiteral("Couldn't delete: ")));
    // No result and the page still on top: a refused deletion must not close it as though the team
    // were gone.
    EXPECT_FALSE(page->result().has_value());
    EXPECT_EQ(navigator_->top(), page);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from public.teams where id = $1::uuid"), { s.team.id }), QStringLiteral("1"));
}

TEST_F(TeamDetailScreenTest, TheAthleteSuggestsWhoHeIs)
{
    NEED_CLOUD();
    const Squad s = squad();
    // The invited member accepts: he is on the roster, linked to Bea (p2).
    ASSERT_TRUE(as(s.invited, [&](auto done) { TeamService::acceptRosterInvite(s.team.id, done); }).ok());
    // The owner takes the link away while the member stays active, which is the state in which the
    // page asks him who he is.
    ASSERT_TRUE(as(s.owner, [&](auto done) { TeamService::setMemberPlayer(s.team.id, s.invited.id, std::nullopt, done); }).ok());
    TeamDetailScreen* page = open(membership(s.invited, s.team.id));
    // The button may come after the page has loaded, once it is known that there is no link.
    ASSERT_TRUE(uitest::waitUntil([&] { return named(page, QStringLiteral("who-am-i-pick")) != nullptr; }, 20000ms));
    EXPECT_EQ(named<QLabel>(page, QStringLiteral("who-am-i-line"))->text(), AppLocale::texts().acctMeWhoBody());

    named<QPushButton>(page, QStringLiteral("who-am-i-pick"))->click();
    RosterPickerSheet* picker = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (picker = shown<RosterPickerSheet>()) != nullptr; }, 5000ms));
    EXPECT_EQ(picker->row(QStringLiteral("staff:s1")), nullptr); // staff are not offered to athletes
    picker->row(QStringLiteral("p2"))->click();
    ASSERT_TRUE(waitFeedback(QStringLiteral("Suggestion sent to the coach")));
    // The choice is kept in a column of its own. It is a proposal, and the link itself is left for
    // the coach to set.
    EXPECT_EQ(memberColumn(s, s.invited, QStringLiteral("suggested_player_id")), QStringLiteral("p2"));
    ASSERT_TRUE(uitest::waitUntil([&] {
        auto* line = named<QLabel>(page, QStringLiteral("who-am-i-line"));
        return line && line->text() == QStringLiteral("You suggested Bea Verdi. Waiting for the coach.");
    }, 20000ms));

    // "No link" withdraws the suggestion.
    host_->clear();
    named<QPushButton>(page, QStringLiteral("who-am-i-pick"))->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return (picker = shown<RosterPickerSheet>()) != nullptr; }, 5000ms));
    // The open suggestion is marked when the picker opens again, although it is not a link yet.
    EXPECT_TRUE(picker->row(QStringLiteral("p2"))->property("chosen").toBool());
    picker->row(QString())->click();
    ASSERT_TRUE(waitFeedback(QStringLiteral("Suggestion sent to the coach")));
    // The "-" says that the member's row is still there and its suggestion is null again.
    EXPECT_EQ(memberColumn(s, s.invited, QStringLiteral("suggested_player_id")), QStringLiteral("-"));

    // Without the roster on this device there is nothing to pick from.
    navigator_->popToRoot();
    // Saves a team with the same id and no players over the stored one, so the device knows the
    // team but has no roster for it.
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Rays"), {}, kLocal)), WriteResult::saved);
    page = open(membership(s.invited, s.team.id));
    ASSERT_TRUE(uitest::waitUntil([&] { return named(page, QStringLiteral("who-am-i-pick")) != nullptr; }, 20000ms));
    named<QPushButton>(page, QStringLiteral("who-am-i-pick"))->click();
    // Nothing is asked of the server here, so the message is read at once, and no picker opens.
    EXPECT_EQ(feedback(), QStringLiteral("This team's roster is not on this phone."));
    EXPECT_EQ(shown<RosterPickerSheet>(), nullptr);
}

TEST_F(TeamDetailScreenTest, WithoutBackendNothingIsReportedAsDone)
{
    // Takes the client out on purpose, so this test needs no cloud and does not skip without one.
    // The entry for the page is therefore written by hand.
    BackendClient::install(nullptr);
    MyTeam owned;
    owned.team.id = QStringLiteral("00000000-0000-0000-0000-000000000001");
    owned.team.name = QStringLiteral("Rays");
    owned.team.joinCode = QStringLiteral("ABC123");
    owned.team.localRef = kLocal;
    owned.role = QStringLiteral("coach");
    owned.status = QStringLiteral("active");
    owned.isOwner = true;
    TeamDetailScreen* page = open(owned);
    // Loading ends without a server too, with an empty list, so the page and its buttons can be
    // used.
    EXPECT_TRUE(page->members().isEmpty());
    const QString unavailable = QStringLiteral("Backend not available.");

    page->findChild<QAction*>(QStringLiteral("delete-team"))->trigger();
    ASSERT_TRUE(answer(QStringLiteral("Delete")));
    ASSERT_TRUE(waitFeedback(unavailable));
    EXPECT_FALSE(page->result().has_value());

    // The failures share one text, so the old notice has to go first; otherwise the next wait
    // would be met by it.
    host_->clear();
    named<QToolButton>(page, QStringLiteral("regen-code"))->click();
    ASSERT_TRUE(answer(QStringLiteral("Regenerate")));
    ASSERT_TRUE(waitFeedback(unavailable));
    EXPECT_EQ(page->joinCode(), QStringLiteral("ABC123"));

    host_->clear();
    named<QPushButton>(page, QStringLiteral("update-shared"))->click();
    ASSERT_TRUE(waitFeedback(unavailable));

    navigator_->popToRoot();
    // The owner has no button for leaving, so the last action is tried with the same entry as a
    // co-coach.
    MyTeam coached = owned;
    coached.isOwner = false;
    page = open(coached);
    host_->clear();
    named<QPushButton>(page, QStringLiteral("leave-team"))->click();
    ASSERT_TRUE(answer(QStringLiteral("Leave")));
    ASSERT_TRUE(waitFeedback(unavailable));
    // The page is still on top: it closes after leaving has worked, not after the question has
    // been answered.
    EXPECT_EQ(navigator_->top(), page);
}

TEST_F(TeamDetailScreenTest, ThePageReadsWellInGermanAndJapanese)
{
    NEED_CLOUD();
    const Squad s = squad();
    const MyTeam mine = membership(s.owner, s.team.id);
    for (const QString& language : { QStringLiteral("de"), QStringLiteral("ja") }) {
        AppLocale::adopt(language);
        // A small and a large window, as longer German words and the Japanese script can run out
        // of room at one size and fit at the other.
        for (const QSize size : { QSize(1024, 700), QSize(1600, 1000) }) {
            window_->resize(size);
            navigator_->resize(size);
            TeamDetailScreen* page = open(mine);
            uitest::processEvents();
            const QImage shot = uitest::shoot(window_.get(), QStringLiteral("team-detail-%1-%2").arg(language).arg(size.width()));
            EXPECT_FALSE(shot.isNull());
            EXPECT_TRUE(uitest::showsText(page, AppLocale::texts().acctJoinCodeHeader()));
            // Compared with an empty list instead of a plain yes or no, so a failure prints the
            // texts that were cut off.
            EXPECT_EQ(uitest::clippedTexts(page), QStringList());
            navigator_->popToRoot();
            uitest::processEvents();
        }
    }
    AppLocale::adopt(QStringLiteral("ja"));
    // From here the athlete is acting, so the owner has to be chosen again before his member
    // editor opens further down.
    const MyTeam athlete = membership(s.athlete, s.team.id);
    TeamDetailScreen* page = open(athlete);
    ASSERT_TRUE(uitest::waitUntil([&] { return named(page, QStringLiteral("who-am-i")) != nullptr; }, 20000ms));
    uitest::shoot(window_.get(), QStringLiteral("team-detail-ja-athlete"));
    navigator_->popToRoot();

    // The member editor at the small size, in German.
    people().actAs(s.owner);
    AppLocale::adopt(QStringLiteral("de"));
    window_->resize(1024, 700);
    navigator_->resize(1024, 700);
    // Uses the owner's entry from the start of the test; the page loads the members itself, so the
    // athlete's button is there.
    page = open(mine);
    page->findChild<QAbstractButton*>(QStringLiteral("perms-") + s.athlete.id)->click();
    MemberPermissionSheet* sheet = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (sheet = shown<MemberPermissionSheet>()) != nullptr; }, 5000ms));
    uitest::processEvents();
    uitest::shoot(sheet, QStringLiteral("team-detail-de-permissions"));
    sheet->reject();
}
