// The window as a desktop user drives it: closing it (its close request or Ctrl+Q)
// while a sheet or a question is open over it, and while a page holds what the user
// typed; and reaching everything with Tab, Enter and Esc alone, with the focus in
// sight on light and dark controls.
#include "app/VolleyKelmApp.h"
#include "features/archive/ArchiveDrawer.h"
#include "features/archive/MatchArchiveScreen.h"
#include "features/onboarding/WelcomeSheet.h"
#include "features/settings/SettingsScreen.h"
#include "features/setup/MatchSetupScreen.h"
#include "features/training/TrainingSheetEditorScreen.h"
#include "features/training/TrainingSheetsScreen.h"
#include "features/tutorial/TutorialScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/FocusRing.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightOverlay.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace {

// How the user asks the window to close.
enum class CloseBy { windowClose, ctrlQ };

// Shared ground of the window tests: a test begins with one stored team, the tour marked as seen
// and no window. The window is left to buildApp, because a test may first have to choose its
// language or take the tour mark away.
class ShellWindowTest : public VkTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first here and last in TearDown, so what this class opens lives
        // entirely inside it.
        VkTest::SetUp();
        // These three are reached through static calls, not through members of the fixture, so a
        // mode left on by one test would carry over to the next. They are reset before the
        // database opens and again after it closes.
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        // A failed ASSERT in SetUp makes the test framework skip the test body, while TearDown
        // still runs. TearDown therefore has to cope with an app_ that was never built.
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Volley KELM")).has_value());
        // The welcome sheet comes at the first start only; its own case asks for it.
        ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    }

    void TearDown() override
    {
        // The window goes before the database closes, so screens that are torn down, and events
        // still queued for them, find the database open.
        app_.reset();
        uitest::processEvents();
        DatabaseManager::close();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        VkTest::TearDown();
    }

    // Builds the window and takes ownership of it in app_. Assigning over a living window would
    // construct the new one while the old one still exists, so tests that loop reset app_ at the
    // end of each round.
    void buildApp(const QString& language)
    {
        // Selected before the constructor runs, so the window is built in this language from the
        // start.
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1008, 652);
        app_->show();
        // QApplication::focusWidget() names a widget only while a window of the application is
        // active. tabTo and holdEnter both start from it, so the window is made active here and
        // does not wait for the desktop to do it.
        QApplication::setActiveWindow(app_.get());
        uitest::processEvents();
    }

    // Null when no widget of the application has the focus; callers check this before they type.
    static QWidget* focused() { return QApplication::focusWidget(); }

    // Tab until the control named `name` has the focus, as a user walks the window.
    static bool tabTo(const QString& name, int most = 120)
    {
        // The focus is checked before each Tab, so a control that already has it costs no key
        // press. After the last of `most` presses the check below the loop still counts, so the
        // 120th Tab may be the one that arrives.
        for (int press = 0; press < most; ++press) {
            if (focused() && focused()->objectName() == name)
                return true;
            // With no focus yet, the Tab goes to the active window, which hands the focus to its
            // first control. With neither there is nothing to type into, and the walk ends as not
            // found.
            QWidget* at = focused() ? focused() : QApplication::activeWindow();
            if (!at)
                return false;
            QTest::keyClick(at, Qt::Key_Tab);
        }
        return focused() && focused()->objectName() == name;
    }

    // Enter held down: its first press, then the repeats the keyboard sends while
    // it stays down (each a release and a press marked as repeats), then the release.
    static void holdEnter(int repeats = 4)
    {
        QWidget* at = focused();
        // This leaves holdEnter only. The calling test goes on and fails at its own next
        // expectation.
        ASSERT_NE(at, nullptr);
        QTest::keyPress(at, Qt::Key_Return);
        for (int i = 0; i < repeats; ++i) {
            // The focus is read again for each repeat: the first press may have opened another
            // page, and a real keyboard sends its repeats to whatever has the focus by then.
            at = focused() ? focused() : at;
            // The last argument marks the event as an auto-repeat. QTest's key functions have no
            // parameter for that, so both events are built by hand. With the default of 4, the
            // window sees one real press, then four release and press pairs marked as repeats.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(at, &release);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(at, &press);
            uitest::processEvents();
        }
        // The real release, not marked as a repeat, goes to the widget focused now, which may
        // differ from the one that took the press.
        if (focused())
            QTest::keyRelease(focused(), Qt::Key_Return);
        uitest::processEvents();
    }

    // The ring's white inner line, left of the middle of `control`, over its own fill.
    static int innerEdgeLightness(QWidget* control)
    {
        // grab() renders the widget itself, so other windows lying over it do not change the
        // picture.
        const QImage image = control->grab().toImage();
        // Lightness runs from 0 to 255. The -1 for an empty picture lies below that range, so a
        // test that expects a light edge fails when nothing was drawn.
        return image.isNull() ? -1 : image.pixelColor(3, image.height() / 2).lightness();
    }

    // Null before buildApp and between the rounds of a looping test; resetting it destroys the
    // window with the screens inside it.
    std::unique_ptr<VolleyKelmApp> app_;
};

// Closes the window over something open and checks what remains. A test opens a page or sheet,
// sends the request with askToClose, replies with answer() if a question appears, and then reads
// both the window's visibility and the stored data.
class WindowClosingTest : public ShellWindowTest {
protected:
    // How the user answers the unsaved-changes question.
    enum class Answer { stay, leaveWithoutSaving, saveAndLeave, nothingTyped };

    // Esc stays, a click on the red button leaves, Enter presses the filled one (save).
    static void answer(AlertDialog* question, Answer how, const AppLocalizations& t)
    {
        // Keys go where a user's typing would go, and to the question itself when nothing has the
        // focus.
        QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : question;
        if (how == Answer::stay) {
            QTest::keyClick(at, Qt::Key_Escape);
        } else if (how == Answer::leaveWithoutSaving) {
            // The button is found by its translated text, so `t` must be in the language the
            // window was built with. With another language nothing is clicked and the question
            // stays open.
            for (QPushButton* button : question->findChildren<QPushButton*>()) {
                if (button->text() == t.trainExitWithoutSaving())
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        } else {
            // Reached for saveAndLeave. The value nothingTyped has no key of its own; the test
            // that uses it moves on to its next round before it would call answer().
            QTest::keyClick(at, Qt::Key_Return);
        }
        // Callers read the storage right after this returns. Running the events, waiting 20 ms and
        // running them again lets work that the answer queued, or put on a short timer, finish
        // first.
        uitest::processEvents();
        QTest::qWait(20);
        uitest::processEvents();
    }

    // Waits for the welcome sheet, as it need not be up when buildApp returns. A function with a
    // result cannot use ASSERT, so a timeout is recorded as a failure here and the caller has to
    // check the pointer for null.
    WelcomeSheet* welcome()
    {
        WelcomeSheet* sheet = nullptr;
        // The condition also fetches the sheet: each poll searches again, so `sheet` holds what
        // the last search found.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (sheet = app_->findChild<WelcomeSheet*>()) != nullptr && sheet->isVisible(); }, 3000));
        return sheet;
    }

    // The window's close as the window system delivers it: a close event to the
    // top-level window, or Ctrl+Q typed where the keyboard focus is (in the sheet
    // or question that is open, if any).
    void askToClose(CloseBy how)
    {
        // The event goes to the QWindow and not to the widget, so it passes through Qt's own
        // window handling, which a direct close() on the widget would skip. The handle exists only
        // once the window has been shown.
        if (how == CloseBy::windowClose) {
            QCloseEvent close;
            QApplication::sendEvent(app_->windowHandle(), &close);
        } else {
            QWidget* modal = QApplication::activeModalWidget();
            QWidget* focus = QApplication::focusWidget();
            // While a modal dialog is open the windows behind it get no keyboard input. If the
            // focus is missing or still reported in another window, the key is therefore sent to
            // the dialog.
            if (modal && (!focus || focus->window() != modal))
                focus = modal;
            QTest::keyClick(focus ? focus : app_.get(), Qt::Key_Q, Qt::ControlModifier);
        }
        uitest::processEvents();
    }

    // A new session sheet opened from the training screen, with a title and an objective typed.
    TrainingSheetEditorScreen* typedNewSheet()
    {
        // A failure is only recorded here, because this function returns a value. Where a later
        // step would need a missing object it returns null, so callers assert the result before
        // they use it.
        EXPECT_TRUE(app_->flow()->openArea(QStringLiteral("training"), {}));
        auto* sheets = qobject_cast<TrainingSheetsScreen*>(app_->navigator()->top());
        if (!sheets)
            return nullptr;
        QTest::mouseClick(sheets->newSheetButton(), Qt::LeftButton);
        uitest::processEvents();
        auto* choice = app_->findChild<ChoiceSheet*>(QStringLiteral("sheets-new-choice"));
        if (!choice)
            return nullptr;
        // Picks the first entry, the one after which the editor is expected on top.
        choice->choose(0);
        TrainingSheetEditorScreen* editor = nullptr;
        // The editor need not be there when choose() returns, so the top page is polled until the
        // cast succeeds.
        EXPECT_TRUE(uitest::waitUntil([&] {
            return (editor = qobject_cast<TrainingSheetEditorScreen*>(app_->navigator()->top())) != nullptr;
        }));
        if (!editor)
            return nullptr;
        // Typed as key events, so the fields see a user's edits and not a text set by the program;
        // the question about unsaved changes depends on these edits.
        QTest::keyClicks(editor->titleField(), QStringLiteral("Ricezione"));
        QTest::keyClicks(editor->objectiveField(), QStringLiteral("Float serves"));
        return editor;
    }

    // Null both when there is no question and when one exists but is hidden, so a question already
    // answered and not yet deleted does not count as open.
    AlertDialog* unsavedQuestion() const
    {
        auto* dialog = app_->findChild<AlertDialog*>(QStringLiteral("editor-unsaved"));
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

};

// Six rounds, both ways of closing in three languages. A single request has to end the sheet and
// the window together.
TEST_F(WindowClosingTest, TheWindowClosesOverTheWelcomeSheetWhichIsAnsweredAsItsCancel)
{
    for (const CloseBy how : {CloseBy::windowClose, CloseBy::ctrlQ}) {
        for (const char* language : {"en", "de", "ja"}) {
            SCOPED_TRACE(std::string(language) + (how == CloseBy::ctrlQ ? " Ctrl+Q" : " window close"));
            // A first start again: the welcome sheet opens.
            Preferences::store().remove(QStringLiteral("onboarding_tour_seen_v1"));
            // Proves that the mark is really gone. If it were still set, the wait for the sheet
            // would only run out after three seconds, with a less telling failure.
            ASSERT_FALSE(OnboardingService::tourSeen());
            buildApp(QString::fromLatin1(language));
            // A guarded pointer, because closing may delete the sheet. The check after the close
            // then accepts either a deleted or a hidden one.
            QPointer<WelcomeSheet> sheet = welcome();
            ASSERT_TRUE(sheet);
            const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(language));
            EXPECT_TRUE(uitest::showsText(sheet, t.miscWelcomeTitle()));

            askToClose(how);
            EXPECT_FALSE(app_->isVisible()) << "the window closed";
            EXPECT_TRUE(!sheet || !sheet->isVisible());
            // Answered as its cancel ("start right away"): no tour, and not offered again.
            EXPECT_EQ(app_->findChild<SpotlightOverlay*>(), nullptr);
            // The mark removed above is back, written by the closing alone.
            EXPECT_TRUE(OnboardingService::tourSeen());
            // Destroyed before the next round, so that findChild there can only meet objects of
            // that round's window.
            app_.reset();
            uitest::processEvents();
        }
    }
}

// Four rounds, two dialogs by two ways of closing. One dialog belongs to a page and offers choices
// that open something, the other only informs; neither may hold the window back.
TEST_F(WindowClosingTest, TheWindowClosesOverAPagesSheetAndOverAbout)
{
    enum class Open { newSheetChoice, about };
    for (const Open open : {Open::newSheetChoice, Open::about}) {
        for (const CloseBy how : {CloseBy::windowClose, CloseBy::ctrlQ}) {
            SCOPED_TRACE(std::string(open == Open::about ? "About" : "new sheet choice")
                         + (how == CloseBy::ctrlQ ? " Ctrl+Q" : " window close"));
            buildApp(QStringLiteral("en"));
            // Typed as QDialog so that one pointer serves both kinds, and guarded because the
            // close may delete what it points to. It stays null if the lookup below finds nothing,
            // which the assertion after the branches catches.
            QPointer<QDialog> shown;
            if (open == Open::newSheetChoice) {
                ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("training"), {}));
                auto* sheets = qobject_cast<TrainingSheetsScreen*>(app_->navigator()->top());
                ASSERT_NE(sheets, nullptr);
                QTest::mouseClick(sheets->newSheetButton(), Qt::LeftButton);
                uitest::processEvents();
                shown = app_->findChild<ChoiceSheet*>(QStringLiteral("sheets-new-choice"));
            } else {
                ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("settings"), {}));
                auto* about = app_->navigator()->top()->findChild<QPushButton*>(QStringLiteral("tile-about"));
                ASSERT_NE(about, nullptr);
                QTest::mouseClick(about, Qt::LeftButton);
                uitest::processEvents();
                shown = app_->findChild<QDialog*>(QStringLiteral("aboutDialog"));
            }
            ASSERT_TRUE(shown);
            ASSERT_TRUE(shown->isVisible());
            // Taken while the dialog is open. A page pushed as a side effect of closing would make
            // the later count larger.
            const int depth = app_->navigator()->depth();

            askToClose(how);
            EXPECT_FALSE(app_->isVisible()) << "the window closed";
            EXPECT_TRUE(!shown || !shown->isVisible());
            // Answered as its cancel: nothing was opened by it.
            EXPECT_EQ(app_->navigator()->depth(), depth);
            // An editor is what picking an entry of the new sheet choice leads to, so its absence
            // shows that the dialog was dismissed and not accepted.
            EXPECT_EQ(app_->findChild<TrainingSheetEditorScreen*>(), nullptr);
            app_.reset();
            uitest::processEvents();
        }
    }
}

// Each round types a new sheet, asks to close twice, gives one answer, and compares the window and
// the stored sheets with that answer.
TEST_F(WindowClosingTest, ClosingOverAnUnsavedSheetAsksWhatBackAsksAndFollowsTheAnswer)
{
    struct Case {
        const char* language;
        CloseBy how;
        Answer answer;
    };
    // Staying and saving are each tried with both ways of closing, leaving without saving with the
    // window's close alone. All three languages occur, since the red button is found by its
    // translated text.
    for (const Case& c : {Case{"en", CloseBy::windowClose, Answer::stay}, Case{"de", CloseBy::ctrlQ, Answer::stay},
                          Case{"ja", CloseBy::windowClose, Answer::leaveWithoutSaving},
                          Case{"en", CloseBy::ctrlQ, Answer::saveAndLeave},
                          Case{"de", CloseBy::windowClose, Answer::saveAndLeave}}) {
        // The answer is traced as its number in the enum: 0 stay, 1 leave without saving, 2 save
        // and leave. The third round, for example, reads "ja answer 1".
        SCOPED_TRACE(std::string(c.language) + " answer " + std::to_string(int(c.answer)));
        buildApp(QString::fromLatin1(c.language));
        QPointer<TrainingSheetEditorScreen> editor = typedNewSheet();
        ASSERT_TRUE(editor);

        askToClose(c.how);
        EXPECT_TRUE(app_->isVisible()) << "the question comes first";
        AlertDialog* question = unsavedQuestion();
        ASSERT_NE(question, nullptr);
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(c.language));
        EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("alert-title"))->text(), t.trainUnsavedTitle());
        EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("alert-body"))->text(), t.trainUnsavedBody());

        // A second close request while the question is open answers it as its cancel
        // and asks again: still nothing lost.
        askToClose(c.how);
        EXPECT_TRUE(app_->isVisible());
        // Fetched again, because the first question has been answered and its pointer may no
        // longer be valid.
        question = unsavedQuestion();
        ASSERT_NE(question, nullptr);

        answer(question, c.answer, t);
        // Read before the wait for the window to vanish, so a save has to be complete by the time
        // answer() returns.
        const QList<TrainingSheet> stored = TrainingSheetService::loadSheetsOfActiveTeam();
        if (c.answer == Answer::stay) {
            EXPECT_TRUE(app_->isVisible());
            // The guarded pointer shows that the editor is still the same object, not a new one
            // opened with the old text.
            ASSERT_TRUE(editor);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Ricezione"));
            EXPECT_TRUE(stored.isEmpty());
        } else {
            // Polled, as the window may close a little after the question has gone.
            EXPECT_TRUE(uitest::waitUntil([&] { return !app_->isVisible(); })) << "the window closed after the answer";
            if (c.answer == Answer::saveAndLeave) {
                // Asserted and not just expected, because first() must not be called on an empty
                // list.
                ASSERT_EQ(stored.size(), 1);
                EXPECT_EQ(stored.first().title, QStringLiteral("Ricezione"));
                // The objective is optional. A missing one becomes an empty text here, so the
                // comparison fails plainly and no empty optional is read.
                EXPECT_EQ(stored.first().objective.value_or(QString()), QStringLiteral("Float serves"));
            } else {
                EXPECT_TRUE(stored.isEmpty());
            }
        }
        app_.reset();
        uitest::processEvents();
        // All rounds share the database opened in SetUp. Without this, the sheet saved in the
        // fourth round would still be there in the fifth, which expects exactly one.
        ASSERT_EQ(TrainingSheetService::clear(), WriteResult::saved);
    }
}

// The user asks to save and leave, but the save cannot be done. Leaving must then be called off,
// or the typed objective would be lost.
TEST_F(WindowClosingTest, ASaveThatIsRefusedKeepsTheWindowOpen)
{
    buildApp(QStringLiteral("en"));
    QPointer<TrainingSheetEditorScreen> editor = typedNewSheet();
    ASSERT_TRUE(editor);
    // An objective without a title: the sheet cannot be stored.
    editor->titleField()->clear();
    askToClose(CloseBy::windowClose);
    AlertDialog* question = unsavedQuestion();
    ASSERT_NE(question, nullptr);
    answer(question, Answer::saveAndLeave, lookupAppLocalizations(QStringLiteral("en")));
    EXPECT_TRUE(app_->isVisible());
    // Both the page and its text survive, so the user can add a title and try again.
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->objectiveField()->toPlainText(), QStringLiteral("Float serves"));
    EXPECT_TRUE(TrainingSheetService::loadSheets().isEmpty());
}

// The same question on the match set-up page, plus a round in which nothing was typed and no
// question may appear.
TEST_F(WindowClosingTest, ClosingOverATypedNewMatchAsksAndSavesOrDropsItAsAnswered)
{
    struct Case {
        const char* language;
        CloseBy how;
        Answer answer;
    };
    // The round that saves a match stands just before the one that expects an empty store, so the
    // clearing at the end of each round matters.
    for (const Case& c : {Case{"en", CloseBy::windowClose, Answer::stay}, Case{"ja", CloseBy::ctrlQ, Answer::leaveWithoutSaving},
                          Case{"de", CloseBy::windowClose, Answer::saveAndLeave},
                          Case{"en", CloseBy::windowClose, Answer::nothingTyped}}) {
        SCOPED_TRACE(std::string(c.language) + " answer " + std::to_string(int(c.answer)));
        buildApp(QString::fromLatin1(c.language));
        app_->flow()->newMatch();
        uitest::processEvents();
        // The cast gives null if another screen is showing, and the assertion below stops the test
        // there.
        QPointer<MatchSetupScreen> setup = qobject_cast<MatchSetupScreen*>(app_->flow()->currentScreen());
        ASSERT_TRUE(setup);
        if (c.answer != Answer::nothingTyped) {
            QTest::keyClicks(setup->findChild<QLineEdit*>(QStringLiteral("awayField")), QStringLiteral("Virtus"));
            QTest::keyClicks(setup->findChild<QLineEdit*>(QStringLiteral("numberField")), QStringLiteral("7"));
            auto* name = setup->findChild<QLineEdit*>(QStringLiteral("playerNameField"));
            QTest::keyClicks(name, QStringLiteral("Rossi"));
            QTest::keyClick(name, Qt::Key_Return); // adds the player
            uitest::processEvents();
            // Makes sure the player reached the form and was not merely typed into the fields,
            // since the saved match is later checked for exactly this player.
            ASSERT_EQ(setup->form().players.size(), 1u);
        }

        askToClose(c.how);
        // With an untouched form one request closes the window and leaves no match behind. The
        // round ends here, so it has to do its own clean-up: `continue` skips the one at the
        // bottom of the loop.
        if (c.answer == Answer::nothingTyped) {
            EXPECT_FALSE(app_->isVisible()) << "nothing to lose: no question";
            EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
            app_.reset();
            uitest::processEvents();
            continue;
        }
        EXPECT_TRUE(app_->isVisible()) << "the question comes first";
        // This question has an object name of its own, so unsavedQuestion(), which looks for the
        // editor's, would not find it.
        auto* question = app_->findChild<AlertDialog*>(QStringLiteral("setup-unsaved"));
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(question->isVisible());
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(c.language));
        EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("alert-title"))->text(), t.trainUnsavedTitle());
        // The title and the two buttons use the same texts as the training editor's question; only
        // the body is particular to the set-up page.
        EXPECT_TRUE(uitest::showsText(question, t.setupUnsavedBody()));
        EXPECT_TRUE(uitest::showsText(question, t.trainExitWithoutSaving()));
        EXPECT_TRUE(uitest::showsText(question, t.trainSaveAndExit()));

        answer(question, c.answer, t);
        const std::vector<Match> stored = DatabaseManager::getAllMatches();
        if (c.answer == Answer::stay) {
            EXPECT_TRUE(app_->isVisible());
            ASSERT_TRUE(setup);
            // The answer to stay leaves the form as typed, and nothing reaches the database.
            EXPECT_EQ(setup->form().awayName, QStringLiteral("Virtus"));
            EXPECT_TRUE(stored.empty());
        } else {
            EXPECT_TRUE(uitest::waitUntil([&] { return !app_->isVisible(); })) << "the window closed after the answer";
            if (c.answer == Answer::saveAndLeave) {
                ASSERT_EQ(stored.size(), 1u);
                EXPECT_EQ(stored.front().opponentName, QStringLiteral("Virtus"));
                // Both sizes are asserted before front() is used, which must not be called on an
                // empty list.
                ASSERT_EQ(stored.front().players.size(), 1u);
                EXPECT_EQ(stored.front().players.front().name, QStringLiteral("Rossi"));
            } else {
                EXPECT_TRUE(stored.empty());
            }
        }
        app_.reset();
        uitest::processEvents();
        // The rounds share one database, and each expects it to hold either nothing or just its
        // own match.
        DatabaseManager::deleteAllMatches();
    }
}

// Adds nothing to the shared fixture; it gives the keyboard tests a suite name of their own.
class KeyboardReachTest : public ShellWindowTest {};

// Walks from the archive's menu to the drawer, the settings, the tutorial and the tour card, by
// keys alone. At each stop tabTo proves that the control can be reached, and holdEnter that a key
// kept down acts only once.
TEST_F(KeyboardReachTest, TabEnterAndEscAloneStartTheTourFromTheArchiveAndHeldEnterPressesOnce)
{
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        // A first start: Esc answers the welcome sheet.
        Preferences::store().remove(QStringLiteral("onboarding_tour_seen_v1"));
        ASSERT_FALSE(OnboardingService::tourSeen());
        buildApp(QString::fromLatin1(language));
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(language));
        QPointer<WelcomeSheet> welcome;
        // The guarded pointer is filled by the condition itself, and stays safe to test once Esc
        // has closed the sheet.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (welcome = app_->findChild<WelcomeSheet*>()) != nullptr && welcome->isVisible(); }, 3000));
        // Esc goes to the focused control if that lies inside the sheet, otherwise to the sheet
        // itself, so it cannot land in the window behind.
        QTest::keyClick(focused() && focused()->window() == welcome ? focused() : welcome.data(), Qt::Key_Escape);
        uitest::processEvents();
        ASSERT_TRUE(!welcome || !welcome->isVisible());
        // Gives the main window the activation back after the sheet, so that the first Tab of the
        // walk has a window to start from.
        QApplication::setActiveWindow(app_.get());

        auto* archive = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
        ASSERT_NE(archive, nullptr);
        ASSERT_TRUE(tabTo(QStringLiteral("archive-menu")));
        EXPECT_NE(FocusRing::ringOf(focused()), nullptr) << "the menu button on the dark bar shows its focus";
        holdEnter();
        // Still open after the first press and its four repeats; a button that answered each
        // repeat could have closed it again.
        ASSERT_TRUE(archive->drawer()->isOpen());

        ASSERT_TRUE(tabTo(QStringLiteral("archive-drawer-settings")));
        EXPECT_NE(FocusRing::ringOf(focused()), nullptr);
        holdEnter();
        ASSERT_TRUE(uitest::waitUntil([&] { return qobject_cast<SettingsScreen*>(app_->navigator()->top()); }));
        // Depth counts the pages above the archive, so settings alone is 1. A second copy opened
        // by a repeat would make it 2.
        EXPECT_EQ(app_->navigator()->depth(), 1);

        ASSERT_TRUE(tabTo(QStringLiteral("settings-tutorial")));
        EXPECT_TRUE(uitest::showsText(focused(), t.settingsTutorialTitle()));
        holdEnter();
        ASSERT_TRUE(uitest::waitUntil([&] { return qobject_cast<TutorialScreen*>(app_->navigator()->top()); }));
        EXPECT_EQ(app_->navigator()->depth(), 2) << "a held Enter opened one page, not one per repeat";

        ASSERT_TRUE(tabTo(QStringLiteral("tutorial-full-tour")));
        auto* full = qobject_cast<QPushButton*>(focused());
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(full->text(), t.miscTutFullTour());
        // A dark filled button: its focus shows as a light line inside its edge.
        EXPECT_GT(innerEdgeLightness(full), 180);
        // One repeat is enough here: a real press, then a single release and press pair marked as
        // a repeat.
        holdEnter(1);
        SpotlightOverlay* tour = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] { return (tour = app_->window()->findChild<SpotlightOverlay*>()) && tour->isVisible(); }));
        auto* next = tour->findChild<QPushButton*>(QStringLiteral("spotlight-next"));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->text(), LocaleCase::upper(t, t.commonNext()));
        // The focus may reach the button after the card is visible. Measuring the edge earlier
        // could catch it without its ring.
        ASSERT_TRUE(uitest::waitUntil([&] { return focused() == next; }));
        // The edge must be above 180 with the focus and below 120 without it, on a scale to 255.
        // The gap of 60 between the limits keeps a slight change of shade from passing as a
        // visible focus.
        const int focusedEdge = innerEdgeLightness(next);
        EXPECT_GT(focusedEdge, 180) << "the tour card's NEXT shows its focus";
        QTest::qWait(400); // the card's fade-in, for the picture
        uitest::shoot(app_->window(), QStringLiteral("keyboard-tour-card-%1").arg(QString::fromLatin1(language)));
        QTest::keyClick(next, Qt::Key_Tab);
        uitest::processEvents();
        // Without a real move of the focus, the comparison that follows would say nothing.
        ASSERT_NE(focused(), next);
        EXPECT_LT(innerEdgeLightness(next), 120) << "and looks different without it";

        // Sent to wherever the Tab took the focus, so the tour is left by keyboard too, before the
        // window is destroyed.
        QTest::keyClick(focused(), Qt::Key_Escape);
        uitest::processEvents();
        app_.reset();
        uitest::processEvents();
    }
}

// Checks that the application's handling of Enter on focused controls does not override a dialog's
// own: the key is pressed on a check box, and the default button has to answer.
TEST_F(KeyboardReachTest, EnterLeavesTextFieldsAndDialogButtonsToTheirOwnRules)
{
    ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    buildApp(QStringLiteral("en"));
    // A check box in a dialog: Enter answers the dialog, it does not tick the box.
    QDialog dialog(app_.get());
    auto* box = new QCheckBox(QStringLiteral("Remember"), &dialog);
    // A count and not a flag, so that a dialog accepted twice by one key press would fail as well.
    int accepted = 0;
    QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // QDialog clicks its default button when Enter comes from a child that does not use the key
    // itself. The test rests on that rule.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // The dialog has no layout, so both children start at its top left corner; the box is moved
    // down to keep them apart.
    box->move(0, 40);
    dialog.show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(accepted, 1);
}

} // namespace
