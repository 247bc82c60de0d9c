// The online trash out of room, as the user meets it: the real window over the local cloud
// (gateway and PostgreSQL), the account's trash quota lowered, the trash page and "Sync now"
// in the language of the application.
#include "app/InitServices.h"
#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "features/account/AccountScreen.h"
#include "features/account/AccountSignedInView.h"
#include "features/data_management/TrashScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/cloud/CloudSync.h"
#include "logic/cloud/SessionService.h"
#include "logic/cloud/TrashSync.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/TrashService.h"
#include "platform/cloud/BackendClient.h"
#include "support/CloseWhenIdle.h"
#include "support/CollabCloud.h"
#include "support/LocalCloud.h"
#include "support/OnlineTrash.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/PageNavigator.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace std::chrono_literals;

namespace {

class OnlineTrashFullTest : public LocalCloudSuite<VkTest>, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        if (!cloud_)
            GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
        // The server purges what expired by its own clock: what this device trashes is fresh there.
        clock().setMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
        CloudSyncService::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        // A coach who knows the application: no welcome sheet over the pages.
        (void)OnboardingService::markTourSeen();
        ASSERT_EQ(BackendClient::start(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("session.json"))), std::nullopt);
        const QString email = QStringLiteral("full.trash.%1@example.org").arg(++serial_);
        ASSERT_TRUE(collabtest::signUp(BackendClient::current(), email, QStringLiteral("coach"), QStringLiteral("Anna")));
        userId_ = BackendClient::current().sessionUser()->id;
        // This device's data are the account's, as after signing in here.
        CloudSyncService::claimLocalDataFor(userId_, email);
        quotaBefore_ = cloud_->sql("select value::text from private.quotas where name = 'trash_entries'");
        ASSERT_FALSE(quotaBefore_.isEmpty());
    }

    void TearDown() override
    {
        apptest::closeWhenIdle(app_);
        TrashScreen::setTrashSync(nullptr);
        TrashService::setSignedInCheck(nullptr);
        if (cloud_ && !quotaBefore_.isEmpty())
            cloud_->sql("update private.quotas set value = $1::bigint where name = 'trash_entries'", {quotaBefore_});
        BackendClient::install(nullptr);
        CloudSyncService::resetForTests();
        VkTest::TearDown();
    }

    static std::optional<bool> syncedFlag(const QString& id)
    {
        for (const TrashEntry& entry : TrashService::rawEntries()) {
            if (entry.id == id)
                return entry.synced;
        }
        return std::nullopt;
    }

    void startApp(const QString& language)
    {
        // What the application's start wires up, the trash page's sync among it.
        (void)InitServices::standard();
        AppLocale::select(language);
        // Only the pass after the start: a timed pass would run beside the page's own syncs.
        MainFlowTimings timings;
        timings.syncInterval = std::chrono::hours(1);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard(), timings);
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
    }

    QWidget* top() const { return app_->navigator()->top(); }

    static inline int serial_ = 0;
    QString userId_;
    QByteArray quotaBefore_;
    std::unique_ptr<VolleyKelmApp> app_;
};

TEST_P(OnlineTrashFullTest, TheTrashPageSaysWhatStaysHereAndSendsItOnceThereIsRoom)
{
    const QString language = QString::fromLatin1(GetParam());
    const AppLocalizations& t = lookupAppLocalizations(language);
    const QString sent = trashtest::trashEvent(QStringLiteral("Palestra Nord"));
    const QString waiting = trashtest::trashEvent(QStringLiteral("Palestra Sud"));
    cloud_->sql("update private.quotas set value = 1 where name = 'trash_entries'");

    startApp(language);
    // The pass after the start sends what fits and keeps the rest here.
    ASSERT_TRUE(uitest::waitUntil([&] { return syncedFlag(sent) == true; }, 30000ms));
    ASSERT_TRUE(uitest::waitUntil(apptest::syncIdle, 20000ms));
    EXPECT_EQ(syncedFlag(waiting), false);

    // "Sync now" names what the online trash had no room for.
    ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("account"), {}));
    auto* account = qobject_cast<AccountScreen*>(top());
    ASSERT_NE(account, nullptr);
    ASSERT_TRUE(uitest::waitUntil([&] {
        return account->signedInView() && account->signedInView()->syncNowButton()
            && account->signedInView()->syncNowButton()->isEnabled();
    }, 20000ms));
    account->signedInView()->syncNowButton()->click();
    QLabel* said = account->signedInView()->syncMessage();
    ASSERT_TRUE(uitest::waitUntil([&] { return said->isVisible() && said->text().contains(t.trashSyncKeptLocal(1)); }, 20000ms))
        << said->text().toStdString();
    ASSERT_TRUE(uitest::waitUntil(apptest::syncIdle, 20000ms));
    EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/trash-full-sync-now-%1.png").arg(language)));
    app_->navigator()->popToRoot();
    uitest::processEvents();

    // The trash page runs its sync when it opens: the notice, and the entry that stays here marked.
    ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("trash"), {}));
    auto* trash = qobject_cast<TrashScreen*>(top());
    ASSERT_NE(trash, nullptr);
    ASSERT_TRUE(uitest::waitUntil([&] { return trash->onlineFullNotice() != nullptr; }, 20000ms));
    uitest::processEvents(); // the page as laid out after its reload
    EXPECT_EQ(trash->onlineFullNotice()->text(), t.trashOnlineFull(1));
    EXPECT_NE(trash->onlineFullNotice()->text(), lookupAppLocalizations(QStringLiteral("en")).trashOnlineFull(1));
    EXPECT_EQ(trash->keptLocalIds(), QSet<QString>{waiting});
    const QList<QLabel*> marks = trash->findChildren<QLabel*>(QStringLiteral("trash-entry-kept-local"));
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.first()->text(), t.trashOnlyOnDevice());
    EXPECT_TRUE(marks.first()->parentWidget()->findChild<QLabel*>(QStringLiteral("trash-entry-name"))->text().contains(QStringLiteral("Sud")));
    QWidget* content = trash->findChild<QWidget*>(QStringLiteral("trash-content"));
    EXPECT_TRUE(uitest::clippedTexts(content).isEmpty()) << uitest::clippedTexts(content).join(u'\n').toStdString();
    EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/trash-full-%1.png").arg(language)));
    // Nothing is lost here: both entries with their items, the waiting one still to be sent.
    EXPECT_EQ(syncedFlag(sent), true);
    EXPECT_EQ(syncedFlag(waiting), false);
    EXPECT_TRUE(TrashService::readPayload(waiting).has_value());
    EXPECT_EQ(trashtest::liveTitles(*cloud_, userId_), QByteArray("Palestra Nord"));

    // The user deletes the sent one for good: that makes the room, and the waiting one goes.
    int sentRow = -1;
    for (int i = 0; i < trash->entries().size(); ++i) {
        if (trash->entries().at(i).id == sent)
            sentRow = i;
    }
    ASSERT_GE(sentRow, 0);
    trash->deleteButtons().at(sentRow)->click();
    uitest::processEvents();
    AlertDialog* confirm = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] {
        confirm = trash->findChild<AlertDialog*>(QStringLiteral("trash-confirm"));
        return confirm && confirm->isVisible();
    }, 5000ms));
    confirm->findChild<QPushButton*>(QStringLiteral("trash-confirm-yes"))->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return syncedFlag(waiting) == true; }, 20000ms));
    ASSERT_TRUE(uitest::waitUntil([&] { return trash->onlineFullNotice() == nullptr; }, 20000ms));
    EXPECT_TRUE(trash->findChildren<QLabel*>(QStringLiteral("trash-entry-kept-local")).isEmpty());
    EXPECT_EQ(trashtest::liveTitles(*cloud_, userId_), QByteArray("Palestra Sud"));
    EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/trash-full-room-made-%1.png").arg(language)));
}

INSTANTIATE_TEST_SUITE_P(Languages, OnlineTrashFullTest, ::testing::Values("de", "ja"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
