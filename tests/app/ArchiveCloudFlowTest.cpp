// The application window with its own services and screens against the local cloud,
// with a second device of the same account: the sync passes pull and ask only while
// the archive itself is on screen, and a team shared from the data hub shows its chat
// button at once.
#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/MainNavigationScreen.h"
#include "app/VolleyKelmApp.h"
#include "core/Clock.h"
#include "core/DateTime.h"
#include "models/Match.h"
#include "features/archive/ArchiveDrawer.h"
#include "features/archive/MatchArchiveScreen.h"
#include "features/archive/MatchCard.h"
#include "features/chat/TeamChatButton.h"
#include "features/data_management/DataManagementScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/cloud/CloudSync.h"
#include "logic/collab/ProposalMarkers.h"
#include "logic/collab/TeamContextService.h"
#include "features/onboarding/GuidedTour.h"
#include "features/onboarding/SpotlightDriver.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/tours/TourRequest.h"
#include "support/CloseWhenIdle.h"
#include "support/CollabCloud.h"
#include "support/LosingProxy.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/PageNavigator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

class ArchiveCloudFlowTest : public LocalCloudSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        if (!cloud_)
            GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
        clock().setMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
        CloudSyncService::resetForTests();
        TeamContextService::forgetOwned();
        ASSERT_TRUE(DatabaseManager::init());
        (void)OnboardingService::markTourSeen();
        ASSERT_EQ(BackendClient::start(deviceSettings(), QDir(configDir()).filePath(QStringLiteral("laptop.json"))),
            std::nullopt);
        email_ = QStringLiteral("flow.%1@example.org").arg(++serial_);
        ASSERT_TRUE(collabtest::signUp(BackendClient::current(), email_, QStringLiteral("coach"), QStringLiteral("Anna")));
        userId_ = BackendClient::current().sessionUser()->id;
    }

    // The way this device reaches the cloud.
    virtual CloudSettings deviceSettings() { return cloud_->settings(); }

    void TearDown() override
    {
        app_.reset();
        CloudSyncService::holdPassesForTests({});
        for (std::size_t i = 0; i < held_.size(); ++i)
            let(i);
        // A pass the window started may still wait for the cloud: it ends first.
        EXPECT_TRUE(uitest::waitUntil(apptest::syncIdle, 20000ms));
        uitest::processEvents();
        ProposalMarkers::clear();
        TeamContextService::forgetOwned();
        CloudSyncService::resetForTests();
        VkTest::TearDown();
    }

    // The window as the application opens it, with a sync pass every 300 ms.
    void openApp()
    {
        MainFlowTimings timings;
        timings.syncInterval = 300ms;
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard(), timings);
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
    }

    bool synced() const
    {
        return cloud_->sql("select count(*) from public.user_backups where user_id = $1::uuid", { userId_.toUtf8() }) == "1"
            && !CloudSyncService::localHasUnsyncedChanges();
    }

    // A tablet of the same account, holding it at the time, left a newer copy with one more
    // team in the cloud. Written straight into the database: this device keeps the account.
    void tabletAddsTeam(const QString& id, const QString& name)
    {
        const QByteArray updated = cloud_->sql(
            "update public.user_backups set data = jsonb_set(data, '{teams}', coalesce(data->'teams', '[]'::jsonb)"
            " || jsonb_build_array(jsonb_build_object('id', $2::text, 'teamName', $3::text))),"
            " updated_at = now() + interval '5 seconds', device_id = 'linux' where user_id = $1::uuid returning 1",
            { userId_.toUtf8(), id.toUtf8(), name.toUtf8() });
        ASSERT_EQ(updated, "1");
    }

    static bool hasTeam(const QString& name)
    {
        for (const TeamProfile& team : TeamsService::loadAll()) {
            if (team.teamName == name)
                return true;
        }
        return false;
    }

    static AlertDialog* conflictQuestion()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QStringLiteral("sync-conflict-dialog") && top->isVisible())
                return qobject_cast<AlertDialog*>(top);
        }
        return nullptr;
    }

    void chooseTheCloud(AlertDialog* question)
    {
        const AppLocalizations& t = AppLocale::textsOf(app_->flow());
        for (QPushButton* button : question->findChildren<QPushButton*>()) {
            if (button->text() == t.mainSyncConflictCloud()) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "the question offers no button for the cloud's version";
    }

    // Both devices change the data while the account page covers the archive; back at the
    // archive, the question comes.
    AlertDialog* bothChange(const QString& tabletTeamId, const QString& tabletTeam, const QString& laptopTeam)
    {
        if (!app_->flow()->openArea(QStringLiteral("account"), {}))
            return nullptr;
        tabletAddsTeam(tabletTeamId, tabletTeam);
        if (!TeamsService::create(laptopTeam))
            return nullptr;
        app_->navigator()->pop();
        AlertDialog* question = nullptr;
        return uitest::waitUntil([&] { return (question = conflictQuestion()) != nullptr; }, 20000ms) ? question : nullptr;
    }

    // Every pass from now on stops once it has read both sides, before it decides.
    void holdPasses()
    {
        CloudSyncService::holdPassesForTests([this](std::function<void()> decide) { held_.push_back(std::move(decide)); });
    }

    // The held pass `index` decides, once.
    void let(std::size_t index)
    {
        if (const std::function<void()> decide = std::exchange(held_.at(index), nullptr))
            decide();
    }

    QByteArray cloudTeams() const
    {
        return cloud_->sql("select data->'teams' from public.user_backups where user_id = $1::uuid", { userId_.toUtf8() });
    }

    std::unique_ptr<VolleyKelmApp> app_;
    std::vector<std::function<void()>> held_;
    QString email_;
    QString userId_;
    static inline int serial_ = 0;
};

TEST_F(ArchiveCloudFlowTest, PullsAndTheConflictQuestionWaitForTheArchiveOnScreen)
{
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Lions")).has_value());
    openApp();
    ASSERT_TRUE(uitest::waitUntil([&] { return synced(); }, 30000ms));
    MainAppFlow* flow = app_->flow();
    EXPECT_TRUE(flow->archiveOnScreen());

    // The account page over the archive; both devices change the data.
    ASSERT_TRUE(flow->openArea(QStringLiteral("account"), {}));
    EXPECT_EQ(flow->state(), AppState::archive);
    EXPECT_FALSE(flow->archiveOnScreen());
    // (The tablet first: a change made here alone would go up with the next pass.)
    tabletAddsTeam(QStringLiteral("t-tablet"), QStringLiteral("Tablet"));
    QTest::qWait(1000);
    EXPECT_FALSE(hasTeam(QStringLiteral("Tablet")));
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Laptop")).has_value());
    // Passes run, but none asks over the page or pulls.
    QTest::qWait(2500);
    EXPECT_EQ(conflictQuestion(), nullptr);
    EXPECT_FALSE(hasTeam(QStringLiteral("Tablet")));

    // Back at the archive the question comes; the cloud's version is taken.
    app_->navigator()->pop();
    EXPECT_TRUE(flow->archiveOnScreen());
    AlertDialog* question = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (question = conflictQuestion()) != nullptr; }, 20000ms));
    uitest::shoot(question, QStringLiteral("archive-sync-conflict"));
    chooseTheCloud(question);
    ASSERT_TRUE(uitest::waitUntil([&] { return hasTeam(QStringLiteral("Tablet")); }, 20000ms));
    ASSERT_TRUE(uitest::waitUntil([&] { return synced(); }, 30000ms));

    // Nothing changed here, a newer copy in the cloud: pulled only once the data hub
    // over the archive is left.
    ASSERT_TRUE(flow->openArea(QStringLiteral("data"), {}));
    // Whatever opening the hub itself stores goes up with the passes over it; only then does
    // the tablet write, so this device has truly changed nothing since.
    ASSERT_TRUE(uitest::waitUntil([&] { return synced(); }, 30000ms));
    tabletAddsTeam(QStringLiteral("t-tablet-2"), QStringLiteral("Tablet 2"));
    QTest::qWait(2500);
    EXPECT_FALSE(hasTeam(QStringLiteral("Tablet 2")));
    app_->navigator()->pop();
    ASSERT_TRUE(uitest::waitUntil([&] { return hasTeam(QStringLiteral("Tablet 2")); }, 20000ms));
    EXPECT_EQ(conflictQuestion(), nullptr);
}

// A pass reads this device's data and then waits for the cloud's row: the user may answer
// the question of an earlier pass meanwhile. What the pass read is then out of date, on
// one side or both: it decides nothing, neither asking again nor uploading the data as
// they stood before the answer.
TEST_F(ArchiveCloudFlowTest, APassThatReadBothSidesBeforeTheAnswerNeitherAsksAgainNorUploadsWhatItRead)
{
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Lions")).has_value());
    openApp();
    ASSERT_TRUE(uitest::waitUntil([&] { return synced(); }, 30000ms));

    // The answer begins while a pass holds both sides as they were.
    AlertDialog* question = bothChange(QStringLiteral("t-tablet"), QStringLiteral("Tablet"), QStringLiteral("Laptop"));
    ASSERT_NE(question, nullptr);
    holdPasses();
    ASSERT_TRUE(uitest::waitUntil([&] { return held_.size() == 1; }, 20000ms));
    chooseTheCloud(question);
    // The answer begins as the dialog has closed, and its download is on the way.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    let(0);
    // The download is in; a later pass has read both sides anew.
    ASSERT_TRUE(uitest::waitUntil([&] { return hasTeam(QStringLiteral("Tablet")) && held_.size() == 2; }, 20000ms));
    uitest::processEvents();
    EXPECT_EQ(conflictQuestion(), nullptr);
    CloudSyncService::holdPassesForTests({});
    let(1);
    ASSERT_TRUE(uitest::waitUntil([&] { return synced(); }, 30000ms));
    EXPECT_TRUE(cloudTeams().contains("\"Laptop\"")) << cloudTeams().toStdString();

    // The answer ends while a pass holds both sides as they were before it.
    question = bothChange(QStringLiteral("t-tablet-2"), QStringLiteral("Tablet 2"), QStringLiteral("Laptop 2"));
    ASSERT_NE(question, nullptr);
    held_.clear();
    holdPasses();
    ASSERT_TRUE(uitest::waitUntil([&] { return held_.size() == 1; }, 20000ms));
    chooseTheCloud(question);
    ASSERT_TRUE(uitest::waitUntil([&] { return hasTeam(QStringLiteral("Tablet 2")); }, 20000ms));
    let(0);
    // Over once the next pass stops in its turn: the tablet's team is still in the cloud.
    ASSERT_TRUE(uitest::waitUntil([&] { return held_.size() == 2; }, 20000ms));
    EXPECT_TRUE(cloudTeams().contains("t-tablet-2")) << cloudTeams().toStdString();
    CloudSyncService::holdPassesForTests({});
    let(1);
    ASSERT_TRUE(uitest::waitUntil([&] { return synced(); }, 30000ms));
    EXPECT_TRUE(cloudTeams().contains("t-tablet-2")) << cloudTeams().toStdString();
    EXPECT_TRUE(cloudTeams().contains("\"Laptop 2\"")) << cloudTeams().toStdString();
    EXPECT_EQ(conflictQuestion(), nullptr);
}

// A pass read this device's data before a team was made here, and the cloud's row after
// another device changed it. The cloud's copy is not taken in over the new team (which it
// would take for one deleted elsewhere): both sides changed, and the user is asked.
TEST_F(ArchiveCloudFlowTest, ATeamMadeWhileAPassWaitsForTheCloudIsNotLostToItsDownload)
{
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Lions")).has_value());
    openApp();
    ASSERT_TRUE(uitest::waitUntil([&] { return synced(); }, 30000ms));
    ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("account"), {}));
    holdPasses();
    ASSERT_TRUE(uitest::waitUntil([&] { return held_.size() == 1; }, 20000ms));
    tabletAddsTeam(QStringLiteral("t-tablet"), QStringLiteral("Tablet"));
    let(0);
    // This pass read both sides after the tablet wrote: nothing changed here yet.
    ASSERT_TRUE(uitest::waitUntil([&] { return held_.size() == 2; }, 20000ms));
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Laptop")).has_value());
    app_->navigator()->pop();
    ASSERT_TRUE(app_->flow()->archiveOnScreen());
    CloudSyncService::holdPassesForTests({});
    let(1);
    AlertDialog* question = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (question = conflictQuestion()) != nullptr; }, 20000ms));
    EXPECT_TRUE(hasTeam(QStringLiteral("Laptop")));
    EXPECT_FALSE(hasTeam(QStringLiteral("Tablet")));
}

TEST_F(ArchiveCloudFlowTest, ATeamSharedFromTheHubShowsItsChatButtonAtOnceBesideTheCards)
{
    const std::optional<TeamProfile> lions = TeamsService::create(QStringLiteral("Lions"));
    ASSERT_TRUE(lions);
    ASSERT_EQ(TeamsService::setActive(lions->id), WriteResult::saved);
    Match m;
    m.uid = QStringLiteral("flow-match-1");
    m.teamId = lions->id;
    m.ourTeamName = QStringLiteral("Lions");
    m.opponentName = QStringLiteral("Tigers");
    m.date = DateTime::fromParts(2025, 3, 1, 18, 30);
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    openApp();
    auto* button = qobject_cast<TeamChatButton*>(app_->flow()->floatingButton());
    ASSERT_NE(button, nullptr);
    int refreshes = 0;
    QObject::connect(button, &TeamChatButton::refreshed, button, [&refreshes] { ++refreshes; });
    // The button has looked (once more, to be sure its answer is in): the team is not
    // shared yet, and that answer is kept for minutes.
    button->refresh();
    ASSERT_TRUE(uitest::waitUntil([&] { return refreshes > 0; }, 20000ms));
    EXPECT_FALSE(button->context().has_value());

    // Shared from the hub's menu: the page of the team opens, and the button is there
    // long before its next poll.
    ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("data"), {}));
    auto* hub = qobject_cast<DataManagementScreen*>(app_->navigator()->top());
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(uitest::waitUntil([&] {
        return hub->view() == DataManagementScreen::View::loaded && !hub->teamsController()->foreignPending();
    }, 20000ms));
    QElapsedTimer since;
    since.start();
    hub->teamsController()->chooseMenu(*lions, QStringLiteral("share_online"));
    ASSERT_TRUE(uitest::waitUntil([&] { return app_->navigator()->depth() == 2; }, 20000ms));
    ASSERT_TRUE(uitest::waitUntil([&] { return button->context().has_value(); }, 20000ms));
    EXPECT_LT(since.elapsed(), 15000);
    EXPECT_TRUE(button->context()->owner);
    app_->navigator()->popToRoot();
    uitest::processEvents();
    ASSERT_TRUE(uitest::waitUntil([&] { return button->isVisible(); }, 5000ms));

    // A guided tour runs on the demo team, which is not shared: the button goes for its
    // length and is back as soon as it ends, long before its next poll.
    {
        int stepsOnDemo = 0;
        int stepsWithButton = 0;
        SpotlightDriver driver([&](const QString&, int) {
            stepsOnDemo += DemoMode::active() ? 1 : 0;
            stepsWithButton += button->isVisible() ? 1 : 0;
            return SpotlightDriver::Press::next;
        });
        QSignalSpy finished(app_->flow()->guidedTour(), &GuidedTour::tourFinished);
        TourRequest::ask(QStringLiteral("squadra"));
        ASSERT_TRUE(uitest::waitUntil([&] { return !finished.isEmpty(); }, 60000ms))
            << driver.titles.join(QLatin1Char('|')).toStdString();
        EXPECT_GT(stepsOnDemo, 0);
        EXPECT_EQ(stepsWithButton, 0) << "the demo team is not shared";
    }
    app_->navigator()->popToRoot();
    QElapsedTimer afterTour;
    afterTour.start();
    ASSERT_TRUE(uitest::waitUntil([&] { return !DemoMode::active() && button->isVisible(); }, 20000ms));
    EXPECT_LT(afterTour.elapsed(), 10000);
    uitest::shoot(app_.get(), QStringLiteral("archive-chat-button-after-tour"));

    // Docked on the right, the button keeps clear of the first card's menu.
    auto* archive = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
    ASSERT_NE(archive, nullptr);
    ASSERT_TRUE(uitest::waitUntil([&] { return !archive->findChildren<MatchCard*>().isEmpty(); }, 10000ms));
    uitest::processEvents();
    MatchCard* card = archive->findChildren<MatchCard*>().front();
    const QRect menu(card->menuButton()->mapTo(app_.get(), QPoint()), card->menuButton()->size());
    const QRect floating(button->mapTo(app_.get(), QPoint()), button->size());
    EXPECT_FALSE(menu.intersects(floating)) << menu.x() << "," << menu.y() << " / " << floating.x() << "," << floating.y();
    uitest::shoot(app_.get(), QStringLiteral("archive-chat-button"));

    // The open drawer covers the archive, and the button with it.
    archive->openDrawer();
    uitest::processEvents();
    EXPECT_FALSE(button->isVisible());
    uitest::shoot(app_.get(), QStringLiteral("archive-drawer-over-chat-button"));
    archive->drawer()->closeDrawer();
    uitest::processEvents();
    EXPECT_TRUE(button->isVisible());

    // The match editor and the live statistics keep their texts, fields and panels
    // clear of the button too, in German as in English.
    auto under = [&](QWidget* screen) {
        const QRect docked(button->mapTo(app_.get(), QPoint()), button->size());
        QStringList found;
        for (QWidget* part : screen->findChildren<QWidget*>()) {
            const bool shown = part->isVisible() && !part->visibleRegion().isEmpty();
            const bool looked = qobject_cast<QLabel*>(part) || qobject_cast<QAbstractButton*>(part)
                || qobject_cast<QLineEdit*>(part) || part->objectName() == QStringLiteral("statsPanelColumn");
            if (shown && looked && QRect(part->mapTo(app_.get(), QPoint()), part->size()).intersects(docked)) {
                const auto* label = qobject_cast<QLabel*>(part);
                found << part->objectName() + QLatin1Char(' ') + (label ? label->text() : QString());
            }
        }
        return found;
    };
    const std::shared_ptr<Match> stored = std::make_shared<Match>(DatabaseManager::getAllMatches().front());
    for (const QString language : { QStringLiteral("de"), QStringLiteral("en") }) {
        SCOPED_TRACE(language.toStdString());
        AppLocale::select(language);
        uitest::processEvents();
        app_->flow()->editMatch(stored);
        uitest::processEvents();
        QWidget* setup = app_->flow()->currentScreen();
        ASSERT_TRUE(uitest::waitUntil([&] { return button->isVisible() && setup->isVisible(); }, 5000ms));
        // The fifth set's row, scrolled into view as the user would.
        QLabel* set5 = nullptr;
        for (QLabel* label : setup->findChildren<QLabel*>()) {
            if (label->text() == AppLocale::textsOf(setup).archSetupSetLabel(5))
                set5 = label;
        }
        ASSERT_NE(set5, nullptr);
        for (QWidget* w = set5->parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(set5);
                break;
            }
        }
        uitest::processEvents();
        ASSERT_TRUE(uitest::showsText(setup, AppLocale::textsOf(setup).archSetupSetLabel(5)));
        EXPECT_EQ(under(setup), QStringList());
        uitest::shoot(app_.get(), QStringLiteral("setup-chat-button-") + language);

        app_->flow()->openMatch(stored);
        uitest::processEvents();
        auto* live = qobject_cast<MainNavigationScreen*>(app_->flow()->currentScreen());
        ASSERT_NE(live, nullptr);
        live->selectTab(MainNavigationScreen::statsTab);
        uitest::processEvents();
        ASSERT_TRUE(uitest::waitUntil([&] { return button->isVisible(); }, 5000ms));
        ASSERT_NE(live->page(MainNavigationScreen::statsTab)->findChild<QWidget*>(QStringLiteral("statsPanelColumn")), nullptr);
        EXPECT_EQ(under(live->page(MainNavigationScreen::statsTab)), QStringList());
        uitest::shoot(app_.get(), QStringLiteral("stats-chat-button-") + language);
        app_->flow()->exitMatch();
        uitest::processEvents();
    }
}

// This device reaches the cloud through a connection that can lose answers.
class ArchiveLostAnswerTest : public ArchiveCloudFlowTest, public ::testing::WithParamInterface<const char*> {
protected:
    CloudSettings deviceSettings() override
    {
        proxy_ = std::make_unique<LosingProxy>(quint16(cloud_->settings().url.port()));
        return proxy_->over(cloud_->settings());
    }

    std::unique_ptr<LosingProxy> proxy_;
};

// An upload the cloud stored but whose answer never came back leaves both sides holding the
// same data: the next pass finds them equal, asks nothing and is in step again.
TEST_P(ArchiveLostAnswerTest, AnUploadStoredWhoseAnswerWasLostAsksNoQuestion)
{
    const QString language = QString::fromLatin1(GetParam());
    AppLocale::select(language);
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Lions")).has_value());
    openApp();
    ASSERT_TRUE(uitest::waitUntil([&] { return synced(); }, 30000ms));
    ASSERT_TRUE(app_->flow()->archiveOnScreen());

    // Some time later (the upload's time differs from the last sync's) a team is made here.
    // From now on every upload is stored and its answer lost on the way back (the connection
    // closes before it arrives), retries included: this device never hears that it went up.
    clock().advanceSeconds(30);
    proxy_->setLosing(true, "POST /rest/v1/user_backups");
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Tigers")).has_value());
    ASSERT_TRUE(uitest::waitUntil([&] { return proxy_->lost() >= 1 && cloudTeams().contains("Tigers"); }, 30000ms));

    // The next pass finds the same data on both sides: no question, and in step again.
    ASSERT_TRUE(uitest::waitUntil([&] { return synced() || conflictQuestion(); }, 30000ms));
    EXPECT_EQ(conflictQuestion(), nullptr);
    QTest::qWait(1500);
    EXPECT_EQ(conflictQuestion(), nullptr);
    EXPECT_TRUE(synced());
    EXPECT_TRUE(hasTeam(QStringLiteral("Tigers")));
    uitest::shoot(app_.get(), QStringLiteral("archive-lost-upload-answer-") + language);
    proxy_->setLosing(false);

    // A real difference is still asked about: the tablet adds a team while this device does.
    ASSERT_NE(bothChange(QStringLiteral("t-tablet-3"), QStringLiteral("Tablet 3"), QStringLiteral("Laptop 3")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, ArchiveLostAnswerTest, ::testing::Values("de", "ja"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
