/*
 * Checks the welcome sheet from three sides: the texts it shows in a language, the yes-or-no
 * answer it ends with, and its layout under drags and in a short window. A sheet takes its
 * language from its parent window, or from a second widget when it is handed one. Tests either
 * build a sheet and call open() themselves, reading answer() afterwards, or await
 * WelcomeSheet::show, which puts the sheet under the window and completes with the answer. Events
 * are processed between the steps, since geometry, visibility and removal are read only after the
 * event loop has run.
 */
#include "features/onboarding/WelcomeSheet.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Gives the tests a shown window of 420 by 860 in English. Its width matters to the layout tests,
// which expect the sheet's panel to take all 420 pixels.
class WelcomeSheetTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->resize(420, 860);
        AppLocale::setContextLanguage(window_.get(), QStringLiteral("en"));
        window_->show();
        uitest::processEvents();
    }
    void TearDown() override
    {
        // The window goes first, taking along sheets still parented to it, and queued events are
        // handled while the base class's environment is still up.
        window_.reset();
        uitest::processEvents();
        VkTest::TearDown();
    }

    std::unique_ptr<QWidget> window_;
};

TEST_F(WelcomeSheetTest, ShowsTheGreetingInTheWindowsLanguage)
{
    WelcomeSheet sheet(window_.get());
    auto text = [&sheet](const char* name) { return sheet.findChild<QLabel*>(QString::fromLatin1(name))->text(); };
    EXPECT_EQ(text("welcome-title"), QStringLiteral("Welcome to Volley K.E.L.M."));
    EXPECT_EQ(text("welcome-scouting-title"), QStringLiteral("Scouting in three taps"));
    EXPECT_EQ(text("welcome-calendar-title"), QStringLiteral("Calendar and attendance"));
    EXPECT_EQ(text("welcome-again"), QStringLiteral("You can take the tour again anytime from Settings → Tutorial."));
    EXPECT_EQ(sheet.tourButton()->text(), QStringLiteral("TAKE THE GUIDED TOUR"));
    EXPECT_EQ(sheet.startButton()->text(), QStringLiteral("Start right away"));
}

TEST_F(WelcomeSheetTest, TakesTheLanguageOfTheScreenBelowItsWindow)
{
    // In the application the language is set on the shell, a child of the top-level
    // boot window the sheet is parented to.
    QWidget outer;
    // The outer widget gets no language of its own, so German can reach the sheet only through the
    // constructor's second argument.
    auto* shell = new QWidget(&outer);
    AppLocale::setContextLanguage(shell, QStringLiteral("de"));
    WelcomeSheet sheet(&outer, shell);
    EXPECT_EQ(sheet.tourButton()->text(), lookupAppLocalizations(QStringLiteral("de")).miscWelcomeTourButton());
}

TEST_F(WelcomeSheetTest, OnlyTheTourButtonAnswersTrue)
{
    struct Case {
        const char* what;
        std::function<void(WelcomeSheet*)> act;
        bool answer;
    };
    // Ways out of the sheet, each with the answer it must give. Deleting the sheet counts as one
    // too: the awaiting coroutine has to complete with false instead of waiting for a click that
    // can no longer come.
    const Case cases[] = {
        { "tour button", [](WelcomeSheet* s) { s->tourButton()->click(); }, true },
        { "start button", [](WelcomeSheet* s) { s->startButton()->click(); }, false },
        { "tap on the backdrop", [](WelcomeSheet* s) { QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(10, 10)); },
            false },
        { "Esc", [](WelcomeSheet* s) { QTest::keyClick(s, Qt::Key_Escape); }, false },
        { "Alt+Left", [](WelcomeSheet* s) { QTest::keyClick(s, Qt::Key_Left, Qt::AltModifier); }, false },
        { "dragged down",
            [](WelcomeSheet* s) {
                // The press lands 6 pixels below the panel's top edge and the pointer then travels
                // 160 pixels down, which dismisses the sheet. A pull of 30 pixels does not, as the
                // short-drag test shows.
                QWidget* panel = s->panel();
                const QPoint start(panel->width() / 2, 6);
                QTest::mousePress(panel, Qt::LeftButton, {}, start);
                QTest::mouseMove(panel, start + QPoint(0, 60));
                QTest::mouseMove(panel, start + QPoint(0, 160));
                QTest::mouseRelease(panel, Qt::LeftButton, {}, start + QPoint(0, 160));
            },
            false },
        { "sheet destroyed", [](WelcomeSheet* s) { delete s; }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The task is held in a variable, so the sheet can be operated while the answer is still
        // pending; waitFor below then runs the event loop until it arrives.
        QCoro::Task<bool> answer = WelcomeSheet::show(window_.get());
        uitest::processEvents();
        auto* sheet = window_->findChild<WelcomeSheet*>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        c.act(sheet);
        EXPECT_EQ(QCoro::waitFor(answer), c.answer);
        uitest::processEvents();
        // The sheet must be gone before the next round, where findChild would otherwise be able to
        // pick up the old one.
        EXPECT_EQ(window_->findChild<WelcomeSheet*>(), nullptr);
    }
}

TEST_F(WelcomeSheetTest, AShortDragSnapsBackAndKeepsTheSheet)
{
    WelcomeSheet sheet(window_.get());
    sheet.open();
    uitest::processEvents();
    const QRect docked = sheet.panel()->geometry();
    const QPoint start(docked.width() / 2, 6);
    QTest::mousePress(sheet.panel(), Qt::LeftButton, {}, start);
    QTest::mouseMove(sheet.panel(), start + QPoint(0, 30));
    QTest::mouseRelease(sheet.panel(), Qt::LeftButton, {}, start + QPoint(0, 30));
    // An empty optional means still undecided, which is not the same as false, the answer of a
    // closed sheet.
    EXPECT_EQ(sheet.answer(), std::nullopt);
    EXPECT_EQ(sheet.panel()->geometry(), docked);
    // Docked at the bottom, as wide as the window up to its maximum.
    EXPECT_EQ(docked.bottom(), sheet.height() - 1);
    EXPECT_EQ(docked.width(), 420);
}

TEST_F(WelcomeSheetTest, OnAShortWindowTheContentScrollsAndBothButtonsStayReachable)
{
    window_->resize(420, 360);
    WelcomeSheet sheet(window_.get());
    sheet.open();
    uitest::processEvents();
    // With 360 pixels of height the panel fills the sheet completely, and a scroll range above
    // zero shows that the content is taller than that.
    EXPECT_EQ(sheet.panel()->height(), sheet.height());
    QScrollBar* bar = sheet.scrollArea()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    for (QPushButton* button : { sheet.tourButton(), sheet.startButton() }) {
        sheet.scrollArea()->ensureWidgetVisible(button);
        uitest::processEvents();
        // The button's rectangle is translated into viewport coordinates, so contains() proves
        // that the whole button is in view and not just a part of it.
        const QRect inViewport(button->mapTo(sheet.scrollArea()->viewport(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(sheet.scrollArea()->viewport()->rect().contains(inViewport));
    }
    sheet.scrollArea()->ensureWidgetVisible(sheet.startButton());
    QTest::mouseClick(sheet.startButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.answer(), false);
}

TEST_F(WelcomeSheetTest, ScreenshotsInTwoLanguages)
{
    for (const char* code : { "en", "ja" }) {
        SCOPED_TRACE(code);
        // Assigning a new window destroys the previous one, so each language starts without
        // anything left from the round before.
        window_ = std::make_unique<QWidget>();
        window_->resize(420, 860);
        window_->setStyleSheet(QStringLiteral("background: #F7F9FB;"));
        AppLocale::setContextLanguage(window_.get(), QString::fromLatin1(code));
        window_->show();
        auto* sheet = new WelcomeSheet(window_.get());
        sheet->open();
        uitest::processEvents();
        const QString path
            = uitest::screenshotDir() + QStringLiteral("/welcome-sheet-%1.png").arg(QString::fromLatin1(code));
        EXPECT_TRUE(uitest::renderToPng(sheet, path));
        // The whole content fits a tall window: nothing to scroll.
        EXPECT_EQ(sheet->scrollArea()->verticalScrollBar()->maximum(), 0);
        sheet->reject();
    }
}

} // namespace
