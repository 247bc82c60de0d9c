/*
 * Drives the training sheet editor through its widgets and checks what reaches the sheet store.
 * The fixture gives each test a fresh set of mode switches, an open database and one team. A test
 * then either hosts the editor alone in a small window through openEditor, or starts the whole
 * application and reaches the editor from the sheets screen. From there it clicks, types or calls
 * the editor, lets events run, and compares notices, dialogs, undo entries and stored sheets with
 * what it expects. The raw pointers to host and navigator follow the latest window, so they are
 * only good while that window lives.
 */
#include "features/training/TrainingSheetEditorScreen.h"

#include "app/MainAppFlow.h"
#include "app/VolleyKelmApp.h"
#include "core/Clock.h"
#include "features/training/PhaseDropdownChecks.h"
#include "features/training/SheetEditorBlockCard.h"
#include "features/training/SheetSectionList.h"
#include "features/training/TrainingSheetsScreen.h"
#include "features/training/UndoStackView.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashService.h"
#include "logic/tours/ScreenTours.h"
#include "logic/training/UndoQueue.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppDropdown.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/StatsImagePreview.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Only the name is set; the other fields keep their defaults, so a tile built from it has nothing
// to show below the name.
SheetExercise exercise(const QString& name)
{
    SheetExercise e;
    e.name = name;
    return e;
}

// A picture of a fixed size, standing for the sheet's drawing in the preview.
class PlainPicture : public ExportPicture {
public:
    QSizeF size() const override { return { 640, 400 }; }
    // The filled area has to match size(), 640 by 400, or part of the picture would stay
    // unpainted.
    void paint(QPainter& painter) const override { painter.fillRect(QRectF(0, 0, 640, 400), Qt::white); }
};

// A page the editor opened over itself, and with which sheet.
struct Opened {
    QString page;
    TrainingSheet sheet;
    // Stays -1 for pages that are opened without a starting position; only the player passes one.
    int start = -1;
};

} // namespace

class TrainingSheetEditorScreenTest : public VkTest {
protected:
    // The mode switches are static and outlive a test, so they are reset before the database
    // opens. The recorders and the team come after init. A failed ASSERT here makes GoogleTest
    // skip the test body, while TearDown still runs.
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        ScreenTours::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        TrashService::installRecorders();
        const auto team = TeamsService::create(QStringLiteral("Falchi"));
        ASSERT_TRUE(team.has_value());
        // Kept because later checks expect a new sheet to be stored under this team, and one test
        // turns this same team into a followed one.
        teamId_ = team->id;
    }

    void TearDown() override
    {
        // Dialogs can be windows of their own, so they are looked for among all top-level widgets.
        // deleteLater leaves the objects alive during the loop. A dialog that goes earlier
        // together with its parent window is no problem, since Qt drops the pending deletion.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(top))
                top->deleteLater();
        }
        // The widgets go first and pending events get their turn while the database is still open;
        // the recorders and the database are closed only afterwards.
        window_.reset();
        app_.reset();
        uitest::processEvents();
        TrashService::removeRecorders();
        DatabaseManager::close();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        ScreenTours::resetForTests();
        VkTest::TearDown();
    }

    // Pages that only say how the editor opened them (the player, the checklist
    // and the exports are built elsewhere).
    TrainingPages recordingPages()
    {
        // The callbacks capture the fixture and append to opened_, so a test reads the order and
        // the sheets handed over from that list. The returned labels merely give the navigator
        // something to show.
        TrainingPages pages;
        pages.player = [this](const TrainingSheet& sheet, int start) -> QWidget* {
            opened_.append({ "player", sheet, start });
            return new QLabel(QStringLiteral("player"));
        };
        pages.checklist = [this](const TrainingSheet& sheet) -> QWidget* {
            opened_.append({ "checklist", sheet });
            return new QLabel(QStringLiteral("checklist"));
        };
        pages.exportPdf = [this](QWidget*, const TrainingSheet& sheet, const std::optional<QString>&) {
            opened_.append({ "pdf", sheet });
            FileSaveOutcome outcome;
            // Read when the export runs, not when the pages are built, so a test can switch from
            // success to failure with the editor already open. The error text is filled in either
            // way.
            outcome.status = pdfOutcome_;
            outcome.error = QStringLiteral("disco pieno");
            return outcome;
        };
        pages.sheetPicture = [this](const TrainingSheet& sheet, const std::optional<QString>&) {
            opened_.append({ "image", sheet });
            return std::make_shared<PlainPicture>();
        };
        return pages;
    }

    void openEditor(const std::optional<TrainingSheet>& existing, SheetType type = SheetType::session,
        const QString& language = QStringLiteral("it"), TrainingPages pages = {})
    {
        // May be called several times in one test: the assignment destroys the previous window
        // with its editor, and the pointers below are then set to the new one.
        window_ = std::make_unique<QWidget>();
        window_->resize(760, 900);
        // Here the language is tied to this window; the tests that run the whole application
        // choose it with AppLocale::select instead.
        AppLocale::setContextLanguage(window_.get(), language);
        host_ = NoticeHost::install(window_.get());
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator_ = new PageNavigator(window_.get());
        column->addWidget(navigator_);
        // A page beneath the editor, so that going back has somewhere to lead.
        navigator_->setRoot(new QLabel(QStringLiteral("sheets")));
        closedCount_ = 0;
        // Without an existing sheet the editor starts a new one of the given type. The closing
        // callback only counts, which lets a test tell a finished editor from one that refused to
        // close.
        editor_ = new TrainingSheetEditorScreen({ existing, type, std::nullopt, std::nullopt }, std::move(pages),
            [this] { ++closedCount_; });
        navigator_->push(editor_);
        window_->show();
        uitest::processEvents();
    }

    // Both conditions are needed: the callback does not remove the page itself, so being on top
    // does not prove that the editor was not closed, and a page on top of it also counts as not
    // open.
    bool editorOpen() const { return navigator_->top() == editor_.data() && closedCount_ == 0; }

    // Returns the sheet as read back from the store, not the one built here, so that it carries
    // whatever saving filled in and can later be compared as a whole. It takes the first sheet of
    // the list, so the store must be empty before the call.
    TrainingSheet storedSheet(const QString& id = QStringLiteral("1700000000000"))
    {
        TrainingSheet s;
        s.id = id;
        s.title = QStringLiteral("Ricezione");
        s.totalDurationMin = 90;
        s.date = DateTime::fromParts(2026, 3, 9);
        // One block with a single exercise and one with three: the middle one of the three can be
        // removed and must return to index 1, which a restore at either end would not satisfy.
        s.blocks = {
            SheetBlock { QStringLiteral("Riscaldamento"), { exercise("Corsa") } },
            SheetBlock { QStringLiteral("Tecnico"), { exercise("Bagher"), exercise("Palleggio"), exercise("Muro") } },
        };
        EXPECT_EQ(TrainingSheetService::addOrUpdateSheet(s), WriteResult::saved);
        return TrainingSheetService::loadSheets().first();
    }

    // Searches the sheets of every team, not just the active one, so a sheet that belongs to
    // another team is found as well. Gives nullopt when no sheet has the id.
    std::optional<TrainingSheet> loadSheet(const QString& id) const
    {
        for (const TrainingSheet& s : TrainingSheetService::loadSheets())
            if (s.id == id)
                return s;
        return std::nullopt;
    }

    template <typename T>
    T* visible(const QString& name = {}) const
    {
        // findChildren does not include the widget it starts from, so each top-level widget is
        // tested itself before its children. Hidden widgets are passed over, which keeps a closed
        // dialog that still exists from being taken for an open one. An empty name matches any
        // object name, and null means nothing visible fits.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* w = qobject_cast<T*>(top); w && w->isVisible() && (name.isEmpty() || w->objectName() == name))
                return w;
            for (T* w : top->findChildren<T*>(name))
                if (w->isVisible())
                    return w;
        }
        return nullptr;
    }

    QPushButton* dialogButton(QDialog* dialog, const QString& text) const
    {
        // The comparison is exact, case included, which is why callers pass the labels in
        // capitals. Null if no button has the text.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    QString feedback() const
    {
        // An empty string covers both no notice at all and a notice without a feedback card; plain
        // text notices are read through plainNotice.
        FeedbackCard* card = host_ && host_->current() ? host_->current()->findChild<FeedbackCard*>() : nullptr;
        return card ? card->message() : QString();
    }

    QString plainNotice() const { return host_ && host_->current() ? host_->current()->text() : QString(); }

    // Either window_ or app_ is filled, depending on whether a test hosts the editor alone or runs
    // the application.
    QString teamId_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<VolleyKelmApp> app_;
    NoticeHost* host_ = nullptr;
    PageNavigator* navigator_ = nullptr;
    // The editor belongs to the widget tree, so this is a QPointer and turns null when the page is
    // destroyed.
    QPointer<TrainingSheetEditorScreen> editor_;
    int closedCount_ = 0;
    QList<Opened> opened_;
    FileSaveOutcome::Status pdfOutcome_ = FileSaveOutcome::Status::saved;
};

TEST_F(TrainingSheetEditorScreenTest, ANewSheetIsPlannedFromTheSheetsScreenOfTheRunningApplication)
{
    // Each language runs the full path with an application of its own: open the area, choose a new
    // sheet, fill it in, save, and return to the list.
    for (const char* language : { "de", "ja" }) {
        SCOPED_TRACE(language);
        AppLocale::select(QString::fromLatin1(language));
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("training"), {}));
        auto* sheets = qobject_cast<TrainingSheetsScreen*>(app_->navigator()->top());
        ASSERT_NE(sheets, nullptr);
        ASSERT_FALSE(sheets->newSheetButton()->isHidden());
        sheets->newSheet();
        uitest::processEvents();
        auto* choice = visible<ChoiceSheet>(QStringLiteral("sheets-new-choice"));
        ASSERT_NE(choice, nullptr);
        choice->choose(0);
        // Waited for rather than read at once, because the editor may come up only after the
        // choice sheet has finished closing.
        ASSERT_TRUE(uitest::waitUntil([this] { return qobject_cast<TrainingSheetEditorScreen*>(app_->navigator()->top()); }));
        auto* editor = qobject_cast<TrainingSheetEditorScreen*>(app_->navigator()->top());
        const AppLocalizations& t = AppLocale::textsOf(editor);
        EXPECT_EQ(t.localeName(), QString::fromLatin1(language));
        EXPECT_TRUE(uitest::showsText(editor, t.trainEditorTitleSession()));
        EXPECT_TRUE(uitest::showsText(editor, t.trainAddBlock()));
        EXPECT_TRUE(uitest::showsText(editor, t.trainAddExercise()));
        ASSERT_EQ(editor->blockCards().size(), 1);
        EXPECT_EQ(editor->blockCards()[0]->deleteButton(), nullptr) << "a single block cannot be deleted";
        EXPECT_TRUE(uitest::clippedTexts(editor).isEmpty()) << uitest::clippedTexts(editor).join("\n").toStdString();
        uitest::shoot(app_.get(), QStringLiteral("sheet-editor-new-%1-1024x700").arg(language));

        QTest::keyClicks(editor->titleField(), QStringLiteral("Tecnica 1"));
        editor->addBlock();
        expectPhaseIcons(editor->blockCards()[1]->phaseDropdown(),
            QStringLiteral("sheet-editor-phases-%1-1024x700").arg(language));
        // Entry 0 means no phase, so the words start at 1 and index 3 is the third of them.
        editor->blockCards()[1]->phaseDropdown()->choose(3); // the third phase word
        uitest::processEvents();
        uitest::shoot(app_.get(), QStringLiteral("sheet-editor-blocks-%1-1024x700").arg(language));
        if (QString::fromLatin1(language) == QLatin1String("ja")) {
            app_->resize(1600, 1000);
            uitest::processEvents();
            uitest::shoot(app_.get(), QStringLiteral("sheet-editor-blocks-ja-1600x1000"));
        }
        editor->saveButton()->click();
        ASSERT_TRUE(uitest::waitUntil([this] { return qobject_cast<TrainingSheetsScreen*>(app_->navigator()->top()); }));
        // Two blocks were in the editor, neither with an exercise. The first has no phase and is
        // dropped, the second has one and is kept, which leaves the single block expected below.
        const QList<TrainingSheet> stored = TrainingSheetService::loadSheetsOfActiveTeam();
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_EQ(stored.last().title, QStringLiteral("Tecnica 1"));
        EXPECT_EQ(stored.last().blocks.size(), 1) << "the empty block without phase is left out";
        EXPECT_EQ(sheets->sheets().size(), stored.size()) << "the list was read again";
        // The application goes before the store is emptied, so the next language starts with no
        // sheets and last() can only be the one it saves itself.
        app_.reset();
        uitest::processEvents();
        ASSERT_EQ(TrainingSheetService::clear(), WriteResult::saved);
    }
}

TEST_F(TrainingSheetEditorScreenTest, SavingANewSheetWithOnlyATitleStoresItWithoutBlocksUnderTheActiveTeam)
{
    openEditor(std::nullopt);
    // The id exists from the moment the editor opens, before anything is saved, so it can be noted
    // now and used to find the sheet after the page has closed.
    const QString id = editor_->state().sheetId();
    EXPECT_FALSE(id.isEmpty());

    // Without a title nothing is written and the page stays.
    editor_->saveButton()->click();
    uitest::processEvents();
    EXPECT_TRUE(editorOpen());
    EXPECT_EQ(plainNotice(), QStringLiteral("Il titolo della scheda è obbligatorio"));
    EXPECT_TRUE(TrainingSheetService::loadSheets().isEmpty());

    // Goes through saveAndClose directly, so the check for a title is shown to hold for the method
    // as well as for the button.
    QTest::keyClicks(editor_->titleField(), QStringLiteral("   "));
    editor_->saveAndClose();
    EXPECT_TRUE(editorOpen()) << "blanks are no title";

    // The blanks around the title are cut on saving, giving "Solo titolo".
    editor_->titleField()->setText(QStringLiteral("  Solo titolo "));
    // The fourth digit is refused, so the field holds "045", which is stored as 45 minutes.
    QTest::keyClicks(editor_->minutesField(), QStringLiteral("0456"));
    EXPECT_EQ(editor_->minutesField()->text(), QStringLiteral("045")) << "three digits at most";
    editor_->saveButton()->click();
    ASSERT_TRUE(uitest::waitUntil([this] { return closedCount_ == 1; }));
    const std::optional<TrainingSheet> sheet = loadSheet(id);
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->title, QStringLiteral("Solo titolo"));
    EXPECT_EQ(sheet->totalDurationMin, 45);
    // The editor begins with one block, but without phase or exercises it is not written.
    EXPECT_TRUE(sheet->blocks.isEmpty());
    EXPECT_EQ(sheet->teamId, teamId_);
    EXPECT_EQ(sheet->type, SheetType::session);
}

TEST_F(TrainingSheetEditorScreenTest, LeavingAsksOnlyWhenSomethingWouldBeLost)
{
    const TrainingSheet stored = storedSheet();

    // Opened and left at once: nothing to lose, no question.
    openEditor(stored);
    // True means that the back step was handled; with nothing changed the editor closes without a
    // dialog.
    EXPECT_TRUE(navigator_->handleBack());
    uitest::processEvents();
    EXPECT_EQ(closedCount_, 1);
    EXPECT_EQ(visible<AlertDialog>(), nullptr);

    // Edits that are not typed (the date, a phase, the order) count as changes too.
    struct Case {
        const char* what;
        std::function<void(TrainingSheetEditorScreen*)> edit;
    };
    // None of the first three goes through a text field. Choosing entry 0 takes the phase
    // "Riscaldamento" away from the first block, and moving block 1 to 0 swaps the two blocks.
    const Case cases[] = {
        { "date", [](TrainingSheetEditorScreen* e) { e->setDate(QDate(2026, 4, 1)); } },
        { "phase", [](TrainingSheetEditorScreen* e) { e->blockCards()[0]->phaseDropdown()->choose(0); } },
        { "order", [](TrainingSheetEditorScreen* e) { e->moveBlock(1, 0); } },
        { "title", [](TrainingSheetEditorScreen* e) { QTest::keyClicks(e->titleField(), QStringLiteral("!")); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same stored sheet, which stays valid because each round
        // leaves without saving.
        openEditor(stored);
        c.edit(editor_);
        ASSERT_TRUE(editor_->changed());
        editor_->backButton()->click();
        uitest::processEvents();
        auto* dialog = visible<AlertDialog>(QStringLiteral("editor-unsaved"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(uitest::showsText(dialog, QStringLiteral("Modifiche non salvate")));
        // The dialog shows its labels in capitals, so the standard label is converted before the
        // search.
        dialogButton(dialog, AlertDialog::standardLabel(QDialogButtonBox::Cancel).toUpper())->click();
        uitest::processEvents();
        EXPECT_TRUE(editorOpen());
        editor_->backButton()->click();
        uitest::processEvents();
        // Looked up again, because cancelling closed the first dialog and the second request
        // brings its own.
        dialog = visible<AlertDialog>(QStringLiteral("editor-unsaved"));
        ASSERT_NE(dialog, nullptr);
        dialogButton(dialog, QStringLiteral("ESCI SENZA SALVARE"))->click();
        ASSERT_TRUE(uitest::waitUntil([this] { return closedCount_ == 1; }));
        // Compares the whole sheet, so a partly written edit would show up too.
        EXPECT_EQ(loadSheet(stored.id), stored) << "left without saving";
    }

    // "Save and exit" with the title emptied keeps the page and says why.
    openEditor(stored);
    // An empty title makes the save fail, and a failed save must not be followed by leaving, or
    // the edits would be lost.
    editor_->titleField()->clear();
    editor_->requestExit();
    uitest::processEvents();
    auto* dialog = visible<AlertDialog>(QStringLiteral("editor-unsaved"));
    ASSERT_NE(dialog, nullptr);
    dialogButton(dialog, QStringLiteral("SALVA ED ESCI"))->click();
    uitest::processEvents();
    EXPECT_TRUE(editorOpen());
    EXPECT_EQ(plainNotice(), QStringLiteral("Il titolo della scheda è obbligatorio"));
    EXPECT_EQ(loadSheet(stored.id), stored);

    // Saved changes are no longer a reason to ask.
    editor_->titleField()->setText(QStringLiteral("Ricezione 2"));
    // save() writes without closing. From then on changed() measures against the saved sheet, so
    // the same title no longer counts as an edit.
    ASSERT_TRUE(editor_->save());
    EXPECT_FALSE(editor_->changed());
    EXPECT_EQ(loadSheet(stored.id)->title, QStringLiteral("Ricezione 2"));
}

TEST_F(TrainingSheetEditorScreenTest, ARefusedSaveKeepsThePageAndTheSheetKeepsItsTeam)
{
    TrainingSheet other = storedSheet();
    other.teamId = QStringLiteral("team-b");
    // Same id, so this replaces the sheet just stored and only moves it to another team; the team
    // from SetUp stays the active one.
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(other), WriteResult::saved);

    // Saved while another team is active, the sheet stays with its own team.
    openEditor(other);
    editor_->titleField()->setText(QStringLiteral("Ricezione B"));
    ASSERT_TRUE(editor_->save());
    EXPECT_EQ(loadSheet(other.id)->teamId, QStringLiteral("team-b"));

    // A followed team's data cannot be written: the page stays with the edits.
    GuestTeam guest;
    // Following the very team that is active makes the active data read-only. The mode is worked
    // out again only by refresh(), hence the call before the check.
    guest.teamId = teamId_;
    guest.name = QStringLiteral("Falchi");
    guest.mode = GuestMode::follower;
    ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
    ReadOnlyMode::refresh();
    ASSERT_TRUE(ReadOnlyMode::active());
    editor_->titleField()->setText(QStringLiteral("Ricezione C"));
    editor_->saveButton()->click();
    uitest::processEvents();
    // The refused save must leave three things alone: the open page, the typed title and the
    // stored title, which is still the one from the last successful save.
    EXPECT_TRUE(editorOpen());
    EXPECT_TRUE(editor_->changed());
    EXPECT_EQ(feedback(), AppLocale::textsOf(editor_).dataBlockedReadOnly());
    EXPECT_EQ(editor_->titleField()->text(), QStringLiteral("Ricezione C"));
    EXPECT_EQ(loadSheet(other.id)->title, QStringLiteral("Ricezione B"));
}

// The page scrolled by the wheel in a laptop's window: the pointer stays where it is
// and the blocks' phase dropdowns pass beneath it. None of them changes; the page goes
// on scrolling.
TEST_F(TrainingSheetEditorScreenTest, AWheelPassingOverAPhaseScrollsThePageAndLeavesThePhase)
{
    TrainingSheet stored = storedSheet();
    stored.blocks = {};
    // Five blocks make the page taller than the window, which the check on the scroll bar's
    // maximum confirms; without room to scroll the test would prove nothing.
    for (int i = 0; i < 5; ++i)
        stored.blocks.append(SheetBlock { QStringLiteral("Riscaldamento"), { exercise("Corsa"), exercise("Bagher") } });
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(stored), WriteResult::saved);
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        openEditor(stored, SheetType::session, language);
        window_->resize(1008, 652);
        uitest::processEvents();
        const QList<SheetEditorBlockCard*> cards = editor_->blockCards();
        ASSERT_EQ(cards.size(), 5);
        QScrollArea* page = nullptr;
        // Climbs from the first card through its parents to the scroll area that holds it, and
        // ends with null if there is none.
        for (QWidget* w = cards[0]; w && !page; w = w->parentWidget())
            page = qobject_cast<QScrollArea*>(w);
        ASSERT_NE(page, nullptr);
        QScrollBar* bar = page->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        // Reads the labels from the dropdowns each time it is called, so the list taken before the
        // wheel can be compared with the one after it.
        const auto phases = [&cards] {
            QStringList out;
            for (SheetEditorBlockCard* card : cards)
                out << card->phaseDropdown()->selectedEntry()->label;
            return out;
        };
        const QStringList before = phases();
        int passed = 0;
        for (SheetEditorBlockCard* card : cards) {
            QComboBox* box = card->phaseDropdown()->comboBox();
            // Scrolls just far enough to show the box with 40 pixels to spare above or below.
            page->ensureWidgetVisible(box, 0, 40);
            uitest::processEvents();
            // A box that is partly cut off is no reliable target, and at the end of the page the
            // bar cannot move further, so the check for a larger value would fail for the wrong
            // reason.
            if (!uitest::wholeInSight(box) || bar->value() == bar->maximum())
                continue;
            const int at = bar->value();
            // The step of -1 turns the wheel downwards, so the bar's value has to grow while the
            // pointer is over the dropdown.
            uitest::wheel(box, box->rect().center(), -1);
            EXPECT_GT(bar->value(), at);
            EXPECT_EQ(phases(), before);
            EXPECT_FALSE(box->hasFocus());
            ++passed;
        }
        // Cards can be skipped above, so this makes sure that the wheel really passed over at
        // least two dropdowns.
        EXPECT_GE(passed, 2);
        EXPECT_FALSE(editor_->changed());
        window_.reset();
        uitest::processEvents();
    }
}

TEST_F(TrainingSheetEditorScreenTest, PhasesOfOnesOwnAreNamedInTheBlock)
{
    TrainingSheet stored = storedSheet();
    // Not one of the dropdown's own phases, so the block opens with the custom marker selected and
    // the name in the extra field, while the second block keeps that field hidden.
    stored.blocks[0].phase = QStringLiteral("Mobilità");
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(stored), WriteResult::saved);
    openEditor(stored);
    SheetEditorBlockCard* first = editor_->blockCards()[0];
    EXPECT_EQ(first->phaseDropdown()->value(), BlockEdit::kCustomMarker);
    EXPECT_EQ(first->phaseDropdown()->selectedEntry()->label, QStringLiteral("Altro…"));
    EXPECT_FALSE(first->phaseNameFrame()->isHidden());
    EXPECT_EQ(first->phaseNameField()->text(), QStringLiteral("Mobilità"));
    EXPECT_TRUE(editor_->blockCards()[1]->phaseNameFrame()->isHidden());

    // A new block named by the user.
    editor_->addBlock();
    SheetEditorBlockCard* added = editor_->blockCards()[2];
    const QList<AppDropdownEntry>& entries = added->phaseDropdown()->entries();
    // Entry 0 is no phase and entry 8, the last, asks for a name of one's own, which leaves seven
    // entries between them.
    ASSERT_EQ(entries.size(), 9);
    EXPECT_EQ(entries.first().label, QStringLiteral("Nessuna (elenco semplice)"));
    added->phaseDropdown()->choose(8);
    uitest::processEvents();
    EXPECT_FALSE(added->phaseNameFrame()->isHidden());
    EXPECT_TRUE(added->phaseNameField()->text().isEmpty());
    // The blanks around the typed name are removed on saving, as they are for the title.
    QTest::keyClicks(added->phaseNameField(), QStringLiteral(" Prevenzione "));
    ASSERT_TRUE(editor_->save());
    const TrainingSheet saved = *loadSheet(stored.id);
    ASSERT_EQ(saved.blocks.size(), 3);
    EXPECT_EQ(saved.blocks[0].phase, QStringLiteral("Mobilità"));
    EXPECT_EQ(saved.blocks[2].phase, QStringLiteral("Prevenzione"));
    EXPECT_TRUE(saved.blocks[2].exercises.isEmpty()) << "a named phase is kept without exercises";
}

TEST_F(TrainingSheetEditorScreenTest, DeletionsWaitInTheUndoQueueWithTheirLabels)
{
    const TrainingSheet stored = storedSheet();
    openEditor(stored);
    UndoQueue* queue = editor_->undoQueue();

    // Leaves "Bagher" and "Muro" in the block, so the label of the block's deletion must speak of
    // two exercises, not three.
    editor_->blockCards()[1]->rows()[1]->removeButton()->click(); // "Palleggio"
    uitest::processEvents();
    editor_->deleteBlock(1); // "Tecnico", now with two exercises
    uitest::processEvents();
    ASSERT_EQ(queue->entries().size(), 2);
    EXPECT_EQ(queue->entries()[0].label, QStringLiteral("Rimosso \"Palleggio\""));
    EXPECT_EQ(queue->entries()[1].label, QStringLiteral("Fase \"Tecnico\" eliminata con 2 esercizi"));
    ASSERT_EQ(editor_->blockCards().size(), 1);
    EXPECT_EQ(editor_->blockCards()[0]->deleteButton(), nullptr) << "the last block cannot be deleted";
    EXPECT_TRUE(editor_->changed());
    EXPECT_FALSE(editor_->undoView()->isHidden());
    EXPECT_TRUE(uitest::showsText(editor_->undoView(), QStringLiteral("Rimosso \"Palleggio\"")));
    uitest::shoot(window_.get(), QStringLiteral("sheet-editor-undo-it"));

    // Only the oldest can be undone: the exercise goes back into its block, and with
    // the block when that is restored too.
    auto* undo = editor_->undoView()->cards().last()->findChild<QPushButton*>(QStringLiteral("undo-card-action"));
    ASSERT_NE(undo, nullptr);
    // The exercise returns to a block that is itself deleted at this moment. That block must stay
    // alive in the queue and take the exercise back, so that restoring it brings all three.
    undo->click();
    uitest::processEvents();
    ASSERT_EQ(queue->entries().size(), 1);
    queue->run(queue->entries()[0].id);
    uitest::processEvents();
    ASSERT_EQ(editor_->blockCards().size(), 2);
    const TrainingSheet now = editor_->state().current();
    // Equality with the stored sheet also covers positions: the exercise at index 1 again and the
    // block second.
    EXPECT_EQ(now, stored) << "everything back where it was";
    EXPECT_FALSE(editor_->changed());

    // A deletion left to run out stays deleted.
    editor_->deleteExercise(0, 0);
    // The test clock moves only when told to, and the ticker is run by hand after each second, so
    // ten seconds pass without waiting and the entry expires.
    for (int i = 0; i < 10; ++i) {
        clock().advanceSeconds(1);
        editor_->undoView()->ticker()->tick();
    }
    EXPECT_TRUE(queue->isEmpty());
    EXPECT_TRUE(editor_->state().blocks()[0]->exercises.isEmpty());
}

TEST_F(TrainingSheetEditorScreenTest, WorkoutAndExportUseTheEditedSheetUnderTheEditorsIdWithoutSaving)
{
    openEditor(std::nullopt, SheetType::session, QStringLiteral("it"), recordingPages());
    const QString id = editor_->state().sheetId();

    // A workout needs an exercise and an export needs a title. Both requests are answered with a
    // notice and must not open anything.
    editor_->workoutButton()->click();
    uitest::processEvents();
    EXPECT_EQ(feedback(), AppLocale::textsOf(editor_).trainAddOneExerciseToStart());
    editor_->exportButton()->click();
    uitest::processEvents();
    EXPECT_EQ(feedback(), QStringLiteral("Inserisci un titolo prima di esportare"));
    EXPECT_TRUE(opened_.isEmpty());

    // Puts the exercise straight into the editor's state, without going through the page for
    // choosing one.
    SheetEditorState::restoreExercise(editor_->state().blocks()[0], 0, exercise("Bagher"));
    editor_->workoutButton()->click();
    uitest::processEvents();
    auto* start = visible<ChoiceSheet>(QStringLiteral("editor-start-choice"));
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->entryCount(), 2);
    // The first of the two choices starts from the beginning, which the recorded start of 0
    // confirms.
    start->choose(0);
    ASSERT_TRUE(uitest::waitUntil([this] { return opened_.size() == 1; }));
    EXPECT_EQ(opened_[0].page, QStringLiteral("player"));
    EXPECT_EQ(opened_[0].sheet.id, id);
    EXPECT_EQ(opened_[0].sheet.title, QStringLiteral("Allenamento")) << "an untitled workout";
    EXPECT_EQ(opened_[0].start, 0);
    // Editor and player make 2, so the root page is not counted.
    EXPECT_EQ(navigator_->depth(), 2) << "the player opens over the editor";
    navigator_->pop();

    editor_->titleField()->setText(QStringLiteral("Muro"));
    editor_->exportButton()->click();
    uitest::processEvents();
    auto* exports = visible<ChoiceSheet>(QStringLiteral("editor-export-choice"));
    ASSERT_NE(exports, nullptr);
    exports->choose(0);
    ASSERT_TRUE(uitest::waitUntil([this] { return opened_.size() == 2; }));
    EXPECT_EQ(opened_[1].page, QStringLiteral("pdf"));
    EXPECT_EQ(opened_[1].sheet.id, id);

    // From here the export callback reports a failure. The call is still recorded, which brings
    // the list to three, and the error text must appear in the notice.
    pdfOutcome_ = FileSaveOutcome::Status::failed;
    editor_->exportSheet();
    uitest::processEvents();
    visible<ChoiceSheet>(QStringLiteral("editor-export-choice"))->choose(0);
    ASSERT_TRUE(uitest::waitUntil([this] { return opened_.size() == 3; }));
    EXPECT_EQ(feedback(), QStringLiteral("Errore nell'esportazione PDF: disco pieno"));

    editor_->exportSheet();
    uitest::processEvents();
    visible<ChoiceSheet>(QStringLiteral("editor-export-choice"))->choose(1);
    // The picture is shown as a page on the navigator, unlike the PDF, which only reports an
    // outcome. Both the page's title and the file name are built from the sheet's title.
    ASSERT_TRUE(uitest::waitUntil([this] { return qobject_cast<StatsImagePreview*>(navigator_->top()); }));
    auto* preview = qobject_cast<StatsImagePreview*>(navigator_->top());
    EXPECT_EQ(preview->title(), QStringLiteral("Muro"));
    EXPECT_EQ(preview->suggestedFileName(), QStringLiteral("VolleyKELM_Scheda_Muro.png"));
    EXPECT_EQ(opened_.last().sheet.id, id);
    navigator_->pop();

    // Player, PDF and picture all received the editor's id, yet the store is still empty: they
    // work on the edited sheet and not on a saved one.
    EXPECT_TRUE(TrainingSheetService::loadSheets().isEmpty()) << "nothing was saved";
    EXPECT_TRUE(editorOpen());
}

// The editor opened on a stored sheet from the sheets screen, in a laptop's window:
// each exercise is a compact tile whose height does not follow its description (two
// lines at most), and its meta line speaks one unit style with the language's rest.
TEST_F(TrainingSheetEditorScreenTest, ExerciseRowsAreCompactTilesWithOneUnitStyle)
{
    // Every part of the meta line is set, so the expected texts below show duration, sets by reps,
    // and rest in that order.
    SheetExercise squat = exercise(QStringLiteral("Squat"));
    squat.durationSec = 5;
    squat.sets = 2;
    squat.reps = 10;
    squat.rest = 3;
    squat.description = QStringLiteral("Feet shoulder-width apart, back straight, knees over the toes, slow.");
    SheetExercise longer = squat;
    longer.name = QStringLiteral("Lunge");
    // Four times the text is far too long for two lines, so this row shows whether the description
    // is cut or makes the tile grow.
    longer.description = squat.description->repeated(4);
    const SheetExercise plank = exercise(QStringLiteral("Plank"));
    TrainingSheet sheet;
    sheet.id = QStringLiteral("1700000000001");
    sheet.title = QStringLiteral("Forza");
    sheet.blocks = { SheetBlock { QStringLiteral("Pesi"), { squat, longer, plank } } };
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(sheet), WriteResult::saved);

    // The same numbers in three languages: 5 seconds, 2 sets of 10 and a rest of 3 seconds. Spaces
    // and unit signs differ, but duration and rest must share one style within a language.
    const struct {
        const char* language;
        const char* meta;
    } cases[] = {
        { "en", "5s · 2×10 · rest 3s" },
        { "de", "5 s · 2×10 · Pause 3 s" },
        { "ja", "5秒 · 2×10 · レスト3秒" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        AppLocale::select(QString::fromLatin1(c.language));
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1008, 652);
        app_->show();
        uitest::processEvents();
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("training"), {}));
        auto* sheets = qobject_cast<TrainingSheetsScreen*>(app_->navigator()->top());
        ASSERT_NE(sheets, nullptr);
        sheets->openSheet(sheet.id);
        ASSERT_TRUE(uitest::waitUntil([this] { return qobject_cast<TrainingSheetEditorScreen*>(app_->navigator()->top()); }));
        auto* editor = qobject_cast<TrainingSheetEditorScreen*>(app_->navigator()->top());
        uitest::processEvents();
        ASSERT_EQ(editor->blockCards().size(), 1);
        const QList<SheetEditorExerciseRow*> rows = editor->blockCards()[0]->rows();
        ASSERT_EQ(rows.size(), 3);
        // Taken from the font in use, since line height can differ between languages. With a
        // spacing of 16, for example, the limit below is 30 + 32 + 24 = 86 pixels.
        const int line = rows[0]->subtitle()->fontMetrics().lineSpacing();
        // Name and at most two summary lines between the tile's margins, nothing more.
        for (SheetEditorExerciseRow* row : rows) {
            SCOPED_TRACE(row->accessibleName().toStdString());
            EXPECT_LE(row->height(), 30 + 2 * line + 24);
        }
        // U+2026 is the single ellipsis character, not three dots.
        EXPECT_TRUE(rows[1]->subtitle()->text().endsWith(QChar(0x2026))) << "the longer description is cut, not shown taller";
        EXPECT_LT(rows[2]->height(), rows[0]->height());
        EXPECT_LE(rows[2]->height(), 48) << "a name alone is one line high";
        // The expected text holds characters outside ASCII and is read as UTF-8. The dash after it
        // separates the meta line from the description.
        EXPECT_TRUE(rows[0]->subtitle()->text().startsWith(QString::fromUtf8(c.meta) + QStringLiteral(" \u2014 ")))
            << rows[0]->subtitle()->text().toStdString();
        // The summary's lines sit right under the name, not at the tile's bottom.
        EXPECT_LE(rows[0]->subtitle()->geometry().top() - rows[0]->findChild<QLabel*>(QStringLiteral("editor-exercise-name"))->geometry().bottom(), 6);
        uitest::shoot(app_.get(), QStringLiteral("sheet-editor-rows-%1-1008x652").arg(c.language));
        // The application and its widgets go before the next language is selected, so each round
        // builds its texts anew; the stored sheet stays and is opened again.
        app_.reset();
        uitest::processEvents();
    }
}
