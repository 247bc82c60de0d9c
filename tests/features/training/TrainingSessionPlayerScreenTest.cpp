/*
 * Runs the session player page in real Qt widgets and checks its views, sounds, dialogs, keys,
 * photos and links against a training sheet. Most tests call open(), which builds a window with a
 * page navigator and pushes the player above a placeholder root; the first test goes through the
 * whole app instead. Time comes from a test clock moved by hand, so a test advances it and then
 * runs the event loop until the player's own beat has noticed. Widgets are found by object name,
 * and raw pointers to them are good only while the window or app that holds them lives. SetUp must
 * have opened the database and installed the sound recorder before a player is built, and TearDown
 * destroys the widgets before it closes the database.
 */
#include "features/training/TrainingSessionPlayerScreen.h"

#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "core/Clock.h"
#include "features/training/SessionPlayerPhotoArea.h"
#include "features/training/SessionPlayerPhotoViewer.h"
#include "features/training/SheetCard.h"
#include "features/training/TrainingSheetsScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TrainingLabels.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashService.h"
#include "platform/UrlLauncher.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/BottomSheet.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/FloatingNotice.h"
#include "widgets/MuscleChips.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// An empty optional leaves that field unset. Without a duration the step has no countdown and
// waits for its button, so the combination of arguments chooses which kind of step the player
// shows.
SheetExercise exercise(const QString& name, std::optional<int> sets, std::optional<int> duration, std::optional<int> rest,
    std::optional<int> reps = std::nullopt)
{
    SheetExercise e;
    e.name = name;
    e.sets = sets;
    e.durationSec = duration;
    e.rest = rest;
    e.reps = reps;
    return e;
}

// Two blocks: three timed sets of skipping, then repetitions of digs.
TrainingSheet twoPhases()
{
    // Each set becomes a step of its own: the skipping gives indexes 0, 1 and 2 and the digs index
    // 3. Tests that check engine().index() or jump to step 3 rely on this layout.
    TrainingSheet s;
    s.id = QStringLiteral("s1");
    s.title = QStringLiteral("Martedì");
    SheetBlock warm;
    warm.phase = QStringLiteral("Riscaldamento");
    SheetExercise skip = exercise(QStringLiteral("Salto della corda"), 3, 40, 60);
    // The blank line separates two paragraphs. The exercise view is expected to show just the
    // first, the how-to sheet both, so several tests depend on the break.
    skip.description = QStringLiteral("Piedi uniti, polsi morbidi.\n\nAtterra sugli avampiedi.");
    skip.load = 2.5;
    skip.rpe = 6;
    skip.note = QStringLiteral("Ritmo costante");
    skip.musclesPrimary = { QStringLiteral("calves") };
    warm.exercises = { skip };
    SheetBlock technique;
    technique.phase = QStringLiteral("Tecnico");
    // No sets, duration, rest, load or note: the bare case in which the badge, the details line
    // and the button for more time have to be hidden.
    technique.exercises = { exercise(QStringLiteral("Bagher a muro"), std::nullopt, std::nullopt, std::nullopt, 12) };
    s.blocks = { warm, technique };
    return s;
}

// Encodes a plain 64 by 48 picture in memory, in the text form that catalog items hold. The buffer
// writes straight into the byte array it was given, so the array has to be declared first and
// outlive it.
QString jpegBase64(QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return QString::fromLatin1(bytes.toBase64());
}

class TrainingSessionPlayerScreenTest : public VkTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first and the mode switches are reset before the database opens,
        // so a demo or read-only state from an earlier test cannot affect the writes that follow.
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        TrashService::installRecorders();
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Falchi")).has_value());
        auto output = std::make_unique<RecordingSoundOutput>();
        output->players = true;
        // Ownership moves to SoundCues on the next line, so the plain pointer has to be taken
        // before the move. Afterwards it is the tests' view of what was played.
        sounds_ = output.get();
        SoundCues::setOutput(std::move(output));
    }

    void TearDown() override
    {
        // Widgets go before the services they use: the window and the app are destroyed and
        // pending events handled while the database is still open. Closing it first would leave
        // live pages on a closed database.
        window_.reset();
        app_.reset();
        uitest::processEvents();
        // Drops the recorder that the link test installs, so that it does not stay in place for
        // the next test.
        UrlLauncher::setInstance(nullptr);
        TrashService::removeRecorders();
        DatabaseManager::close();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    void open(const TrainingSheet& sheet, int start = 0, const QString& language = QStringLiteral("it"))
    {
        // A second call within one test replaces the earlier window and destroys its widgets. The
        // pointers below are all set again here, but copies a test took from the previous window
        // are no longer valid.
        window_ = std::make_unique<QWidget>();
        window_->resize(1024, 700);
        // Set before the children exist, so the player finds the language on its window when it
        // builds its texts.
        AppLocale::setContextLanguage(window_.get(), language);
        host_ = NoticeHost::install(window_.get());
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator_ = new PageNavigator(window_.get());
        column->addWidget(navigator_);
        // The placeholder is the root at depth 0 and the player is pushed above it. That is why
        // the tests read depth() == 0 as the player having left.
        navigator_->setRoot(new QLabel(QStringLiteral("sheets")));
        screen_ = new TrainingSessionPlayerScreen(sheet, start);
        navigator_->push(screen_);
        window_->show();
        uitest::processEvents();
    }

    // One second on the clock, and the player's beat has answered it.
    [[nodiscard]] bool second()
    {
        // The remaining time alone would not do. If a step ended with 1 second left and the next
        // lasted 1 second, the number would stay at 1 while the phase or the index moved on. While
        // paused none of the three changes, so the wait runs out and gives false.
        const int before = screen_->engine().remaining();
        const auto phase = screen_->engine().phase();
        const int index = screen_->engine().index();
        clock().advanceSeconds(1);
        return uitest::waitUntil([&] {
            return screen_->engine().remaining() != before || screen_->engine().phase() != phase
                || screen_->engine().index() != index;
        });
    }

    QString textOf(const char* name) const
    {
        // Labels are tried before buttons, since one name may belong to either: "player-phase" is
        // a label for a sheet with one phase and a tool button for several. Hidden widgets are
        // found too, so a matching text does not prove that it can be seen; shown() checks that.
        if (auto* label = screen_->findChild<QLabel*>(QString::fromLatin1(name)))
            return label->text();
        if (auto* button = screen_->findChild<QAbstractButton*>(QString::fromLatin1(name)))
            return button->text();
        // A missing widget gives a text that no expectation uses, so the comparison fails with a
        // readable message instead of a null pointer.
        return QStringLiteral("<none>");
    }

    bool shown(const char* name) const
    {
        auto* w = screen_->findChild<QWidget*>(QString::fromLatin1(name));
        // isVisible() also needs every ancestor to be visible, so a widget on a view that is not
        // the current one counts as not shown, just like one that does not exist.
        return w && w->isVisible();
    }

    void click(const char* name)
    {
        auto* button = screen_->findChild<QAbstractButton*>(QString::fromLatin1(name));
        // A failed ASSERT returns from this helper but not from the test that called it: the
        // failure is recorded and the test goes on with its next line.
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        button->click();
        uitest::processEvents();
    }

    // Presses the dialog's button with this text.
    static void answer(AlertDialog* dialog, const QString& label)
    {
        ASSERT_NE(dialog, nullptr);
        // The text has to match exactly, including the capitals in which the dialog shows its
        // buttons. The function returns right after the click, because the click may close the
        // dialog and the remaining buttons should not be touched after that.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == label) {
                b->click();
                uitest::processEvents();
                return;
            }
        FAIL() << "no button " << label.toStdString();
    }

    std::vector<QString> playedAssets() const
    {
        std::vector<QString> out;
        for (const auto& p : sounds_->played)
            out.push_back(p.asset);
        return out;
    }

    // A test uses either this window, through open(), or the whole app below. The pointers to the
    // host, the navigator and the screen refer to widgets inside them and own nothing; in the
    // app's test only screen_ is set.
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<VolleyKelmApp> app_;
    NoticeHost* host_ = nullptr;
    PageNavigator* navigator_ = nullptr;
    TrainingSessionPlayerScreen* screen_ = nullptr;
    // Owned by SoundCues since SetUp. Its list grows through a test, so a check for silence later
    // in a session has to clear it first.
    RecordingSoundOutput* sounds_ = nullptr;
};

// Walks one complete session through the real app for each language: countdown, exercise, how-to
// sheet, rest, repetitions, closing view and back to the list, with pictures of the stages and
// checks for cut-off texts on the way.
TEST_F(TrainingSessionPlayerScreenTest, TheSheetsPlayButtonOpensThePlayerInTheChosenLanguage)
{
    TrainingSheet sheet = twoPhases();
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(sheet), WriteResult::saved);
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        // The language is chosen before the app is built, and the app is destroyed at the end of
        // the round, so each language starts from newly made widgets.
        AppLocale::select(QString::fromLatin1(language));
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("training"), {}));
        auto* sheets = qobject_cast<TrainingSheetsScreen*>(app_->navigator()->top());
        ASSERT_NE(sheets, nullptr);
        ASSERT_FALSE(sheets->cards().isEmpty());
        QAbstractButton* play = sheets->cards().first()->playButton();
        ASSERT_NE(play, nullptr);
        play->click();
        uitest::processEvents();
        ChoiceSheet* choice = nullptr;
        // The choice may hang below any of the application's top-level windows, so all of them are
        // searched. The visibility test skips one that exists but is not open.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (ChoiceSheet* c : top->findChildren<ChoiceSheet*>(QStringLiteral("sheets-start-choice")))
                if (c->isVisible())
                    choice = c;
        // If no visible one was found, one below the app's window is accepted whatever its
        // visibility. The assertion after it then fails only when there is none at all.
        if (!choice)
            choice = app_->findChild<ChoiceSheet*>(QStringLiteral("sheets-start-choice"));
        ASSERT_NE(choice, nullptr);
        choice->choose(0);
        uitest::processEvents();
        screen_ = qobject_cast<TrainingSessionPlayerScreen*>(app_->navigator()->top());
        ASSERT_NE(screen_, nullptr);
        const AppLocalizations& t = AppLocale::textsOf(screen_);
        EXPECT_EQ(t.localeName(), QString::fromLatin1(language));
        EXPECT_EQ(textOf("player-get-ready"), t.trainPlayerGetReady());
        EXPECT_EQ(textOf("player-countdown-number"), QStringLiteral("30"));
        EXPECT_EQ(textOf("player-cancel"), t.commonCancel().toUpper());
        EXPECT_TRUE(uitest::clippedTexts(screen_).isEmpty()) << uitest::clippedTexts(screen_).join("\n").toStdString();
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("session-countdown-%1-1024x700").arg(language)).isNull());

        click("player-start-now");
        EXPECT_EQ(screen_->currentView()->objectName(), QStringLiteral("player-exercise"));
        EXPECT_EQ(screen_->findChild<QToolButton*>(QStringLiteral("player-back"))->toolTip(), t.trainPlayerLeaveTooltip());
        // One of two, although the sheet has four steps: the title counts exercises, not sets.
        EXPECT_TRUE(uitest::showsText(screen_, t.trainPlayerExerciseOf(1, 2)));
        // The phase's whole name beside the title ("Warm-up", not "arm-").
        auto* phase = screen_->findChild<QWidget*>(QStringLiteral("player-phase"));
        ASSERT_NE(phase, nullptr);
        // At least its natural width means that the layout did not squeeze the name. A visible
        // region equal to the whole rectangle means that no parent's edge cuts it off and no
        // sibling covers it.
        EXPECT_GE(phase->width(), phase->sizeHint().width());
        EXPECT_EQ(phase->visibleRegion().boundingRect(), phase->rect());
        EXPECT_EQ(textOf("player-main"), t.trainPlayerPause());
        EXPECT_TRUE(uitest::clippedTexts(screen_).isEmpty()) << uitest::clippedTexts(screen_).join("\n").toStdString();
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("session-exercise-%1-1024x700").arg(language)).isNull());
        // The how-to sheet opens at 70 % of the window and is dragged higher by its top.
        click("player-howto");
        BottomSheet* howTo = screen_->howToSheet();
        ASSERT_NE(howTo, nullptr);
        ASSERT_TRUE(uitest::waitUntil([&] { return howTo->isVisible(); }));
        // 70 % of the window's 700 pixels is 490.
        EXPECT_EQ(howTo->panel()->height(), 490);
        // A point in the middle of the panel, 8 pixels below its top edge, in the sheet's
        // coordinates because geometry() is relative to the parent. Pulled up by 140 it makes the
        // panel 490 + 140 = 630 pixels high.
        const QPoint strip = howTo->panel()->geometry().topLeft() + QPoint(howTo->panel()->width() / 2, 8);
        uitest::drag(howTo, strip, strip - QPoint(0, 140));
        EXPECT_EQ(howTo->panel()->height(), 630);
        EXPECT_FALSE(uitest::shoot(howTo, QStringLiteral("session-howto-%1-1024x700").arg(language)).isNull());
        howTo->reject();
        uitest::processEvents();
        // Leaves the first of three sets, yet the rest already names the digs: this button passes
        // over the whole exercise and not just the current set.
        click("player-next");
        EXPECT_EQ(screen_->currentView()->objectName(), QStringLiteral("player-rest"));
        EXPECT_EQ(textOf("player-rest-next"), t.trainPlayerNext(QStringLiteral("Bagher a muro")));
        EXPECT_TRUE(uitest::clippedTexts(screen_).isEmpty()) << uitest::clippedTexts(screen_).join("\n").toStdString();
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("session-rest-%1-1024x700").arg(language)).isNull());
        click("player-rest-skip");
        // The digs open a new phase, so its name has to be announced when the rest ends.
        EXPECT_FALSE(screen_->bannerText().isEmpty());
        app_->resize(1600, 1000);
        uitest::processEvents();
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("session-reps-%1-1600x1000").arg(language)).isNull());
        // On a step of repetitions the main button means done, not pause, and as this is the last
        // step it leads straight to the closing view.
        click("player-main");
        EXPECT_EQ(textOf("player-done-text"), t.trainWorkoutComplete());
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("session-done-%1-1600x1000").arg(language)).isNull());
        // The closing button spans the view inside its margins.
        app_->resize(1024, 700);
        uitest::processEvents();
        auto* close = screen_->findChild<QPushButton*>(QStringLiteral("player-close"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->width(), screen_->currentView()->width() - 64);
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("session-done-%1-1024x700").arg(language)).isNull());
        // From the closing view, back leaves.
        app_->requestBack();
        uitest::processEvents();
        // Compared with the pointer taken before the player opened: back has to uncover the same
        // page, not build a new one.
        EXPECT_EQ(qobject_cast<TrainingSheetsScreen*>(app_->navigator()->top()), sheets);
        app_.reset();
        uitest::processEvents();
    }
}

// One phase and two exercises of several sets: the title counts the two exercises
// and the phase's name stands whole beside it, in every language.
TEST_F(TrainingSessionPlayerScreenTest, TheTitleCountsExercisesAndThePhaseNameIsWhole)
{
    TrainingSheet sheet;
    sheet.id = QStringLiteral("one-phase");
    sheet.title = QStringLiteral("Warm");
    SheetBlock warm;
    warm.phase = QStringLiteral("Riscaldamento");
    warm.exercises = { exercise(QStringLiteral("Skipping"), 3, 40, 20), exercise(QStringLiteral("Lunges"), 2, 30, 20) };
    sheet.blocks = { warm };
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        open(sheet, 0, QString::fromLatin1(language));
        click("player-start-now");
        const AppLocalizations& t = AppLocale::textsOf(screen_);
        // Three sets and two sets make five steps, while the title has to count two exercises.
        ASSERT_EQ(screen_->engine().stepCount(), 5);
        EXPECT_TRUE(uitest::showsText(screen_, t.trainPlayerExerciseOf(1, 2)));
        // Looked up as a label: with a single phase there is nothing to jump to, whereas a sheet
        // with two phases has a tool button with a menu under this name.
        auto* phase = screen_->findChild<QLabel*>(QStringLiteral("player-phase"));
        ASSERT_NE(phase, nullptr);
        EXPECT_EQ(phase->text(), TrainingLabels::trainingPhase(t, QStringLiteral("Riscaldamento")));
        EXPECT_GE(phase->width(), phase->sizeHint().width());
        EXPECT_EQ(phase->visibleRegion().boundingRect(), phase->rect());
        EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("session-one-phase-%1-1024x700").arg(language)).isNull());
        // Skipping the first exercise skips its three sets: the fourth step is the
        // first set of the second exercise.
        click("player-next");
        click("player-rest-skip");
        EXPECT_EQ(screen_->engine().index(), 3);
        EXPECT_TRUE(uitest::showsText(screen_, t.trainPlayerExerciseOf(2, 2)));
        EXPECT_EQ(textOf("player-badge"), t.trainPlayerSetBadge(1, 2));
        // The window is destroyed before the next round builds another, so two players do not
        // exist at the same time.
        window_.reset();
    }
}

// The title, the leave dialog and the jump dialogs count the same thing: exercises,
// whatever sets each has.
TEST_F(TrainingSessionPlayerScreenTest, TheTitleAndTheDialogsCountExercisesAlike)
{
    TrainingSheet single;
    single.id = QStringLiteral("single");
    single.title = QStringLiteral("Core");
    SheetBlock core;
    core.phase = QStringLiteral("Riscaldamento");
    // Two sets of ten repetitions with no duration: the sets end by the button and not by the
    // clock, so this test needs no clock at all.
    core.exercises = { exercise(QStringLiteral("Push-up"), 2, std::nullopt, 15, 10) };
    single.blocks = { core };
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        open(single, 0, QString::fromLatin1(language));
        const AppLocalizations& t = AppLocale::textsOf(screen_);
        click("player-start-now");
        // Both sets have to give 1 of 1 in the title and in the leave dialog; only the badge
        // moves, from set 1 of 2 to set 2 of 2.
        for (int set = 1; set <= 2; ++set) {
            EXPECT_TRUE(uitest::showsText(screen_, t.trainPlayerExerciseOf(1, 1)));
            EXPECT_EQ(textOf("player-badge"), t.trainPlayerSetBadge(set, 2));
            click("player-back");
            AlertDialog* dialog = screen_->openDialog();
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(uitest::showsText(dialog, t.trainPlayerLeaveBody(1, 1)));
            if (set == 2)
                EXPECT_FALSE(uitest::shoot(dialog, QStringLiteral("session-leave-one-exercise-%1").arg(language)).isNull());
            // Called through QDialog, where reject() is public. As it is virtual, an override in
            // the dialog's own class would still run. Rejecting means staying in the session.
            static_cast<QDialog*>(dialog)->reject();
            uitest::processEvents();
            // Only the first round moves on, through the rest to the second set. After the second
            // the loop is over, and finishing that set would end the session.
            if (set == 1) {
                click("player-main"); // the set is done
                click("player-rest-skip");
            }
        }
        window_.reset();
    }

    open(twoPhases(), 0, QStringLiteral("en"));
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    click("player-start-now");
    // The digs are the fourth step but the second exercise.
    screen_->jumpToPhase(3);
    // jumpToPhase() takes the zero-based index of the step where the phase begins, not the number
    // of the phase. It moves nothing by itself: it opens a question, and the session jumps once
    // that is confirmed.
    ASSERT_NE(screen_->openDialog(), nullptr);
    EXPECT_TRUE(uitest::showsText(screen_->openDialog(),
        t.trainPlayerJumpForward(TrainingLabels::trainingPhase(t, QStringLiteral("Tecnico")), 2, 2)));
    answer(screen_->openDialog(), t.trainPlayerGo());
    click("player-back");
    EXPECT_TRUE(uitest::showsText(screen_->openDialog(), t.trainPlayerLeaveBody(2, 2)));
    static_cast<QDialog*>(screen_->openDialog())->reject();
    uitest::processEvents();
}

TEST_F(TrainingSessionPlayerScreenTest, TheViewsFollowTheSessionSecondBySecondWithTheirCues)
{
    open(twoPhases());
    EXPECT_EQ(textOf("player-countdown-name"), QStringLiteral("Salto della corda"));
    EXPECT_TRUE(sounds_->played.empty()); // the countdown starts quietly
    // The thirty seconds are passed one at a time, each answered before the next, so the ticks of
    // the last ten fall on separate beats and can be counted.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(second()) << i;
    ASSERT_EQ(screen_->currentView()->objectName(), QStringLiteral("player-exercise"));
    // Ten ticks, then the chosen start sound.
    ASSERT_EQ(sounds_->played.size(), 11u);
    EXPECT_EQ(sounds_->played[0].asset, QStringLiteral("assets/sounds/tick_soft.wav"));
    EXPECT_EQ(sounds_->played[9].asset, QStringLiteral("assets/sounds/tick_strong.wav"));
    EXPECT_EQ(sounds_->played[10].asset, QStringLiteral("assets/sounds/start_bell.wav"));
    // The first phase is not announced; the banner belongs to a change of phase.
    EXPECT_TRUE(screen_->bannerText().isEmpty());

    // Counted in exercises: the three sets of the first are one, with their badge.
    EXPECT_TRUE(uitest::showsText(screen_, QStringLiteral("Esercizio 1/2")));
    EXPECT_EQ(textOf("player-badge"), QStringLiteral("SERIE 1/3"));
    EXPECT_EQ(textOf("player-figure"), QStringLiteral("00:40"));
    EXPECT_EQ(textOf("player-name"), QStringLiteral("Salto della corda"));
    EXPECT_EQ(textOf("player-description"), QStringLiteral("Piedi uniti, polsi morbidi."));
    // Sets are in the badge; repetitions only for a timed step; load and effort.
    EXPECT_EQ(textOf("player-details"), QStringLiteral("2.5 kg \u00B7 RPE 6"));
    EXPECT_EQ(textOf("player-note"), QStringLiteral("Ritmo costante"));
    EXPECT_TRUE(shown("player-howto"));
    EXPECT_FALSE(shown("player-video"));
    // At the first step there is nothing to go back to.
    EXPECT_FALSE(screen_->findChild<QToolButton*>(QStringLiteral("player-previous"))->isEnabled());
    EXPECT_EQ(textOf("player-phase"), QStringLiteral("Riscaldamento"));
    ASSERT_TRUE(second());
    EXPECT_EQ(textOf("player-figure"), QStringLiteral("00:39"));
    click("player-add-time");
    // The button adds 20 seconds: 39 + 20 = 59.
    EXPECT_EQ(textOf("player-figure"), QStringLiteral("00:59"));
    click("player-main");
    EXPECT_EQ(textOf("player-main"), QStringLiteral("RIPRENDI"));
    // Three seconds pass while paused and must not count. Nothing is expected to change, so there
    // is no condition to wait for; a fixed wait gives the beat time to act wrongly if it would.
    clock().advanceSeconds(3);
    QTest::qWait(150); // the beat goes on and is ignored
    EXPECT_EQ(textOf("player-figure"), QStringLiteral("00:59"));
    click("player-main");
    // Exactly 59 seconds have to be left. Had the three paused seconds been taken off after
    // resuming, the rest would have begun early and would show less than its full minute below.
    for (int i = 0; i < 59; ++i)
        ASSERT_TRUE(second()) << i;
    ASSERT_EQ(screen_->currentView()->objectName(), QStringLiteral("player-rest"));
    EXPECT_EQ(sounds_->played.back().asset, QStringLiteral("assets/sounds/rest.wav"));
    EXPECT_EQ(textOf("player-rest-time"), QStringLiteral("01:00"));
    // After set 1 of 3 the same exercise comes next, so the set is named. Further down the line
    // for the digs has no such ending, because they have no sets.
    EXPECT_EQ(textOf("player-rest-next"), QStringLiteral("Prossimo:  Salto della corda  \u00B7  serie 2/3"));
    click("player-rest-add");
    // 60 + 20 = 80 seconds, shown as 01:20.
    EXPECT_EQ(textOf("player-rest-time"), QStringLiteral("01:20"));
    // Returns from the rest to the exercise just done, so the title still says 1 of 2.
    click("player-rest-repeat");
    EXPECT_TRUE(uitest::showsText(screen_, QStringLiteral("Esercizio 1/2")));
    click("player-next"); // the other two sets too
    EXPECT_EQ(textOf("player-rest-next"), QStringLiteral("Prossimo:  Bagher a muro"));
    click("player-rest-skip");

    // The step of repetitions: announced, and waiting for its button.
    EXPECT_TRUE(uitest::showsText(screen_, QStringLiteral("Esercizio 2/2")));
    EXPECT_EQ(screen_->bannerText(), QStringLiteral("TECNICO"));
    EXPECT_EQ(textOf("player-figure"), QStringLiteral("\u00D712"));
    EXPECT_EQ(textOf("player-main"), QStringLiteral("FATTO"));
    // Nothing to lengthen, no sets to count and no load or effort to list, so all three have to be
    // hidden and not merely empty.
    EXPECT_FALSE(shown("player-add-time"));
    EXPECT_FALSE(shown("player-badge"));
    EXPECT_FALSE(shown("player-details"));
    // The phase menu offers both runs, the current one marked.
    auto* phase = screen_->findChild<QToolButton*>(QStringLiteral("player-phase"));
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(phase->text(), QStringLiteral("Tecnico"));
    ASSERT_NE(phase->menu(), nullptr);
    // One entry for each run of the same phase, in the order of the session. The digs are running,
    // so the second is the bold one.
    ASSERT_EQ(phase->menu()->actions().size(), 2);
    EXPECT_TRUE(phase->menu()->actions()[1]->font().bold());
    EXPECT_FALSE(phase->menu()->actions()[0]->font().bold());
    // The banner goes three seconds after it appeared. second() cannot be used for this, since a
    // step of repetitions does not count down.
    clock().advanceSeconds(3);
    ASSERT_TRUE(uitest::waitUntil([&] { return screen_->bannerText().isEmpty(); }));
    click("player-main");
    EXPECT_EQ(screen_->currentView()->objectName(), QStringLiteral("player-done"));
    EXPECT_EQ(textOf("player-done-text"), QStringLiteral("Allenamento completato!"));
    EXPECT_EQ(textOf("player-close"), QStringLiteral("CHIUDI"));
    EXPECT_EQ(sounds_->played.back().asset, QStringLiteral("assets/sounds/done_fanfare.wav"));
    click("player-close");
    // Leaving may take some turns of the event loop, so the depth is waited for. After this the
    // player must not be touched.
    ASSERT_TRUE(uitest::waitUntil([&] { return navigator_->depth() == 0; }));
}

// Checks that a dialog stops the session while it is open and that closing it restores the state
// found, running or paused, instead of simply resuming.
TEST_F(TrainingSessionPlayerScreenTest, TheDialogsHoldTheTimeAndPutBackThePauseTheyFound)
{
    open(twoPhases());
    // A back request during the countdown asks first.
    EXPECT_TRUE(navigator_->handleBack());
    // handleBack() gave true because the request was dealt with, not because the page left: the
    // player used it to open this question.
    AlertDialog* dialog = screen_->openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(uitest::showsText(dialog, QStringLiteral("Sei all'esercizio 1 di 2.")));
    EXPECT_TRUE(screen_->engine().paused());
    static_cast<QDialog*>(dialog)->reject();
    uitest::processEvents();
    // The countdown was running when the question came, so it has to run again afterwards.
    EXPECT_FALSE(screen_->engine().paused());

    click("player-start-now");
    click("player-main"); // paused by hand
    click("player-back");
    answer(screen_->openDialog(), QStringLiteral("CONTINUA"));
    // The session was already paused before the dialog opened. Resuming here would start the clock
    // behind the user's back.
    EXPECT_TRUE(screen_->engine().paused());

    // A jump asked and refused keeps the pause; confirmed, it starts unpaused.
    screen_->jumpToPhase(3);
    ASSERT_NE(screen_->openDialog(), nullptr);
    EXPECT_TRUE(uitest::showsText(screen_->openDialog(), QStringLiteral("Vai a \"Tecnico\"?")));
    answer(screen_->openDialog(), QStringLiteral("ANNULLA"));
    EXPECT_TRUE(screen_->engine().paused());
    EXPECT_EQ(screen_->engine().index(), 0);
    click("player-main"); // running again
    screen_->jumpToPhase(3);
    // The session was running a moment ago, so this pause comes from the dialog alone.
    EXPECT_TRUE(screen_->engine().paused());
    answer(screen_->openDialog(), QStringLiteral("VAI"));
    EXPECT_EQ(screen_->engine().index(), 3);
    EXPECT_FALSE(screen_->engine().paused());
    // A jump names its phase in the question, so the banner does not announce it again, unlike the
    // change of phase after a rest.
    EXPECT_TRUE(screen_->bannerText().isEmpty());
    screen_->jumpToPhase(0);
    // Going back is worded differently from going forward, and the target is again counted in
    // exercises.
    EXPECT_TRUE(uitest::showsText(screen_->openDialog(), QStringLiteral("Tornerai all'inizio della fase \"Riscaldamento\" (esercizio 1 di 2).")));
    static_cast<QDialog*>(screen_->openDialog())->reject();
    uitest::processEvents();

    // Finish shows the closing view without a cue; exit leaves.
    sounds_->played.clear();
    click("player-back");
    answer(screen_->openDialog(), QStringLiteral("TERMINA"));
    EXPECT_EQ(screen_->currentView()->objectName(), QStringLiteral("player-done"));
    EXPECT_TRUE(sounds_->played.empty());
    // On the closing view nothing is left to lose, so back leaves at once, without a question.
    EXPECT_TRUE(navigator_->handleBack());
    EXPECT_EQ(navigator_->depth(), 0);

    open(twoPhases());
    click("player-start-now");
    click("player-next");
    // The rest view has a back button of its own, which has to lead to the same dialog.
    click("player-rest-back");
    answer(screen_->openDialog(), QStringLiteral("ESCI"));
    ASSERT_TRUE(uitest::waitUntil([&] { return navigator_->depth() == 0; }));
}

TEST_F(TrainingSessionPlayerScreenTest, TheKeyboardRunsTheSessionWithoutTouchingTheScreen)
{
    open(twoPhases());
    // The player itself holds the focus, not one of its buttons, so the keys are tried on the
    // page's own handling.
    screen_->setFocus();
    // The right arrow always means onward, but its effect depends on the phase: it starts the
    // countdown's exercise early, takes an exercise to its rest, and ends a rest.
    QTest::keyClick(screen_, Qt::Key_Right); // the early start
    EXPECT_EQ(screen_->engine().phase(), SessionEngine::Phase::exercise);
    QTest::keyClick(screen_, Qt::Key_Space);
    EXPECT_TRUE(screen_->engine().paused());
    QTest::keyClick(screen_, Qt::Key_Space);
    EXPECT_FALSE(screen_->engine().paused());
    QTest::keyClick(screen_, Qt::Key_Right);
    EXPECT_EQ(screen_->engine().phase(), SessionEngine::Phase::rest);
    QTest::keyClick(screen_, Qt::Key_Left); // the exercise again
    EXPECT_EQ(screen_->engine().phase(), SessionEngine::Phase::exercise);
    QTest::keyClick(screen_, Qt::Key_Right);
    QTest::keyClick(screen_, Qt::Key_Right); // out of the rest
    // The two presses went from the first set to the rest and then to index 3. The other two
    // skipping sets were passed over, as with the button on the screen.
    EXPECT_EQ(screen_->engine().index(), 3);
    // Confirms the repetitions. As this is the last step, the session is done.
    QTest::keyClick(screen_, Qt::Key_Return);
    EXPECT_EQ(screen_->engine().phase(), SessionEngine::Phase::done);
}

TEST_F(TrainingSessionPlayerScreenTest, CatalogPhotosCycleEveryEightSecondsAndTheViewerHoldsThem)
{
    ExerciseCatalogItem item;
    item.id = QStringLiteral("c1");
    item.name = QStringLiteral("Salto della corda");
    // The middle entry cannot be decoded and has to be left out without stopping the others, which
    // is why two images are expected from three entries.
    item.imagesB64 = { jpegBase64(Qt::red), QStringLiteral("not base64!"), jpegBase64(Qt::green) };
    ASSERT_EQ(TrainingSheetService::addOrUpdateCatalogItem(item), WriteResult::saved);
    TrainingSheet sheet = twoPhases();
    // No catalog link is set, so the photos are found by name. The spaces around it and the
    // different capitals must not prevent the match.
    sheet.blocks[0].exercises[0].name = QStringLiteral("  SALTO della Corda ");
    open(sheet);
    // The catalog arrives after the page is shown. Waiting here ensures that the lookup for the
    // first exercise has its data.
    ASSERT_TRUE(uitest::waitUntil([&] { return screen_->catalogLoaded(); }));
    click("player-start-now");
    SessionPlayerPhotoArea* photos = screen_->photoArea();
    // Decoding also ends later, so both conditions are needed: not busy could be true before the
    // work has begun.
    ASSERT_TRUE(uitest::waitUntil([&] { return !photos->isDecoding() && photos->images().size() == 2; }));
    EXPECT_TRUE(photos->autoButton()->isVisible());
    EXPECT_TRUE(photos->zoomButton()->isVisible());
    EXPECT_FALSE(uitest::shoot(screen_, QStringLiteral("session-photos-1024x700")).isNull());

    auto waitForPhoto = [&](int index) { return uitest::waitUntil([&] { return photos->index() == index; }); };
    clock().advanceSeconds(8);
    ASSERT_TRUE(waitForPhoto(1));
    // Four seconds into the second photo's period the arrow wraps round from index 1 to 0. Six
    // more seconds make ten since the last automatic move, yet the photo stays, because the click
    // began a new period; two more complete its eight.
    clock().advanceSeconds(4);
    photos->nextButton()->click(); // at once; the next automatic move a full period later
    EXPECT_EQ(photos->index(), 0);
    clock().advanceSeconds(6);
    QTest::qWait(120);
    EXPECT_EQ(photos->index(), 0);
    clock().advanceSeconds(2);
    ASSERT_TRUE(waitForPhoto(1));
    // Held, it stays put; the arrows still move it.
    photos->autoButton()->click();
    EXPECT_FALSE(photos->timerActive());
    clock().advanceSeconds(8);
    // Nothing may move while the carousel is held, so real time is allowed to pass before the
    // index is checked.
    QTest::qWait(120);
    EXPECT_EQ(photos->index(), 1);
    photos->previousButton()->click();
    EXPECT_EQ(photos->index(), 0);
    // Lets the carousel run again, so that the stop checked below can come only from the viewer.
    photos->autoButton()->click();

    // The viewer opens on the photo asked for and holds the carousel while it is open.
    screen_->openViewer(1);
    ASSERT_NE(screen_->viewer(), nullptr);
    EXPECT_EQ(navigator_->top(), screen_->viewer());
    // openViewer() counts from 0 and the counter from 1, so index 1 of two photos reads 2/2.
    EXPECT_EQ(screen_->viewer()->counter()->text(), QStringLiteral("2/2"));
    EXPECT_FALSE(photos->timerActive());
    // zoomBy() takes a factor. Far too large and far too small ones have to stop at the limits
    // instead of passing them.
    screen_->viewer()->zoomBy(100);
    EXPECT_DOUBLE_EQ(screen_->viewer()->zoom(), SessionPlayerPhotoViewer::kMaxScale);
    screen_->viewer()->zoomBy(0.01);
    EXPECT_DOUBLE_EQ(screen_->viewer()->zoom(), SessionPlayerPhotoViewer::kMinScale);
    EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("session-photo-viewer-1024x700")).isNull());
    // The viewer's close button brings the advance back.
    screen_->viewer()->closeButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return navigator_->top() == screen_ && photos->timerActive(); }));
    // The end of the step closes the viewer by itself; the rest shows.
    screen_->openViewer(0);
    ASSERT_NE(screen_->viewer(), nullptr);
    // The viewer does not pause the session. The clock has moved 8 + 4 + 6 + 2 + 8 = 28 seconds so
    // far, less than the set's 40, so the exercise is still running here. The bound of 60 keeps
    // the loop finite if the phase never changes.
    for (int i = 0; i < 60 && screen_->engine().phase() == SessionEngine::Phase::exercise; ++i)
        ASSERT_TRUE(second());
    EXPECT_EQ(screen_->engine().phase(), SessionEngine::Phase::rest);
    ASSERT_TRUE(uitest::waitUntil([&] { return navigator_->top() == screen_; }));
    EXPECT_EQ(screen_->currentView()->objectName(), QStringLiteral("player-rest"));
    // The rest has no carousel on show, so its timer must not stay active behind the view.
    EXPECT_FALSE(photos->timerActive());
}

TEST_F(TrainingSessionPlayerScreenTest, OnePhotoStandsStillAndNoMatchShowsThePlaceholder)
{
    ExerciseCatalogItem one;
    one.id = QStringLiteral("c-one");
    // Matches no exercise of the sheet, so the photo can be found through the link alone.
    one.name = QStringLiteral("Another name");
    one.imagesB64 = { jpegBase64(Qt::darkCyan) };
    ASSERT_EQ(TrainingSheetService::addOrUpdateCatalogItem(one), WriteResult::saved);
    TrainingSheet sheet = twoPhases();
    sheet.blocks[0].exercises[0].catalogId = QStringLiteral("c-one"); // the link wins over the name
    open(sheet);
    ASSERT_TRUE(uitest::waitUntil([&] { return screen_->catalogLoaded(); }));
    click("player-start-now");
    SessionPlayerPhotoArea* photos = screen_->photoArea();
    ASSERT_TRUE(uitest::waitUntil([&] { return !photos->isDecoding() && photos->images().size() == 1; }));
    // One photo can still be enlarged, but there is nothing to move to: no arrows, no automatic
    // advance and no timer.
    EXPECT_TRUE(photos->zoomButton()->isVisible());
    EXPECT_FALSE(photos->nextButton()->isVisible());
    EXPECT_FALSE(photos->autoButton()->isVisible());
    EXPECT_FALSE(photos->timerActive());
    click("player-next");
    click("player-rest-skip"); // the digs have no photo
    ASSERT_TRUE(uitest::waitUntil([&] { return photos->images().isEmpty(); }));
    EXPECT_FALSE(photos->zoomButton()->isVisible());
    // With no photo to show, the request is ignored and no viewer is created, not even an empty
    // one.
    screen_->openViewer(0);
    EXPECT_EQ(screen_->viewer(), nullptr);
}

TEST_F(TrainingSessionPlayerScreenTest, TheHowToSheetShowsEveryParagraphAndTheMuscles)
{
    open(twoPhases());
    click("player-start-now");
    click("player-howto");
    BottomSheet* sheet = screen_->howToSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(uitest::waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_TRUE(uitest::showsText(sheet, QStringLiteral("Salto della corda")));
    // The text is split at its blank line, so both paragraphs are here, though the exercise view
    // shows just the first.
    EXPECT_TRUE(uitest::showsText(sheet, QStringLiteral("Piedi uniti, polsi morbidi.")));
    EXPECT_TRUE(uitest::showsText(sheet, QStringLiteral("Atterra sugli avampiedi.")));
    auto* chips = sheet->findChild<MuscleChips*>();
    ASSERT_NE(chips, nullptr);
    // Here the chips are in their full form. The skipping names one primary muscle, which makes
    // one chip.
    EXPECT_FALSE(chips->isCompact());
    EXPECT_EQ(chips->chips().size(), 1);
    EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("session-howto-1024x700")).isNull());
    sheet->reject();
}

// The how-to sheet keeps the name, the muscles and the paragraphs together at its top
// at their natural spacing, however tall it is dragged, in each language.
TEST_F(TrainingSessionPlayerScreenTest, TheHowToSheetKeepsItsContentTogetherHoweverTallItIsDragged)
{
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        open(twoPhases(), 0, language);
        click("player-start-now");
        click("player-howto");
        BottomSheet* sheet = screen_->howToSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(uitest::waitUntil([&] { return sheet->isVisible(); }));
        uitest::processEvents();
        QWidget* name = sheet->findChild<QLabel*>(QStringLiteral("player-howto-name"));
        QWidget* chips = sheet->findChild<MuscleChips*>();
        const QList<QLabel*> paragraphs = sheet->findChildren<QLabel*>(QStringLiteral("player-howto-paragraph"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(chips, nullptr);
        ASSERT_EQ(paragraphs.size(), 2);
        // In their order from top to bottom, since gapAfter() measures from each part to the one
        // after it.
        const QList<QWidget*> parts { name, chips, paragraphs[0], paragraphs[1] };
        auto tops = [&] {
            QList<int> out;
            for (QWidget* part : parts)
                out << part->y();
            return out;
        };
        // The column's spacing, and the paragraphs' own 6 before each: no more.
        const int spacing = sheet->column()->spacing();
        // QRect::bottom() is the last row inside the rectangle, so one more has to be taken off. A
        // part at y 0 with a height of 20 ends at row 19; if the next starts at 28, the gap is 28
        // - 19 - 1 = 8.
        auto gapAfter = [&](int i) { return parts[i + 1]->y() - parts[i]->geometry().bottom() - 1; };
        EXPECT_EQ(gapAfter(0), spacing);
        // An upper bound instead of an exact value: spare height shared out among the parts would
        // push the gap beyond it.
        EXPECT_LE(gapAfter(1), 2 * spacing + 6);
        EXPECT_EQ(gapAfter(2), gapAfter(1));
        const QList<int> before = tops();

        // Taken by its top strip and pulled up by 150 pixels: taller, the content where it was.
        const qreal share = sheet->heightShare();
        QWidget* panel = sheet->panel();
        const QPoint grip = panel->mapTo(sheet, QPoint(panel->width() / 2, 5));
        uitest::drag(panel, grip, grip - QPoint(0, 150));
        // 150 of the window's 700 pixels is about 0.21 of its height, so a growth of more than 0.1
        // shows that the drag took hold without depending on the exact pixel.
        ASSERT_TRUE(uitest::waitUntil([&] { return sheet->heightShare() > share + 0.1; }));
        uitest::processEvents();
        // The added height has to end up below the content. If the layout spread it out, at least
        // one of these positions would have moved.
        EXPECT_EQ(tops(), before);
        EXPECT_FALSE(uitest::shoot(sheet, QStringLiteral("session-howto-dragged-") + language).isNull());
        sheet->reject();
        window_.reset();
        uitest::processEvents();
    }
}

// What the exercise forms accept opens: http and https links, in any letter case.
TEST_F(TrainingSessionPlayerScreenTest, OnlyAWebLinkOpensAndAnyOtherGivesTheNotice)
{
    auto launcher = std::make_unique<RecordingUrlLauncher>();
    // The launcher is about to be handed over, so its address is kept for reading what was opened.
    // It stays valid through the test, since the instance is replaced only in TearDown.
    RecordingUrlLauncher* opened = launcher.get();
    UrlLauncher::setInstance(std::move(launcher));
    struct Case {
        const char* link;
        bool opens;
    };
    // The scheme decides, whatever its capitals. The last case has an accepted scheme but a space
    // before the host, so the scheme alone is not enough.
    const QList<Case> cases {
        { "https://video.example.org/watch?v=1", true },
        { "http://video.example.org/watch?v=1", true },
        { "HTTP://video.example.org/clip", true },
        { "file:///etc/passwd", false },
        { "ftp://video.example.org/clip.mp4", false },
        { "smb://server/share/clip.mp4", false },
        { "javascript:alert(1)", false },
        { "https:// spaced.example.org", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        TrainingSheet sheet = twoPhases();
        sheet.blocks[0].exercises[0].videoUrl = QString::fromLatin1(c.link);
        open(sheet);
        click("player-start-now");
        // The recorder is shared by all the cases, so what an earlier link left in it has to go
        // before the click.
        opened->opened.clear();
        host_->clear();
        click("player-video");
        EXPECT_EQ(opened->opened.size(), c.opens ? 1u : 0u);
        // current() may be null when no notice is up, so it is checked first. The text is compared
        // as well, so that another notice does not count as this one.
        const bool notice = host_->current() && host_->current()->text() == AppLocale::textsOf(screen_).trainVideoOpenFailed();
        // Together with the count above: a link either opens or gives the notice, never both and
        // never neither.
        EXPECT_EQ(notice, !c.opens);
        // The workout goes on.
        EXPECT_EQ(screen_->engine().phase(), SessionEngine::Phase::exercise);
    }
}

TEST_F(TrainingSessionPlayerScreenTest, AnEmptySheetOpensOnTheClosingViewAndBackLeaves)
{
    // No blocks at all, so there is no first step to count down to, and the closing view appears
    // with its own text instead of the words for a completed workout.
    TrainingSheet empty;
    empty.id = QStringLiteral("e");
    open(empty, 0, QStringLiteral("en"));
    EXPECT_EQ(screen_->currentView()->objectName(), QStringLiteral("player-done"));
    EXPECT_EQ(textOf("player-done-text"), QStringLiteral("No exercises in the sheet"));
    // Nothing was trained, so neither the start sound nor the closing fanfare may be heard.
    EXPECT_TRUE(sounds_->played.empty());
    EXPECT_TRUE(sounds_->events.empty());
    EXPECT_TRUE(navigator_->handleBack());
    ASSERT_TRUE(uitest::waitUntil([&] { return navigator_->depth() == 0; }));
}

} // namespace
