/*
 * Drives the exercise form the way a user does, by typing into its fields and clicking its
 * buttons, and checks what it answers and what it leaves in the stored catalog. The fixture opens
 * a form over an Italian window, and the form's callback writes the result into the fixture, where
 * tests wait for it. Two outputs are kept apart throughout: the answer handed over on OK, and the
 * catalog write made by the add button. The last test lets the real sheet editor open the form, so
 * it has to find the form among the application's widgets.
 */
#include "features/training/ExerciseFormSheet.h"

#include "features/training/ExerciseFormCatalogPicker.h"
#include "features/training/SheetEditorBlockCard.h"
#include "features/training/TrainingSheetEditorScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/MusclePicker.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds an item with an id chosen by the test, so that a link can later be compared with a known
// value such as c7. Other members keep their defaults until a test fills them in.
ExerciseCatalogItem catalogItem(const QString& id, const QString& name, const QString& category = {})
{
    ExerciseCatalogItem item;
    item.id = id;
    item.name = name;
    item.category = category;
    return item;
}

} // namespace

// Shared state is reset by openForm rather than per form, so a test that opens a second form must
// have finished with the first one's answer.
class ExerciseFormSheetTest : public VkTest {
protected:
    // The base set-up runs first, because the team created here needs its environment. A failed
    // ASSERT here makes googletest skip the test body but still run TearDown, which copes with a
    // window that was never made.
    void SetUp() override
    {
        VkTest::SetUp();
        // Both modes outlive a single test, so they are reset before the first write and again in
        // TearDown; a read-only mode left on would make catalog writes fail.
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        const auto team = TeamsService::create(QStringLiteral("Falchi"));
        ASSERT_TRUE(team.has_value());
        teamId_ = team->id;
        window_ = std::make_unique<QWidget>();
        window_->resize(760, 900);
        // The expected texts are Italian literals, so the language is fixed on the window before
        // any form is opened over it.
        AppLocale::setContextLanguage(window_.get(), QStringLiteral("it"));
        NoticeHost::install(window_.get());
        window_->show();
        uitest::processEvents();
    }

    // The window goes first, taking its child widgets with it, and the events this leaves behind
    // are handled while the test environment still exists. The base tear-down therefore comes
    // last.
    void TearDown() override
    {
        window_.reset();
        uitest::processEvents();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    // Opens a form on the given exercise, or a blank one for nullopt, and clears the previous
    // answer. The result arrives later through the callback, so callers click a button and then
    // wait for answers_ to reach 1.
    ExerciseFormSheet* openForm(const std::optional<SheetExercise>& exercise, const QList<ExerciseCatalogItem>& catalog)
    {
        answers_ = 0;
        // The caller may pass the last answer back in. Writing *answer_ makes a temporary optional
        // holding a copy, which survives this reset; passing answer_ itself would bind the
        // parameter to the member and open a blank form.
        answer_.reset();
        form_ = ExerciseFormSheet::showSheet(window_.get(), exercise, catalog, window_.get(),
            [this](const std::optional<SheetExercise>& result) {
                // Counting the calls separately tells a cancelled form (one call, no exercise)
                // from one that has not answered yet (no call).
                ++answers_;
                answer_ = result;
            });
        uitest::processEvents();
        return form_;
    }

    // Finds the open picker under whichever top-level window holds it, or returns null. Hidden
    // pickers are skipped, so a null result also serves as the sign that the picker has closed,
    // even if its widget has not been deleted yet.
    ExerciseFormCatalogPicker* picker() const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* p : top->findChildren<ExerciseFormCatalogPicker*>())
                if (p->isVisible())
                    return p;
        return nullptr;
    }

    QString teamId_;
    std::unique_ptr<QWidget> window_;
    // Becomes null by itself once the form is deleted, since the fixture does not own it.
    QPointer<ExerciseFormSheet> form_;
    int answers_ = 0;
    std::optional<SheetExercise> answer_;
};

TEST_F(ExerciseFormSheetTest, ChecksKeepTheFormOpenAndOkAnswersTheExercise)
{
    openForm(std::nullopt, {});
    EXPECT_EQ(form_->title()->text(), QStringLiteral("Esercizio"));
    // The letter is dropped and the two digits join to 11, which is one past the allowed maximum
    // of 10. That value stays in the field on purpose for the range check further down.
    QTest::keyClicks(form_->rpeField(), QStringLiteral("1a1"));
    EXPECT_EQ(form_->rpeField()->text(), QStringLiteral("11")) << "digits only";
    // The comma is accepted as the decimal sign and the unit is refused; the answer must later
    // hold 12.5 for this text.
    QTest::keyClicks(form_->loadField(), QStringLiteral("12,5kg"));
    EXPECT_EQ(form_->loadField()->text(), QStringLiteral("12,5"));

    // Two things are wrong at this point, the empty name and RPE 11. The name is reported first,
    // and the RPE message appears only once a name is there.
    form_->okButton()->click();
    uitest::processEvents();
    EXPECT_EQ(form_->notice()->message(), QStringLiteral("Il nome dell'esercizio è obbligatorio."));
    EXPECT_EQ(form_->notice()->kind(), NoticeKind::error);
    QTest::keyClicks(form_->nameField(), QStringLiteral("Squat"));
    form_->okButton()->click();
    uitest::processEvents();
    EXPECT_EQ(form_->notice()->message(), QStringLiteral("RPE: valore ammesso da 1 a 10"));
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(answers_, 0);
    uitest::shoot(form_, QStringLiteral("exercise-form-error-it"));

    form_->rpeField()->setText(QStringLiteral("7"));
    form_->videoField()->setText(QStringLiteral("HTTPS://youtu.be/abc"));
    form_->musclePicker()->setSelection({ { QStringLiteral("quadriceps") }, {} });
    // The test emits the signal itself with the selection just set, so this step does not depend
    // on setSelection announcing a change made from code.
    Q_EMIT form_->musclePicker()->changed(form_->musclePicker()->selection());
    form_->okButton()->click();
    // The answer may come after the click has returned, so the test waits for the count before it
    // reads answer_.
    ASSERT_TRUE(uitest::waitUntil([this] { return answers_ == 1; }));
    ASSERT_TRUE(answer_.has_value());
    EXPECT_EQ(answer_->name, QStringLiteral("Squat"));
    EXPECT_EQ(answer_->load, 12.5);
    EXPECT_EQ(answer_->rpe, 7);
    EXPECT_EQ(answer_->musclesPrimary, QStringList { QStringLiteral("quadriceps") });
    EXPECT_TRUE(TrainingSheetService::loadCatalog().isEmpty()) << "OK stores nothing";
}

TEST_F(ExerciseFormSheetTest, AddingToTheCatalogRefusesANameTheCatalogAlreadyHas)
{
    // The item is stored through the service and then read back for the form, so the form's list
    // and the stored catalog agree at the start.
    ASSERT_EQ(TrainingSheetService::addOrUpdateCatalogItem(catalogItem("c1", "Squat", "Pesi")), WriteResult::saved);
    openForm(std::nullopt, TrainingSheetService::loadCatalog());

    // Differs from the stored Squat in case and by a trailing space, and still counts as the same
    // name. The notice quotes the trimmed text, squat.
    QTest::keyClicks(form_->nameField(), QStringLiteral("squat "));
    form_->addToCatalogButton()->click();
    uitest::processEvents();
    EXPECT_EQ(form_->notice()->message(), QStringLiteral("\"squat\" è già nel catalogo."));
    EXPECT_EQ(form_->notice()->kind(), NoticeKind::info);
    EXPECT_EQ(TrainingSheetService::loadCatalog().size(), 1);
    EXPECT_FALSE(form_->link().catalogId.has_value()) << "not linked to the item of that name";

    // QLineEdit::setText emits textChanged but not textEdited, so a form listening just to the
    // latter would keep the old notice here.
    form_->nameField()->setText(QStringLiteral("Affondi"));
    EXPECT_TRUE(form_->notice()->isEmpty()) << "editing the name takes the notice away";
    form_->addToCatalogButton()->click();
    uitest::processEvents();
    EXPECT_EQ(form_->notice()->kind(), NoticeKind::success);
    EXPECT_EQ(form_->notice()->message(),
        QStringLiteral("\"Affondi\" aggiunto al catalogo: lo ritrovi in Schede → Catalogo esercizi."));
    // Read from storage again, because the list given to the form is a copy made before the add.
    // The size is asserted before index 1 is used, and Affondi follows Squat there, so the order
    // is that of adding and not alphabetical.
    const QList<ExerciseCatalogItem> catalog = TrainingSheetService::loadCatalog();
    ASSERT_EQ(catalog.size(), 2);
    EXPECT_EQ(catalog[1].name, QStringLiteral("Affondi"));
    EXPECT_TRUE(catalog[1].category.isEmpty());
    // The link must carry the id of the stored item, which the test cannot know beforehand.
    EXPECT_EQ(form_->link().catalogId, catalog[1].id);
    EXPECT_FALSE(form_->addToCatalogButton()->isEnabled());
    EXPECT_EQ(form_->addToCatalogButton()->text(), QStringLiteral("AGGIUNTO AL CATALOGO"));
    uitest::shoot(form_, QStringLiteral("exercise-form-added-it"));

    // Renamed and renamed back: the name the form added a moment ago is a duplicate
    // too, although it was not in the catalog the form was given.
    form_->nameField()->setText(QStringLiteral("Affondi laterali"));
    EXPECT_TRUE(form_->addToCatalogButton()->isEnabled());
    EXPECT_FALSE(form_->link().catalogId.has_value()) << "a new name drops the link";
    form_->nameField()->setText(QStringLiteral("AFFONDI"));
    form_->addToCatalogButton()->click();
    uitest::processEvents();
    EXPECT_EQ(form_->notice()->message(), QStringLiteral("\"AFFONDI\" è già nel catalogo."));
    EXPECT_EQ(TrainingSheetService::loadCatalog().size(), 2);

    // Cancel answers nothing; what was added stays in the catalog.
    form_->cancelButton()->click();
    // Cancelling calls the callback too, with an empty optional, so the count rises to 1 while
    // answer_ stays empty.
    ASSERT_TRUE(uitest::waitUntil([this] { return answers_ == 1; }));
    EXPECT_FALSE(answer_.has_value());
    EXPECT_EQ(TrainingSheetService::loadCatalog().size(), 2);
}

TEST_F(ExerciseFormSheetTest, ARefusedCatalogWriteIsNotShownAsAdded)
{
    // Registering the test's own team as a followed guest team is what turns read-only mode on
    // once refresh has run. The assertion on active() keeps the test from passing for another
    // reason.
    GuestTeam guest;
    guest.teamId = teamId_;
    guest.name = QStringLiteral("Falchi");
    guest.mode = GuestMode::follower;
    ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
    ReadOnlyMode::refresh();
    ASSERT_TRUE(ReadOnlyMode::active());
    openForm(std::nullopt, {});
    QTest::keyClicks(form_->nameField(), QStringLiteral("Plank"));
    form_->addToCatalogButton()->click();
    uitest::processEvents();
    // After a refused write the form has to look as it did before the click: the button stays
    // enabled for another try and no catalog id is linked, since no such item was stored.
    EXPECT_EQ(form_->notice()->kind(), NoticeKind::error);
    EXPECT_EQ(form_->notice()->message(), AppLocale::textsOf(form_).dataBlockedReadOnly());
    EXPECT_TRUE(form_->addToCatalogButton()->isEnabled());
    EXPECT_FALSE(form_->link().catalogId.has_value());
}

TEST_F(ExerciseFormSheetTest, ThePickerCopiesACatalogExerciseAndLinksIt)
{
    // With an empty catalog the button gives a notice in the form and opens no picker.
    openForm(std::nullopt, {});
    form_->catalogButton()->click();
    uitest::processEvents();
    EXPECT_EQ(picker(), nullptr);
    EXPECT_TRUE(form_->notice()->message().startsWith(QStringLiteral("Il catalogo è vuoto")));
    form_->cancelButton()->click();
    uitest::processEvents();

    // The fields hold different values, so a value copied into the wrong field would show up in
    // the checks below.
    ExerciseCatalogItem stacco = catalogItem("c7", "Stacco rumeno", "Pesi");
    stacco.load = 20;
    stacco.sets = 3;
    stacco.reps = 8;
    stacco.material = QStringLiteral("Bilanciere");
    stacco.musclesPrimary = { QStringLiteral("hamstrings") };
    stacco.imagesB64 = { QStringLiteral("R0lGODlhAQABAAAAACw=") };
    const QList<ExerciseCatalogItem> catalog { catalogItem("c1", "Corsa leggera", "Riscaldamento"), stacco };
    openForm(std::nullopt, catalog);
    form_->catalogButton()->click();
    uitest::processEvents();
    ExerciseFormCatalogPicker* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->results()->count(), 2);
    // The line joins category, sets by reps, and load: Pesi, 3 and 8, and 20 become "Pesi · 3×8 ·
    // 20 kg".
    EXPECT_TRUE(uitest::showsText(p, QStringLiteral("Pesi \u00B7 3\u00D78 \u00B7 20 kg")));
    uitest::shoot(p, QStringLiteral("exercise-picker-it"));
    QTest::keyClicks(p->searchField(), QStringLiteral("zzz"));
    EXPECT_FALSE(p->noResults()->isHidden());
    EXPECT_EQ(p->noResults()->text(), QStringLiteral("Nessun esercizio trovato"));
    p->clearButton()->click();
    EXPECT_EQ(p->results()->count(), 2);
    // Neither name nor category contains this text; it matches the material Bilanciere, so the
    // search covers that field as well.
    QTest::keyClicks(p->searchField(), QStringLiteral("bilanc"));
    ASSERT_EQ(p->shown().size(), 1);
    // The index counts within the filtered list. Row 0 is now Stacco rumeno, whereas in the full
    // list it would be Corsa leggera, and the c7 link below tells the two apart.
    p->choose(0);
    ASSERT_TRUE(uitest::waitUntil([this] { return picker() == nullptr; }));

    EXPECT_EQ(form_->nameField()->text(), QStringLiteral("Stacco rumeno"));
    // A load copied from the catalog appears without a fraction, unlike the 20.0 shown when a
    // finished exercise is reopened below.
    EXPECT_EQ(form_->loadField()->text(), QStringLiteral("20"));
    EXPECT_EQ(form_->setsField()->text(), QStringLiteral("3"));
    EXPECT_EQ(form_->materialField()->text(), QStringLiteral("Bilanciere"));
    EXPECT_EQ(form_->link().catalogId, QStringLiteral("c7"));

    // Other fields keep the link; the answer carries it.
    form_->repsField()->setText(QStringLiteral("10"));
    form_->okButton()->click();
    ASSERT_TRUE(uitest::waitUntil([this] { return answers_ == 1; }));
    ASSERT_TRUE(answer_.has_value());
    EXPECT_EQ(answer_->catalogId, QStringLiteral("c7"));
    EXPECT_EQ(answer_->reps, 10);
    EXPECT_EQ(answer_->musclesPrimary, QStringList { QStringLiteral("hamstrings") });

    // Editing it again shows the load with its fraction; a new name drops the link.
    openForm(*answer_, catalog);
    EXPECT_EQ(form_->title()->text(), QStringLiteral("Modifica esercizio"));
    EXPECT_EQ(form_->loadField()->text(), QStringLiteral("20.0"));
    form_->nameField()->setText(QStringLiteral("Stacco"));
    form_->okButton()->click();
    ASSERT_TRUE(uitest::waitUntil([this] { return answers_ == 1; }));
    EXPECT_FALSE(answer_->catalogId.has_value());
}

TEST_F(ExerciseFormSheetTest, TheEditorTakesTheFormsExerciseIntoTheBlock)
{
    // The navigator is parented to the window and so is deleted with it in TearDown.
    auto* navigator = new PageNavigator(window_.get());
    auto* column = new QVBoxLayout(window_.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(navigator);
    navigator->setRoot(new QLabel(QStringLiteral("sheets")));
    auto* editor = new TrainingSheetEditorScreen({ std::nullopt, SheetType::session, std::nullopt, std::nullopt }, {}, {});
    navigator->push(editor);
    uitest::processEvents();

    editor->blockCards()[0]->addExerciseButton()->click();
    uitest::processEvents();
    // The editor opened this form, so form_ knows nothing of it and the visible one is searched
    // for in all top-level windows.
    ExerciseFormSheet* form = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* f : top->findChildren<ExerciseFormSheet*>())
            if (f->isVisible())
                form = f;
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->nameField(), QStringLiteral("Bagher"));
    QTest::keyClicks(form->durationField(), QStringLiteral("90"));
    // Both buttons are clicked without handling events in between, so the catalog write must be
    // done before the editor reads the catalog again after OK.
    form->addToCatalogButton()->click();
    form->okButton()->click();
    ASSERT_TRUE(uitest::waitUntil([editor] { return editor->state().blocks()[0]->exercises.size() == 1; }));
    EXPECT_TRUE(editor->changed());
    EXPECT_EQ(editor->catalog().size(), 1) << "the catalog is read again after the form";
    ASSERT_EQ(editor->blockCards()[0]->rows().size(), 1);
    EXPECT_EQ(editor->blockCards()[0]->rows()[0]->title()->text(), QStringLiteral("Bagher"));
    // 90 seconds are split into one minute of 60 and the 30 that remain.
    EXPECT_EQ(editor->blockCards()[0]->rows()[0]->subtitle()->text(), QStringLiteral("1m 30s"));

    // A tap on the row edits that exercise in place.
    QTest::mouseClick(editor->blockCards()[0]->rows()[0], Qt::LeftButton);
    uitest::processEvents();
    // Cleared first, so that the pointer to the closed form cannot satisfy the assertion if no new
    // form opens.
    form = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* f : top->findChildren<ExerciseFormSheet*>())
            if (f->isVisible())
                form = f;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->durationField()->text(), QStringLiteral("90"));
    form->durationField()->setText(QStringLiteral("60"));
    form->okButton()->click();
    ASSERT_TRUE(uitest::waitUntil([editor] { return editor->state().blocks()[0]->exercises[0].durationSec == 60; }));
    // Still one exercise: the edited one replaced the old entry and was not appended after it.
    EXPECT_EQ(editor->state().blocks()[0]->exercises.size(), 1);
}
