// The data hub's teams: the tiles of the teams held here and their menus, the own
// teams' actions, and the teams of other accounts (follow by code, invitations,
// loading a followed team, stopping following), against the real local cloud with
// an owner's and a follower's account.
#include "../../logic/cloud/CloudPeople.h"
#include "app/MainFlowScreens.h"
#include "features/data_management/DataManagementScreen.h"
#include "features/data_management/HubBusyOverlay.h"
#include "features/data_management/HubTeamsController.h"
#include "features/data_management/HubTeamsSection.h"
#include "features/data_management/HubTextDialog.h"
#include "features/onboarding/SpotlightDriver.h"
#include "features/teams/TeamDetailScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/backup/BackupTestFixture.h"
#include "logic/cloud/AdminService.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamDataService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashService.h"
#include "logic/tours/ScreenTours.h"
#include "platform/cloud/BackendClient.h"
#include "platform/cloud/CloudSettings.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using namespace std::chrono_literals;
using cloudtest::Answer;
using cloudtest::People;
using cloudtest::PeopleSuite;
using cloudtest::Person;

// Turns a callback-style service call into a blocking one: the lambda hands a.callback() to the
// service, wait() holds the test until the answer is in, and the answer is returned by value. T
// has to be written out at the call, as in awaitTeam<Team>(...), because it cannot be deduced from
// a lambda through std::function.
template <typename T>
TeamResult<T> awaitTeam(std::function<void(TeamCallback<T>)> call)
{
    Answer<TeamResult<T>> a;
    call(a.callback());
    // Without an answer there is nothing to dereference, so the caller gets an error result
    // instead. Its ok() check then fails with a message, where *a would have read an empty value.
    if (!a.wait())
        return TeamException { QStringLiteral("no answer"), std::nullopt };
    return *a;
}

// The fixture for the hub tests. It keeps one window with the page under test and adds helpers
// that work the page as a user would: open it, choose from a tile's menu, answer a dialog, read
// the notice. Tests that need accounts start with NEED_CLOUD and switch between people with
// people().actAs(); the others run on the local stores alone.
class HubTeamsSectionTest : public PeopleSuite<BackupTest> {
protected:
    // The order matters. The window goes first, so that its pages are destroyed while the people
    // and the backend client they may still use exist; the events left over from that are run
    // next. Then the people go, then the client is uninstalled so that the next test starts
    // without one, and the base fixture's stores are closed last.
    void TearDown() override
    {
        navigator_.reset();
        uitest::processEvents();
        people_.reset();
        BackendClient::install(nullptr);
        BackupTest::TearDown();
    }

    // A null cloud_ means that the local cloud did not start, which NEED_CLOUD turns into a
    // skipped test and not a failed one.
    bool cloudUp() const { return cloud_ != nullptr; }

    // The hub as the application opens it from the drawer, in a window with notices.
    DataManagementScreen* open(const QString& language = QStringLiteral("en"), QSize size = { 1024, 700 })
    {
        // A test may open the hub several times, as the loops over languages do. Assigning here
        // destroys the earlier window, so a screen, section or tile pointer from an earlier open()
        // must not be used after this.
        navigator_ = std::make_unique<PageNavigator>();
        // The language is set on the window and adopted for the application before the page is
        // made, so the page builds its texts in it from the start. Expected texts are then taken
        // from AppLocale::textsOf(screen), in the same language.
        AppLocale::setContextLanguage(navigator_.get(), language);
        AppLocale::adopt(language);
        NoticeHost::install(navigator_.get());
        navigator_->setRoot(new QWidget);
        navigator_->resize(size);
        navigator_->show();
        // The page is made by the factory registered under "data", with the window as parent, and
        // not constructed directly. The cast yields null if that area ever makes another page.
        auto* screen = qobject_cast<DataManagementScreen*>(
            MainFlowScreens::standard().areas.value(QStringLiteral("data"))(navigator_.get()));
        EXPECT_TRUE(screen);
        navigator_->push(screen);
        EXPECT_TRUE(settled(screen));
        return screen;
    }

    // The same page with a team page of the test's own behind "Share online".
    DataManagementScreen* openWithDetail(std::function<QWidget*(const MyTeam&, QWidget*)> detail)
    {
        navigator_ = std::make_unique<PageNavigator>();
        AppLocale::setContextLanguage(navigator_.get(), QStringLiteral("en"));
        AppLocale::adopt(QStringLiteral("en"));
        NoticeHost::install(navigator_.get());
        navigator_->setRoot(new QWidget);
        navigator_->resize(1024, 700);
        navigator_->show();
        // teamDetail replaces the factory that makes a team's page, so a test can count the calls
        // and look at the MyTeam it was given without the real page loading anything. The options
        // are moved into the screen, so they have to be complete before it is constructed.
        DataManagementScreen::Options options;
        options.teamDetail = std::move(detail);
        auto* screen = new DataManagementScreen(std::move(options), navigator_.get());
        navigator_->push(screen);
        EXPECT_TRUE(settled(screen));
        return screen;
    }

    // Loaded, and the teams of other accounts read.
    static bool settled(DataManagementScreen* screen)
    {
        // Three things have to hold together: the page's own data are loaded, the reading of other
        // accounts' teams is no longer pending, and the section exists. After 20 seconds the
        // result is false, and the caller decides whether that ends the test.
        return uitest::waitUntil(
            [screen] {
                return screen->view() == DataManagementScreen::View::loaded && !screen->teamsController()->foreignPending()
                    && screen->teamsSection() != nullptr;
            },
            20s);
    }

    // Runs the waiting events and then asks the screen again, so that a test does not go on with a
    // section from before a reload. The result can be null while the page has none.
    static HubTeamsSection* section(DataManagementScreen* screen)
    {
        uitest::processEvents();
        return screen->teamsSection();
    }

    // The text of the notice now on show: the message of its feedback card if it holds one,
    // otherwise its own text. Empty when there is no host or no notice, so an empty string also
    // serves as the check that nothing was said.
    QString notice() const
    {
        NoticeHost* host = NoticeHost::of(navigator_.get());
        if (!host || !host->current())
            return {};
        if (auto* card = host->current()->findChild<FeedbackCard*>())
            return card->message();
        return host->current()->text();
    }
    // Waits up to 20 seconds, because many notices come only after the backend has answered, and
    // on failure adds the text that was there instead. A notice still on show from an earlier step
    // satisfies it at once, so a test expecting the same text twice has to clear the host in
    // between.
    bool noticeIs(const QString& text) const
    {
        const bool shown = uitest::waitUntil([this, text] { return notice() == text; }, 20s);
        if (!shown)
            ADD_FAILURE() << "the notice reads: " << notice().toStdString();
        return shown;
    }

    // Finds the first visible widget of a type, and of a name if one is given, below any window of
    // the application. All windows are searched because dialogs and menus are windows of their
    // own. findChildren does not return the window it starts from, so a dialog is found through
    // its parent.
    template <typename T>
    static T* visible(const QString& name = {})
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (T* candidate : top->findChildren<T*>()) {
                if (candidate->isVisible() && (name.isEmpty() || candidate->objectName() == name))
                    return candidate;
            }
        }
        return nullptr;
    }
    static HubTextDialog* textDialog()
    {
        HubTextDialog* dialog = nullptr;
        // The condition assigns while it polls, so dialog holds the one found when the wait ends.
        // On a timeout the expectation fails and null is returned, which the callers have to check
        // before using it.
        EXPECT_TRUE(uitest::waitUntil([&dialog] { return (dialog = visible<HubTextDialog>()) != nullptr; }));
        return dialog;
    }
    static AlertDialog* alert()
    {
        AlertDialog* dialog = nullptr;
        EXPECT_TRUE(uitest::waitUntil([&dialog] { return (dialog = visible<AlertDialog>()) != nullptr; }));
        return dialog;
    }
    static QString alertBody(AlertDialog* dialog)
    {
        return dialog->findChild<QLabel*>(QStringLiteral("alert-body"))->text();
    }
    // Clicks the button with this text, so the text must be in the language of the open page. It
    // returns right after the first match, because the click may close the dialog whose buttons
    // are being walked.
    static void press(QWidget* dialog, const QString& text)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == text) {
                button->click();
                uitest::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    // Fills in the open text dialog and confirms it. setText replaces what the field held, such as
    // the present name in the rename dialog. The ASSERT leaves this helper only: the test itself
    // goes on, with the failure recorded.
    static void answer(const QString& text)
    {
        HubTextDialog* dialog = textDialog();
        ASSERT_TRUE(dialog);
        dialog->field()->setText(text);
        dialog->confirmButton()->click();
        uitest::processEvents();
    }

    // The first tile of that name, once the section shows one.
    static QPushButton* firstTile(DataManagementScreen* screen, const QString& name)
    {
        QPushButton* tile = nullptr;
        // The section is fetched anew on each poll, so the tile is found even if the page replaced
        // its section while the test was waiting.
        EXPECT_TRUE(uitest::waitUntil([&] { return (tile = section(screen)->findChild<QPushButton*>(name)) != nullptr; }, 20s))
            << name.toStdString();
        return tile;
    }

    // The keys of a tile's menu, as it opens.
    static QStringList menuOf(DataManagementScreen* screen, const QString& teamId, QStringList* labels = nullptr)
    {
        HubTeamsSection* teams = section(screen);
        HubTeamTile* tile = teams->tileOf(teamId);
        EXPECT_TRUE(tile);
        if (!tile)
            return {};
        // openMenu hands back the open menu without waiting for a choice, so its actions can be
        // read here and the menu closed again below.
        QMenu* menu = teams->openMenu(tile);
        QStringList keys;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                // A separator becomes "|", so an expected list also fixes where the groups are
                // divided. It adds nothing to labels, so after a separator the positions in the
                // two lists no longer match.
                keys << QStringLiteral("|");
                continue;
            }
            // The keys are the object names without their common prefix: "team-menu-rename" gives
            // "rename". They do not depend on the language, unlike the texts collected in labels.
            keys << action->objectName().mid(QStringLiteral("team-menu-").size());
            if (labels)
                *labels << action->text();
        }
        menu->close();
        uitest::processEvents();
        return keys;
    }
    // Picks an entry by its key and triggers the action directly, without the mouse. What follows,
    // a dialog or a request, may still be under way when this returns, so callers wait for its
    // effect.
    static void choose(DataManagementScreen* screen, const QString& teamId, const QString& key)
    {
        HubTeamsSection* teams = section(screen);
        HubTeamTile* tile = teams->tileOf(teamId);
        ASSERT_TRUE(tile);
        QMenu* menu = teams->openMenu(tile);
        QAction* action = menu->findChild<QAction*>(QStringLiteral("team-menu-") + key);
        ASSERT_TRUE(action) << key.toStdString();
        action->trigger();
        menu->close();
        uitest::processEvents();
    }

    // An owner's team shared and published from another device: this device holds
    // none of it. Followers may see its data unless told otherwise. Returns the online
    // team with its join code.
    Team publishAs(const Person& owner, const QString& localId, const QString& name, int players = 0,
        bool withBackup = false, bool followersSeeData = true)
    {
        // The owner is still signed in when this function returns. A test that goes on as somebody
        // else has to call actAs() or signUp() afterwards.
        people().actAs(owner);
        TeamProfile team = TeamProfile::make(name, {}, localId);
        // The players get the ids p1, p2 and so on, with the matching shirt numbers, so a test can
        // name them later: with two players, "p1" is Player1 with number 1.
        for (int i = 1; i <= players; ++i) {
            TeamPlayer p;
            p.id = QStringLiteral("p%1").arg(i);
            p.firstName = QStringLiteral("Player%1").arg(i);
            p.number = i;
            team.players.append(p);
        }
        EXPECT_EQ(TeamsService::save(team), WriteResult::saved);
        // Both payloads are read from this device's stores, so they have to be built while the
        // team is still here. This one covers the single team; the backup further down covers
        // everything on the device.
        const Json payload = BackupService::buildPayload(localId);
        const TeamResult<Team> shared = awaitTeam<Team>([&](auto done) { TeamService::shareTeam(localId, name, done); });
        EXPECT_TRUE(shared.ok());
        if (!shared.ok())
            return {};
        EXPECT_TRUE(awaitTeam<CloudDone>([&](auto done) { TeamService::pushSharedData(shared.value().id, payload, done); }).ok());
        // Set explicitly in both directions, so the tests do not depend on the permission a newly
        // shared team starts with.
        EXPECT_TRUE(awaitTeam<CloudDone>([&](auto done) {
            TeamService::setGroupPermissions(shared.value().id, QStringLiteral("follower"),
                { { QStringLiteral("see_data"), followersSeeData } }, done);
        }).ok());
        if (withBackup) {
            // The owner's whole-data backup, as the owner's sync keeps it.
            cloud_->sql("insert into public.user_backups (user_id, data, updated_at) values ($1::uuid, $2::jsonb, "
                        "'2026-12-15T09:00:00.000Z')",
                { owner.id.toUtf8(), json::dump(BackupService::buildPayload()).toUtf8() });
            // The row above was written by SQL and not by the application, so the mirroring is
            // called by hand for this owner.
            cloud_->sql("select private.mirror_backup($1::uuid)", { owner.id.toUtf8() });
        }
        // Last, because everything before it reads the local team. From here on the team exists in
        // the cloud alone, and a follower, coach or administrator on this device starts without a
        // copy.
        EXPECT_EQ(TeamDataService::deleteTeamAndData(localId), WriteResult::saved);
        return shared.value();
    }

    // Owns the window and with it the pages opened in it. Null until a test opens the hub, which
    // is why the helpers that use it come after open().
    std::unique_ptr<PageNavigator> navigator_;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// end the test itself. It belongs before the first use of people() or cloud_. The semicolon is
// written at the place of use.
#define NEED_CLOUD()                                                                                                   \
    if (!cloudUp())                                                                                                    \
    GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString()

// Needs no cloud: four local teams stand for the four kinds of tile, namely an own team with a
// label, one with a blank name, a followed copy and an administered copy. The table below holds
// what each has to show.
TEST_F(HubTeamsSectionTest, TilesShowTheirFactsColoursAndMenusPerCase)
{
    TeamProfile own = TeamProfile::make(QStringLiteral("Under 16"), {}, QStringLiteral("t-own"));
    own.label = QStringLiteral("U16 Girls");
    own.players = { TeamPlayer {}, TeamPlayer {} };
    own.players[0].id = QStringLiteral("p1");
    own.players[0].number = 1;
    own.players[1].id = QStringLiteral("p2");
    own.players[1].number = 2;
    ASSERT_EQ(TeamsService::save(own), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("  "), {}, QStringLiteral("t-blank"))), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Lions"), {}, QStringLiteral("t-followed"))), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Bears"), {}, QStringLiteral("t-admin"))), WriteResult::saved);
    ASSERT_EQ(TeamsService::setActive(QStringLiteral("t-own")), WriteResult::saved);
    GuestTeam followed = follower("t-followed");
    // The online id alone does not bring the "team_page" entry: nobody is signed in here, and the
    // table expects nothing but "remove_guest" for this team. With a signed-in follower the entry
    // appears, as the follow test shows.
    followed.onlineTeamId = QStringLiteral("online-1");
    ASSERT_EQ(GuestTeamsService::add(followed), WriteResult::saved);
    GuestTeam administered;
    administered.teamId = QStringLiteral("t-admin");
    administered.mode = GuestMode::admin;
    ASSERT_EQ(GuestTeamsService::add(administered), WriteResult::saved);

    DataManagementScreen* screen = open();
    const AppLocalizations& t = AppLocale::textsOf(screen);
    HubTeamsSection* teams = section(screen);
    ASSERT_EQ(teams->tiles().size(), 4);
    EXPECT_TRUE(uitest::showsText(teams, t.dataTeamsHintMulti()));

    // One expected tile. subtitleInk is the guest accent, different for followed and administered
    // copies; own teams carry the grey here, since they have no accent to compare.
    struct Case {
        const char* id;
        QString title;
        QString subtitle;
        QStringList menu;
        QColor subtitleInk;
    };
    const QString grey = QStringLiteral("#78909c");
    // A label takes the title and pushes the name on court to the end of the subtitle: with the
    // name "Under 16" and the label "U16 Girls" the title is "U16 Girls" and the subtitle ends in
    // "in matches: Under 16". A name of two blanks counts as none and gets the text for an unnamed
    // team.
    const Case cases[] = {
        { "t-own", QStringLiteral("U16 Girls"), QStringLiteral("2 players · active team · in matches: Under 16"),
            { "rename", "share_online", "delete" }, QColor(grey) },
        { "t-blank", t.dataUnnamedTeam(), QStringLiteral("0 players"), { "rename", "share_online", "delete" }, QColor(grey) },
        { "t-followed", QStringLiteral("Lions"), QStringLiteral("0 players · followed · read-only"), { "remove_guest" },
            QColor(0x02, 0x77, 0xBD) },
        { "t-admin", QStringLiteral("Bears"), QStringLiteral("0 players · guest"), { "remove_guest" },
            QColor(0x7E, 0x57, 0xC2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HubTeamTile* tile = teams->tileOf(QString::fromLatin1(c.id));
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->title(), c.title);
        EXPECT_EQ(tile->subtitle(), c.subtitle);
        EXPECT_EQ(tile->facts().guest ? tile->facts().accent() : QColor(grey), c.subtitleInk);
        QStringList labels;
        EXPECT_EQ(menuOf(screen, QString::fromLatin1(c.id), &labels), c.menu);
        // The key is the same for both kinds of copy, but the wording differs: a followed team is
        // no longer followed, an administered one is removed from the device.
        if (c.menu == QStringList { "remove_guest" })
            EXPECT_EQ(labels.front(), tile->facts().followed ? t.acctStopFollowing() : t.dataRemoveGuestMenu());
    }
    // The active tile does not react to a click; an inactive one becomes active.
    teams->tileOf(QStringLiteral("t-own"))->click();
    uitest::processEvents();
    EXPECT_EQ(TeamsService::activeId(), QStringLiteral("t-own"));
    teams->tileOf(QStringLiteral("t-blank"))->click();
    // The team's name is blank, so the notice speaks of "the team" in general. Waiting for it also
    // makes sure that the switch has been made before the active id is read.
    ASSERT_TRUE(noticeIs(t.dataNowWorkingOn(t.dataTheTeam())));
    EXPECT_EQ(TeamsService::activeId(), QStringLiteral("t-blank"));
    ASSERT_TRUE(settled(screen));
    EXPECT_TRUE(section(screen)->tileOf(QStringLiteral("t-blank"))->facts().active);

    // The detailed tour points at the first tile's menu, in the order of the steps.
    SpotlightDriver driver;
    bool done = false;
    // A lambda that is a coroutine reads its captures from the lambda object each time it resumes.
    // It therefore has to stay in a named variable until done is set; called as a temporary, it
    // would be gone at the first suspension.
    auto run = [&]() -> QCoro::Task<void> {
        co_await ScreenTours::run(QStringLiteral("data:detail"));
        done = true;
    };
    auto task = run();
    ASSERT_TRUE(uitest::waitUntil([&done] { return done; }, 10s));
    // Nine steps in order. The step for the team menu comes fourth, between the new-team button
    // and the backup.
    EXPECT_EQ(driver.titles,
        (QStringList { t.dataTourReportTitle(), t.dataTourTeamsTitle(), t.dataTourNewTeamTitle(), t.dataTourTeamMenuTitle(),
            t.dataTourBackupTitle(), t.dataTourContentTitle(), t.dataTourRestoreTitle(), t.dataTourPlayersTitle(),
            t.dataTourChatTitle() }));
}

// One hub, taken from an empty store through the life of a team. The parts build on each other:
// the team created first is the one that is renamed, filled and finally deleted, so they cannot be
// reordered.
TEST_F(HubTeamsSectionTest, CreateRenameAndDeleteOwnTeams)
{
    DataManagementScreen* screen = open();
    const AppLocalizations& t = AppLocale::textsOf(screen);
    EXPECT_TRUE(uitest::showsText(section(screen), t.dataNoTeams()));
    EXPECT_TRUE(uitest::showsText(section(screen), t.dataTeamsHintSingle()));

    // A cancelled or blank name makes nothing; a name makes the team, active.
    section(screen)->newTeamButton()->click();
    textDialog()->cancelButton()->click();
    section(screen)->newTeamButton()->click();
    answer(QStringLiteral("   "));
    EXPECT_TRUE(TeamsService::loadAll().isEmpty());
    section(screen)->newTeamButton()->click();
    // The blanks around the name are dropped: "  Under 16 " is stored and announced as "Under 16".
    answer(QStringLiteral("  Under 16 "));
    ASSERT_TRUE(noticeIs(t.dataTeamCreated(QStringLiteral("Under 16"))));
    ASSERT_EQ(TeamsService::loadAll().size(), 1);
    const TeamProfile made = TeamsService::loadAll().front();
    EXPECT_EQ(made.teamName, QStringLiteral("Under 16"));
    EXPECT_EQ(TeamsService::activeId(), made.id);
    ASSERT_TRUE(settled(screen));

    // Rename sets the label, renaming back to the name on court clears it, the same
    // name writes nothing.
    choose(screen, made.id, QStringLiteral("rename"));
    HubTextDialog* rename = textDialog();
    ASSERT_TRUE(rename);
    // The field opens with the name the team has now, so confirming it unchanged is the case of
    // the same name tested further down.
    EXPECT_EQ(rename->field()->text(), QStringLiteral("Under 16"));
    EXPECT_TRUE(uitest::showsText(rename, t.dataRenameHelp(QStringLiteral("Under 16")).left(30)));
    answer(QStringLiteral("U16 Girls"));
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(TeamsService::loadActive()->label, QStringLiteral("U16 Girls"));
    EXPECT_EQ(section(screen)->tileOf(made.id)->subtitle(),
        QStringLiteral("0 players · active team · in matches: Under 16"));
    choose(screen, made.id, QStringLiteral("rename"));
    answer(QStringLiteral("Under 16"));
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(TeamsService::loadActive()->label, std::nullopt);
    EXPECT_EQ(section(screen)->tileOf(made.id)->subtitle(), QStringLiteral("0 players · active team"));
    // Compared before and after the rename to the same name: if the number of change signals stays
    // the same, nothing was written to the stores.
    const int signals = changeSignals;
    choose(screen, made.id, QStringLiteral("rename"));
    answer(QStringLiteral("Under 16"));
    EXPECT_EQ(changeSignals, signals);

    // Deleting lists what goes with the team: 3 players, 2 matches and 1 sheet.
    TeamProfile full = *TeamsService::loadActive();
    for (int i = 1; i <= 3; ++i) {
        TeamPlayer p;
        p.id = QStringLiteral("p%1").arg(i);
        p.number = i;
        full.players.append(p);
    }
    ASSERT_EQ(TeamsService::save(full), WriteResult::saved);
    // Both matches carry the team's id as well as its name. They are the "2 matches" in the
    // question below and have to disappear with the team.
    for (Match m : { match("Under 16", "Lions", 1, full.id), match("Under 16", "Bears", 2, full.id) })
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    TrainingSheet sheet;
    sheet.id = QStringLiteral("sheet-1");
    sheet.title = QStringLiteral("Monday");
    sheet.teamId = full.id;
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(sheet), WriteResult::saved);
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Empty")));
    // Creating a team makes it the active one, so its id can be read from here. The team deleted
    // next is therefore no longer the active one.
    const QString emptyId = *TeamsService::activeId();
    // The players, matches, sheet and second team were written straight to the stores, so the page
    // is reloaded before its menus are used again.
    screen->reload();
    ASSERT_TRUE(settled(screen));

    choose(screen, full.id, QStringLiteral("delete"));
    AlertDialog* question = alert();
    ASSERT_TRUE(question);
    // The question names the team in quotation marks, then gives one line for each kind of data it
    // has, with singular and plural kept apart ("2 matches", "1 training sheet"), and ends with
    // the general note. A team without data gets another text without a list, as the last part of
    // this test shows.
    EXPECT_EQ(alertBody(question),
        t.dataDeleteLose(QStringLiteral("\"Under 16\"")) + QStringLiteral("\n• 3 players on the roster\n• 2 matches\n• 1 training sheet\n\n")
            + t.dataDeleteTeamNote());
    press(question, t.commonCancel());
    EXPECT_EQ(TeamsService::loadAll().size(), 2);
    choose(screen, full.id, QStringLiteral("delete"));
    press(alert(), t.commonDelete());
    ASSERT_TRUE(noticeIs(t.dataTeamDeleted()));
    EXPECT_EQ(TeamsService::loadAll().size(), 1);
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
    // The team with its players, matches and sheet makes a single entry in the trash, of the kind
    // team, and not one for each thing deleted.
    ASSERT_EQ(TrashService::list().size(), 1);
    EXPECT_EQ(TrashService::list().front().kind, TrashKind::team);

    ASSERT_TRUE(settled(screen));
    choose(screen, emptyId, QStringLiteral("delete"));
    question = alert();
    EXPECT_EQ(alertBody(question), t.dataDeleteNoData(QStringLiteral("\"Empty\"")));
    press(question, t.commonCancel());
}

// Writes can be refused in two ways, and both have to reach the user as a problem: through the
// read-only mode while a followed copy is active, and through the demo data shown by a tour.
TEST_F(HubTeamsSectionTest, RefusedWritesShowAProblemInsteadOfSuccess)
{
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Mine"), {}, QStringLiteral("t-mine"))), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Theirs"), {}, QStringLiteral("t-theirs"))), WriteResult::saved);
    GuestTeam copy = follower("t-theirs");
    ASSERT_EQ(GuestTeamsService::add(copy), WriteResult::saved);
    ASSERT_EQ(TeamsService::setActive(QStringLiteral("t-theirs")), WriteResult::saved);
    // The read-only mode is worked out from the active team, which is now a followed copy. It
    // holds for the whole application, so writes to the own team "t-mine" are refused too although
    // that team is not read-only itself.
    ReadOnlyMode::refresh();
    ASSERT_TRUE(ReadOnlyMode::active());

    DataManagementScreen* screen = open();
    const AppLocalizations& t = AppLocale::textsOf(screen);
    // Deleting an own team is refused before anything is asked.
    choose(screen, QStringLiteral("t-mine"), QStringLiteral("delete"));
    ASSERT_TRUE(noticeIs(t.dataBlockedReadOnly()));
    EXPECT_EQ(visible<AlertDialog>(), nullptr);
    EXPECT_EQ(TeamsService::loadAll().size(), 2);

    // A rename the store refuses says so instead of passing in silence.
    NoticeHost::of(navigator_.get())->clear();
    choose(screen, QStringLiteral("t-mine"), QStringLiteral("rename"));
    answer(QStringLiteral("Renamed"));
    ASSERT_TRUE(noticeIs(t.dataBlockedReadOnly()));
    // "t-mine" was saved first and is therefore at the front. Its label is still unset, so the
    // refused rename left nothing behind.
    EXPECT_EQ(TeamsService::loadAll().front().label, std::nullopt);

    // A team made while the tour's demo data are shown is not made: no success.
    ReadOnlyMode::resetForTests();
    NoticeHost::of(navigator_.get())->clear();
    {
        // The demo lasts for this block. The count after it is taken once the session has ended,
        // so it is about the device's own teams again: still the two from the start.
        DemoMode::Session demo;
        section(screen)->newTeamButton()->click();
        answer(QStringLiteral("Ghost"));
        ASSERT_TRUE(noticeIs(t.dataOperationFailed()));
    }
    EXPECT_EQ(TeamsService::loadAll().size(), 2);
}

// Follows one team through its first publication, its page, a second sharing and a lost
// connection. The page behind "Share online" is the test's own, so pages counts how often it was
// opened and opened holds what it was given.
TEST_F(HubTeamsSectionTest, ShareOnlinePublishesThenOpensTheTeamPage)
{
    NEED_CLOUD();
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Tigers"), {}, QStringLiteral("t-share"))), WriteResult::saved);
    std::optional<MyTeam> opened;
    int pages = 0;
    DataManagementScreen* screen = openWithDetail([&](const MyTeam& team, QWidget* parent) -> QWidget* {
        opened = team;
        ++pages;
        return new QWidget(parent);
    });
    const AppLocalizations& t = AppLocale::textsOf(screen);

    // Signed out: the sign-in text and nothing else.
    choose(screen, QStringLiteral("t-share"), QStringLiteral("share_online"));
    ASSERT_TRUE(noticeIs(t.dataLoginToShare()));
    // Without an account the action stops before any work begins: no overlay is shown and no page
    // is opened.
    EXPECT_EQ(HubBusyOverlay::openCount(), 0);
    EXPECT_EQ(pages, 0);

    // Signing up leaves Olga signed in. The hub stays open, so this also shows that the action
    // looks at the account when it is chosen and not when the page was opened.
    const Person owner = people().signUp(QStringLiteral("Olga"), QStringLiteral("Owner"));
    choose(screen, QStringLiteral("t-share"), QStringLiteral("share_online"));
    // The overlay is already up when the choice returns, while the sharing is still running. It
    // has to be gone again once the page is open, whatever the outcome.
    EXPECT_EQ(HubBusyOverlay::openCount(), 1);
    ASSERT_TRUE(uitest::waitUntil([&] { return pages == 1; }, 20s));
    EXPECT_TRUE(uitest::waitUntil([] { return HubBusyOverlay::openCount() == 0; }));
    ASSERT_TRUE(opened);
    // localRef ties the online team to the team on this device. It is the local id "t-share",
    // while team.id is the id given by the cloud and is used for the requests below.
    EXPECT_EQ(opened->team.localRef, QStringLiteral("t-share"));
    EXPECT_EQ(opened->team.name, QStringLiteral("Tigers"));
    EXPECT_EQ(opened->team.ownerId, owner.id);
    EXPECT_EQ(opened->role, QStringLiteral("coach"));
    EXPECT_EQ(opened->status, QStringLiteral("active"));
    EXPECT_TRUE(opened->isOwner);
    EXPECT_FALSE(opened->isAdminView);
    // The first publication is there for the followers.
    const TeamResult<SharedDownload> published
        = awaitTeam<SharedDownload>([&](auto done) { TeamService::downloadShared(opened->team.id, done); });
    ASSERT_TRUE(published.ok()) << published.error().message.toStdString();
    EXPECT_EQ(published.value().teamId, QStringLiteral("t-share"));

    // The page is over the hub; leaving it reloads the hub.
    EXPECT_EQ(navigator_->depth(), 2);
    // Written while the team page lies over the hub and without the hub's own rename. The new
    // title can therefore show up only if going back makes the hub read its teams again.
    TeamProfile renamed = TeamsService::loadAll().front();
    renamed.label = QStringLiteral("Tigers Online");
    ASSERT_EQ(TeamsService::save(renamed), WriteResult::saved);
    navigator_->pop();
    ASSERT_TRUE(uitest::waitUntil([&] {
        HubTeamsSection* teams = section(screen);
        return teams && teams->tileOf(QStringLiteral("t-share"))
            && teams->tileOf(QStringLiteral("t-share"))->title() == QStringLiteral("Tigers Online");
    }, 10s));
    ASSERT_TRUE(settled(screen));

    // From now on the tile opens the team's page itself, without publishing again.
    EXPECT_EQ(menuOf(screen, QStringLiteral("t-share")), (QStringList { "team_page", "rename", "share_online", "delete" }));
    // The time of the last publication, kept as text. Opening the page through "team_page" must
    // leave it as it is, which is compared after the page has opened.
    const QByteArray publishedAt = cloud_->sql("select updated_at::text from public.team_shared_data where team_id = $1::uuid",
        { opened->team.id.toUtf8() });
    ASSERT_FALSE(publishedAt.isEmpty());
    // Emptied so that the checks below cannot pass on the values left by the first page.
    opened.reset();
    choose(screen, QStringLiteral("t-share"), QStringLiteral("team_page"));
    ASSERT_TRUE(uitest::waitUntil([&] { return pages == 2; }, 20s));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isOwner);
    EXPECT_EQ(opened->team.localRef, QStringLiteral("t-share"));
    EXPECT_EQ(HubBusyOverlay::openCount(), 0);
    EXPECT_EQ(cloud_->sql("select updated_at::text from public.team_shared_data where team_id = $1::uuid",
                  { opened->team.id.toUtf8() }),
        publishedAt);
    navigator_->pop();
    ASSERT_TRUE(settled(screen));

    // Sharing again finds the same online team; a lost connection says to check it.
    choose(screen, QStringLiteral("t-share"), QStringLiteral("share_online"));
    ASSERT_TRUE(uitest::waitUntil([&] { return pages == 3; }, 20s));
    navigator_->pop();
    ASSERT_TRUE(settled(screen));
    // The sharing now runs into an unreachable server. The user gets the failure notice, the
    // overlay closes, and pages stays at 3 because no page follows a failed sharing.
    cloud_->stopGateway();
    choose(screen, QStringLiteral("t-share"), QStringLiteral("share_online"));
    ASSERT_TRUE(noticeIs(t.dataShareFailed()));
    EXPECT_TRUE(uitest::waitUntil([] { return HubBusyOverlay::openCount() == 0; }));
    EXPECT_EQ(pages, 3);
    QString error;
    // The gateway is brought back before the test ends, so that whatever uses this cloud
    // afterwards finds it running.
    ASSERT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();
}

// An account at its limits of shared teams, or whose data are more than it may publish, is told
// why in its language when it shares a team, and nothing is left half shared for its followers.
TEST_F(HubTeamsSectionTest, AnAccountAtItsSharingLimitsIsToldWhy)
{
    NEED_CLOUD();
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Tigers"), {}, QStringLiteral("t-first"))), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Löwen"), {}, QStringLiteral("t-second"))), WriteResult::saved);
    const Person owner = people().signUp(QStringLiteral("Olga"), QStringLiteral("Owner"));
    // With these limits the two refusals come in a fixed order. One shared team is allowed, so
    // "t-first" gets its online twin, but its data are larger than 100 bytes and cannot be
    // published. "t-second" would be the second shared team and is refused before that.
    cloud_->sql("update private.quotas set value = 1 where name = 'shared_teams'");
    cloud_->sql("update private.quotas set value = 100 where name = 'shared_document_bytes'");
    // The limits live in the cloud's database and not in the account, so they would outlast this
    // test. The destructor puts them back even when an ASSERT leaves the test early: 100 teams and
    // 67108864 bytes, which is 64 MiB.
    struct Restore {
        LocalCloud& cloud;
        ~Restore()
        {
            cloud.sql("update private.quotas set value = 100 where name = 'shared_teams'");
            cloud.sql("update private.quotas set value = 67108864 where name = 'shared_document_bytes'");
        }
    } restore{*cloud_};
    for (const QString& language : {QStringLiteral("de"), QStringLiteral("ja")}) {
        SCOPED_TRACE(language.toStdString());
        DataManagementScreen* screen = open(language);
        ASSERT_TRUE(settled(screen));
        const AppLocalizations& t = AppLocale::textsOf(screen);
        // The first team's twin is made, but its data are more than the account may publish.
        choose(screen, QStringLiteral("t-first"), QStringLiteral("share_online"));
        ASSERT_TRUE(noticeIs(t.acctErrPublishTooLarge()));
        // A refusal has to take down the overlay just as a success does; otherwise the window
        // would stay covered.
        EXPECT_TRUE(uitest::waitUntil([] { return HubBusyOverlay::openCount() == 0; }));
        EXPECT_FALSE(uitest::shoot(navigator_.get(), QStringLiteral("hub-publish-too-large-") + language).isNull());
        // A second team is one more than the account may share.
        choose(screen, QStringLiteral("t-second"), QStringLiteral("share_online"));
        ASSERT_TRUE(noticeIs(t.acctErrShareTeamsFull()));
        EXPECT_TRUE(uitest::waitUntil([] { return HubBusyOverlay::openCount() == 0; }));
        EXPECT_FALSE(uitest::shoot(navigator_.get(), QStringLiteral("hub-share-full-") + language).isNull());
    }
    // "t-first" was shared twice, once for each language, and "t-second" was refused both times.
    // One row shows that the second attempt found the twin again and that the refused team left
    // none.
    EXPECT_EQ(cloud_->sql("select count(*) from public.teams where owner_id = $1::uuid", {owner.id.toUtf8()}), QByteArray("1"));
    // No document was stored for the twin either, so a publication that is too large leaves no
    // part of itself behind.
    EXPECT_EQ(cloud_->sql("select count(*) from private.team_documents d join public.teams t on t.id = d.team_id"
                          " where t.owner_id = $1::uuid", {owner.id.toUtf8()}),
              QByteArray("0"));
}

// A copy that names no cloud server says so at the follow button, in the user's language,
// before a code is typed: sending the user to sign in would only lead to another refusal.
TEST_F(HubTeamsSectionTest, WithoutACloudServerFollowingSaysSoBeforeAskingForACode)
{
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        // No people are signed up and no client is installed in this test, so the page runs
        // without a server. The window is smaller than in the other tests.
        DataManagementScreen* screen = open(QString::fromLatin1(language), { 1008, 652 });
        ASSERT_TRUE(screen);
        const AppLocalizations& t = AppLocale::textsOf(screen);
        section(screen)->followButton()->click();
        ASSERT_TRUE(noticeIs(t.acctNoCloudServer()));
        // The refusal comes before the dialog, so the user does not type a code in vain.
        EXPECT_EQ(visible<HubTextDialog>(), nullptr);
        uitest::shoot(navigator_.get(), QStringLiteral("follow-without-cloud-%1-1008x652").arg(QString::fromLatin1(language)));
        // Any other way to follow hears the same.
        const TeamResult<Team> followed
            = awaitTeam<Team>([](auto done) { TeamService::followByCode(QStringLiteral("ABCDEFGH"), done); });
        ASSERT_FALSE(followed.ok());
        EXPECT_EQ(followed.error().message, t.acctNoCloudServer());
        // Closes the window at the end of each round, so that the next language starts without an
        // old window that the search over all windows could still find.
        navigator_.reset();
        uitest::processEvents();
    }
}

// One follower's path in a fixed order: follow two teams, load Lions, stop following it, run into
// an own team with the id of Bears, stop following Bears from its menu, and enter a wrong code.
// Each part starts from what the one before left, such as Bears being the single team still
// followed.
TEST_F(HubTeamsSectionTest, AFollowerFollowsByCodeLoadsTheTeamAndStopsFollowing)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"), QStringLiteral("Owner"));
    const Team lions = publishAs(owner, QStringLiteral("t-lions"), QStringLiteral("Lions"), 2);
    const Team bears = publishAs(owner, QStringLiteral("t-bears"), QStringLiteral("Bears"));
    ASSERT_FALSE(lions.joinCode.isEmpty());
    // Signing up makes Fabio the account in use, after publishAs() had left Olga signed in.
    // Everything the hub does below is done as Fabio.
    const Person fan = people().signUp(QStringLiteral("Fabio"), QStringLiteral("Fan"));

    DataManagementScreen* screen = open();
    const AppLocalizations& t = AppLocale::textsOf(screen);
    // Blanks do nothing, a ninth sign cannot be typed, blanks around the code go.
    section(screen)->followButton()->click();
    HubTextDialog* dialog = textDialog();
    ASSERT_TRUE(dialog);
    // Typed key by key, so the field's limit applies as it does for a user: of the nine signs
    // "ABCDEFGHJ" the last is not taken, which leaves "ABCDEFGH" and the counter at 8/8.
    QTest::keyClicks(dialog->field(), QStringLiteral("ABCDEFGHJ"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("8/8"));
    dialog->field()->setText(QStringLiteral("    "));
    dialog->confirmButton()->click();
    uitest::processEvents();
    EXPECT_EQ(HubBusyOverlay::openCount(), 0);
    section(screen)->followButton()->click();
    dialog = textDialog();
    ASSERT_TRUE(dialog);
    // Ten signs are typed, a blank, the code and a blank, and the counter still reads 8/8. The
    // blanks take none of the eight places; if the leading one did, the last sign of the code
    // would be cut off and the code refused.
    QTest::keyClicks(dialog->field(), QStringLiteral(" ") + lions.joinCode + QStringLiteral(" "));
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("8/8"));
    dialog->confirmButton()->click();
    ASSERT_TRUE(noticeIs(t.dataNowFollowing(QStringLiteral("Lions"))));
    section(screen)->followButton()->click();
    answer(bears.joinCode);
    ASSERT_TRUE(noticeIs(t.dataNowFollowing(QStringLiteral("Bears"))));
    ASSERT_TRUE(uitest::waitUntil([&] { return section(screen)->findChildren<QPushButton*>(QStringLiteral("followed-tile")).size() == 2; }, 20s));
    EXPECT_TRUE(uitest::showsText(section(screen), t.dataFollowedHeader()));

    // Tapping a followed team loads it as the active, read-only copy.
    QPushButton* lionsTile = nullptr;
    // Found by its accessible name, so the test does not depend on the order in which the followed
    // teams are listed.
    for (QPushButton* tile : section(screen)->findChildren<QPushButton*>(QStringLiteral("followed-tile")))
        if (tile->accessibleName() == QStringLiteral("Lions"))
            lionsTile = tile;
    ASSERT_TRUE(lionsTile);
    lionsTile->click();
    EXPECT_EQ(HubBusyOverlay::openCount(), 1);
    ASSERT_TRUE(noticeIs(t.dataFollowedLoaded(QStringLiteral("Lions"))));
    // Checked without waiting: the overlay is already closed when the notice tells of the result,
    // so the message is not covered.
    EXPECT_EQ(HubBusyOverlay::openCount(), 0);
    EXPECT_EQ(TeamsService::activeId(), QStringLiteral("t-lions"));
    // A loaded team moves within the section. It leaves the list of followed teams, where only
    // Bears remains, and becomes a tile among the teams on this device, marked as followed.
    ASSERT_TRUE(uitest::waitUntil([&] {
        HubTeamTile* tile = section(screen)->tileOf(QStringLiteral("t-lions"));
        return tile && tile->facts().followed
            && section(screen)->findChildren<QPushButton*>(QStringLiteral("followed-tile")).size() == 1;
    }, 20s));
    EXPECT_EQ(section(screen)->tileOf(QStringLiteral("t-lions"))->subtitle(),
        QStringLiteral("2 players · followed · read-only · active team"));
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(menuOf(screen, QStringLiteral("t-lions")), (QStringList { "team_page", "remove_guest" }));

    // The followed copy's tile opens the team's page as its follower sees it.
    choose(screen, QStringLiteral("t-lions"), QStringLiteral("team_page"));
    // The depth counts the pages pushed over the blank root: the hub and the team's page make 2.
    ASSERT_TRUE(uitest::waitUntil([&] { return navigator_->depth() == 2; }, 10s));
    EXPECT_TRUE(uitest::waitUntil([&] { return uitest::showsText(navigator_->top(), t.acctStopFollowing()); }, 10s));
    EXPECT_TRUE(uitest::showsText(navigator_->top(), QStringLiteral("Lions")));
    uitest::shoot(navigator_.get(), QStringLiteral("hub-followed-team-page"));
    navigator_->pop();
    ASSERT_TRUE(settled(screen));

    // Stop following the loaded copy: the backend membership and the copy go.
    choose(screen, QStringLiteral("t-lions"), QStringLiteral("remove_guest"));
    AlertDialog* question = alert();
    ASSERT_TRUE(question);
    EXPECT_EQ(alertBody(question), t.dataStopFollowBody(QStringLiteral("Lions")));
    press(question, t.acctStopFollowing());
    ASSERT_TRUE(noticeIs(t.dataStopFollowDone(QStringLiteral("Lions"))));
    EXPECT_FALSE(GuestTeamsService::get(QStringLiteral("t-lions")));
    EXPECT_TRUE(TeamsService::loadAll().isEmpty());
    // Asks the backend itself and not the page, since the local copy could be gone while the
    // membership still existed. Bears alone is left, so just the one team was given up.
    const auto stillFollowed = awaitTeam<QList<MyTeam>>([](auto done) { TeamService::followedSquadre(done); });
    ASSERT_TRUE(stillFollowed.ok());
    ASSERT_EQ(stillFollowed.value().size(), 1);
    EXPECT_EQ(stillFollowed.value().front().team.name, QStringLiteral("Bears"));

    // A followed team whose id is one of this device's own teams is not loaded over it.
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("My Bears"), {}, QStringLiteral("t-bears"))), WriteResult::saved);
    ASSERT_TRUE(uitest::waitUntil([&] { return section(screen)->findChild<QPushButton*>(QStringLiteral("followed-tile")); }, 20s));
    section(screen)->findChild<QPushButton*>(QStringLiteral("followed-tile"))->click();
    // The online team Bears has the local id "t-bears", the same as the own team saved above.
    // Loading it would overwrite that team, so it is refused, and the checks below show that the
    // own team kept its name and got no guest entry.
    ASSERT_TRUE(noticeIs(t.acctErrTeamAlreadyOnDevice()));
    EXPECT_EQ(HubBusyOverlay::openCount(), 0);
    EXPECT_EQ(TeamsService::loadAll().front().teamName, QStringLiteral("My Bears"));
    EXPECT_FALSE(GuestTeamsService::get(QStringLiteral("t-bears")));
    // The own team was needed only for the clash and is removed again, so that the rest is once
    // more about a followed team that is not on this device.
    ASSERT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t-bears")), WriteResult::saved);

    // Stop following a team not loaded here, from its own menu.
    ASSERT_TRUE(uitest::waitUntil([&] { return section(screen)->findChild<QToolButton*>(QStringLiteral("followed-menu")); }, 20s));
    // Bears is the only followed team left, so the first menu button found is the one that belongs
    // to it.
    section(screen)->findChild<QToolButton*>(QStringLiteral("followed-menu"))->click();
    QMenu* menu = visible<QMenu>(QStringLiteral("followed-menu-list"));
    ASSERT_TRUE(menu);
    menu->findChild<QAction*>(QStringLiteral("followed-stop"))->trigger();
    press(alert(), t.acctStopFollowing());
    ASSERT_TRUE(noticeIs(t.dataStopFollowDone(QStringLiteral("Bears"))));
    ASSERT_TRUE(uitest::waitUntil([&] { return section(screen)->findChildren<QPushButton*>(QStringLiteral("followed-tile")).isEmpty(); }, 20s));
    // The heading goes together with the last followed team, so no empty group is left behind.
    EXPECT_FALSE(uitest::showsText(section(screen), t.dataFollowedHeader()));

    // A wrong code is the backend's refusal, as a problem.
    section(screen)->followButton()->click();
    answer(QStringLiteral("ZZZZZZZZ"));
    // The notice about Bears may still be on show, so the wait is for a text that is neither empty
    // nor that one. Reading the notice at once could compare the old message.
    ASSERT_TRUE(uitest::waitUntil([&] { return !notice().isEmpty() && notice() != t.dataStopFollowDone(QStringLiteral("Bears")); }, 20s));
    EXPECT_EQ(notice(), TeamService::followErrorText(QStringLiteral("INVALID_CODE")));
    (void)fan;
}

// A follower the owner has not allowed to see the data gets the team's page, which
// says that he follows it and what comes once the coach shares, and no empty roster.
TEST_F(HubTeamsSectionTest, AFollowerWhoMayNotSeeTheDataGetsTheTeamsPageInsteadOfACopy)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"), QStringLiteral("Owner"));
    // The last argument withholds "see_data" from the followers. The team has two players and its
    // data are published, so what keeps the follower from getting a copy is the permission and not
    // a lack of data.
    const Team owls = publishAs(owner, QStringLiteral("t-owls"), QStringLiteral("Owls"), 2, false, false);
    people().signUp(QStringLiteral("Fabio"), QStringLiteral("Fan"));
    // Followed through the service and not the dialog, since this test is about what happens when
    // the tile is clicked afterwards.
    ASSERT_TRUE(awaitTeam<Team>([&](auto done) { TeamService::followByCode(owls.joinCode, done); }).ok());

    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        DataManagementScreen* screen = open(language);
        const AppLocalizations& t = AppLocale::textsOf(screen);
        QPushButton* tile = firstTile(screen, QStringLiteral("followed-tile"));
        ASSERT_TRUE(tile);
        tile->click();
        QWidget* page = nullptr;
        // Waits until a page other than the hub is on top. open() uses the application's own
        // setup, so this is the real team page and not one made by the test.
        ASSERT_TRUE(uitest::waitUntil([&] { return (page = navigator_->top()) != screen && page; }, 20s));
        ASSERT_TRUE(qobject_cast<TeamDetailScreen*>(page));
        ASSERT_TRUE(uitest::waitUntil([&] { return uitest::showsText(page, t.acctAthleteFollowing()); }, 20s));
        EXPECT_TRUE(uitest::showsText(page, t.acctAthleteSoon()));
        EXPECT_EQ(HubBusyOverlay::openCount(), 0);
        // Neither a team nor a guest entry may be left on the device. An empty copy here would
        // look like a team whose players were lost.
        EXPECT_TRUE(TeamsService::loadAll().isEmpty());
        EXPECT_TRUE(GuestTeamsService::all().isEmpty());
        uitest::shoot(navigator_.get(), QStringLiteral("hub-followed-without-data-") + language);
    }
}

// A co-coach whose team lives on the owner's device only: the hub lists it among the
// teams he coaches, and its tile opens the team's page as a co-coach sees it, without
// publishing anything or bringing the team here.
TEST_F(HubTeamsSectionTest, ACoCoachWithoutTheTeamHereOpensItsPageFromTheHub)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"), QStringLiteral("Owner"));
    const Team lions = publishAs(owner, QStringLiteral("t-lions"), QStringLiteral("Lions"), 2);
    const Person coach = people().signUp(QStringLiteral("Carla"), QStringLiteral("Coach"));
    // Becoming a co-coach takes four steps from two accounts: Carla follows with the code, Olga
    // ties her to player p1, Carla accepts, and Olga then raises her role to coach. The calls to
    // actAs() put each step in the hands of the one who has to take it, and the last one leaves
    // Carla signed in.
    ASSERT_TRUE(awaitTeam<Team>([&](auto done) { TeamService::followByCode(lions.joinCode, done); }).ok());
    people().actAs(owner);
    ASSERT_TRUE(awaitTeam<CloudDone>([&](auto done) { TeamService::setMemberPlayer(lions.id, coach.id, QStringLiteral("p1"), done); }).ok());
    people().actAs(coach);
    ASSERT_TRUE(awaitTeam<CloudDone>([&](auto done) { TeamService::acceptRosterInvite(lions.id, done); }).ok());
    people().actAs(owner);
    ASSERT_TRUE(awaitTeam<CloudDone>([&](auto done) { TeamService::setMemberRole(lions.id, coach.id, QStringLiteral("coach"), done); }).ok());
    people().actAs(coach);
    // The time of Olga's publication, read before the hub is opened. It is compared after all
    // three languages, to show that a co-coach opening the page did not publish anything over it.
    const QByteArray publishedAt
        = cloud_->sql("select updated_at::text from public.team_shared_data where team_id = $1::uuid", { lions.id.toUtf8() });
    ASSERT_FALSE(publishedAt.isEmpty());

    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        DataManagementScreen* screen = open(language);
        const AppLocalizations& t = AppLocale::textsOf(screen);
        QPushButton* tile = firstTile(screen, QStringLiteral("coached-tile"));
        ASSERT_TRUE(tile);
        EXPECT_EQ(section(screen)->findChildren<QPushButton*>(QStringLiteral("coached-tile")).size(), 1);
        EXPECT_TRUE(uitest::showsText(section(screen), t.dataCoachedHeader()));
        EXPECT_EQ(tile->accessibleName(), QStringLiteral("Lions"));
        EXPECT_TRUE(uitest::showsText(tile, t.dataCoachedLine()));
        // A coach does not follow the team, and nothing of it is here.
        EXPECT_TRUE(section(screen)->findChildren<QPushButton*>(QStringLiteral("followed-tile")).isEmpty());
        EXPECT_TRUE(section(screen)->tiles().isEmpty());
        EXPECT_EQ(uitest::clippedTexts(section(screen)), QStringList());
        uitest::shoot(navigator_.get(), QStringLiteral("hub-coached-") + language);

        tile->click();
        TeamDetailScreen* page = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] { return (page = qobject_cast<TeamDetailScreen*>(navigator_->top())) != nullptr; }, 10s));
        // What the page lets the viewer do: a co-coach manages the team, but is neither its owner
        // nor looking at it as an administrator.
        EXPECT_TRUE(page->viewer().canManage);
        EXPECT_FALSE(page->viewer().owner);
        EXPECT_FALSE(page->viewer().adminView);
        // The page reads its members from the backend after it has opened, so both conditions are
        // waited for. The two members are Olga as the owner and Carla.
        ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading() && page->members().size() == 2; }, 20s));
        EXPECT_EQ(page->joinCode(), lions.joinCode);
        EXPECT_TRUE(uitest::showsText(page, lions.joinCode));
        EXPECT_TRUE(uitest::showsText(page, t.acctLeaveTeam()));
        EXPECT_TRUE(uitest::showsText(page, QStringLiteral("Olga Owner")));
        uitest::shoot(navigator_.get(), QStringLiteral("hub-coached-team-page-") + language);
        navigator_->pop();
        ASSERT_TRUE(settled(screen));
    }
    EXPECT_EQ(cloud_->sql("select updated_at::text from public.team_shared_data where team_id = $1::uuid", { lions.id.toUtf8() }),
        publishedAt);
    EXPECT_TRUE(TeamsService::loadAll().isEmpty());
    EXPECT_TRUE(GuestTeamsService::all().isEmpty());

    // The owner's own team is no team he coaches for somebody else.
    people().actAs(owner);
    // Opened anew as Olga. open() returns once the teams of other accounts are read, so a missing
    // tile means that there is none and not that it is still to come.
    DataManagementScreen* screen = open();
    EXPECT_EQ(section(screen)->findChild<QPushButton*>(QStringLiteral("coached-tile")), nullptr);
}

TEST_F(HubTeamsSectionTest, InvitationsAreAcceptedOrDeclined)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"), QStringLiteral("Owner"));
    const Team lions = publishAs(owner, QStringLiteral("t-lions"), QStringLiteral("Lions"));
    const Team bears = publishAs(owner, QStringLiteral("t-bears"), QStringLiteral("Bears"));
    const Person athlete = people().signUp(QStringLiteral("Anna"), QStringLiteral("Athlete"), QStringLiteral("athlete"));
    // An invitation needs both sides: the athlete first joins with the team's code, then the owner
    // ties her to a player. From then on it waits for her answer, which is what the hub shows as a
    // card.
    for (const Team& team : { lions, bears })
        ASSERT_TRUE(awaitTeam<Team>([&](auto done) { TeamService::followByCode(team.joinCode, done); }).ok());
    people().actAs(owner);
    for (const Team& team : { lions, bears })
        ASSERT_TRUE(awaitTeam<CloudDone>([&](auto done) { TeamService::setMemberPlayer(team.id, athlete.id, QStringLiteral("p7"), done); }).ok());
    people().actAs(athlete);

    DataManagementScreen* screen = open();
    const AppLocalizations& t = AppLocale::textsOf(screen);
    ASSERT_TRUE(uitest::waitUntil([&] { return section(screen)->findChildren<QFrame*>(QStringLiteral("invite-card")).size() == 2; }, 20s));
    EXPECT_TRUE(uitest::showsText(section(screen), t.dataInvitesHeader()));
    EXPECT_TRUE(uitest::showsText(section(screen), t.dataInvitedYou(QStringLiteral("Lions"))));
    EXPECT_TRUE(uitest::renderToPng(navigator_.get(), uitest::screenshotDir() + QStringLiteral("/hub-invites-en.png")));

    // An invitation the backend no longer has cannot be accepted, whatever it says.
    people().actAs(owner);
    // Bears takes the athlete off the team while the open hub still shows the card. The page is
    // left as it is on purpose, so that the click below acts on an invitation that no longer
    // exists.
    ASSERT_TRUE(awaitTeam<CloudDone>([&](auto done) { TeamService::removeMember(bears.id, athlete.id, done); }).ok());
    people().actAs(athlete);
    // The cards share one object name, so a card is told apart by the sentence that names its
    // team. The section is searched again at each call, and null means that no such card is shown
    // at the moment.
    auto cardOf = [&](const QString& name) -> QFrame* {
        for (QFrame* card : section(screen)->findChildren<QFrame*>(QStringLiteral("invite-card")))
            if (uitest::showsText(card, t.dataInvitedYou(name)))
                return card;
        return nullptr;
    };
    cardOf(QStringLiteral("Bears"))->findChild<QPushButton*>(QStringLiteral("invite-accept"))->click();
    ASSERT_TRUE(noticeIs(t.dataOperationFailed()));

    cardOf(QStringLiteral("Lions"))->findChild<QPushButton*>(QStringLiteral("invite-accept"))->click();
    ASSERT_TRUE(noticeIs(t.dataInviteAccepted(QStringLiteral("Lions"))));
    // Both cards go, although only Lions was accepted: after the answer the invitations are read
    // again, and the one for Bears is no longer among them.
    ASSERT_TRUE(uitest::waitUntil([&] { return section(screen)->findChildren<QFrame*>(QStringLiteral("invite-card")).isEmpty(); }, 20s));
    EXPECT_FALSE(uitest::showsText(section(screen), t.dataInvitesHeader()));
    const auto pending = awaitTeam<QList<MyTeam>>([](auto done) { TeamService::pendingInvites(done); });
    ASSERT_TRUE(pending.ok());
    EXPECT_TRUE(pending.value().isEmpty());

    // Declining: a third team invites again.
    const Team wolves = publishAs(owner, QStringLiteral("t-wolves"), QStringLiteral("Wolves"));
    people().actAs(athlete);
    ASSERT_TRUE(awaitTeam<Team>([&](auto done) { TeamService::followByCode(wolves.joinCode, done); }).ok());
    people().actAs(owner);
    ASSERT_TRUE(awaitTeam<CloudDone>([&](auto done) { TeamService::setMemberPlayer(wolves.id, athlete.id, QStringLiteral("p1"), done); }).ok());
    people().actAs(athlete);
    // The invitation was made while the hub was already open, so the page is told to read the
    // teams of other accounts again before the card can appear.
    screen->teamsController()->loadForeign();
    ASSERT_TRUE(uitest::waitUntil([&] { return cardOf(QStringLiteral("Wolves")) != nullptr; }, 20s));
    cardOf(QStringLiteral("Wolves"))->findChild<QPushButton*>(QStringLiteral("invite-decline"))->click();
    ASSERT_TRUE(noticeIs(t.dataInviteDeclined(QStringLiteral("Wolves"))));
    ASSERT_TRUE(uitest::waitUntil([&] { return cardOf(QStringLiteral("Wolves")) == nullptr; }, 20s));
}

// An administrator's path with another user's team: a list that cannot be read, loading, a change
// that is discarded, one that is uploaded, one that is refused, and removal. The parts share one
// hub and one copy, so their order is fixed.
TEST_F(HubTeamsSectionTest, AnAdministratorLoadsAnotherUsersTeamAndUploadsOrDiscardsItsChanges)
{
    NEED_CLOUD();
    const Person owner = people().signUp(QStringLiteral("Olga"), QStringLiteral("Owner"));
    // Published together with the owner's whole backup, because the upload further down writes
    // into that backup.
    publishAs(owner, QStringLiteral("t-bears"), QStringLiteral("Bears"), 1, true);
    // The owner is no administrator: no group of other users' teams.
    DataManagementScreen* screen = open();
    const AppLocalizations& t = AppLocale::textsOf(screen);
    EXPECT_FALSE(uitest::showsText(section(screen), t.dataForeignHeader()));

    const Person admin = people().signUp(QStringLiteral("Ada"), QStringLiteral("Admin"));
    people().makeAdmin(admin);
    cloud_->sql("update public.profiles set role = 'admin' where id = $1::uuid", { admin.id.toUtf8() });
    // A list that cannot be read shows why in the group, and no entries.
    cloud_->sql("revoke select on public.profiles from authenticated");
    screen->teamsController()->loadForeign();
    // The result is kept and not asserted at once. An ASSERT here would leave the test before the
    // right to read profiles is granted again, and that right is not limited to this test's
    // accounts.
    const bool read = settled(screen);
    cloud_->sql("grant select on public.profiles to authenticated");
    ASSERT_TRUE(read);
    QLabel* errorLine = section(screen)->findChild<QLabel*>(QStringLiteral("foreign-error"));
    ASSERT_TRUE(errorLine);
    EXPECT_TRUE(errorLine->text().startsWith(t.dataForeignReadError(QString()))) << errorLine->text().toStdString();
    // The prefix comes from the same text with an empty reason. A longer line therefore means that
    // a reason really follows it.
    EXPECT_GT(errorLine->text().size(), t.dataForeignReadError(QString()).size());
    EXPECT_TRUE(section(screen)->findChildren<QPushButton*>(QStringLiteral("foreign-tile")).isEmpty());

    screen->teamsController()->loadForeign();
    ASSERT_TRUE(settled(screen));
    EXPECT_TRUE(uitest::showsText(section(screen), t.dataForeignHeader()));
    QPushButton* offered = nullptr;
    for (QPushButton* tile : section(screen)->findChildren<QPushButton*>(QStringLiteral("foreign-tile")))
        if (tile->accessibleName() == QStringLiteral("Bears"))
            offered = tile;
    // If the second reading failed as well, its reason is reported before the ASSERT below ends
    // the test with nothing more than a missing tile.
    if (QLabel* line = section(screen)->findChild<QLabel*>(QStringLiteral("foreign-error")))
        ADD_FAILURE() << line->text().toStdString();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->findChild<QLabel*>(QStringLiteral("foreign-owner"))->text(), t.dataOfOwner(QStringLiteral("Olga Owner")));
    EXPECT_TRUE(uitest::renderToPng(navigator_.get(), uitest::screenshotDir() + QStringLiteral("/hub-admin-en.png")));

    // Loading asks first, then makes the copy the active team.
    offered->click();
    AlertDialog* question = alert();
    ASSERT_TRUE(question);
    EXPECT_EQ(alertBody(question), t.dataLoadGuestBody(QStringLiteral("Bears"), t.dataOwnerSuffix(QStringLiteral("Olga Owner"))));
    press(question, t.commonLoad());
    ASSERT_TRUE(noticeIs(t.dataGuestLoadedActive(QStringLiteral("Bears"))));
    EXPECT_EQ(HubBusyOverlay::openCount(), 0);
    EXPECT_EQ(TeamsService::activeId(), QStringLiteral("t-bears"));
    ASSERT_TRUE(settled(screen));
    // A team that is already on this device is not offered for loading a second time. It comes
    // back to the list once the copy is removed, as the end of this test shows.
    EXPECT_TRUE(section(screen)->findChildren<QPushButton*>(QStringLiteral("foreign-tile")).isEmpty());
    EXPECT_EQ(section(screen)->tileOf(QStringLiteral("t-bears"))->subtitle(), QStringLiteral("1 player · guest · active team"));
    EXPECT_EQ(menuOf(screen, QStringLiteral("t-bears")), (QStringList { "team_page", "remove_guest" }));
    // The administered copy's tile opens the team's page in the administrator's view.
    choose(screen, QStringLiteral("t-bears"), QStringLiteral("team_page"));
    ASSERT_TRUE(uitest::waitUntil([&] { return navigator_->depth() == 2; }, 10s));
    // The banner is what sets the administrator's view apart from the owner's or a follower's page
    // of the same team.
    EXPECT_TRUE(uitest::waitUntil([&] { return navigator_->top()->findChild<QWidget*>(QStringLiteral("admin-banner")) != nullptr; }, 10s));
    navigator_->pop();
    ASSERT_TRUE(settled(screen));

    // A change made here marks the copy and offers its upload and its discarding.
    auto change = [&] {
        // Adds a player to the active copy straight in the store and reloads the page, since the
        // hub did not make the change itself. The first call takes the copy from one player to
        // two. The ASSERTs leave the lambda only, not the test.
        TeamProfile copy = *TeamsService::loadActive();
        TeamPlayer p;
        p.id = QStringLiteral("p-new");
        p.number = 12;
        copy.players.append(p);
        ASSERT_EQ(TeamsService::save(copy), WriteResult::saved);
        screen->reload();
        ASSERT_TRUE(settled(screen));
    };
    change();
    EXPECT_EQ(section(screen)->tileOf(QStringLiteral("t-bears"))->subtitle(),
        QStringLiteral("2 players · guest · modified · active team"));
    // The two entries for a changed copy stand in a group of their own, divided from the removal
    // by a separator.
    EXPECT_EQ(menuOf(screen, QStringLiteral("t-bears")),
        (QStringList { "team_page", "push_changes", "discard_changes", "|", "remove_guest" }));

    // A wrong word changes nothing; the word in small letters with blanks discards.
    choose(screen, QStringLiteral("t-bears"), QStringLiteral("discard_changes"));
    question = alert();
    EXPECT_EQ(alertBody(question), t.dataDiscardBody(QStringLiteral("Bears")));
    press(question, t.dataDiscardAction());
    // Discarding asks for the same word as uploading, the one from dataPushKeyword(). "DISCARD" is
    // therefore wrong, even though it is the name of the action, and both players stay.
    answer(QStringLiteral("DISCARD"));
    ASSERT_TRUE(noticeIs(t.dataWrongText(t.dataPushKeyword())));
    EXPECT_EQ(TeamsService::loadActive()->players.size(), 2);
    choose(screen, QStringLiteral("t-bears"), QStringLiteral("discard_changes"));
    press(alert(), t.dataDiscardAction());
    answer(QStringLiteral(" overwrite "));
    ASSERT_TRUE(noticeIs(t.dataChangesDiscarded()));
    EXPECT_EQ(HubBusyOverlay::openCount(), 0);
    // Back to the single player the owner published: the local addition is gone, and with it the
    // mark of a change.
    EXPECT_EQ(TeamsService::loadActive()->players.size(), 1);
    ASSERT_TRUE(settled(screen));
    EXPECT_FALSE(section(screen)->tileOf(QStringLiteral("t-bears"))->facts().modified);

    // The upload writes the change into the owner's backup.
    change();
    choose(screen, QStringLiteral("t-bears"), QStringLiteral("push_changes"));
    question = alert();
    // The expected text is built with the general words for the user, which are then replaced by
    // the owner's name. The question has to name the person whose data are about to be changed.
    EXPECT_EQ(alertBody(question), t.dataPushBody(t.dataTheUser()).replace(t.dataTheUser(), QStringLiteral("Olga Owner")));
    press(question, t.dataContinue());
    HubTextDialog* typed = textDialog();
    ASSERT_TRUE(typed);
    EXPECT_TRUE(uitest::showsText(typed, t.dataPushConfirmBody(t.dataPushKeyword(), QStringLiteral("Olga Owner"))));
    answer(t.dataPushKeyword());
    ASSERT_TRUE(noticeIs(t.dataPushDone(QStringLiteral("Olga Owner"))));
    EXPECT_EQ(HubBusyOverlay::openCount(), 0);
    // After a successful upload the copy and the owner's data agree, so the mark is cleared. The
    // query below looks for the new player's id in the owner's stored backup itself.
    EXPECT_FALSE(AdminService::isGuestModified(QStringLiteral("t-bears")));
    EXPECT_TRUE(cloud_->sql("select data::text from public.user_backups where user_id = $1::uuid", { owner.id.toUtf8() })
                    .contains("p-new"));

    // An upload the owner's data can no longer take is the service's refusal, as a problem.
    change();
    // Takes away the backup the upload would write into. The refusal has to leave the copy marked
    // as modified, so that the change is still there and can be uploaded later.
    cloud_->sql("delete from public.user_backups where user_id = $1::uuid", { owner.id.toUtf8() });
    choose(screen, QStringLiteral("t-bears"), QStringLiteral("push_changes"));
    press(alert(), t.dataContinue());
    answer(t.dataPushKeyword());
    ASSERT_TRUE(noticeIs(t.acctAdminNoSnapshotPush()));
    EXPECT_EQ(HubBusyOverlay::openCount(), 0);
    EXPECT_TRUE(AdminService::isGuestModified(QStringLiteral("t-bears")));

    // Removing the administered copy asks once, without the typed word.
    choose(screen, QStringLiteral("t-bears"), QStringLiteral("remove_guest"));
    press(alert(), t.commonRemove());
    ASSERT_TRUE(noticeIs(t.dataGuestRemoved(QStringLiteral("Bears"))));
    EXPECT_TRUE(TeamsService::loadAll().isEmpty());
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(section(screen)->findChildren<QPushButton*>(QStringLiteral("foreign-tile")).size(), 1);
}

// Works on the local stores alone, with an own team next to an administered and a followed copy.
// Removing the two copies must take their data and guest entries and leave the own team as it is.
TEST_F(HubTeamsSectionTest, RemovingAGuestCopyTakesItsDataAndRegistryEntry)
{
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Mine"), {}, QStringLiteral("t-mine"))), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Bears"), {}, QStringLiteral("t-admin"))), WriteResult::saved);
    // Belongs to the administered copy by its team id. It is the only match stored, so an empty
    // list after the removal shows that the copy's data went with it.
    Match adminMatch = match("Bears", "Lions", 1, QStringLiteral("t-admin"));
    ASSERT_EQ(DatabaseManager::saveMatch(adminMatch), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Lions"), {}, QStringLiteral("t-old"))), WriteResult::saved);
    GuestTeam administered;
    administered.teamId = QStringLiteral("t-admin");
    administered.mode = GuestMode::admin;
    ASSERT_EQ(GuestTeamsService::add(administered), WriteResult::saved);
    // A followed copy that never knew its online team leaves without the backend.
    ASSERT_EQ(GuestTeamsService::add(follower("t-old")), WriteResult::saved);

    DataManagementScreen* screen = open();
    const AppLocalizations& t = AppLocale::textsOf(screen);
    choose(screen, QStringLiteral("t-admin"), QStringLiteral("remove_guest"));
    AlertDialog* question = alert();
    ASSERT_TRUE(question);
    EXPECT_EQ(alertBody(question), t.dataRemoveGuestBody(QStringLiteral("Bears")));
    press(question, t.commonCancel());
    // Cancelling keeps the copy: its guest entry is still there, and the same menu entry can be
    // chosen again.
    EXPECT_TRUE(GuestTeamsService::get(QStringLiteral("t-admin")));
    choose(screen, QStringLiteral("t-admin"), QStringLiteral("remove_guest"));
    press(alert(), t.commonRemove());
    ASSERT_TRUE(noticeIs(t.dataGuestRemoved(QStringLiteral("Bears"))));
    EXPECT_FALSE(GuestTeamsService::get(QStringLiteral("t-admin")));
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
    // Unlike an own team, a removed guest copy does not go to the trash.
    EXPECT_TRUE(TrashService::list().isEmpty());

    ASSERT_TRUE(settled(screen));
    choose(screen, QStringLiteral("t-old"), QStringLiteral("remove_guest"));
    press(alert(), t.acctStopFollowing());
    ASSERT_TRUE(noticeIs(t.dataStopFollowDone(QStringLiteral("Lions"))));
    EXPECT_FALSE(GuestTeamsService::get(QStringLiteral("t-old")));
    ASSERT_EQ(TeamsService::loadAll().size(), 1);
    EXPECT_EQ(TeamsService::loadAll().front().id, QStringLiteral("t-mine"));
}

TEST_F(HubTeamsSectionTest, TheTypedWordIsAcceptedWithoutRegardToCaseAndBlanks)
{
    // What is typed, the word asked for, and whether the two count as equal.
    struct Case {
        const char* typed;
        const char* keyword;
        bool accepted;
    };
    // Case and the blanks around the word do not matter, so "  overwrite " is accepted. A blank
    // inside the word does matter: "OVER WRITE" is refused, as are an empty answer and the word of
    // another language.
    for (const Case c : { Case { "OVERWRITE", "OVERWRITE", true }, Case { "  overwrite ", "OVERWRITE", true },
             Case { "sovrascrivere", "SOVRASCRIVERE", true }, Case { "OVER WRITE", "OVERWRITE", false },
             Case { "", "OVERWRITE", false }, Case { "OVERWRITE", "SOVRASCRIVERE", false } })
        EXPECT_EQ(HubTeamsController::keywordMatches(QString::fromUtf8(c.typed), QString::fromUtf8(c.keyword)), c.accepted)
            << c.typed;

    // The word follows the language: in Italian the dialog wants SOVRASCRIVERE.
    DataManagementScreen* screen = open(QStringLiteral("it"));
    const AppLocalizations& t = AppLocale::textsOf(screen);
    ASSERT_EQ(t.dataPushKeyword(), QStringLiteral("SOVRASCRIVERE"));
    // Three states are needed: empty means that the dialog has not answered yet, and true or false
    // is its answer. That is why it is reset before each new question.
    std::optional<bool> result;
    screen->teamsController()->confirmByTyping(QStringLiteral("body"), [&](bool ok) { result = ok; });
    HubTextDialog* dialog = textDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field()->placeholderText(), QStringLiteral("SOVRASCRIVERE"));
    QTest::keyClicks(dialog->field(), QStringLiteral(" sovrascrivere "));
    // The Return key confirms the dialog just as its button does, so this round ends without a
    // click.
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(uitest::waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);

    result.reset();
    screen->teamsController()->confirmByTyping(QStringLiteral("body"), [&](bool ok) { result = ok; });
    // The English word is refused on the Italian page. The callback still gets its answer, false,
    // and the notice names the word that was expected.
    answer(QStringLiteral("OVERWRITE"));
    ASSERT_TRUE(uitest::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(notice(), t.dataWrongText(QStringLiteral("SOVRASCRIVERE")));

    // Cancelled: no, and nothing said.
    NoticeHost::of(navigator_.get())->clear();
    result.reset();
    screen->teamsController()->confirmByTyping(QStringLiteral("body"), [&](bool ok) { result = ok; });
    textDialog()->cancelButton()->click();
    // Cancelling has to answer as well; a caller waiting for the callback would otherwise never go
    // on. It differs from a wrong word in that no notice appears.
    ASSERT_TRUE(uitest::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(notice().isEmpty());
}

TEST_F(HubTeamsSectionTest, TheBusyOverlayClosesOnceHoweverOftenItIsAskedTo)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    // show() puts up an overlay and returns the routine that closes that one. Two on the same
    // window count separately, so work that overlaps does not take down the overlay of the other.
    const std::function<void()> first = HubBusyOverlay::show(&window);
    const std::function<void()> second = HubBusyOverlay::show(&window);
    uitest::processEvents();
    EXPECT_EQ(HubBusyOverlay::openCount(), 2);
    // Esc does not close it; only its routine does, and only once.
    QWidget* shown = visible<QDialog>(QStringLiteral("hub-busy"));
    ASSERT_TRUE(shown);
    QTest::keyClick(shown, Qt::Key_Escape);
    uitest::processEvents();
    EXPECT_EQ(HubBusyOverlay::openCount(), 2);
    first();
    // The second call must do nothing. If it counted again, openCount() would fall from 2 to 0
    // although the other overlay is still open; expected is 1, until second() closes the last one.
    first();
    ASSERT_TRUE(uitest::waitUntil([] { return HubBusyOverlay::openCount() == 1; }));
    second();
    ASSERT_TRUE(uitest::waitUntil([] { return HubBusyOverlay::openCount() == 0; }));
}

TEST_F(HubTeamsSectionTest, ScreenshotsInGermanAndJapanese)
{
    // A copy that names a cloud server (not reached here): the follow button asks for a code.
    CloudSettings named;
    named.url = QUrl(QStringLiteral("https://cloud.example.org"));
    named.key = QStringLiteral("publishable-key");
    // With a client installed the follow button opens its dialog, where without one it would show
    // the notice about the missing server. The client stays in place for the whole test and is
    // removed in TearDown().
    BackendClient::install(std::make_unique<BackendClient>(named, nullptr, QString()));
    TeamProfile own = TeamProfile::make(QStringLiteral("Under 16"), {}, QStringLiteral("t-own"));
    own.label = QStringLiteral("U16 Mädchen");
    ASSERT_EQ(TeamsService::save(own), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Löwen"), {}, QStringLiteral("t-followed"))), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Bären"), {}, QStringLiteral("t-admin"))), WriteResult::saved);
    ASSERT_EQ(TeamsService::setActive(QStringLiteral("t-own")), WriteResult::saved);
    ASSERT_EQ(GuestTeamsService::add(follower("t-followed")), WriteResult::saved);
    GuestTeam administered;
    administered.teamId = QStringLiteral("t-admin");
    administered.mode = GuestMode::admin;
    ASSERT_EQ(GuestTeamsService::add(administered), WriteResult::saved);
    // Three rounds: German and Japanese at the usual size, and German once more in a wide window.
    // The width is part of the section's picture name, as in "hub-teams-de-1024" and
    // "hub-teams-de-1600", so the two German pictures are kept apart.
    for (const auto& [language, size] : { std::pair { QStringLiteral("de"), QSize(1024, 700) },
             std::pair { QStringLiteral("ja"), QSize(1024, 700) }, std::pair { QStringLiteral("de"), QSize(1600, 1000) } }) {
        DataManagementScreen* screen = open(language, size);
        HubTeamsSection* teams = section(screen);
        ASSERT_TRUE(teams);
        const QString name = QStringLiteral("hub-teams-%1-%2").arg(language).arg(size.width());
        EXPECT_FALSE(uitest::shoot(navigator_.get(), name).isNull());
        // The labels with umlauts and the longer German words have to fit their place at each
        // size. The list names the texts that are cut off, so a failure shows which ones they are.
        EXPECT_EQ(uitest::clippedTexts(teams), QStringList()) << name.toStdString();
        section(screen)->followButton()->click();
        HubTextDialog* dialog = textDialog();
        ASSERT_TRUE(dialog);
        // Filled in for the picture. The dialog is cancelled afterwards, so the code is not sent
        // anywhere.
        dialog->field()->setText(QStringLiteral("AB12CD34"));
        EXPECT_FALSE(uitest::shoot(dialog, QStringLiteral("hub-follow-%1").arg(language)).isNull());
        dialog->cancelButton()->click();
        uitest::processEvents();
    }
}

} // namespace
