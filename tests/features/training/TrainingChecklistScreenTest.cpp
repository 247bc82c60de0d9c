/*
 * Checks the training checklist both on its own in a small window and inside the running
 * application, reached through the sheets area. Ticks are saved under the sheet id s1 together
 * with the exercise names, so tests prepare progress through the service, open the screen and
 * compare what it shows with what is stored. Stored ticks arrive only when events are handled
 * after opening, which is why one test can tap before they do. The player is replaced by a plain
 * label that records its start index. The last test leaves the checklist and exports the same
 * sheet from the editor as PDF and picture.
 */
#include "features/training/TrainingChecklistScreen.h"

#include "app/MainAppFlow.h"
#include "app/VolleyKelmApp.h"
#include "features/training/TrainingSheetEditorScreen.h"
#include "features/training/TrainingSheetsScreen.h"
#include "logic/training/TrainingSheetContent.h"
#include "platform/FileDialogs.h"
#include "widgets/StatsImagePreview.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/ChecklistProgressService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Two blocks of 3 and 2 exercises: flat indices 0 to 4.
TrainingSheet sheet(const QString& title = QStringLiteral("Ricezione"))
{
    // In flat order: 0 Corsa, 1 Skip, 2 Mobilità, 3 Bagher a coppie, 4 Palleggio. The tests below
    // use these indices directly, so adding or moving an exercise changes their expected counts
    // and resume points.
    TrainingSheet s;
    s.id = QStringLiteral("s1");
    s.title = title;
    SheetExercise run { QStringLiteral("Corsa") };
    run.durationSec = 300;
    run.note = QStringLiteral("Ritmo blando");
    SheetBlock warm { QStringLiteral("Riscaldamento"),
        { run, { QStringLiteral("Skip") }, { QStringLiteral("Mobilità") } } };
    SheetExercise pass { QStringLiteral("Bagher a coppie") };
    pass.sets = 3;
    pass.reps = 20;
    // Long enough to need wrapping, which gives the clipped-text check in the language test
    // something to catch.
    pass.description = QStringLiteral("A coppie, a tre metri, palla alta e precisa sul compagno, senza mai far cadere la "
                                      "palla: chi sbaglia ricomincia il conto da capo e cambia di posto");
    // This block has no title, so the screen is also exercised with an unnamed block after a named
    // one.
    SheetBlock plain { std::nullopt, { pass, { QStringLiteral("Palleggio") } } };
    s.blocks = { warm, plain };
    return s;
}

// Holds either a bare window made by open() or a whole application, depending on the test. The
// other widget pointers do not own anything and are valid only as long as the window they came
// from.
class TrainingChecklistScreenTest : public VkTest {
protected:
    // Both possible windows are destroyed and their remaining events handled before the base class
    // takes the environment down. Resetting the one a test did not use does nothing.
    void TearDown() override
    {
        window_.reset();
        app_.reset();
        uitest::processEvents();
        VkTest::TearDown();
    }

    // Opens the checklist over a root page; the player is a page that only says
    // where it was asked to start.
    TrainingChecklistScreen* open(const TrainingSheet& s, bool withPlayer = true, bool waitForRestore = true)
    {
        // Assigning a new window deletes the previous one with its host, navigator and screen.
        // Pointers from an earlier open() are dead from here on.
        window_ = std::make_unique<QWidget>();
        window_->resize(760, 900);
        AppLocale::setContextLanguage(window_.get(), QStringLiteral("it"));
        host_ = NoticeHost::install(window_.get());
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator_ = new PageNavigator(window_.get());
        column->addWidget(navigator_);
        navigator_->setRoot(new QLabel(QStringLiteral("root")));
        // Left empty when withPlayer is false, which is how the screen learns that there is no
        // player to offer.
        TrainingChecklistScreen::PlayerPage player;
        if (withPlayer)
            player = [this](const TrainingSheet& played, int start) -> QWidget* {
                // Each start is appended, so the list proves both where the player began and how
                // often it was opened.
                starts_ << start;
                EXPECT_EQ(played.id, QStringLiteral("s1"));
                return new QLabel(QStringLiteral("player"));
            };
        screen_ = new TrainingChecklistScreen(s, player);
        navigator_->push(screen_);
        window_->show();
        // Without this step the function returns while the restore is still pending, which lets a
        // test act before the stored ticks arrive.
        if (waitForRestore)
            uitest::processEvents();
        return screen_;
    }

    // Gives an empty string when no notice is up, so silence can be compared like any other text.
    QString notice() const { return host_->current() ? host_->current()->text() : QString(); }

    // Finds a visible top-level widget by object name. Null means that it is closed, or that the
    // name belongs to a widget of another type, so waiting for null is how the tests wait for a
    // dialog to go away.
    template <typename T> T* dialog(const QString& name) const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible())
                return qobject_cast<T*>(top);
        return nullptr;
    }

    // ASSERT needs a function returning void and leaves only this function, so after a missing
    // button the calling test still continues to its own checks.
    void click(const QString& name, QWidget* within)
    {
        auto* button = within->findChild<QWidget*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        uitest::processEvents();
    }

    // Loads with the names of a fresh standard sheet, the same names the tests save with. An empty
    // optional means that nothing is stored, which differs from a stored set without ticks.
    std::optional<QSet<int>> stored() const
    {
        return ChecklistProgressService::load(QStringLiteral("s1"), TrainingChecklistState(sheet()).names());
    }

    std::unique_ptr<QWidget> window_;
    std::unique_ptr<VolleyKelmApp> app_;
    NoticeHost* host_ = nullptr;
    PageNavigator* navigator_ = nullptr;
    TrainingChecklistScreen* screen_ = nullptr;
    QList<int> starts_;
};

} // namespace

TEST_F(TrainingChecklistScreenTest, TheSheetsAreaOpensTheChecklistInEachLanguage)
{
    // The application test needs stored teams and sheets, so the database is opened here and
    // closed at the end, after the last application window is gone.
    ASSERT_TRUE(DatabaseManager::init());
    const auto team = TeamsService::create(QStringLiteral("Falchi"));
    ASSERT_TRUE(team.has_value());
    TrainingSheet s = sheet();
    // The sheet is tied to the team just created, so that it belongs to a team the application
    // knows.
    s.teamId = team->id;
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(s), WriteResult::saved);
    for (const char* language : { "de", "ja", "en" }) {
        SCOPED_TRACE(language);
        // The language is chosen before the application is built, and the application is built
        // anew in each round, so no text from the previous language can remain.
        AppLocale::select(QString::fromLatin1(language));
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("training"), {}));
        auto* sheets = qobject_cast<TrainingSheetsScreen*>(app_->navigator()->top());
        ASSERT_NE(sheets, nullptr);
        sheets->startWorkout(QStringLiteral("s1"));
        // The choice is looked up below all top-level windows by object name, and the first match
        // is kept.
        ChoiceSheet* choice = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = top->findChild<ChoiceSheet*>(QStringLiteral("sheets-start-choice")); found && !choice)
                choice = found;
        ASSERT_NE(choice, nullptr);
        // The checklist is the last entry of the choice. Counting from the end keeps this right if
        // entries are added before it.
        choice->choose(choice->entryCount() - 1);
        uitest::processEvents();
        auto* checklist = qobject_cast<TrainingChecklistScreen*>(app_->navigator()->top());
        ASSERT_NE(checklist, nullptr);
        const AppLocalizations& t = AppLocale::textsOf(checklist);
        EXPECT_EQ(t.localeName(), QString::fromLatin1(language));
        EXPECT_TRUE(uitest::showsText(checklist, QStringLiteral("Ricezione")));
        EXPECT_TRUE(uitest::showsText(checklist, QStringLiteral("0/5")));
        // One tick is made through the row and one through the box, and both must count: 0/5
        // becomes 2/5.
        QTest::mouseClick(checklist->row(1), Qt::LeftButton);
        QTest::mouseClick(checklist->tickBox(4), Qt::LeftButton);
        uitest::processEvents();
        EXPECT_EQ(checklist->counter()->text(), QStringLiteral("2/5"));
        EXPECT_TRUE(uitest::clippedTexts(checklist).isEmpty()) << uitest::clippedTexts(checklist).join("\n").toStdString();
        uitest::shoot(app_.get(), QStringLiteral("training-checklist-%1-1024x700").arg(language));
        if (QString::fromLatin1(language) == QLatin1String("ja")) {
            app_->resize(1600, 1000);
            uitest::processEvents();
            uitest::shoot(app_.get(), QStringLiteral("training-checklist-ja-1600x1000"));
        }
        // Progress is stored under the sheet id, which is the same in all three rounds. Without
        // this reset the next language would open at 2/5 and fail its 0/5 check.
        checklist->resetChecks();
        checklist->findChild<QToolButton*>(QStringLiteral("checklist-back"))->click();
        uitest::processEvents();
        // Going back must reveal the very page the workout was started from, not a new one.
        EXPECT_EQ(qobject_cast<TrainingSheetsScreen*>(app_->navigator()->top()), sheets);
        app_.reset();
        uitest::processEvents();
    }
    DatabaseManager::close();
}

TEST_F(TrainingChecklistScreenTest, StoredTicksComeBackWithANoticeWhoseActionResetsAtOnce)
{
    // Ticks the first exercise of each block. The names are saved with the indices and have to
    // match those of the sheet that is opened.
    ASSERT_EQ(ChecklistProgressService::save(QStringLiteral("s1"), TrainingChecklistState(sheet()).names(), { 0, 3 }),
        WriteResult::saved);
    TrainingChecklistScreen* screen = open(sheet());
    EXPECT_TRUE(screen->tickBox(0)->isChecked());
    EXPECT_TRUE(screen->tickBox(3)->isChecked());
    EXPECT_FALSE(screen->tickBox(1)->isChecked());
    EXPECT_EQ(screen->counter()->text(), QStringLiteral("2/5"));
    // Two of five exercises, so 2 / 5 = 0.4.
    EXPECT_DOUBLE_EQ(screen->progress(), 0.4);
    // isVisibleTo asks whether the button would show if the screen did, so the result does not
    // depend on the state of the windows above it.
    EXPECT_TRUE(screen->restartButton()->isVisibleTo(screen));
    EXPECT_EQ(notice(), QStringLiteral("Ripresa da dove avevi lasciato: 2 esercizi già spuntati"));
    uitest::shoot(window_.get(), QStringLiteral("training-checklist-restored-it"));

    QPushButton* action = host_->current()->findChild<QPushButton*>();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("RICOMINCIA"));
    action->click();
    uitest::processEvents();
    EXPECT_EQ(screen->state().doneCount(), 0);
    EXPECT_FALSE(screen->tickBox(0)->isChecked());
    EXPECT_FALSE(screen->restartButton()->isVisibleTo(screen));
    // The reset removes the stored progress altogether and does not save an empty set.
    EXPECT_FALSE(stored().has_value());
    EXPECT_EQ(dialog<AlertDialog>(QStringLiteral("checklist-reset-dialog")), nullptr); // no question asked
}

TEST_F(TrainingChecklistScreenTest, ATapBeforeTheStoredTicksArriveKeepsThemAll)
{
    ASSERT_EQ(ChecklistProgressService::save(QStringLiteral("s1"), TrainingChecklistState(sheet()).names(), { 0, 3 }),
        WriteResult::saved);
    TrainingChecklistScreen* screen = open(sheet(), true, false);
    screen->toggle(1, true); // before the restore has run
    uitest::processEvents();
    // The tap on 1 and the stored 0 and 3 are merged into 0, 1 and 3. If the late restore replaced
    // the ticks, the tap would be lost; if the tap's save won, the stored two would be. The notice
    // counts the merged three.
    EXPECT_EQ(screen->state().checkedSet(), (QSet<int> { 0, 1, 3 }));
    EXPECT_EQ(stored(), (QSet<int> { 0, 1, 3 }));
    EXPECT_EQ(notice(), QStringLiteral("Ripresa da dove avevi lasciato: 3 esercizi già spuntati"));
}

TEST_F(TrainingChecklistScreenTest, TickingEverythingShowsTheCompletionAndThePlayerStartsAtTheFirst)
{
    TrainingChecklistScreen* screen = open(sheet());
    EXPECT_EQ(notice(), QString()); // nothing stored, nothing said
    EXPECT_FALSE(screen->completionBox()->isVisibleTo(screen));
    // Even indices are ticked through the box and odd ones through the row, so both ways lead to
    // completion. The cast gives the two branches of the conditional a common type.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(i % 2 ? static_cast<QWidget*>(screen->row(i)) : screen->tickBox(i), Qt::LeftButton);
    uitest::processEvents();
    EXPECT_EQ(screen->counter()->text(), QStringLiteral("5/5"));
    EXPECT_DOUBLE_EQ(screen->progress(), 1.0);
    EXPECT_TRUE(screen->completionBox()->isVisibleTo(screen));
    EXPECT_TRUE(uitest::showsText(screen, QStringLiteral("Allenamento completato! 🎉")));
    EXPECT_EQ(stored(), (QSet<int> { 0, 1, 2, 3, 4 }));
    uitest::shoot(window_.get(), QStringLiteral("training-checklist-complete-it"));

    // A tap on a ticked row unticks it.
    QTest::mouseClick(screen->row(2), Qt::LeftButton);
    EXPECT_EQ(stored(), (QSet<int> { 0, 1, 3, 4 }));
    // Ticked again so that all five are done when the player is opened next.
    QTest::mouseClick(screen->row(2), Qt::LeftButton);

    // Null means that no question was asked: with everything ticked there is no place to resume,
    // so the player opens directly at index 0.
    EXPECT_EQ(screen->openPlayer(), nullptr);
    uitest::processEvents();
    EXPECT_EQ(starts_, (QList<int> { 0 }));
    EXPECT_EQ(qobject_cast<QLabel*>(navigator_->top())->text(), QStringLiteral("player"));
}

TEST_F(TrainingChecklistScreenTest, ThePlayerButtonAsksWhereToResume)
{
    // Each answer is paired with the index the player must start at; nullopt means that it must
    // not open. With 0 and 3 ticked, resuming gives 4, the exercise after the furthest tick, and
    // not 1, the first one left unticked.
    const struct {
        const char* choice;
        std::optional<int> start;
    } cases[] = {
        { "checklist-resume-cancel", std::nullopt },
        { "checklist-choice-resume", 4 },
        { "checklist-choice-start", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        // The fixture lives through all three rounds, so starts recorded in the round before are
        // dropped first.
        starts_.clear();
        ASSERT_EQ(ChecklistProgressService::save(QStringLiteral("s1"), TrainingChecklistState(sheet()).names(), { 0, 3 }),
            WriteResult::saved);
        TrainingChecklistScreen* screen = open(sheet());
        ASSERT_NE(screen->playerButton(), nullptr);
        screen->playerButton()->click();
        uitest::processEvents();
        auto* question = dialog<AlertDialog>(QStringLiteral("checklist-resume-dialog"));
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(uitest::showsText(question, QStringLiteral("Da dove ripartire?")));
        EXPECT_TRUE(uitest::showsText(question, QStringLiteral("Hai spuntato 2 esercizi su 5.")));
        EXPECT_TRUE(uitest::showsText(question, QStringLiteral("Riprendi da qui")));
        EXPECT_TRUE(uitest::showsText(question, QStringLiteral("Palleggio"))); // the exercise at index 4
        EXPECT_TRUE(uitest::showsText(question, QStringLiteral("Dall'inizio")));
        EXPECT_TRUE(uitest::showsText(question, QStringLiteral("Corsa")));
        EXPECT_TRUE(uitest::showsText(question, QStringLiteral("ANNULLA")));
        if (QString::fromLatin1(c.choice) == QLatin1String("checklist-choice-resume"))
            uitest::shoot(question, QStringLiteral("training-checklist-resume-it"));
        click(QString::fromLatin1(c.choice), question);
        // The dialog may close after the click has returned. Checking the navigator before it is
        // gone could look at the page too early.
        ASSERT_TRUE(uitest::waitUntil([&] { return !dialog<AlertDialog>(QStringLiteral("checklist-resume-dialog")); }));
        uitest::processEvents();
        if (c.start) {
            EXPECT_EQ(starts_, (QList<int> { *c.start }));
            EXPECT_NE(navigator_->top(), screen);
        } else {
            EXPECT_TRUE(starts_.isEmpty());
            EXPECT_EQ(navigator_->top(), screen);
        }
        // The player changes no tick.
        EXPECT_EQ(stored(), (QSet<int> { 0, 3 }));
        // Closes this round's screen before the next round saves its ticks, so the old screen
        // cannot react to or write over them.
        window_.reset();
        uitest::processEvents();
    }
}

TEST_F(TrainingChecklistScreenTest, TheRestartButtonClearsOnlyAfterYes)
{
    TrainingChecklistScreen* screen = open(sheet());
    EXPECT_FALSE(screen->restartButton()->isVisibleTo(screen));
    // A single tick is enough to make the restart button appear.
    screen->toggle(2, true);
    EXPECT_TRUE(screen->restartButton()->isVisibleTo(screen));

    // Cancel comes first, while there is still a tick to lose. The yes round then ends with
    // nothing ticked or stored and the button hidden, which is the state checked after the loop.
    for (const char* answer : { "checklist-reset-cancel", "checklist-reset-yes" }) {
        SCOPED_TRACE(answer);
        screen->restartButton()->click();
        uitest::processEvents();
        auto* question = dialog<AlertDialog>(QStringLiteral("checklist-reset-dialog"));
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(uitest::showsText(question, QStringLiteral("Ricominciare la checklist?")));
        EXPECT_TRUE(uitest::showsText(
            question, QStringLiteral("La spunta viene azzerata e l'allenamento riparte dall'inizio.")));
        click(QString::fromLatin1(answer), question);
        ASSERT_TRUE(uitest::waitUntil([&] { return !dialog<AlertDialog>(QStringLiteral("checklist-reset-dialog")); }));
        uitest::processEvents();
    }
    EXPECT_EQ(screen->state().doneCount(), 0);
    EXPECT_FALSE(stored().has_value());
    EXPECT_FALSE(screen->restartButton()->isVisibleTo(screen));
}

TEST_F(TrainingChecklistScreenTest, ASheetWithoutExercisesSaysSoAndOffersNothing)
{
    TrainingSheet empty = sheet(QString());
    // The sheet does have a block, but one without exercises, so emptiness must be judged by the
    // number of exercises and not of blocks.
    empty.blocks = { SheetBlock { QStringLiteral("Tecnico"), {} } };
    TrainingChecklistScreen* screen = open(empty);
    EXPECT_TRUE(uitest::showsText(screen, QStringLiteral("Nessun esercizio nella scheda")));
    EXPECT_TRUE(uitest::showsText(screen, QStringLiteral("Checklist"))); // the title of an untitled sheet
    EXPECT_EQ(screen->counter()->text(), QStringLiteral("0/0"));
    // With no exercises the share done would be 0 / 0; the screen has to report 0.0 instead.
    EXPECT_EQ(screen->progress(), 0.0);
    // A player page was passed to open() here, so the button is missing because there is nothing
    // to play. Calling openPlayer() directly must not start the player either.
    EXPECT_EQ(screen->playerButton(), nullptr);
    EXPECT_FALSE(screen->restartButton()->isVisibleTo(screen));
    EXPECT_EQ(screen->openPlayer(), nullptr);
    EXPECT_TRUE(starts_.isEmpty());

    // Without a player page there is no player button either.
    TrainingChecklistScreen* without = open(sheet(), false);
    // The second open() has already deleted the first window, so screen must not be used any more
    // at this point.
    EXPECT_EQ(without->playerButton(), nullptr);
}

TEST_F(TrainingChecklistScreenTest, TheEditorOfTheRunningApplicationExportsTheSheetAsPdfAndPicture)
{
    ASSERT_TRUE(DatabaseManager::init());
    const auto team = TeamsService::create(QStringLiteral("Falchi"));
    ASSERT_TRUE(team.has_value());
    TrainingSheet s = sheet();
    s.teamId = team->id;
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(s), WriteResult::saved);
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    // Ownership moves to FileDialogs two steps further on, so a plain pointer is kept for reading
    // what was saved. It is valid only while that instance stays installed.
    ScriptedFileDialogs* scripted = dialogs.get();
    // Answers the save request at once as if a file had been written, so no system dialog blocks
    // the test; the name and bytes are recorded for the checks below.
    scripted->nextSave = FileSaveOutcome { FileSaveOutcome::Status::saved, QStringLiteral("/x.pdf"), {} };
    FileDialogs::setInstance(std::move(dialogs));

    app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
    app_->resize(1024, 700);
    app_->show();
    uitest::processEvents();
    ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("training"), {}));
    auto* sheets = qobject_cast<TrainingSheetsScreen*>(app_->navigator()->top());
    ASSERT_NE(sheets, nullptr);
    sheets->openSheet(QStringLiteral("s1"));
    ASSERT_TRUE(uitest::waitUntil([this] { return qobject_cast<TrainingSheetEditorScreen*>(app_->navigator()->top()); }));
    auto* editor = qobject_cast<TrainingSheetEditorScreen*>(app_->navigator()->top());
    // Entry 0 is the PDF and entry 1 the picture. The order matters, because the picture opens a
    // preview page over the editor, while the PDF leaves the editor on top for the second round.
    for (int entry : { 0, 1 }) {
        ASSERT_NE(editor->exportButton(), nullptr);
        editor->exportButton()->click();
        uitest::processEvents();
        // Searched anew in each round and limited to visible sheets, since the one from the round
        // before may still exist, hidden.
        ChoiceSheet* choice = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = top->findChild<ChoiceSheet*>(QStringLiteral("editor-export-choice"));
                found && found->isVisible())
                choice = found;
        ASSERT_NE(choice, nullptr);
        choice->choose(entry);
        uitest::processEvents();
    }
    // Both speak the language the application runs in.
    const QString prefix = AppLocale::texts().trainFileNamePrefix();
    // The suggested name is the localized prefix followed by the sheet title and the file type,
    // here Ricezione.pdf; the picture below uses the same pattern with png.
    EXPECT_EQ(scripted->lastSuggestedName, prefix + QStringLiteral("Ricezione.pdf"));
    // A PDF file begins with this marker, so the recorded bytes are a real document and not just a
    // file name.
    EXPECT_TRUE(scripted->lastBytes.startsWith("%PDF-"));
    ASSERT_TRUE(uitest::waitUntil([this] { return qobject_cast<StatsImagePreview*>(app_->navigator()->top()); }));
    auto* preview = qobject_cast<StatsImagePreview*>(app_->navigator()->top());
    // The preview hands out its content by its general type. Casting the address gives null for
    // any other kind of content, which the assertion catches, where casting the reference would
    // throw.
    const auto* picture = dynamic_cast<const TrainingSheetContent*>(&preview->content());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->title(), QStringLiteral("Ricezione"));
    EXPECT_EQ(picture->size().width(), TrainingSheetContent::kWidth);
    EXPECT_EQ(preview->suggestedFileName(), prefix + QStringLiteral("Ricezione.png"));
    // The application is destroyed first, because its pages may still use the file dialogs and the
    // database that are taken away next.
    app_.reset();
    uitest::processEvents();
    FileDialogs::setInstance(nullptr);
    DatabaseManager::close();
}
