// One account on two devices against the local cloud, in the running application: the
// device that lost the account says so on every page that would write to it, and the
// sync after "Delete all data" asks whether the cloud data come back or the cloud
// backup is emptied too, and does what was chosen.
#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/OtherDeviceBanner.h"
#include "app/VolleyKelmApp.h"
#include "features/account/AccountScreen.h"
#include "features/account/AccountSignedInView.h"
#include "features/chat/SuggestChangeFlow.h"
#include "features/chat/TeamChatButton.h"
#include "features/chat/TeamChatScreen.h"
#include "features/data_management/CollapsibleSection.h"
#include "features/data_management/DataManagementScreen.h"
#include "features/data_management/BackupCard.h"
#include "features/data_management/HubManagementSection.h"
#include "features/data_management/HubTextDialog.h"
#include "features/data_management/HubTeamsSection.h"
#include "features/data_management/TrashScreen.h"
#include "features/roster/CertificateAddDialog.h"
#include "features/roster/CertificateDatePicker.h"
#include "features/roster/CertificateViewDialog.h"
#include "features/roster/RosterScreen.h"
#include "features/teams/TeamDetailScreen.h"
#include "features/teams/PermissionSheets.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/cloud/CloudSync.h"
#include "logic/cloud/SessionService.h"
#include "logic/cloud/SharedTeamService.h"
#include "logic/cloud/TrashSync.h"
#include "logic/collab/TeamContextService.h"
#include "logic/collab/TeamProposalService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TrashService.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/TeamsService.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "platform/AppPaths.h"
#include "platform/FileDialogs.h"
#include "platform/PreferenceStore.h"
#include "platform/cloud/BackendClient.h"
#include "platform/cloud/RealtimeClient.h"
#include "support/CloseWhenIdle.h"
#include "support/CollabCloud.h"
#include "support/LocalCloud.h"
#include "support/LosingProxy.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QAbstractButton>
#include <QFile>
#include <QTest>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <tuple>

using namespace std::chrono_literals;

namespace {

constexpr auto kPassword = "correct horse";

class TakenOverDeviceTest : public LocalCloudSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        if (!cloud_)
            GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
        email_ = QStringLiteral("taken.over.%1@example.org").arg(++serial_);
        ASSERT_EQ(BackendClient::start(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("here.json"))), std::nullopt);
        bool signedUp = false;
        BackendClient::current().signUp(email_, QString::fromLatin1(kPassword), {}, {},
                                        [&signedUp](CloudResult<CloudUser> r) { signedUp = r.ok(); });
        ASSERT_TRUE(uitest::waitUntil([&] { return signedUp; }, 20000ms));
        userId_ = BackendClient::current().sessionUser()->id;
    }

    void TearDown() override
    {
        // The welcome sheet goes with the window; its waiting routine ends from the event loop.
        apptest::closeWhenIdle(app_);
        there_.reset();
        BackendClient::install(nullptr);
        VkTest::TearDown();
    }

    void startApp(const QString& language)
    {
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1008, 652);
        app_->show();
        // After the first frame the application claims the account for this device.
        ASSERT_TRUE(uitest::waitUntil([&] { return holder() == SessionService::deviceId().toUtf8(); }, 20000ms));
        ASSERT_TRUE(uitest::waitUntil([&] {
            return BackendClient::current().realtime().channel(QStringLiteral("active_session_") + userId_)->state()
                == RealtimeChannel::State::joined;
        }, 20000ms));
    }

    QByteArray holder()
    {
        return cloud_->sql("select device_id from public.active_sessions where user_id = $1::uuid", {userId_.toUtf8()});
    }

    // The other device signs in and claims the account, as its own start does; this device hears
    // of it unless its listening was cut.
    void otherDeviceTakesOver(const QString& deviceId, bool heardHere = true)
    {
        if (!there_) {
            there_ = std::make_unique<BackendClient>(cloud_->settings(), &transport_,
                                                     QDir(configDir()).filePath(QStringLiteral("there.json")));
            ASSERT_EQ(there_->initialize(), std::nullopt);
            bool in = false;
            there_->signIn(email_, QString::fromLatin1(kPassword), [&in](CloudResult<CloudUser> r) { in = r.ok(); });
            ASSERT_TRUE(uitest::waitUntil([&] { return in; }, 20000ms));
        }
        bool claimed = false;
        there_->from(QStringLiteral("active_sessions"))
            .upsert({QJsonObject{{QStringLiteral("user_id"), userId_}, {QStringLiteral("device_id"), deviceId},
                                 {QStringLiteral("device_label"), QStringLiteral("linux")}}},
                    QStringLiteral("user_id"), [&claimed](CloudResult<QJsonArray> r) { claimed = r.ok(); });
        ASSERT_TRUE(uitest::waitUntil([&] { return claimed; }, 20000ms));
        if (heardHere)
            ASSERT_TRUE(uitest::waitUntil([&] { return app_->flow()->otherDeviceBannerShown(); }, 20000ms));
    }

    void takeBack()
    {
        app_->flow()->otherDeviceBanner()->takeOverButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !app_->flow()->otherDeviceBannerShown(); }, 20000ms));
        ASSERT_TRUE(uitest::waitUntil([&] { return holder() == SessionService::deviceId().toUtf8(); }, 20000ms));
    }

    // The banner stands in the window above the page, where the user sees it.
    bool bannerAbove(QWidget* page) const
    {
        OtherDeviceBanner* banner = app_->flow()->otherDeviceBanner();
        if (!banner->isVisible() || !page->isVisible())
            return false;
        const QRect bannerRect(banner->mapTo(app_.get(), QPoint(0, 0)), banner->size());
        const QPoint pageTop = page->mapTo(app_.get(), QPoint(0, 0));
        return bannerRect.height() > 0 && bannerRect.bottom() < pageTop.y() && app_->rect().contains(bannerRect);
    }

    QString noticeText() const
    {
        NoticeHost* host = app_->notices();
        if (!host || !host->current())
            return QString();
        if (const auto* card = host->current()->findChild<FeedbackCard*>())
            return card->message();
        return host->current()->text();
    }

    AlertDialog* shownDialog(const QString& name) const
    {
        for (AlertDialog* dialog : app_->findChildren<AlertDialog*>(name))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    static bool press(QWidget* dialog, const QString& text)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text().compare(text, Qt::CaseInsensitive) == 0) {
                button->click();
                uitest::processEvents();
                return true;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return false;
    }

    QWidget* top() const { return app_->navigator()->top(); }

    // The team's chat, opened as the user does: by its floating button, once it knows the team.
    void openChatFromItsButton(TeamChatScreen*& chat)
    {
        auto* chatButton = qobject_cast<TeamChatButton*>(app_->flow()->floatingButton());
        ASSERT_NE(chatButton, nullptr);
        chatButton->refresh();
        ASSERT_TRUE(uitest::waitUntil([&] { return chatButton->context().has_value(); }, 20000ms));
        chatButton->open();
        ASSERT_TRUE(uitest::waitUntil([&] { return (chat = qobject_cast<TeamChatScreen*>(top())) != nullptr; }, 10000ms));
    }

    QByteArray cloudData()
    {
        return cloud_->sql("select data::text from public.user_backups where user_id = $1::uuid", {userId_.toUtf8()});
    }

    // "Delete all data" on the data hub, both questions answered yes, back to the archive.
    void deleteAllData()
    {
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("data"), {}));
        auto* page = qobject_cast<DataManagementScreen*>(top());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(uitest::waitUntil([page] { return page->view() == DataManagementScreen::View::loaded; }, 30000ms));
        page->managementSection()->header()->click();
        uitest::processEvents();
        ASSERT_TRUE(page->management()->deleteAllButton()->isEnabled());
        page->management()->deleteAllButton()->click();
        uitest::processEvents();
        const AppLocalizations& t = AppLocale::textsOf(page);
        AlertDialog* first = shownDialog(QStringLiteral("delete-all-first"));
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(press(first, t.dataContinue()));
        AlertDialog* final = shownDialog(QStringLiteral("delete-all-final"));
        ASSERT_NE(final, nullptr);
        ASSERT_TRUE(press(final, t.dataYesDeleteAll()));
        ASSERT_TRUE(TeamsService::loadAll().isEmpty());
        app_->navigator()->popToRoot();
        uitest::processEvents();
        ASSERT_TRUE(app_->flow()->archiveOnScreen());
    }

    // A sync pass as the timer runs it, on the archive; the question it asks, if any.
    AlertDialog* syncAndWaitForQuestion()
    {
        app_->flow()->runAutoSync(false);
        if (!uitest::waitUntil([&] { return shownDialog(QStringLiteral("sync-deleted-here-dialog")) != nullptr; }, 20000ms))
            return nullptr;
        return shownDialog(QStringLiteral("sync-deleted-here-dialog"));
    }

    QStringList localTeams() const
    {
        QStringList names;
        for (const TeamProfile& team : TeamsService::loadAll())
            names << team.teamName;
        return names;
    }

    // `local` stored, made active and shared from this account; its membership as the owner.
    MyTeam shareActiveTeam(const TeamProfile& local)
    {
        EXPECT_EQ(TeamsService::save(local), WriteResult::saved);
        EXPECT_EQ(TeamsService::setActive(local.id), WriteResult::saved);
        std::optional<Team> shared;
        TeamService::shareTeam(local.id, local.teamName, [&shared](TeamResult<Team> r) {
            EXPECT_TRUE(r.ok()) << r.error().message.toStdString();
            if (r.ok())
                shared = r.value();
        });
        EXPECT_TRUE(uitest::waitUntil([&] { return shared.has_value(); }, 20000ms));
        std::optional<MyTeam> mine;
        TeamService::myTeams([&mine, &local](TeamResult<QList<MyTeam>> r) {
            EXPECT_TRUE(r.ok());
            for (const MyTeam& entry : r.ok() ? r.value() : QList<MyTeam>())
                if (entry.team.localRef == local.id)
                    mine = entry;
        });
        EXPECT_TRUE(uitest::waitUntil([&] { return mine.has_value(); }, 20000ms));
        return mine.value_or(MyTeam());
    }

    // Closes the window once the sync pass (and the trash sync it starts) had its
    // answer: a run still waiting when the cloud client goes would never end.
    void closeApp() { apptest::closeWhenIdle(app_); }

    // Runs `action` and answers the notice it left, none when it left none.
    QString noticeAfter(const std::function<void()>& action)
    {
        app_->notices()->clear();
        action();
        uitest::processEvents();
        return noticeText();
    }

    // The hub's question for a name, while one is open.
    HubTextDialog* askedName() const
    {
        for (HubTextDialog* dialog : app_->findChildren<HubTextDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    QString proposalCount(const QString& onlineId, const char* status)
    {
        return QString::fromUtf8(cloud_->sql("select count(*) from public.team_proposals where team_id = $1::uuid and status = $2",
                                             {onlineId.toUtf8(), QByteArray(status)}));
    }

    // This process becomes one device of the account: its own preferences file, match file
    // and saved sign-in, as that device keeps them between runs. The window must be closed.
    void becomeDevice(const QString& name)
    {
        DatabaseManager::close();
        SessionService::resetForTests();
        BackendClient::install(nullptr);
        CloudSyncService::resetForTests();
        const QString root = tempPath(QStringLiteral("device-") + name);
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/data")) && QDir().mkpath(root + QStringLiteral("/config")));
        AppPaths::setDataDirOverride(root + QStringLiteral("/data"));
        AppPaths::setConfigDirOverride(root + QStringLiteral("/config"));
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(root + QStringLiteral("/config/preferences.json")));
        ASSERT_EQ(BackendClient::start(cloud_->settings(), root + QStringLiteral("/session.json")), std::nullopt);
        if (!BackendClient::current().sessionUser()) {
            bool in = false;
            BackendClient::current().signIn(email_, QString::fromLatin1(kPassword), [&in](CloudResult<CloudUser> r) { in = r.ok(); });
            ASSERT_TRUE(uitest::waitUntil([&] { return in; }, 20000ms));
        }
        ASSERT_TRUE(DatabaseManager::init());
        TeamContextService::forgetOwned();
        ReadOnlyMode::refresh();
        // Each device writes its backup at its own time.
        clock().advanceSeconds(60);
    }

    AlertDialog* waitForDialog(const QString& name)
    {
        AlertDialog* dialog = nullptr;
        EXPECT_TRUE(uitest::waitUntil([&] { return (dialog = shownDialog(name)) != nullptr; }, 30000ms)) << name.toStdString();
        return dialog;
    }

    int playersOf(const QString& teamName) const
    {
        for (const TeamProfile& team : TeamsService::loadAll())
            if (team.teamName == teamName)
                return int(team.players.size());
        return -1;
    }

    // This account's team "Rays" of one player, stored, active and shared; its membership.
    MyTeam shareRays(const QString& localId, const TeamPlayer& player)
    {
        EXPECT_TRUE(DatabaseManager::init());
        TeamContextService::forgetOwned();
        return shareActiveTeam(TeamProfile::make(QStringLiteral("Rays"), {player}, localId));
    }

    // The application started in German or Japanese; the take-over's words in that language,
    // checked against the catalog's (empty when the application did not start).
    QString startReadingTakeOver(const QString& lang)
    {
        startApp(lang);
        if (HasFatalFailure())
            return QString();
        const QString takenOver = AppLocale::textsOf(app_.get()).mainOtherDeviceBanner();
        EXPECT_EQ(takenOver, lang == QLatin1String("de") ? QStringLiteral("Ein anderes Gerät hat sich bei diesem Konto angemeldet.")
                                                          : QStringLiteral("別の端末でこのアカウントにログインしました。"));
        return takenOver;
    }

    // The roster area with its one player shown; null when it did not get there.
    RosterScreen* openRosterOfOne()
    {
        if (!app_->flow()->openArea(QStringLiteral("roster"), {}))
            return nullptr;
        auto* roster = qobject_cast<RosterScreen*>(top());
        const bool ready = roster && uitest::waitUntil([roster] { return roster->shownPlayers().size() == 1; }, 10000ms);
        return ready ? roster : nullptr;
    }

    // A roster player, number 7.
    static TeamPlayer ada()
    {
        TeamPlayer player;
        player.id = QStringLiteral("p-1");
        player.firstName = QStringLiteral("Ada");
        player.lastName = QStringLiteral("Neri");
        player.number = 7;
        return player;
    }

    // My Data, loaded, with the online teams known; null when it did not get there.
    DataManagementScreen* openHub()
    {
        if (!app_->flow()->openArea(QStringLiteral("data"), {}))
            return nullptr;
        auto* hub = qobject_cast<DataManagementScreen*>(top());
        const bool ready = hub && uitest::waitUntil([hub] {
            return hub->view() == DataManagementScreen::View::loaded && hub->teamsController() && hub->teamsSection()
                && !hub->teamsController()->foreignPending();
        }, 30000ms);
        return ready ? hub : nullptr;
    }

    // Shoots the window as `name`-`language`.png, then goes back to the archive.
    void shootAndLeave(const QString& name, const QString& language)
    {
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/%1-%2.png").arg(name, language)));
        app_->navigator()->popToRoot();
        uitest::processEvents();
    }

    // The colour at the top middle of `control` as drawn: its background, clear of a centred icon.
    static QColor drawnBackground(QWidget* control)
    {
        const QImage image = control->grab().toImage();
        return image.pixelColor(image.width() / 2, 5);
    }

    QString countOf(const char* statement, const QString& id)
    {
        return QString::fromUtf8(cloud_->sql(statement, {id.toUtf8()}));
    }

    // This device's client anew, over `settings`, signed in to the account as before.
    void signInThrough(const CloudSettings& settings, const QString& sessionFile)
    {
        BackendClient::install(nullptr);
        ASSERT_EQ(BackendClient::start(settings, QDir(configDir()).filePath(sessionFile)), std::nullopt);
        ASSERT_TRUE(collabtest::await<CloudUser>([&](auto done) {
            BackendClient::current().signIn(email_, QString::fromLatin1(kPassword), done);
        }).ok());
    }

    // `owner`'s team `localId` shared and published as `name`; this device follows it and
    // holds its copy. The online id.
    QString followCopyOf(BackendClient& owner, const QString& localId, const QString& name)
    {
        const QString onlineId = collabtest::shareAndFollow(owner, BackendClient::current(), localId);
        EXPECT_FALSE(onlineId.isEmpty());
        const QJsonObject document{
            {QStringLiteral("version"), 8},
            {QStringLiteral("teams"), QJsonArray{QJsonObject{{QStringLiteral("id"), localId}, {QStringLiteral("teamName"), name},
                                                             {QStringLiteral("players"), QJsonArray()}}}},
            {QStringLiteral("matches"), QJsonArray()}, {QStringLiteral("schedule"), QJsonArray()},
            {QStringLiteral("trainingSheets"), QJsonArray()}};
        const CloudResult<QJsonArray> published = collabtest::await<QJsonArray>([&](auto done) {
            owner.from(QStringLiteral("team_shared_data"))
                .upsert({QJsonObject{{QStringLiteral("team_id"), onlineId}, {QStringLiteral("data"), document},
                                     {QStringLiteral("updated_at"), QStringLiteral("2025-11-14T20:00:00.000Z")}}},
                        QStringLiteral("team_id"), done);
        });
        EXPECT_TRUE(published.ok()) << published.error().message.toStdString();
        std::optional<MyTeam> entry;
        TeamService::myTeams([&](TeamResult<QList<MyTeam>> r) {
            for (const MyTeam& team : r.ok() ? r.value() : QList<MyTeam>())
                if (team.team.id == onlineId)
                    entry = team;
        });
        EXPECT_TRUE(uitest::waitUntil([&] { return entry.has_value(); }, 20000ms));
        std::optional<bool> loaded;
        if (entry)
            TeamService::loadFollowedSquadra(*entry, [&loaded](TeamStatus r) { loaded = r.ok(); });
        EXPECT_TRUE(uitest::waitUntil([&] { return loaded.has_value(); }, 20000ms));
        EXPECT_TRUE(loaded.value_or(false));
        EXPECT_TRUE(GuestTeamsService::get(localId).has_value());
        return onlineId;
    }

    static std::optional<TeamProfile> localTeam(const QString& id)
    {
        for (const TeamProfile& team : TeamsService::loadAll())
            if (team.id == id)
                return team;
        return std::nullopt;
    }

    static inline int serial_ = 0;
    QString email_;
    QString userId_;
    TimeoutHttpClient transport_;
    std::unique_ptr<BackendClient> there_;
    std::unique_ptr<VolleyKelmApp> app_;
};

// On the team page and the calendar the writing control stands disabled with the
// take-over named, the banner stands above the page, and both
// follow the take-over and its end while the page is open; "Suggest a change" answers
// the take-over rather than a wrong cause.
TEST_F(TakenOverDeviceTest, EveryPageThatWritesNamesTheTakeOverWhileItIsOpen)
{
    const TeamProfile local = TeamProfile::make(QStringLiteral("Rays"), {}, QStringLiteral("t-rays"));
    const MyTeam mine = shareActiveTeam(local);
    ASSERT_TRUE(mine.isOwner);

    struct Page {
        const char* name;
        std::function<QWidget*()> open;
        QString button;
    };
    const std::vector<Page> pages{
        {"team page",
         [&]() -> QWidget* {
             app_->navigator()->push(new TeamDetailScreen(mine, app_->navigator()));
             return top();
         },
         QStringLiteral("update-shared")},
        {"calendar",
         [&]() -> QWidget* { return app_->flow()->openArea(QStringLiteral("calendar"), {}) ? top() : nullptr; },
         QStringLiteral("calendar-add")},
    };
    int claims = 0;
    for (const char* language : {"de", "ja"}) {
        startApp(QString::fromLatin1(language));
        const QString takenOver = AppLocale::textsOf(app_.get()).mainOtherDeviceBanner();
        for (const Page& p : pages) {
            SCOPED_TRACE(std::string(language) + ": " + p.name);
            QWidget* page = p.open();
            ASSERT_NE(page, nullptr);
            QAbstractButton* button = nullptr;
            ASSERT_TRUE(uitest::waitUntil([&] {
                button = page->findChild<QAbstractButton*>(p.button);
                return button && button->isVisible() && button->isEnabled();
            }, 20000ms));
            const QString ownTip = button->toolTip();

            otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));
            // The page may have rebuilt its controls meanwhile: look again.
            ASSERT_TRUE(uitest::waitUntil([&] {
                button = page->findChild<QAbstractButton*>(p.button);
                return button && button->isVisible() && !button->isEnabled();
            }, 20000ms));
            EXPECT_EQ(button->toolTip(), takenOver);
            EXPECT_TRUE(uitest::waitUntil([&] { return bannerAbove(page); }, 5000ms));
            EXPECT_EQ(app_->flow()->otherDeviceBanner()->text(), takenOver);
            EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir()
                + QStringLiteral("/taken-over-%1-%2.png").arg(p.button, QString::fromLatin1(language))));

            takeBack();
            ASSERT_TRUE(uitest::waitUntil([&] {
                button = page->findChild<QAbstractButton*>(p.button);
                return button && button->isEnabled();
            }, 20000ms));
            EXPECT_EQ(button->toolTip(), ownTip);
            app_->navigator()->popToRoot();
            uitest::processEvents();
        }

        // "Suggest a change" from the calendar's event menu, as its routine runs it.
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("calendar"), {}));
        QWidget* calendar = top();
        otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));
        app_->notices()->clear();
        ScheduleEvent event;
        event.id = QStringLiteral("e1");
        event.teamId = local.id;
        SuggestChangeFlow::showForEvent(calendar, event);
        ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }, 20000ms));
        EXPECT_EQ(noticeText(), takenOver);
        takeBack();
        closeApp();
    }
}

// My Data and the roster while another device holds the account, the pages open: the
// team actions and the restore answer the take-over before asking anything, the team
// page opened from My Data holds "Update shared data", the roster's writing controls
// stand disabled with the take-over as their tooltip, and all of it works again once the
// account is taken back.
TEST_F(TakenOverDeviceTest, MyDataAndTheRosterNameTheTakeOverAndWorkAgainWhenItIsTakenBack)
{
    const TeamPlayer player = ada();
    const TeamProfile local = TeamProfile::make(QStringLiteral("Rays"), {player}, QStringLiteral("t-hub"));
    const MyTeam mine = shareActiveTeam(local);
    ASSERT_TRUE(mine.isOwner);

    int claims = 0;
    for (const char* language : {"de", "ja"}) {
        SCOPED_TRACE(language);
        startApp(QString::fromLatin1(language));
        const AppLocalizations& t = AppLocale::textsOf(app_.get());
        const QString takenOver = t.mainOtherDeviceBanner();

        // My Data, with the team known to be online.
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("data"), {}));
        auto* hub = qobject_cast<DataManagementScreen*>(top());
        ASSERT_NE(hub, nullptr);
        const auto online = [&] {
            HubTeamsController* teams = hub->teamsController();
            return hub->view() == DataManagementScreen::View::loaded && teams && !teams->foreignPending()
                && teams->menuKeys(local).contains(QStringLiteral("team_page"));
        };
        ASSERT_TRUE(uitest::waitUntil(online, 30000ms));

        otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));
        ASSERT_TRUE(uitest::waitUntil(online, 30000ms));
        EXPECT_TRUE(uitest::waitUntil([&] { return bannerAbove(hub); }, 5000ms));
        for (const char* key : {"rename", "share_online", "delete"}) {
            EXPECT_EQ(noticeAfter([&] { hub->teamsController()->chooseMenu(local, QString::fromLatin1(key)); }), takenOver)
                << key;
        }
        EXPECT_EQ(noticeAfter([&] { hub->teamsController()->createTeam(); }), takenOver);
        EXPECT_EQ(askedName(), nullptr);
        EXPECT_EQ(shownDialog(QStringLiteral("hub-confirm")), nullptr);
        hub->managementSection()->header()->click();
        uitest::processEvents();
        EXPECT_EQ(noticeAfter([&] { hub->management()->backupCard()->importButton()->click(); }), takenOver);
        EXPECT_EQ(TeamsService::loadAll().size(), 1);
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir()
            + QStringLiteral("/taken-over-data-%1.png").arg(QString::fromLatin1(language))));

        // "Update shared data" on the team page My Data opens.
        hub->teamsController()->chooseMenu(local, QStringLiteral("team_page"));
        QWidget* teamPage = top();
        ASSERT_NE(teamPage, hub);
        QAbstractButton* update = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] {
            update = teamPage->findChild<QAbstractButton*>(QStringLiteral("update-shared"));
            return update && update->isVisible() && !update->isEnabled();
        }, 20000ms));
        EXPECT_EQ(update->toolTip(), takenOver);
        app_->navigator()->pop();
        uitest::processEvents();

        takeBack();
        ASSERT_TRUE(uitest::waitUntil(online, 30000ms));
        // Renaming asks for the name again, and a new team can be made.
        EXPECT_EQ(noticeAfter([&] { hub->teamsController()->chooseMenu(local, QStringLiteral("rename")); }), QString());
        HubTextDialog* asked = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] { return (asked = askedName()) != nullptr; }, 5000ms));
        asked->close();
        uitest::processEvents();
        hub->teamsController()->chooseMenu(local, QStringLiteral("team_page"));
        teamPage = top();
        ASSERT_TRUE(uitest::waitUntil([&] {
            update = teamPage->findChild<QAbstractButton*>(QStringLiteral("update-shared"));
            return update && update->isVisible() && update->isEnabled();
        }, 20000ms));
        app_->navigator()->popToRoot();
        uitest::processEvents();

        // The roster.
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("roster"), {}));
        auto* roster = qobject_cast<RosterScreen*>(top());
        ASSERT_NE(roster, nullptr);
        ASSERT_TRUE(uitest::waitUntil([&] { return roster->shownPlayers().size() == 1; }, 10000ms));
        const QString addTip = roster->addPlayerButton()->toolTip();
        ASSERT_TRUE(roster->addStaffButton());
        ASSERT_TRUE(roster->addPlayerButton()->isEnabled());

        otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));
        EXPECT_TRUE(uitest::waitUntil([&] { return bannerAbove(roster); }, 5000ms));
        ASSERT_TRUE(uitest::waitUntil([&] { return !roster->addPlayerButton()->isEnabled(); }, 5000ms));
        EXPECT_TRUE(roster->addPlayerButton()->isVisible());
        EXPECT_EQ(roster->addPlayerButton()->toolTip(), takenOver);
        // The page rebuilt its sections: the staff's button is a new one.
        ASSERT_TRUE(uitest::waitUntil([&] { return roster->addStaffButton() && roster->addStaffButton()->isVisible(); }, 5000ms));
        EXPECT_FALSE(roster->addStaffButton()->isEnabled());
        EXPECT_EQ(roster->addStaffButton()->toolTip(), takenOver);
        EXPECT_TRUE(roster->nameField()->isReadOnly());
        EXPECT_EQ(roster->nameField()->toolTip(), takenOver);
        for (const char* key : {"edit", "delete"}) {
            ASSERT_TRUE(roster->cardMenuValues(player).contains(QString::fromLatin1(key))) << key;
            EXPECT_EQ(noticeAfter([&] { roster->runCardAction(QString::fromLatin1(key), player); }), takenOver) << key;
        }
        EXPECT_EQ(shownDialog(QStringLiteral("rosterDeletePlayerDialog")), nullptr);
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir()
            + QStringLiteral("/taken-over-roster-%1.png").arg(QString::fromLatin1(language))));

        takeBack();
        ASSERT_TRUE(uitest::waitUntil([&] { return roster->addPlayerButton()->isEnabled(); }, 5000ms));
        EXPECT_EQ(roster->addPlayerButton()->toolTip(), addTip);
        ASSERT_TRUE(roster->addStaffButton());
        EXPECT_TRUE(roster->addStaffButton()->isEnabled());
        EXPECT_FALSE(roster->nameField()->isReadOnly());
        const QString renamed = QStringLiteral("Rays %1").arg(QString::fromLatin1(language));
        roster->nameField()->setText(renamed);
        Q_EMIT roster->nameField()->returnPressed();
        const std::optional<TeamProfile> stored = TeamsService::loadActive();
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->teamName, renamed);
        roster->runCardAction(QStringLiteral("delete"), player);
        AlertDialog* ask = shownDialog(QStringLiteral("rosterDeletePlayerDialog"));
        ASSERT_NE(ask, nullptr);
        ask->close();
        closeApp();
    }
}

// Chat's Accept and Reject of a change proposal answer the take-over and ask nothing
// while another device holds the account; once it is taken back, Accept asks its
// question again and Reject decides.
TEST_F(TakenOverDeviceTest, ChatAcceptAndRejectAnswerTheTakeOverAndDecideWhenItIsTakenBack)
{
    ASSERT_TRUE(DatabaseManager::init());
    TeamContextService::forgetOwned();
    const TeamProfile local = TeamProfile::make(QStringLiteral("Rays"), {}, QStringLiteral("t-chat"));
    ASSERT_EQ(TeamsService::save(local), WriteResult::saved);
    ASSERT_EQ(TeamsService::setActive(local.id), WriteResult::saved);
    Match match;
    match.uid = QStringLiteral("match-uid-chat");
    match.teamId = local.id;
    match.ourTeamName = QStringLiteral("Rays");
    match.opponentName = QStringLiteral("Lupi");
    match.date = DateTime::fromParts(2025, 3, 1, 18, 30);
    match.sets = {MatchSet{1, 25, 20, std::nullopt}};
    ASSERT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);

    // A follower on his own device proposes two changes.
    collabtest::SecondDevice follower(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("follower.json")));
    ASSERT_TRUE(collabtest::signUp(*follower.client, QStringLiteral("taken.follower.%1@example.org").arg(serial_),
                                   QStringLiteral("athlete"), QStringLiteral("Fabio")));
    const QString onlineId = collabtest::shareAndFollow(BackendClient::current(), *follower.client, local.id);
    ASSERT_FALSE(onlineId.isEmpty());
    const TeamProposalService proposals(*follower.client);
    const ProposalTarget opponent{ProposalType::matchField, local.id, *match.uid, std::nullopt, QStringLiteral("opponentName")};
    const ProposalTarget score{ProposalType::setScore, local.id, *match.uid, 1, QStringLiteral("opponentScore")};
    for (const auto& [current, proposed, target] :
         {std::tuple{Json("Lupi"), Json("Lupi Grigi"), opponent}, std::tuple{Json(20), Json(22), score}}) {
        std::optional<bool> sent;
        proposals.propose(current, QStringLiteral("?"), std::nullopt, proposed, target, onlineId,
                          [&sent](CollabResult<TeamProposal> r) { sent = r.ok(); });
        ASSERT_TRUE(uitest::waitUntil([&] { return sent.has_value(); }, 20000ms));
        ASSERT_TRUE(*sent);
    }

    int claims = 0;
    int rejected = 0;
    for (const char* language : {"de", "ja"}) {
        SCOPED_TRACE(language);
        startApp(QString::fromLatin1(language));
        const AppLocalizations& t = AppLocale::textsOf(app_.get());
        const QString takenOver = t.mainOtherDeviceBanner();
        // The chat as its floating button opens it.
        TeamChatScreen* chat = nullptr;
        ASSERT_NO_FATAL_FAILURE(openChatFromItsButton(chat));
        const auto button = [&](const char* name) -> QPushButton* {
            return chat->listContent()->findChild<QPushButton*>(QString::fromLatin1(name));
        };
        ASSERT_TRUE(uitest::waitUntil([&] { return !chat->isLoading() && button("proposalAccept") != nullptr; }, 20000ms));

        otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));
        EXPECT_TRUE(uitest::waitUntil([&] { return bannerAbove(chat); }, 5000ms));
        ASSERT_NE(button("proposalAccept"), nullptr);
        EXPECT_EQ(noticeAfter([&] { button("proposalAccept")->click(); }), takenOver);
        EXPECT_EQ(shownDialog(QStringLiteral("chatConfirm")), nullptr);
        ASSERT_NE(button("proposalReject"), nullptr);
        EXPECT_EQ(noticeAfter([&] { button("proposalReject")->click(); }), takenOver);
        EXPECT_EQ(shownDialog(QStringLiteral("chatRejectDialog")), nullptr);
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir()
            + QStringLiteral("/taken-over-chat-%1.png").arg(QString::fromLatin1(language))));
        EXPECT_EQ(proposalCount(onlineId, "pending"), QStringLiteral("%1").arg(2 - rejected));

        takeBack();
        ASSERT_NE(button("proposalAccept"), nullptr);
        button("proposalAccept")->click();
        AlertDialog* question = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] { return (question = shownDialog(QStringLiteral("chatConfirm"))) != nullptr; }, 5000ms));
        EXPECT_TRUE(uitest::showsText(question, t.proposalConfirmAcceptTitle()));
        ASSERT_TRUE(press(question, t.commonCancel()));
        ASSERT_TRUE(uitest::waitUntil([&] { return !chat->isBusy() && button("proposalReject") != nullptr; }, 5000ms));
        button("proposalReject")->click();
        AlertDialog* reject = shownDialog(QStringLiteral("chatRejectDialog"));
        ASSERT_NE(reject, nullptr);
        ASSERT_TRUE(press(reject, t.proposalReject()));
        ++rejected;
        ASSERT_TRUE(uitest::waitUntil([&] { return proposalCount(onlineId, "rejected") == QString::number(rejected); }, 20000ms));
        closeApp();
    }
    EXPECT_EQ(proposalCount(onlineId, "pending"), QStringLiteral("0"));
}

// Chat, "Follow by code", the join code, the group permissions, a new medical certificate and the
// trash, on a device that lost the account: each control stands disabled and looks it, with the
// take-over as its tooltip, and each way in answers the take-over before anything is asked or sent;
// nothing reaches the server. Taken back, the chat sends again.
TEST_F(TakenOverDeviceTest, ChatCodesPermissionsAndCertificatesAnswerTheTakeOverBeforeAsking)
{
    ASSERT_TRUE(DatabaseManager::init());
    TeamContextService::forgetOwned();
    const TeamPlayer player = ada();
    const TeamProfile local = TeamProfile::make(QStringLiteral("Rays"), {player}, QStringLiteral("t-gates"));
    const MyTeam mine = shareActiveTeam(local);
    ASSERT_TRUE(mine.isOwner);
    // One deleted event, for the trash to show.
    ScheduleEvent event;
    event.id = QStringLiteral("e-gone");
    event.teamId = local.id;
    event.date = DateTime::fromParts(2025, 11, 20, 0, 0);
    ASSERT_EQ(TrashService::recordEvent(event), WriteResult::saved);
    const QString online = mine.team.id;

    int claims = 0;
    int sent = 0;
    const std::vector<std::pair<const char*, QString>> languages{
        {"de", QStringLiteral("Ein anderes Gerät hat sich bei diesem Konto angemeldet.")},
        {"ja", QStringLiteral("別の端末でこのアカウントにログインしました。")},
        {"en", QStringLiteral("Another device has signed in to this account.")}};
    for (const auto& [language, banner] : languages) {
        SCOPED_TRACE(language);
        const QString lang = QString::fromLatin1(language);
        startApp(lang);
        const AppLocalizations& t = AppLocale::textsOf(app_.get());
        const QString takenOver = t.mainOtherDeviceBanner();
        EXPECT_EQ(takenOver, banner);

        // The chat as its floating button opens it.
        TeamChatScreen* chat = nullptr;
        ASSERT_NO_FATAL_FAILURE(openChatFromItsButton(chat));
        ASSERT_TRUE(uitest::waitUntil([&] { return !chat->isLoading(); }, 20000ms));
        ASSERT_TRUE(chat->sendButton()->isEnabled());
        otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));
        ASSERT_TRUE(uitest::waitUntil([&] { return !chat->sendButton()->isEnabled(); }, 5000ms));
        EXPECT_FALSE(chat->composer()->isEnabled());
        EXPECT_EQ(chat->sendButton()->toolTip(), takenOver);
        EXPECT_EQ(chat->composer()->toolTip(), takenOver);
        chat->composer()->setPlainText(QStringLiteral("Training at 19:30"));
        EXPECT_EQ(noticeAfter([&] { chat->send(); }), takenOver);
        EXPECT_EQ(chat->composer()->toPlainText(), QStringLiteral("Training at 19:30"));
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/taken-over-chat-send-%1.png").arg(lang)));
        EXPECT_EQ(countOf("select count(*) from public.team_messages where team_id = $1::uuid and kind = 'message'", online),
                  QString::number(sent));
        // Taken back, the line goes out once and leaves the composer.
        takeBack();
        ASSERT_TRUE(uitest::waitUntil([&] { return chat->sendButton()->isEnabled() && chat->composer()->isEnabled(); }, 5000ms));
        EXPECT_EQ(chat->sendButton()->toolTip(), t.acctSend());
        chat->send();
        ++sent;
        ASSERT_TRUE(uitest::waitUntil([&] { return chat->composer()->toPlainText().isEmpty(); }, 20000ms));
        EXPECT_EQ(countOf("select count(*) from public.team_messages where team_id = $1::uuid and kind = 'message'", online),
                  QString::number(sent));
        app_->navigator()->popToRoot();
        uitest::processEvents();

        // The team page: the join code's regeneration and the group permissions.
        otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));
        app_->navigator()->push(new TeamDetailScreen(mine, app_->navigator()));
        QWidget* teamPage = top();
        QAbstractButton* regen = nullptr;
        QAbstractButton* groups = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] {
            regen = teamPage->findChild<QAbstractButton*>(QStringLiteral("regen-code"));
            groups = teamPage->findChild<QAbstractButton*>(QStringLiteral("group-perms"));
            return regen && groups && regen->isVisible() && groups->isVisible();
        }, 20000ms));
        for (QAbstractButton* button : {regen, groups}) {
            EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
            EXPECT_EQ(button->toolTip(), takenOver) << button->objectName().toStdString();
            button->click();
        }
        uitest::processEvents();
        EXPECT_EQ(shownDialog(QStringLiteral("teamConfirm")), nullptr);
        EXPECT_EQ(app_->findChild<QWidget*>(QStringLiteral("groupPermissions")), nullptr);
        EXPECT_GT(drawnBackground(groups).lightness(), 235);
        shootAndLeave(QStringLiteral("taken-over-team-page"), lang);

        // My Data: "Follow by code" asks for no code, and no guess is counted.
        DataManagementScreen* hub = openHub();
        ASSERT_NE(hub, nullptr);
        QPushButton* follow = hub->teamsSection()->followButton();
        EXPECT_FALSE(follow->isEnabled());
        EXPECT_EQ(follow->toolTip(), takenOver);
        EXPECT_EQ(noticeAfter([&] { hub->teamsController()->followByCode(); }), takenOver);
        EXPECT_EQ(askedName(), nullptr);
        EXPECT_EQ(countOf("select count(*) from private.join_attempts where user_id = $1::uuid", userId_), QStringLiteral("0"));
        shootAndLeave(QStringLiteral("taken-over-follow"), lang);

        // The roster: a new certificate is refused before its date is asked; the add button
        // is drawn greyed, and so is the calendar's.
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("roster"), {}));
        auto* roster = qobject_cast<RosterScreen*>(top());
        ASSERT_NE(roster, nullptr);
        ASSERT_TRUE(uitest::waitUntil([&] { return roster->shownPlayers().size() == 1; }, 10000ms));
        ASSERT_TRUE(roster->cardMenuValues(player).contains(QStringLiteral("cert")));
        EXPECT_EQ(noticeAfter([&] { roster->runCardAction(QStringLiteral("cert"), player); }), takenOver);
        EXPECT_EQ(app_->findChild<CertificateAddDialog*>(), nullptr);
        ASSERT_FALSE(roster->addPlayerButton()->isEnabled());
        EXPECT_GT(drawnBackground(roster->addPlayerButton()).lightness(), 150);
        shootAndLeave(QStringLiteral("taken-over-roster-add"), lang);
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("calendar"), {}));
        QAbstractButton* add = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] {
            add = top()->findChild<QAbstractButton*>(QStringLiteral("calendar-add"));
            return add && add->isVisible();
        }, 10000ms));
        EXPECT_FALSE(add->isEnabled());
        EXPECT_GT(drawnBackground(add).lightness(), 150);
        shootAndLeave(QStringLiteral("taken-over-calendar-add"), lang);

        // The trash names the take-over, not a followed team.
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("trash"), {}));
        auto* trash = qobject_cast<TrashScreen*>(top());
        ASSERT_NE(trash, nullptr);
        ASSERT_TRUE(uitest::waitUntil([&] { return trash->noteLabel() && !trash->restoreButtons().isEmpty(); }, 20000ms));
        EXPECT_EQ(trash->noteLabel()->text(), takenOver);
        EXPECT_NE(trash->noteLabel()->text(), t.trashReadOnlyNote());
        EXPECT_FALSE(trash->restoreButtons().first()->isEnabled());
        EXPECT_EQ(trash->restoreButtons().first()->toolTip(), takenOver);
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/taken-over-trash-%1.png").arg(lang)));

        // Taken back, everything stands ready again.
        takeBack();
        ASSERT_TRUE(uitest::waitUntil([&] { return trash->restoreButtons().first()->isEnabled(); }, 5000ms));
        EXPECT_EQ(trash->noteLabel()->text(), t.trashRestoreNote());
        app_->navigator()->popToRoot();
        uitest::processEvents();
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("calendar"), {}));
        ASSERT_TRUE(uitest::waitUntil([&] {
            add = top()->findChild<QAbstractButton*>(QStringLiteral("calendar-add"));
            return add && add->isVisible() && add->isEnabled();
        }, 10000ms));
        EXPECT_LT(drawnBackground(add).lightness(), 100);
        closeApp();
    }
}

// Device A empties the cloud backup after "Delete all data". Device C, offline meanwhile, and
// device B, which takes the account back, each still hold the team: their first sync asks whether
// this device's data go up again or this device is emptied too, and removes nothing before the
// answer. C (in Japanese) empties itself; B (in German) decides later, then keeps and uploads its
// data from "Sync now".
TEST_F(TakenOverDeviceTest, ABackupEmptiedOnAnotherDeviceAsksBeforeThisDeviceIsEmptied)
{
    TeamPlayer bea = ada();
    bea.id = QStringLiteral("p-2");
    bea.firstName = QStringLiteral("Bea");
    bea.number = 9;
    const TeamProfile rays = TeamProfile::make(QStringLiteral("Rays"), {ada(), bea}, QStringLiteral("t-rays"));
    const QStringList justRays{QStringLiteral("Rays")};

    // Device B: the team, uploaded by its start's own pass.
    becomeDevice(QStringLiteral("b"));
    ASSERT_EQ(TeamsService::save(rays), WriteResult::saved);
    ASSERT_EQ(TeamsService::setActive(rays.id), WriteResult::saved);
    startApp(QStringLiteral("de"));
    ASSERT_TRUE(uitest::waitUntil([&] { return cloudData().contains("Rays"); }, 30000ms));
    closeApp();

    // Device C takes the team in, then stays away.
    becomeDevice(QStringLiteral("c"));
    startApp(QStringLiteral("ja"));
    ASSERT_TRUE(uitest::waitUntil([&] { return localTeams() == justRays; }, 30000ms));
    closeApp();

    // Device A takes it in too, deletes all data and empties the cloud backup.
    becomeDevice(QStringLiteral("a"));
    startApp(QStringLiteral("en"));
    ASSERT_TRUE(uitest::waitUntil([&] { return localTeams() == justRays; }, 30000ms));
    deleteAllData();
    AlertDialog* wiped = syncAndWaitForQuestion();
    ASSERT_NE(wiped, nullptr);
    app_->notices()->clear();
    ASSERT_TRUE(press(wiped, AppLocale::textsOf(wiped).mainSyncWipedEmptyCloud()));
    ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }, 20000ms));
    ASSERT_FALSE(cloudData().contains("Rays"));
    closeApp();

    // Device C, back after the backup was emptied, in Japanese.
    becomeDevice(QStringLiteral("c"));
    startApp(QStringLiteral("ja"));
    AlertDialog* asked = waitForDialog(QStringLiteral("sync-emptied-elsewhere-dialog"));
    ASSERT_NE(asked, nullptr);
    {
        const AppLocalizations& t = AppLocale::textsOf(asked);
        EXPECT_EQ(t.mainSyncEmptiedTitle(), QStringLiteral("別の端末でクラウドのバックアップが空にされました"));
        EXPECT_EQ(t.mainSyncEmptiedWipe(), QStringLiteral("この端末も空にする"));
        EXPECT_TRUE(uitest::showsText(asked, t.mainSyncEmptiedTitle()));
        EXPECT_TRUE(uitest::showsText(asked, t.mainSyncEmptiedBody()));
        EXPECT_EQ(localTeams(), justRays);
        EXPECT_EQ(playersOf(QStringLiteral("Rays")), 2);
        EXPECT_TRUE(uitest::renderToPng(asked, uitest::screenshotDir() + QStringLiteral("/sync-emptied-elsewhere-ja.png")));
        app_->notices()->clear();
        ASSERT_TRUE(press(asked, t.mainSyncEmptiedWipe()));
        ASSERT_TRUE(uitest::waitUntil([&] { return localTeams().isEmpty(); }, 20000ms));
        ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }, 20000ms));
        // The emptied copy carries the settings of the device that emptied it, its language too.
        EXPECT_EQ(noticeText(), AppLocale::textsOf(app_.get()).mainSyncEmptiedHere());
        EXPECT_EQ(t.mainSyncEmptiedHere(), QStringLiteral("この端末も空にしました。"));
    }
    EXPECT_FALSE(cloudData().contains("Rays"));
    // Emptied like the cloud, it is asked nothing more.
    app_->flow()->runAutoSync(false);
    EXPECT_FALSE(uitest::waitUntil([&] { return shownDialog(QStringLiteral("sync-emptied-elsewhere-dialog")) != nullptr; }, 3000ms));
    closeApp();

    // Device B takes the account back, in German: later leaves both sides as they are.
    becomeDevice(QStringLiteral("b"));
    startApp(QStringLiteral("de"));
    asked = waitForDialog(QStringLiteral("sync-emptied-elsewhere-dialog"));
    ASSERT_NE(asked, nullptr);
    {
        const AppLocalizations& t = AppLocale::textsOf(asked);
        EXPECT_EQ(t.mainSyncEmptiedKeep(), QStringLiteral("DATEN BEHALTEN UND HOCHLADEN"));
        EXPECT_EQ(t.mainSyncEmptiedWipe(), QStringLiteral("AUCH DIESES GERÄT LEEREN"));
        EXPECT_TRUE(uitest::showsText(asked, t.mainSyncEmptiedBody()));
        EXPECT_FALSE(uitest::showsText(asked, t.mainSyncConflictBody()));
        EXPECT_TRUE(uitest::renderToPng(asked, uitest::screenshotDir() + QStringLiteral("/sync-emptied-elsewhere-de.png")));
        ASSERT_TRUE(press(asked, t.mainSyncConflictLater()));
    }
    EXPECT_EQ(localTeams(), justRays);
    EXPECT_EQ(playersOf(QStringLiteral("Rays")), 2);
    EXPECT_FALSE(cloudData().contains("Rays"));

    // On the account page another device takes the account, and B takes it back from the banner:
    // the pass that follows may take in whatever changed meanwhile, and still removes nothing.
    ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("account"), {}));
    auto* account = qobject_cast<AccountScreen*>(top());
    ASSERT_NE(account, nullptr);
    otherDeviceTakesOver(QStringLiteral("device-a"));
    takeBack();
    ASSERT_TRUE(uitest::waitUntil([] { return !CloudSyncService::running(); }, 20000ms));
    EXPECT_EQ(localTeams(), justRays);
    EXPECT_EQ(playersOf(QStringLiteral("Rays")), 2);
    EXPECT_FALSE(cloudData().contains("Rays"));
    EXPECT_FALSE(uitest::showsText(account, AppLocale::textsOf(account).acctSyncInStep()));
    EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/sync-emptied-taken-back-de.png")));

    // "Sync now" asks the same; keeping this device's data uploads them.
    ASSERT_TRUE(uitest::waitUntil([&] {
        return account->signedInView() && account->signedInView()->syncNowButton()
            && account->signedInView()->syncNowButton()->isEnabled();
    }, 20000ms));
    account->signedInView()->syncNowButton()->click();
    asked = waitForDialog(QStringLiteral("sync-emptied-elsewhere-dialog"));
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(localTeams(), justRays);
    ASSERT_TRUE(press(asked, AppLocale::textsOf(asked).mainSyncEmptiedKeep()));
    ASSERT_TRUE(uitest::waitUntil([&] { return cloudData().contains("Rays"); }, 20000ms));
    EXPECT_EQ(localTeams(), justRays);
    EXPECT_EQ(playersOf(QStringLiteral("Rays")), 2);
    EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/sync-emptied-elsewhere-kept-de.png")));
    closeApp();
}

// Stopping to follow a team while the cloud's answers are lost: the server removed the membership,
// the device heard nothing and kept its copy, as it should while the outcome is unknown. Its next
// sync pass learns the outcome: the copy goes, and the team is no longer shown as followed.
TEST_F(TakenOverDeviceTest, StoppingToFollowWhoseAnswerWasLostEndsAtTheNextPass)
{
    ASSERT_TRUE(DatabaseManager::init());
    // This device, signed in as before, over a connection that can lose answers.
    LosingProxy proxy(quint16(cloud_->settings().url.port()));
    ASSERT_NO_FATAL_FAILURE(signInThrough(proxy.over(cloud_->settings()), QStringLiteral("lossy.json")));
    collabtest::SecondDevice owner(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("owner.json")));
    ASSERT_TRUE(collabtest::signUp(*owner.client, QStringLiteral("stop.owner.%1@example.org").arg(serial_),
                                   QStringLiteral("coach"), QStringLiteral("Olga")));

    for (const char* language : {"de", "ja"}) {
        SCOPED_TRACE(language);
        const QString lang = QString::fromLatin1(language);
        const QString localId = QStringLiteral("t-lions-") + lang;
        const QString name = QStringLiteral("Lions ") + lang;
        // The owner's team, published; this device follows it and holds its copy.
        const QString onlineId = followCopyOf(*owner.client, localId, name);
        ASSERT_FALSE(HasFailure());

        startApp(lang);
        const AppLocalizations& t = AppLocale::textsOf(app_.get());
        DataManagementScreen* hub = openHub();
        ASSERT_NE(hub, nullptr);
        const std::optional<TeamProfile> copy = localTeam(localId);
        ASSERT_TRUE(copy.has_value());

        // Stop following: the request arrives, its answer does not.
        proxy.setLosing(true);
        hub->teamsController()->removeGuest(*copy);
        AlertDialog* ask = shownDialog(QStringLiteral("hub-confirm"));
        ASSERT_NE(ask, nullptr);
        app_->notices()->clear();
        ASSERT_TRUE(press(ask, t.acctStopFollowing()));
        ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }, 30000ms));
        // No answer is no refusal: the device does not claim that the server kept the membership.
        EXPECT_EQ(noticeText(), t.acctSomethingWentWrong());
        EXPECT_EQ(QString::fromUtf8(cloud_->sql("select count(*) from public.team_members where team_id = $1::uuid and user_id = $2::uuid",
                                                {onlineId.toUtf8(), userId_.toUtf8()})),
                  QStringLiteral("0"));
        EXPECT_TRUE(GuestTeamsService::get(localId).has_value());
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/stop-following-lost-%1.png").arg(lang)));

        // The connection is back: the next pass learns that the membership ended.
        proxy.setLosing(false);
        app_->navigator()->popToRoot();
        uitest::processEvents();
        app_->flow()->runAutoSync(false);
        ASSERT_TRUE(uitest::waitUntil([&] { return !GuestTeamsService::get(localId).has_value(); }, 30000ms));
        EXPECT_FALSE(localTeams().contains(name));
        EXPECT_NE(TeamsService::activeId().value_or(QString()), localId);
        hub = openHub();
        ASSERT_NE(hub, nullptr);
        EXPECT_FALSE(uitest::showsText(hub, name));
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/stop-following-ended-%1.png").arg(lang)));
        closeApp();
    }
}

// Stopping to follow the active team while the gateway is stopped (SIGSTOP): the request waits in
// the gateway's socket and the device's wait runs out. The device says that it had no answer, not
// that the server refused, and keeps the copy, as the server has not acted yet. Once the gateway
// goes on it serves the waiting request and ends the membership. In German the next sync pass
// finds out: the copy goes and an own team becomes the active one. In Japanese the user asks again
// at once: leaving a team already left succeeds, and the copy goes.
TEST_F(TakenOverDeviceTest, StoppingToFollowWhileTheServerIsHeldEndsAsTheServerDecided)
{
    ASSERT_TRUE(DatabaseManager::init());
    QString error;
    const std::unique_ptr<GatewayProcess> gateway = cloud_->gatewayProcess(&error);
    ASSERT_NE(gateway, nullptr) << error.toStdString();
    // This device, signed in as before, through the gateway that will be held.
    ASSERT_NO_FATAL_FAILURE(signInThrough(gateway->settings(), QStringLiteral("held.json")));
    collabtest::SecondDevice owner(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("owner.json")));
    ASSERT_TRUE(collabtest::signUp(*owner.client, QStringLiteral("held.owner.%1@example.org").arg(serial_),
                                   QStringLiteral("coach"), QStringLiteral("Olga")));
    const std::optional<TeamProfile> home = TeamsService::create(QStringLiteral("Home"));
    ASSERT_TRUE(home.has_value());
    const auto members = [&](const QString& onlineId) {
        return QString::fromUtf8(cloud_->sql("select count(*) from public.team_members where team_id = $1::uuid and user_id = $2::uuid",
                                             {onlineId.toUtf8(), userId_.toUtf8()}));
    };

    for (const char* language : {"de", "ja"}) {
        SCOPED_TRACE(language);
        const QString lang = QString::fromLatin1(language);
        const bool askAgain = lang == QStringLiteral("ja");
        const QString localId = QStringLiteral("t-held-") + lang;
        const QString name = QStringLiteral("Falcons ") + lang;
        const QString onlineId = followCopyOf(*owner.client, localId, name);
        ASSERT_FALSE(HasFailure());
        // The followed copy is the team the device works on.
        const std::optional<TeamProfile> copy = localTeam(localId);
        ASSERT_TRUE(copy.has_value());
        ASSERT_EQ(TeamsService::activeId(), std::optional<QString>(localId));

        startApp(lang);
        const AppLocalizations& t = AppLocale::textsOf(app_.get());
        DataManagementScreen* hub = openHub();
        ASSERT_NE(hub, nullptr);

        // Stop following with the gateway stopped: the request is taken by the system and waits.
        hub->teamsController()->removeGuest(*copy);
        AlertDialog* ask = shownDialog(QStringLiteral("hub-confirm"));
        ASSERT_NE(ask, nullptr);
        app_->notices()->clear();
        gateway->hold();
        ASSERT_TRUE(press(ask, t.acctStopFollowing()));
        // The device's wait runs out (90 seconds on its clock).
        clock().advanceSeconds(91);
        ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }, 30000ms));
        EXPECT_EQ(noticeText(), t.acctSomethingWentWrong());
        EXPECT_EQ(members(onlineId), QStringLiteral("1"));
        EXPECT_TRUE(GuestTeamsService::get(localId).has_value());
        EXPECT_EQ(TeamsService::activeId(), std::optional<QString>(localId));
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/stop-following-held-%1.png").arg(lang)));

        // The gateway goes on and serves the request that waited: the membership ends.
        gateway->release();
        ASSERT_TRUE(uitest::waitUntil([&] { return members(onlineId) == QStringLiteral("0"); }, 30000ms));
        EXPECT_TRUE(GuestTeamsService::get(localId).has_value());

        if (askAgain) {
            // Asked again, leaving the team already left succeeds and the copy goes.
            ASSERT_TRUE(uitest::waitUntil([] { return !CloudSyncService::running(); }, 30000ms));
            app_->notices()->clear();
            hub->teamsController()->removeGuest(*copy);
            ask = shownDialog(QStringLiteral("hub-confirm"));
            ASSERT_NE(ask, nullptr);
            ASSERT_TRUE(press(ask, t.acctStopFollowing()));
            ASSERT_TRUE(uitest::waitUntil([&] { return noticeText() == t.dataStopFollowDone(name); }, 30000ms));
            EXPECT_FALSE(GuestTeamsService::get(localId).has_value());
            // Nor does the team left stand among the teams followed while the lists are read again.
            EXPECT_FALSE(uitest::showsText(hub, QStringLiteral("Volley Test")));
        } else {
            // The next pass finds the membership ended and removes the copy.
            app_->navigator()->popToRoot();
            uitest::processEvents();
            ASSERT_TRUE(uitest::waitUntil([] { return !CloudSyncService::running(); }, 30000ms));
            app_->flow()->runAutoSync(false);
            ASSERT_TRUE(uitest::waitUntil([&] { return !GuestTeamsService::get(localId).has_value(); }, 30000ms));
            // The problem told before is over.
            app_->notices()->clear();
        }
        EXPECT_FALSE(localTeams().contains(name));
        EXPECT_EQ(TeamsService::activeId(), std::optional<QString>(home->id));
        EXPECT_FALSE(ReadOnlyMode::active());
        EXPECT_EQ(members(onlineId), QStringLiteral("0"));
        hub = askAgain ? qobject_cast<DataManagementScreen*>(top()) : openHub();
        ASSERT_NE(hub, nullptr);
        ASSERT_TRUE(uitest::waitUntil([&] { return !hub->teamsController()->foreignPending(); }, 20000ms));
        uitest::processEvents();
        EXPECT_FALSE(uitest::showsText(hub, name));
        EXPECT_FALSE(uitest::showsText(hub, QStringLiteral("Volley Test")));
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/stop-following-decided-%1.png").arg(lang)));
        closeApp();
    }
}

// "Follow by code" on a device that lost the account sends nothing, also when the code was typed
// before the take-over. The server is made to take this device's guesses again (its record of the
// holder dropped): any guess that reached it would be counted among its wrong guesses, and none is.
// Taken back, the same wrong guess goes out and is counted once.
TEST_F(TakenOverDeviceTest, FollowByCodeTypedBeforeTheTakeOverSendsNothing)
{
    ASSERT_TRUE(DatabaseManager::init());
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Rays")).has_value());
    const auto guesses = [&] { return countOf("select count(*) from private.join_attempts where user_id = $1::uuid", userId_); };
    const QString wrong = QStringLiteral("ZQ7XK2WM");
    int claims = 0;
    int counted = 0;
    for (const char* language : {"de", "ja"}) {
        SCOPED_TRACE(language);
        const QString lang = QString::fromLatin1(language);
        startApp(lang);
        const AppLocalizations& t = AppLocale::textsOf(app_.get());
        const QString takenOver = t.mainOtherDeviceBanner();
        DataManagementScreen* hub = openHub();
        ASSERT_NE(hub, nullptr);
        QPushButton* follow = hub->teamsSection()->followButton();
        ASSERT_TRUE(follow->isEnabled());

        // The code is typed while this device holds the account, and confirmed after it lost it.
        follow->click();
        uitest::processEvents();
        HubTextDialog* dialog = askedName();
        ASSERT_NE(dialog, nullptr);
        dialog->field()->setText(wrong);
        otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));
        cloud_->sql("delete from private.session_holders where user_id = $1::uuid", {userId_.toUtf8()});
        EXPECT_FALSE(follow->isEnabled());
        EXPECT_EQ(follow->toolTip(), takenOver);
        EXPECT_EQ(noticeAfter([&] { dialog->confirmButton()->click(); }), takenOver);
        EXPECT_EQ(askedName(), nullptr);
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/taken-over-follow-typed-%1.png").arg(lang)));

        // Taken back, the same guess reaches the server and is counted once: the one refused
        // before never left the device.
        takeBack();
        ASSERT_TRUE(uitest::waitUntil([&] { return follow->isEnabled(); }, 5000ms));
        follow->click();
        uitest::processEvents();
        dialog = askedName();
        ASSERT_NE(dialog, nullptr);
        dialog->field()->setText(wrong);
        app_->notices()->clear();
        dialog->confirmButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return noticeText() == t.acctErrInvalidCode(); }, 20000ms)) << noticeText().toStdString();
        EXPECT_EQ(guesses(), QString::number(++counted));
        closeApp();
    }
}

// The first sync after "Delete all data" asks the question that names its two outcomes;
// bringing the cloud data back puts them on this device, emptying the cloud backup
// leaves nothing there to come back, and deciding later changes neither side.
TEST_F(TakenOverDeviceTest, AfterDeleteAllTheSyncAsksWhetherTheCloudDataComeBackOrTheBackupIsEmptied)
{
    // The sync reads the match file too: one that is not open counts as read in part.
    ASSERT_TRUE(DatabaseManager::init());
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Seniors")).has_value());
    startApp(QStringLiteral("en"));
    // The start's own pass uploads the data.
    ASSERT_TRUE(uitest::waitUntil([&] { return cloudData().contains("Seniors"); }, 30000ms));

    // Bring the cloud data back.
    deleteAllData();
    AlertDialog* question = syncAndWaitForQuestion();
    ASSERT_NE(question, nullptr);
    {
        const AppLocalizations& t = AppLocale::textsOf(question);
        EXPECT_EQ(t.mainSyncWipedBody(),
                  QStringLiteral("All data were deleted on this device, but the cloud backup still holds them. Bring them "
                                 "back to this device, or empty the cloud backup too? An emptied backup cannot be recovered."));
        EXPECT_TRUE(uitest::showsText(question, t.mainSyncWipedTitle()));
        EXPECT_TRUE(uitest::showsText(question, t.mainSyncWipedBody()));
        EXPECT_FALSE(uitest::showsText(question, t.mainSyncConflictBody()));
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/sync-deleted-here-en.png")));
        ASSERT_TRUE(press(question, t.mainSyncWipedRestore()));
    }
    ASSERT_TRUE(uitest::waitUntil([&] { return localTeams() == QStringList{QStringLiteral("Seniors")}; }, 20000ms));
    EXPECT_TRUE(cloudData().contains("Seniors"));

    // Empty the cloud backup too, in German.
    AppLocale::select(QStringLiteral("de"));
    uitest::processEvents();
    deleteAllData();
    question = syncAndWaitForQuestion();
    ASSERT_NE(question, nullptr);
    {
        const AppLocalizations& t = AppLocale::textsOf(question);
        EXPECT_EQ(t.mainSyncWipedEmptyCloud(), QStringLiteral("CLOUD-SICHERUNG LEEREN"));
        EXPECT_TRUE(uitest::showsText(question, t.mainSyncWipedBody()));
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/sync-deleted-here-de.png")));
        app_->notices()->clear();
        ASSERT_TRUE(press(question, t.mainSyncWipedEmptyCloud()));
        ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }, 20000ms));
        EXPECT_EQ(noticeText(), QStringLiteral("Die Cloud-Sicherung wurde geleert."));
    }
    EXPECT_FALSE(cloudData().contains("Seniors"));
    EXPECT_FALSE(cloudData().isEmpty());
    // Nothing is asked again and nothing comes back.
    std::optional<AutoSyncOutcome> next;
    CloudSyncService::autoSync(true, [&next](AutoSyncOutcome outcome) { next = outcome; });
    ASSERT_TRUE(uitest::waitUntil([&] { return next.has_value(); }, 20000ms));
    EXPECT_EQ(*next, AutoSyncOutcome::nothing);
    EXPECT_TRUE(localTeams().isEmpty());
    EXPECT_FALSE(cloudData().contains("Seniors"));

    // Decide later, in Japanese: both sides stay as they are.
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Juniors")).has_value());
    app_->flow()->runAutoSync(false);
    ASSERT_TRUE(uitest::waitUntil([&] { return cloudData().contains("Juniors"); }, 20000ms));
    AppLocale::select(QStringLiteral("ja"));
    uitest::processEvents();
    deleteAllData();
    question = syncAndWaitForQuestion();
    ASSERT_NE(question, nullptr);
    {
        const AppLocalizations& t = AppLocale::textsOf(question);
        EXPECT_EQ(t.mainSyncWipedRestore(), QStringLiteral("クラウドのデータを戻す"));
        EXPECT_TRUE(uitest::showsText(question, t.mainSyncWipedBody()));
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/sync-deleted-here-ja.png")));
        ASSERT_TRUE(press(question, t.mainSyncConflictLater()));
    }
    EXPECT_EQ(shownDialog(QStringLiteral("sync-deleted-here-dialog")), nullptr);
    EXPECT_TRUE(localTeams().isEmpty());
    EXPECT_TRUE(cloudData().contains("Juniors"));
}

// `control` as the window draws it (its own colours, the page behind it, any effect on it).
QImage drawnInWindow(QWidget* control)
{
    QWidget* window = control->window();
    return window->grab(QRect(control->mapTo(window, QPoint(0, 0)), control->size())).toImage();
}

// The share of the pixels whose lightness differs by more than a faint shade between two
// drawings of one control.
double changedShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    qsizetype changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += std::abs(a.pixelColor(x, y).lightness() - b.pixelColor(x, y).lightness()) > 30;
    return double(changed) / double(a.width() * a.height());
}

// Every control the take-over holds is drawn disabled (not only refused with a tooltip), and drawn
// as before once the account is taken back: the chat's field and send button, the join code's
// regeneration, the group permissions, the roster's two add buttons and the calendar's "+".
TEST_F(TakenOverDeviceTest, EveryControlTheTakeOverHoldsIsDrawnDisabled)
{
    const MyTeam mine = shareRays(QStringLiteral("t-looks"), ada());
    ASSERT_TRUE(mine.isOwner);
    int claims = 0;
    for (const char* language : {"de", "ja"}) {
        SCOPED_TRACE(language);
        const QString lang = QString::fromLatin1(language);
        const QString takenOver = startReadingTakeOver(lang);
        ASSERT_FALSE(takenOver.isEmpty());
        // Each page is opened, taken over and taken back while it stays open; `held` finds the
        // page's held controls (a page may build them anew when the take-over comes or goes).
        const auto checkPage = [&](const QString& page, const std::function<QList<QWidget*>()>& held) {
            SCOPED_TRACE(page.toStdString());
            QList<QWidget*> controls;
            const auto standing = [&](bool enabled) {
                return uitest::waitUntil([&] {
                    controls = held();
                    return !controls.isEmpty() && std::all_of(controls.cbegin(), controls.cend(), [enabled](QWidget* w) {
                        return w && w->isVisible() && w->isEnabled() == enabled;
                    });
                }, 20000ms);
            };
            ASSERT_TRUE(standing(true));
            uitest::processEvents();
            QList<QImage> enabled;
            for (QWidget* control : controls)
                enabled << drawnInWindow(control);
            otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));
            ASSERT_TRUE(standing(false));
            uitest::processEvents();
            EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/held-looks-%1-%2.png").arg(page, lang)));
            for (qsizetype i = 0; i < controls.size(); ++i) {
                EXPECT_EQ(controls[i]->toolTip(), takenOver) << controls[i]->objectName().toStdString();
                EXPECT_GT(changedShare(enabled[i], drawnInWindow(controls[i])), 0.02) << controls[i]->objectName().toStdString();
            }
            takeBack();
            ASSERT_TRUE(standing(true));
            uitest::processEvents();
            for (qsizetype i = 0; i < controls.size(); ++i)
                EXPECT_LT(changedShare(enabled[i], drawnInWindow(controls[i])), 0.005) << controls[i]->objectName().toStdString();
            app_->navigator()->popToRoot();
            uitest::processEvents();
        };

        TeamChatScreen* chat = nullptr;
        ASSERT_NO_FATAL_FAILURE(openChatFromItsButton(chat));
        ASSERT_TRUE(uitest::waitUntil([&] { return !chat->isLoading(); }, 20000ms));
        // Text in the field, as when the take-over comes while a line is being written.
        chat->composer()->setPlainText(QStringLiteral("Training at 19:30, Halle 2 — 練習"));
        checkPage(QStringLiteral("chat"), [&] { return QList<QWidget*>{chat->composer(), chat->sendButton()}; });

        app_->navigator()->push(new TeamDetailScreen(mine, app_->navigator()));
        QWidget* teamPage = top();
        checkPage(QStringLiteral("team"), [&] {
            return QList<QWidget*>{teamPage->findChild<QAbstractButton*>(QStringLiteral("regen-code")),
                                   teamPage->findChild<QAbstractButton*>(QStringLiteral("group-perms"))};
        });

        RosterScreen* roster = openRosterOfOne();
        ASSERT_NE(roster, nullptr);
        checkPage(QStringLiteral("roster"), [&] { return QList<QWidget*>{roster->addPlayerButton(), roster->addStaffButton()}; });

        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("calendar"), {}));
        QWidget* calendar = top();
        checkPage(QStringLiteral("calendar"), [&] { return QList<QWidget*>{calendar->findChild<QAbstractButton*>(QStringLiteral("calendar-add"))}; });
        closeApp();
    }
}

// The owner's actions on a follower, and a certificate dialog opened before the take-over,
// answer the take-over at once: no question, no sheet, no file is asked for, and nothing changes.
TEST_F(TakenOverDeviceTest, MemberActionsAndAnOpenCertificateAnswerTheTakeOverAtOnce)
{
    TeamPlayer player = ada();
    player.medCertExpiry = DateTime::fromParts(2026, 9, 30, 0, 0);
    const MyTeam mine = shareRays(QStringLiteral("t-members"), player);
    ASSERT_TRUE(mine.isOwner);
    // A follower on a device of his own.
    collabtest::SecondDevice follower(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("follower.json")));
    ASSERT_TRUE(collabtest::signUp(*follower.client, QStringLiteral("member.follower.%1@example.org").arg(serial_),
                                   QStringLiteral("athlete"), QStringLiteral("Fabio")));
    const QString code = QString::fromUtf8(cloud_->sql("select code from private.team_codes where team_id = $1::uuid", {mine.team.id.toUtf8()}));
    ASSERT_TRUE(collabtest::rpc(*follower.client, QStringLiteral("follow_team_by_code"), {{QStringLiteral("p_code"), code}}).ok());
    const QString uid = follower.client->sessionUser()->id;
    const QByteArray membership = "select status || ':' || coalesce(permissions::text, '') from public.team_members "
                                  "where team_id = $1::uuid and user_id = $2::uuid";
    const QByteArray before = cloud_->sql(membership, {mine.team.id.toUtf8(), uid.toUtf8()});
    ASSERT_TRUE(before.startsWith("follower:"));

    int claims = 0;
    for (const char* language : {"de", "ja"}) {
        SCOPED_TRACE(language);
        const QString lang = QString::fromLatin1(language);
        const QString takenOver = startReadingTakeOver(lang);
        ASSERT_FALSE(takenOver.isEmpty());
        app_->navigator()->push(new TeamDetailScreen(mine, app_->navigator()));
        QWidget* teamPage = top();
        ASSERT_TRUE(uitest::waitUntil([&] {
            auto* remove = teamPage->findChild<QAbstractButton*>(QStringLiteral("remove-member-") + uid);
            return remove && remove->isVisible();
        }, 20000ms));
        otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));
        int tried = 0;
        for (const QString& action : {QStringLiteral("perms-"), QStringLiteral("block-"), QStringLiteral("remove-member-"),
                                      QStringLiteral("link-member-"), QStringLiteral("add-member-"), QStringLiteral("demote-")}) {
            SCOPED_TRACE(action.toStdString());
            QAbstractButton* button = nullptr;
            ASSERT_TRUE(uitest::waitUntil([&] {
                button = teamPage->findChild<QAbstractButton*>(QStringLiteral("remove-member-") + uid);
                return button && button->isVisible();
            }, 20000ms));
            button = teamPage->findChild<QAbstractButton*>(action + uid);
            if (!button || !button->isVisible())
                continue;
            ++tried;
            EXPECT_EQ(noticeAfter([&] { button->click(); }), takenOver);
            EXPECT_EQ(shownDialog(QStringLiteral("teamConfirm")), nullptr);
            EXPECT_EQ(app_->findChild<MemberPermissionSheet*>(), nullptr);
        }
        EXPECT_GE(tried, 3);
        EXPECT_EQ(cloud_->sql(membership, {mine.team.id.toUtf8(), uid.toUtf8()}), before);
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/taken-over-members-%1.png").arg(lang)));
        takeBack();
        app_->navigator()->popToRoot();
        uitest::processEvents();

        // The certificate's dialog, open when the other device takes the account: deleting the
        // certificate asks nothing and keeps it.
        RosterScreen* roster = openRosterOfOne();
        ASSERT_NE(roster, nullptr);
        roster->runCardAction(QStringLiteral("cert"), player);
        CertificateViewDialog* view = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] {
            view = app_->findChild<CertificateViewDialog*>();
            return view && view->isVisible() && view->deleteButton();
        }, 10000ms));
        otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));
        app_->notices()->clear();
        view->deleteButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return noticeText() == takenOver; }, 5000ms)) << noticeText().toStdString();
        EXPECT_EQ(shownDialog(QStringLiteral("certDeleteDialog")), nullptr);
        ASSERT_EQ(TeamsService::loadAll().size(), 1);
        EXPECT_TRUE(TeamsService::loadAll().first().players.first().medCertExpiry.has_value());
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/taken-over-certificate-%1.png").arg(lang)));
        takeBack();
        closeApp();
    }
}

// A take-over this device did not hear of (its listening was cut): the chat's send is refused by
// the server, and the page names the take-over, not the connection, and then holds the field and
// the send button with that cause; taken back, the line goes out once.
TEST_F(TakenOverDeviceTest, AChatSendRefusedForATakeOverNotHeardOfNamesIt)
{
    const MyTeam mine = shareRays(QStringLiteral("t-unheard"), ada());
    ASSERT_TRUE(mine.isOwner);
    const QByteArray lines = "select count(*) from public.team_messages where team_id = $1::uuid and kind = 'message'";
    int claims = 0;
    int sent = 0;
    for (const char* language : {"de", "ja"}) {
        SCOPED_TRACE(language);
        const QString lang = QString::fromLatin1(language);
        const QString takenOver = startReadingTakeOver(lang);
        ASSERT_FALSE(takenOver.isEmpty());
        const AppLocalizations& t = AppLocale::textsOf(app_.get());
        EXPECT_EQ(t.chatErrSendFailed(), lang == QLatin1String("de")
                      ? QStringLiteral("Nachricht nicht gesendet. Prüfe die Verbindung und versuche es erneut.")
                      : QStringLiteral("メッセージを送信できませんでした。接続を確認してもう一度お試しください。"));
        TeamChatScreen* chat = nullptr;
        ASSERT_NO_FATAL_FAILURE(openChatFromItsButton(chat));
        ASSERT_TRUE(uitest::waitUntil([&] { return !chat->isLoading(); }, 20000ms));

        RealtimeChannel* listening = BackendClient::current().realtime().channel(QStringLiteral("active_session_") + userId_);
        listening->unsubscribe();
        ASSERT_TRUE(uitest::waitUntil([&] { return listening->state() != RealtimeChannel::State::joined; }, 10000ms));
        otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims), false);
        uitest::processEvents();
        ASSERT_FALSE(app_->flow()->otherDeviceBannerShown());
        ASSERT_TRUE(chat->sendButton()->isEnabled());

        const QString line = QStringLiteral("Training %1 at 19:30").arg(lang);
        chat->composer()->setPlainText(line);
        app_->notices()->clear();
        chat->send();
        ASSERT_TRUE(uitest::waitUntil([&] { return !chat->isSending() && !noticeText().isEmpty(); }, 20000ms));
        EXPECT_EQ(noticeText(), takenOver);
        EXPECT_NE(noticeText(), t.chatErrSendFailed());
        ASSERT_TRUE(uitest::waitUntil([&] { return app_->flow()->otherDeviceBannerShown(); }, 5000ms));
        EXPECT_FALSE(chat->sendButton()->isEnabled());
        EXPECT_FALSE(chat->composer()->isEnabled());
        EXPECT_EQ(chat->sendButton()->toolTip(), takenOver);
        EXPECT_EQ(chat->composer()->toPlainText(), line);
        EXPECT_EQ(cloud_->sql(lines, {mine.team.id.toUtf8()}), QByteArray::number(sent));
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/taken-over-unheard-chat-%1.png").arg(lang)));

        takeBack();
        ASSERT_TRUE(uitest::waitUntil([&] { return chat->sendButton()->isEnabled(); }, 5000ms));
        chat->send();
        ++sent;
        ASSERT_TRUE(uitest::waitUntil([&] { return chat->composer()->toPlainText().isEmpty(); }, 20000ms));
        EXPECT_EQ(cloud_->sql(lines, {mine.team.id.toUtf8()}), QByteArray::number(sent));
        closeApp();
    }
}

// The add-certificate dialog, open when another device takes the account: its own PDF chooser
// and date field name the take-over before anything is asked; taken back, both work and the
// certificate is kept.
TEST_F(TakenOverDeviceTest, AnOpenAddCertificateDialogAnswersTheTakeOverBeforeAsking)
{
    ASSERT_TRUE(DatabaseManager::init());
    TeamContextService::forgetOwned();
    const TeamProfile team = TeamProfile::make(QStringLiteral("Rays"), {ada()}, QStringLiteral("t-cert-add"));
    auto scripted = std::make_unique<ScriptedFileDialogs>();
    ScriptedFileDialogs* files = scripted.get();
    FileDialogs::setInstance(std::move(scripted));
    const QString pdf = tempPath(QStringLiteral("referto.pdf"));
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7\n%%EOF\n");
    }
    files->nextOpen = pdf;
    int claims = 0;
    for (const char* language : {"de", "ja"}) {
        SCOPED_TRACE(language);
        const QString lang = QString::fromLatin1(language);
        ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
        ASSERT_EQ(TeamsService::setActive(team.id), WriteResult::saved);
        const QString takenOver = startReadingTakeOver(lang);
        ASSERT_FALSE(takenOver.isEmpty());
        RosterScreen* roster = openRosterOfOne();
        ASSERT_NE(roster, nullptr);
        roster->runCardAction(QStringLiteral("cert"), ada());
        CertificateAddDialog* add = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] { return (add = app_->findChild<CertificateAddDialog*>()) && add->isVisible(); }, 10000ms));
        otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));

        files->lastFilter.clear();
        EXPECT_EQ(noticeAfter([&] { add->pdfButton()->click(); }), takenOver);
        EXPECT_TRUE(files->lastFilter.isEmpty());
        EXPECT_FALSE(add->chosenPdf().has_value());
        EXPECT_EQ(noticeAfter([&] { QTest::mouseClick(add->dateBox(), Qt::LeftButton); }), takenOver);
        EXPECT_EQ(add->picker(), nullptr);
        add->dateBox()->setFocus();
        EXPECT_EQ(noticeAfter([&] { QTest::keyClick(add->dateBox(), Qt::Key_Space); }), takenOver);
        EXPECT_EQ(add->picker(), nullptr);
        EXPECT_TRUE(add->isVisible());
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/taken-over-cert-add-%1.png").arg(lang)));

        // Taken back, the same dialog asks for the file and the date, and keeps the certificate.
        takeBack();
        add->pdfButton()->click();
        uitest::processEvents();
        EXPECT_TRUE(files->lastFilter.contains(QStringLiteral("*.pdf")));
        EXPECT_TRUE(add->chosenPdf().has_value());
        QTest::mouseClick(add->dateBox(), Qt::LeftButton);
        ASSERT_NE(add->picker(), nullptr);
        add->picker()->okButton()->click();
        ASSERT_TRUE(add->saveButton()->isEnabled());
        add->saveButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] {
            const QList<TeamProfile> teams = TeamsService::loadAll();
            return teams.size() == 1 && teams.first().players.first().medCertExpiry.has_value();
        }, 10000ms));
        closeApp();
    }
    FileDialogs::setInstance(nullptr);
}

// TAKE OVER while the cloud cannot be reached: the other device keeps the account, so this
// one stays read-only with its banner and the notice says why; once the cloud answers again,
// the take-over goes through.
TEST_F(TakenOverDeviceTest, AFailedTakeOverKeepsTheBannerAndSaysWhy)
{
    int claims = 0;
    for (const char* language : {"de", "ja"}) {
        SCOPED_TRACE(language);
        const QString lang = QString::fromLatin1(language);
        const QString takenOver = startReadingTakeOver(lang);
        ASSERT_FALSE(takenOver.isEmpty());
        const AppLocalizations& t = AppLocale::textsOf(app_.get());
        EXPECT_EQ(t.acctSomethingWentWrong(), lang == QLatin1String("de")
                      ? QStringLiteral("Etwas ist schiefgelaufen. Prüfe deine Verbindung und versuche es erneut.")
                      : QStringLiteral("問題が発生しました。接続を確認してもう一度お試しください。"));
        otherDeviceTakesOver(QStringLiteral("tablet-%1").arg(++claims));
        const QByteArray other = holder();
        ASSERT_NE(other, SessionService::deviceId().toUtf8());

        cloud_->stopGateway();
        app_->notices()->clear();
        app_->flow()->otherDeviceBanner()->takeOverButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }, 30000ms));
        EXPECT_EQ(noticeText(), t.acctSomethingWentWrong());
        EXPECT_TRUE(app_->flow()->otherDeviceBannerShown());
        EXPECT_FALSE(SessionService::isActive());
        EXPECT_TRUE(ReadOnlyMode::accountElsewhere());
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/take-over-failed-%1.png").arg(lang)));
        QString error;
        ASSERT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();
        EXPECT_EQ(holder(), other);
        // The realtime connection comes back after its pause (on the application's clock).
        RealtimeChannel* listening = BackendClient::current().realtime().channel(QStringLiteral("active_session_") + userId_);
        ASSERT_TRUE(uitest::waitUntil([&] {
            clock().advanceSeconds(1);
            return listening->state() == RealtimeChannel::State::joined;
        }, 20000ms));
        EXPECT_FALSE(SessionService::isActive());

        takeBack();
        EXPECT_TRUE(SessionService::isActive());
        closeApp();
    }
}

} // namespace
