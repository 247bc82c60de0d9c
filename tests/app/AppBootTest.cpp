/*
 * Drives AppBoot through start-ups whose outcome the tests control: a step that succeeds at once,
 * hangs, finishes late or fails. Each boot is given a factory of steps, a maker for the shell
 * widget, a brightness flag and the delay before the slow note. The fixture counts the factory's
 * calls as attempts and collects log lines, and the tests find the boot's inner widgets by object
 * name. Anything that depends on the delay is awaited with the event loop running.
 */
#include "app/AppBoot.h"
#include "l10n/AppLocale.h"
#include "platform/ConsoleLog.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

constexpr auto kSlow = 60ms;  // stands in for the 8 seconds

class AppBootTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ConsoleLog::setSink([this](const QString& line) { lines_ << line; });
    }

    void TearDown() override
    {
        // The sink captures the fixture, so it is removed before the fixture goes; a line logged
        // later would otherwise be written to a destroyed list.
        ConsoleLog::setSink({});
        VkTest::TearDown();
    }

    // A start-up whose only step is `run`, counted per attempt.
    AppBoot::StepsFactory oneStep(std::function<void(StartupStep::Done)> run)
    {
        // Captures `run` by value, so the factory outlives this call and can build the same step
        // again for a restart. The count rises when steps are requested, whether or not they ever
        // finish.
        return [this, run] {
            ++attempts_;
            StartupStep step;
            step.name = QStringLiteral("step");
            step.run = run;
            return std::vector<StartupStep>{step};
        };
    }

    static QWidget* makeShell(QWidget* parent)
    {
        auto* shell = new QLabel(QStringLiteral("shell"), parent);
        shell->setObjectName(QStringLiteral("shell"));
        return shell;
    }

    // isVisibleTo() leaves the boot's own visibility out of the answer. A note that does not exist
    // counts as not visible.
    static bool noteVisible(const AppBoot& boot)
    {
        auto* note = boot.findChild<QWidget*>(QStringLiteral("app-boot-slow"));
        return note && note->isVisibleTo(&boot);
    }

    QStringList lines_;
    int attempts_ = 0;
};

TEST_F(AppBootTest, AQuickStartUpOpensTheShellWithoutTheSlowNote)
{
    // The step reports success inside its own call, so the boot must be ready below without any
    // waiting.
    AppBoot boot(oneStep([](StartupStep::Done done) { done(StepResult::ok()); }), makeShell, false, kSlow);
    boot.show();
    EXPECT_TRUE(boot.isReady());
    ASSERT_NE(boot.shell(), nullptr);
    EXPECT_EQ(boot.shell()->objectName(), QStringLiteral("shell"));
    QSignalSpy slow(&boot, &AppBoot::slowChanged);
    // 180 ms, three times the delay, so a slow timer left running after the start-up would have
    // fired by now.
    QTest::qWait(int(kSlow.count()) * 3);
    EXPECT_EQ(slow.count(), 0);
    EXPECT_FALSE(boot.isSlow());
    uitest::processEvents();
    // findChild() also finds hidden widgets, so this asks for the boot view to be gone, not merely
    // out of sight.
    EXPECT_EQ(boot.findChild<QWidget*>(QStringLiteral("app-boot")), nullptr);
}

TEST_F(AppBootTest, AHangingStepShowsTheSlowNoteAndRestartRunsOneFreshAttempt)
{
    // The step parks its callback here instead of calling it: pending[0] belongs to the first
    // attempt, pending[1] to the one after the restart. Declared before the boot, so it outlives
    // the steps that refer to it.
    std::vector<StartupStep::Done> pending;
    AppBoot boot(oneStep([&pending](StartupStep::Done done) { pending.push_back(std::move(done)); }), makeShell,
                 false, kSlow);
    boot.resize(800, 600);
    boot.show();
    EXPECT_FALSE(boot.isReady());
    EXPECT_FALSE(noteVisible(boot));
    // The limit is far above the 60 ms delay, so a busy machine does not fail the test; the wait
    // ends as soon as the note is due.
    ASSERT_TRUE(uitest::waitUntil([&] { return boot.isSlow(); }, std::chrono::milliseconds(3000)));
    EXPECT_TRUE(noteVisible(boot));
    EXPECT_TRUE(uitest::renderToPng(&boot, uitest::screenshotDir() + QStringLiteral("/boot-slow.png")));

    auto* restart = boot.findChild<QPushButton*>(QStringLiteral("app-boot-restart"));
    ASSERT_NE(restart, nullptr);
    QTest::mouseClick(restart, Qt::LeftButton);
    // The note goes at once, and comes back when the new attempt hangs too.
    EXPECT_FALSE(boot.isSlow());
    EXPECT_FALSE(noteVisible(boot));
    EXPECT_EQ(attempts_, 2);
    ASSERT_EQ(pending.size(), 2u);
    ASSERT_TRUE(uitest::waitUntil([&] { return boot.isSlow(); }, std::chrono::milliseconds(3000)));

    // The abandoned attempt finishing late opens nothing.
    pending[0](StepResult::ok());
    uitest::processEvents();
    EXPECT_FALSE(boot.isReady());

    pending[1](StepResult::ok());
    uitest::processEvents();
    EXPECT_TRUE(boot.isReady());
    EXPECT_FALSE(boot.isSlow());
    ASSERT_NE(boot.shell(), nullptr);
    EXPECT_TRUE(boot.shell()->isVisibleTo(&boot));
}

TEST_F(AppBootTest, AFailedStartUpIsLoggedAndTheShellOpensAnyway)
{
    auto steps = [this] {
        ++attempts_;
        StartupStep step;
        step.guarded = false;
        step.run = [](StartupStep::Done done) { done(StepResult::failed(QStringLiteral("lingua illeggibile"))); };
        return std::vector<StartupStep>{step};
    };
    AppBoot boot(steps, makeShell, false, kSlow);
    // The boot was never shown: building it is enough to run the step and, despite the failure,
    // become ready.
    EXPECT_TRUE(boot.isReady());
    // Comparing the whole list also fails on a second line or on none.
    EXPECT_EQ(lines_, QStringList{QStringLiteral("Avvio: errore ignorato: lingua illeggibile")});
    // Ready is final: a restart request changes nothing.
    boot.start();
    EXPECT_EQ(attempts_, 1);
}

TEST_F(AppBootTest, TheSlowNoteSpeaksTheLanguageInEffectWhenItAppears)
{
    struct Case {
        const char* language;
        const char* title;
        const char* restart;
    };
    for (const Case& c : {Case{"it", "L'app ci sta mettendo più del solito", "RIAVVIA"},
                          Case{"en", "The app is taking longer than usual", "RESTART"}}) {
        AppLocale::adopt(QString::fromLatin1(c.language));
        // The step never calls back, so this boot stays in its start-up until the end of the loop
        // pass destroys it.
        AppBoot boot(oneStep([](StartupStep::Done) {}), makeShell, false, kSlow);
        boot.resize(800, 600);
        boot.show();
        ASSERT_TRUE(uitest::waitUntil([&] { return boot.isSlow(); }, std::chrono::milliseconds(3000)));
        auto* title = boot.findChild<QLabel*>(QStringLiteral("app-boot-slow-title"));
        auto* restart = boot.findChild<QPushButton*>(QStringLiteral("app-boot-restart"));
        ASSERT_NE(title, nullptr);
        ASSERT_NE(restart, nullptr);
        EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(restart->text(), QString::fromUtf8(c.restart));
        EXPECT_TRUE(uitest::renderToPng(&boot, uitest::screenshotDir() + QStringLiteral("/boot-slow-%1.png")
                                                   .arg(QString::fromLatin1(c.language))));
    }
}

TEST_F(AppBootTest, TheBootViewFollowsThePlatformBrightness)
{
    for (bool dark : {false, true}) {
        AppBoot boot(oneStep([](StartupStep::Done) {}), makeShell, dark, kSlow);
        // The unfinished step keeps the boot view in place, so its palette can be read without
        // showing the window.
        auto* view = boot.findChild<QWidget*>(QStringLiteral("app-boot"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->palette().color(QPalette::Window), dark ? QColor(0x10, 0x18, 0x1E) : QColor(0xF7, 0xF9, 0xFB));
        EXPECT_EQ(view->layoutDirection(), Qt::LeftToRight);
    }
}

} // namespace
