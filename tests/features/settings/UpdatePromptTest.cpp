/*
 * Runs the offer of a newer release from the application's start to the user's answer. A loopback
 * server supplies the version manifest, the application is built against it, and the dialog it
 * raises is answered by button or key. The fixture points the shared update settings at that
 * server and installs a launcher that records addresses. Results are read from the stored snooze
 * key, the recorded addresses and the server's request count. The server's answer has to be set
 * before the application is built, because the start itself triggers the check.
 */
#include "features/settings/UpdatePrompt.h"

#include "core/Clock.h"
#include "logic/settings/UpdateChecker.h"
#include "logic/settings/UpdateSettings.h"
#include "platform/PreferenceStore.h"
#include "platform/UrlLauncher.h"
#include "SettingsTestWindow.h"
#include "support/LoopbackHttpServer.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class UpdatePromptTest : public SettingsTestWindow {
protected:
    void SetUp() override
    {
        SettingsTestWindow::SetUp();
        auto launcher = std::make_unique<RecordingUrlLauncher>();
        // The raw pointer is taken before the move, since the local unique_ptr is empty
        // afterwards. The tests need it to read the opened addresses and to make a launch fail.
        launcher_ = launcher.get();
        UrlLauncher::setInstance(std::move(launcher));
        UpdateSettings settings = UpdateSettings::standard();
        settings.manifest = server_.url(QStringLiteral("/version.json"));
        UpdateSettings::setCurrent(settings);
    }

    void TearDown() override
    {
        // The launcher is shared by the whole process, so it is taken out before the next test.
        // launcher_ must not be used after this.
        UrlLauncher::setInstance(nullptr);
        SettingsTestWindow::TearDown();
    }

    // Starts the application as a user does; the offer appears after the first frame.
    AlertDialog* startAndWaitForOffer()
    {
        buildApp(QStringLiteral("en"));
        AlertDialog* dialog = nullptr;
        // The lookup is repeated on every poll because the dialog does not exist until the
        // server's answer has been handled.
        const bool shown = uitest::waitUntil([&] {
            dialog = app_->findChild<AlertDialog*>(QStringLiteral("updateDialog"));
            return dialog && dialog->isVisible();
        });
        EXPECT_TRUE(shown);
        return shown ? dialog : nullptr;
    }

    QPushButton* button(AlertDialog* dialog, const QString& label)
    {
        // Compares the text as shown, so the label has to be in capitals, as in "NOT NOW", and in
        // the application's language. Without a match the result is null.
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->text() == label)
                return b;
        }
        return nullptr;
    }

    LoopbackHttpServer server_;
    RecordingUrlLauncher* launcher_ = nullptr;
};

TEST_F(UpdatePromptTest, TheStartOffersANewerReleaseAndNotNowSnoozesIt)
{
    server_.answer(200, R"({"latest":" 1.9.0 ","note":"<b>Faster</b> start"})");
    AlertDialog* dialog = startAndWaitForOffer();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("alert-body"))->text(),
              QStringLiteral("Version 1.9.0 is out (you have 1.8.8)."));
    auto* note = dialog->findChild<QLabel*>(QStringLiteral("updateNote"));
    ASSERT_NE(note, nullptr);
    // The tags have to arrive as characters: with PlainText the label prints <b> and does not
    // render it.
    EXPECT_EQ(note->text(), QStringLiteral("<b>Faster</b> start"));
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    uitest::shoot(dialog, QStringLiteral("update-offer-en"));

    QPushButton* notNow = button(dialog, QStringLiteral("NOT NOW"));
    ASSERT_NE(notNow, nullptr);
    notNow->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return prefs().contains(UpdateChecker::snoozeKey()); }));
    // 172'800'000 ms is 2 x 24 x 60 x 60 x 1000, two days. The exact comparison needs a clock that
    // reads the same here as at the click.
    EXPECT_EQ(prefs().getInt(UpdateChecker::snoozeKey()), Clock::nowMillis() + 172'800'000);
    EXPECT_TRUE(launcher_->opened.empty());
}

TEST_F(UpdatePromptTest, UpdateOpensTheDownloadPageAndStoresNoSnooze)
{
    server_.answer(200, R"({"latest":"2.0","url":"https://example.org/download","note":"   "})");
    AlertDialog* dialog = startAndWaitForOffer();
    ASSERT_NE(dialog, nullptr);
    // A note of three spaces counts as no note, so no label is built for it.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("updateNote")), nullptr);
    launcher_->succeed = false;
    button(dialog, QStringLiteral("UPDATE"))->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !launcher_->opened.empty(); }));
    EXPECT_EQ(launcher_->opened, std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/download"))});
    uitest::processEvents();
    // A page that could not be opened changes nothing: the next start asks again.
    EXPECT_FALSE(prefs().contains(UpdateChecker::snoozeKey()));
}

TEST_F(UpdatePromptTest, ClosingTheOfferSnoozesItAndASnoozedStartAsksNobody)
{
    server_.answer(200, R"({"latest":"2.0"})");
    AlertDialog* dialog = startAndWaitForOffer();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(uitest::waitUntil([&] { return prefs().contains(UpdateChecker::snoozeKey()); }));
    EXPECT_EQ(server_.requests(), 1);

    app_.reset();
    uitest::processEvents();
    buildApp(QStringLiteral("en"));
    // A check that is left out gives no signal to wait for, so a stray request gets 200 ms to
    // appear. The count of 1 is still the first start's.
    QTest::qWait(200);
    EXPECT_EQ(server_.requests(), 1);
    EXPECT_EQ(app_->findChild<AlertDialog*>(QStringLiteral("updateDialog")), nullptr);
}

TEST_F(UpdatePromptTest, TheRunningReleaseIsNotOffered)
{
    server_.answer(200, R"({"latest":"1.8.8"})");
    buildApp(QStringLiteral("en"));
    // Waiting for the request shows that the check ran; without it, a missing dialog could also
    // mean that nobody had asked.
    ASSERT_TRUE(uitest::waitUntil([&] { return server_.requests() == 1; }));
    QTest::qWait(200);
    EXPECT_EQ(app_->findChild<AlertDialog*>(QStringLiteral("updateDialog")), nullptr);
}

} // namespace
