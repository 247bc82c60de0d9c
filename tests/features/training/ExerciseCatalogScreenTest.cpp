#include "features/training/ExerciseCatalogScreen.h"

#include "app/MainAppFlow.h"
#include "app/VolleyKelmApp.h"
#include "features/training/ExerciseCatalogCard.h"
#include "features/training/ExerciseCatalogForm.h"
#include "features/training/PhaseDropdownChecks.h"
#include "features/training/TrainingSheetsScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashService.h"
#include "logic/training/CatalogImport.h"
#include "logic/training/StarterExercises.h"
#include "platform/FileDialogs.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/HintCard.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// Sets up a database with one team of the user's own and takes it down again. A test opens the
// screen itself, after storing what should be in the catalog.
class ExerciseCatalogScreenTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // database and a team.
        ASSERT_TRUE(DatabaseManager::init());
        TrashService::installRecorders();
        const auto team = TeamsService::create(QStringLiteral("Falchi"));
        ASSERT_TRUE(team.has_value());
        // Kept so that followActiveTeam() can later mark this same team as a followed one.
        teamId_ = team->id;
    }

    void TearDown() override
    {
        // The widgets are destroyed and their pending events run while the database is still open;
        // only then are the recorders removed and the store closed.
        window_.reset();
        app_.reset();
        uitest::processEvents();
        TrashService::removeRecorders();
        DatabaseManager::close();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    // The screen in a window of its own, with a form that only records how it was
    // opened and hands back what the test chooses.
    void openScreen(const QString& language = QStringLiteral("it"), bool withForm = true)
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(760, 900);
        // Sets the language for this window only. The application's language stays as it is, and
        // the sample exercises test relies on the two being different.
        AppLocale::setContextLanguage(window_.get(), language);
        host_ = NoticeHost::install(window_.get());
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto* navigator = new PageNavigator(window_.get());
        column->addWidget(navigator);
        ExerciseCatalogScreen::Form form;
        if (withForm) {
            // Stands in for the real form. It notes the id it was opened with, or "<new>" when
            // there is no exercise, and keeps the save callback. The test calls formDone_ when it
            // likes, even after the team has turned read-only.
            form = [this](QWidget*, const std::optional<ExerciseCatalogItem>& item,
                       std::function<void(const ExerciseCatalogItem&)> done) {
                formOpenedWith_.append(item ? item->id : QStringLiteral("<new>"));
                formDone_ = std::move(done);
            };
        }
        screen_ = new ExerciseCatalogScreen(navigator, form);
        navigator->setRoot(screen_);
        window_->show();
        uitest::processEvents();
    }

    // The catalog as a user reaches it: the application's training area, then its
    // catalog button.
    void openFromTheApplication(const QString& language)
    {
        // Selects the language for the whole application and does so before the application is
        // built, so its pages are created with it.
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
        // The assertions in this helper only leave the helper itself. Callers wrap it in
        // ASSERT_NO_FATAL_FAILURE, so that they stop too instead of going on with an unset
        // screen_.
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("training"), {}));
        auto* sheets = qobject_cast<TrainingSheetsScreen*>(app_->navigator()->top());
        ASSERT_NE(sheets, nullptr);
        ASSERT_NE(sheets->catalogButton(), nullptr);
        sheets->catalogButton()->click();
        uitest::processEvents();
        // The cast gives null if some other page is on top, so the check below also proves that
        // the button led to the catalog.
        screen_ = qobject_cast<ExerciseCatalogScreen*>(app_->navigator()->top());
        ASSERT_NE(screen_, nullptr);
    }

    static ExerciseCatalogItem item(const QString& id, const QString& name, const QString& category = {})
    {
        ExerciseCatalogItem i;
        i.id = id;
        i.name = name;
        i.category = category;
        return i;
    }

    // Saves through the service, past the screen. A screen that is already open is told with
    // reload() where a test needs it to notice.
    static void store(const ExerciseCatalogItem& i)
    {
        ASSERT_EQ(TrainingSheetService::addOrUpdateCatalogItem(i), WriteResult::saved);
    }

    static QStringList idsOf(const QList<ExerciseCatalogItem>& items)
    {
        QStringList ids;
        for (const ExerciseCatalogItem& i : items)
            ids << i.id;
        return ids;
    }

    // Gives the ids in the order of the cards, so one comparison covers both the filter and the
    // sorting.
    QStringList shownCardIds() const
    {
        QStringList ids;
        for (ExerciseCatalogCard* card : screen_->cards())
            ids << card->itemId();
        return ids;
    }

    // Returns null when no card has the id. The card is looked up anew at each use rather than
    // kept, because the list changes after edits and deletions.
    ExerciseCatalogCard* card(const QString& id) const
    {
        for (ExerciseCatalogCard* c : screen_->cards())
            if (c->itemId() == id)
                return c;
        return nullptr;
    }

    // Reads the message from the feedback card if the notice contains one, otherwise from the
    // notice itself. An empty string means that no notice is showing, or that the screen was
    // opened through the application, where host_ is not set.
    QString noticeText() const
    {
        if (!host_ || !host_->current())
            return {};
        if (auto* feedback = host_->current()->findChild<FeedbackCard*>())
            return feedback->message();
        return host_->current()->text();
    }

    // The question is a top-level window, so it is searched for among the application's windows
    // and not below the screen. The visibility test leaves out a dialog that has been closed but
    // not yet deleted.
    AlertDialog* starterDialog() const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<AlertDialog*>(top);
                dialog && dialog->objectName() == QStringLiteral("catalog-starter-dialog") && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // Turns the fixture's own team into a followed one by adding a guest entry with the same id in
    // follower mode. It can be called before the screen is opened or while it is showing.
    void followActiveTeam()
    {
        GuestTeam guest;
        guest.teamId = teamId_;
        guest.name = QStringLiteral("Falchi");
        guest.mode = GuestMode::follower;
        ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
        // The mode is worked out again after the entry is stored; the check below makes sure that
        // it really took effect.
        ReadOnlyMode::refresh();
        ASSERT_TRUE(ReadOnlyMode::active());
    }

    // A small JPEG as a stored photo.
    static QString photo()
    {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(QColor(0xE6, 0x51, 0x00));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return QString::fromLatin1(bytes.toBase64());
    }

    QString teamId_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<VolleyKelmApp> app_;
    // Set by openScreen() alone. Like screen_, it is a plain pointer that does not keep its widget
    // alive.
    NoticeHost* host_ = nullptr;
    ExerciseCatalogScreen* screen_ = nullptr;
    QStringList formOpenedWith_;
    std::function<void(const ExerciseCatalogItem&)> formDone_;
};

// Stores five exercises out of order and opens the catalog in two languages. The expected order is
// the same in both, although the category labels are translated.
TEST_F(ExerciseCatalogScreenTest, TheTrainingAreaOpensTheCatalogSortedWithUncategorisedFirst)
{
    ExerciseCatalogItem squat = item("squat", "Squat bulgaro", "Pesi");
    squat.sets = 3;
    squat.reps = 10;
    squat.load = 20.0;
    squat.material = QStringLiteral("Manubri");
    // "neck" is not among the muscles the summary names, so the expected text goes straight from
    // quadriceps to glutes. The secondary muscle does not appear there either.
    squat.musclesPrimary = { "quadriceps", "neck", "glutes" };
    squat.musclesSecondary = { "hamstrings" };
    squat.imagesB64 = { photo() };
    store(squat);
    store(item("warm", "Corsa leggera", "Riscaldamento"));
    store(item("free-b", "bagher a muro"));
    store(item("free-a", "Alzate in coppia"));
    ExerciseCatalogItem broken = item("broken", "Foto rovinata", "Tecnico");
    // The text cannot be read as a picture. The exercise must still get its card, only without a
    // photo.
    broken.imagesB64 = { QStringLiteral("not base64 at all!") };
    store(broken);

    for (const char* language : { "de", "ja" }) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(openFromTheApplication(QString::fromLatin1(language)));
        const AppLocalizations& t = AppLocale::textsOf(screen_);
        EXPECT_EQ(t.localeName(), QString::fromLatin1(language));
        EXPECT_TRUE(uitest::showsText(screen_, t.trainCatalogTitle()));
        EXPECT_EQ(screen_->searchField()->placeholderText(), t.trainCatalogSearchHint());
        EXPECT_EQ(screen_->hintCard()->hintId(), QStringLiteral("catalog_photos"));
        EXPECT_TRUE(screen_->hintCard()->isVisible());
        // First come the two without a category, by name: "Alzate in coppia", then "bagher a
        // muro". Then follow Pesi, Riscaldamento and Tecnico.
        EXPECT_EQ(shownCardIds(), (QStringList { "free-a", "free-b", "squat", "warm", "broken" }));

        // Category label, figures, equipment and the known primary muscles.
        const QString expected = QStringList { t.trainCatalogPhaseWeights(), QStringLiteral("3\u00D710 \u00B7 20 kg"),
            QStringLiteral("\U0001F392 Manubri"), t.muscleQuadriceps() + QStringLiteral(", ") + t.muscleGlutes() }
                                     .join(QStringLiteral(" \u00B7 "));
        EXPECT_EQ(card("squat")->summaryText(), expected);
        // An exercise with just a name has nothing to sum up, so no separators may be left over.
        EXPECT_EQ(card("free-a")->summaryText(), QString());
        EXPECT_TRUE(card("squat")->showsPhoto());
        EXPECT_FALSE(card("broken")->showsPhoto());
        EXPECT_FALSE(screen_->addButton()->isHidden());
        EXPECT_FALSE(screen_->starterAction()->isHidden());
        EXPECT_FALSE(screen_->importAction()->isHidden());
        EXPECT_TRUE(uitest::clippedTexts(screen_).isEmpty()) << uitest::clippedTexts(screen_).join("\n").toStdString();
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("exercise-catalog-%1-1024x700").arg(language)).isNull());
        app_->resize(1600, 1000);
        uitest::processEvents();
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("exercise-catalog-%1-1600x1000").arg(language)).isNull());
        // The application is closed before the next language starts a new one. The database stays
        // open, so the second round shows the same exercises. screen_ is invalid until the helper
        // sets it again.
        app_.reset();
        uitest::processEvents();
    }
}

// Covers both ways into the filter, typed keys and setQuery(), and then the way back to the full
// list.
TEST_F(ExerciseCatalogScreenTest, TheSearchFiltersAsTypedAndTheCrossEmptiesIt)
{
    store(item("warm", "Corsa leggera", "Riscaldamento"));
    store(item("plank", "Plank", "Fisico"));
    openScreen(QStringLiteral("en"));
    // The typed letters occur in the stored category "Riscaldamento" and not in the name "Corsa
    // leggera", so the match comes from the category, whatever the letter case.
    QTest::keyClicks(screen_->searchField(), QStringLiteral("riscald"));
    uitest::processEvents();
    EXPECT_EQ(shownCardIds(), (QStringList { "warm" }));
    EXPECT_TRUE(screen_->clearButton()->isVisible());
    // Neither the name nor the stored Italian category contains "warm", and still the exercise has
    // to be found.
    screen_->setQuery(QStringLiteral("warm"));
    EXPECT_EQ(shownCardIds(), (QStringList { "warm" }));
    screen_->setQuery(QStringLiteral("nothing like it"));
    EXPECT_TRUE(shownCardIds().isEmpty());
    EXPECT_TRUE(screen_->noResults()->isVisible());
    EXPECT_TRUE(uitest::showsText(screen_, AppLocale::textsOf(screen_).trainCatalogNoResults()));
    screen_->clearButton()->click();
    uitest::processEvents();
    EXPECT_EQ(screen_->searchField()->text(), QString());
    // Both exercises are back in catalog order: Fisico comes before Riscaldamento.
    EXPECT_EQ(shownCardIds(), (QStringList { "plank", "warm" }));
    EXPECT_FALSE(screen_->clearButton()->isVisible());
    EXPECT_FALSE(screen_->noResults()->isVisible());
}

TEST_F(ExerciseCatalogScreenTest, SampleExercisesComeInTheApplicationsLanguageAfterAQuestionAndOnlyOnce)
{
    // The application speaks Italian; this window previews German.
    openScreen(QStringLiteral("de"));
    // These texts are German, as they follow the window. The exercises that get stored are
    // compared with the Italian samples.
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    ASSERT_EQ(screen_->findChild<QStackedWidget*>()->currentWidget(), screen_->emptyState());
    EXPECT_FALSE(screen_->searchField()->isVisible());
    EXPECT_FALSE(screen_->hintCard()->isVisible());
    ASSERT_TRUE(screen_->emptyStarterButton()->isVisible());
    const int count = int(starterExercises(QStringLiteral("it")).size());

    // Cancelled: nothing stored.
    screen_->emptyStarterButton()->click();
    AlertDialog* dialog = starterDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(uitest::showsText(dialog, t.trainCatalogStarterBody(count).left(30)));
    dialog->findChild<QPushButton*>(QStringLiteral("catalog-starter-cancel"))->click();
    uitest::processEvents();
    // The store is read directly, so the check does not depend on what the screen shows.
    EXPECT_TRUE(TrainingSheetService::loadCatalog().isEmpty());

    screen_->addStarter();
    dialog = starterDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("catalog-starter-confirm"))->click();
    uitest::processEvents();
    const QList<ExerciseCatalogItem> stored = TrainingSheetService::loadCatalog();
    // Compares whole exercises in order, ids included, and not just their number.
    EXPECT_EQ(stored, starterExercises(QStringLiteral("it")));
    EXPECT_EQ(noticeText(), t.trainCatalogStarterDone(count));
    EXPECT_EQ(screen_->cards().size(), count);
    EXPECT_TRUE(screen_->searchField()->isVisible());

    // Everything there: a notice and no question.
    host_->clear();
    screen_->starterAction()->click();
    uitest::processEvents();
    EXPECT_EQ(starterDialog(), nullptr);
    EXPECT_EQ(noticeText(), t.trainCatalogStarterNone());

    // A sample exercise renamed by the user still counts as there by its id, and one
    // of the user's own with a sample's name (in other letter case) counts too.
    ASSERT_EQ(TrainingSheetService::deleteCatalogItem(stored[0].id), WriteResult::saved);
    // Two samples are now gone, but the exercise stored next bears the first one's name in
    // capitals with spaces around it. That leaves one sample missing, which is why the question
    // below speaks of 1.
    ASSERT_EQ(TrainingSheetService::deleteCatalogItem(stored[1].id), WriteResult::saved);
    store(item("mine", QStringLiteral("  ") + stored[0].name.toUpper() + QStringLiteral(" ")));
    // The catalog was changed behind the screen's back, so the screen has to read it again before
    // it works out what is missing.
    screen_->reload();
    screen_->addStarter();
    dialog = starterDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(uitest::showsText(dialog, t.trainCatalogStarterBody(1).left(12)));
    // reject() is called through QDialog, where it is public. It is virtual, so the dialog's own
    // version would still run.
    static_cast<QDialog*>(dialog)->reject();
    uitest::processEvents();
}

// Confirms the samples while demo mode keeps the store from accepting them. What counts is the
// failure notice in place of the success one, and that nothing was written.
TEST_F(ExerciseCatalogScreenTest, AStoreThatRefusesTheSamplesIsSaidNeverShownAsAdded)
{
    openScreen(QStringLiteral("en"));
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    // The session lasts as long as this object, that is until the end of the test, so the
    // confirmation below falls within it.
    DemoMode::Session demo;
    screen_->reload();
    screen_->addStarter();
    AlertDialog* dialog = starterDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("catalog-starter-confirm"))->click();
    uitest::processEvents();
    EXPECT_EQ(noticeText(), t.statsSaveFailed());
    // Looks at the stored preference itself. The key must be absent altogether, not merely hold an
    // empty catalog.
    EXPECT_FALSE(Preferences::store().getString(QStringLiteral("exercise_catalog_v1")).has_value());
}

// Follows a deletion through the store, the cards and the notice, and then takes it back with the
// button inside that notice.
TEST_F(ExerciseCatalogScreenTest, ADeletedExerciseComesBackUnderItsIdWithTheUndo)
{
    store(item("a", "Affondi", "Pesi"));
    store(item("b", "Bagher", "Tecnico"));
    openScreen(QStringLiteral("it"));
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    card("a")->deleteButton()->click();
    uitest::processEvents();
    EXPECT_EQ(idsOf(TrainingSheetService::loadCatalog()), (QStringList { "b" }));
    EXPECT_EQ(shownCardIds(), (QStringList { "b" }));
    EXPECT_EQ(noticeText(), t.trainRemovedExercise(QStringLiteral("Affondi")));
    EXPECT_EQ(host_->currentDuration(), 8000ms);
    // The undo button belongs to the current notice, so it has to be fetched and pressed while
    // that notice is still showing.
    auto* undo = host_->current()->findChild<QPushButton*>(QStringLiteral("floating-notice-action"));
    ASSERT_NE(undo, nullptr);
    undo->click();
    uitest::processEvents();
    // Only the number and the id are checked in the store, which leaves open where the restored
    // exercise is put. The order of the cards is checked separately below.
    EXPECT_EQ(idsOf(TrainingSheetService::loadCatalog()).size(), 2);
    EXPECT_TRUE(idsOf(TrainingSheetService::loadCatalog()).contains(QStringLiteral("a")));
    EXPECT_EQ(shownCardIds(), (QStringList { "a", "b" }));
}

TEST_F(ExerciseCatalogScreenTest, TheFormAddsAndEditsAndAFollowedTeamsCatalogIsOnlyLookedAt)
{
    store(item("a", "Affondi", "Pesi"));
    openScreen(QStringLiteral("it"));
    ASSERT_TRUE(screen_->addButton()->isVisible());
    screen_->addButton()->click();
    ASSERT_EQ(formOpenedWith_, (QStringList { "<new>" }));
    // Plays the part of a user pressing save in the form. The new exercise has no category, so its
    // card comes before "a".
    formDone_(item("n", "Nuovo", ""));
    uitest::processEvents();
    EXPECT_EQ(shownCardIds(), (QStringList { "n", "a" }));
    QTest::mouseClick(card("a"), Qt::LeftButton);
    EXPECT_EQ(formOpenedWith_, (QStringList { "<new>", "a" }));
    formDone_(item("a", "Affondi alternati", "Pesi"));
    uitest::processEvents();
    // The edited exercise is still the first in the store: saving under a known id replaces the
    // entry in its place and adds no second one.
    EXPECT_EQ(TrainingSheetService::loadCatalog().value(0).name, QStringLiteral("Affondi alternati"));

    // Followed: no control that changes the catalog, and no form that looks editable.
    followActiveTeam();
    // reload() is not called here, so the open screen has to notice the change of mode by itself.
    uitest::processEvents();
    EXPECT_FALSE(screen_->addButton()->isVisible());
    EXPECT_FALSE(screen_->starterAction()->isVisible());
    // In read-only mode the card has no delete button at all, not just a hidden one.
    EXPECT_EQ(card("a")->deleteButton(), nullptr);
    QTest::mouseClick(card("a"), Qt::LeftButton);
    // Calls the removal directly, past the missing button, to show that the method itself refuses
    // as well.
    screen_->remove(QStringLiteral("a"));
    // Still the two openings from before, so the click on the card did not open the form.
    EXPECT_EQ(formOpenedWith_.size(), 2);
    EXPECT_EQ(TrainingSheetService::loadCatalog().size(), 2);

    // A save the store refuses (the team became a followed one while the form was
    // open) is said, and the list shows what is stored.
    formDone_(item("late", "Tardi", ""));
    uitest::processEvents();
    EXPECT_EQ(noticeText(), AppLocale::textsOf(screen_).dataBlockedReadOnly());
    EXPECT_EQ(shownCardIds(), (QStringList { "n", "a" }));
}

// Here the team is followed before the screen is built, so the read-only state has to be right
// from the start and not only after a change.
TEST_F(ExerciseCatalogScreenTest, TheEmptyCatalogOfAFollowedTeamOffersNoButtons)
{
    followActiveTeam();
    openScreen(QStringLiteral("en"));
    EXPECT_TRUE(screen_->emptyState()->isVisible());
    EXPECT_TRUE(uitest::showsText(screen_, AppLocale::textsOf(screen_).trainCatalogEmptyTitle()));
    EXPECT_FALSE(screen_->emptyStarterButton()->isVisible());
    EXPECT_FALSE(screen_->starterAction()->isVisible());
    EXPECT_FALSE(screen_->addButton()->isVisible());
    EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("exercise-catalog-empty-readonly-en")).isNull());
}

TEST_F(ExerciseCatalogScreenTest, TheApplicationsCatalogOpensItsFormAndStoresWhatIsSaved)
{
    store(item("a", "Affondi", "Pesi"));
    ASSERT_NO_FATAL_FAILURE(openFromTheApplication(QStringLiteral("en")));

    screen_->addButton()->click();
    uitest::processEvents();
    auto* form = screen_->window()->findChild<ExerciseCatalogForm*>();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    form->field(QStringLiteral("name"))->setText(QStringLiteral("Plank"));
    form->field(QStringLiteral("durationSec"))->setText(QStringLiteral("45"));
    form->saveButton()->click();
    // The form disappears some time after the click. Waiting until it has left the window also
    // makes sure that the search for the second form below cannot find this one.
    ASSERT_TRUE(uitest::waitUntil([this] { return screen_->window()->findChild<ExerciseCatalogForm*>() == nullptr; }));
    const QList<ExerciseCatalogItem> stored = TrainingSheetService::loadCatalog();
    ASSERT_EQ(stored.size(), 2);
    // A new exercise is added at the end of the store, so it has index 1 there, although its card
    // is shown first.
    EXPECT_EQ(stored[1].name, QStringLiteral("Plank"));
    EXPECT_EQ(stored[1].durationSec, 45);
    EXPECT_EQ(shownCardIds(), (QStringList { stored[1].id, "a" })); // without a category: first

    // An exercise opens filled in; saving it keeps its id.
    QTest::mouseClick(card("a"), Qt::LeftButton);
    uitest::processEvents();
    form = screen_->window()->findChild<ExerciseCatalogForm*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->field(QStringLiteral("name"))->text(), QStringLiteral("Affondi"));
    form->field(QStringLiteral("name"))->setText(QStringLiteral("Affondi alternati"));
    form->saveButton()->click();
    ASSERT_TRUE(uitest::waitUntil([this] { return screen_->window()->findChild<ExerciseCatalogForm*>() == nullptr; }));
    // The id and the position are both unchanged, so the save replaced the exercise and did not
    // add a copy.
    EXPECT_EQ(TrainingSheetService::loadCatalog().value(0).id, QStringLiteral("a"));
    EXPECT_EQ(TrainingSheetService::loadCatalog().value(0).name, QStringLiteral("Affondi alternati"));
}

// The form opened from the catalog at 1024 x 700: each category shows its phase icon,
// and a photo message, below the fold, comes into sight.
TEST_F(ExerciseCatalogScreenTest, TheFormShowsPhaseIconsAndItsPhotoMessagesInSight)
{
    auto scripted = std::make_unique<ScriptedFileDialogs>();
    // The pointer is taken before ownership passes to FileDialogs. It stays usable until the
    // instance is taken away at the end of the test.
    ScriptedFileDialogs* dialogs = scripted.get();
    FileDialogs::setInstance(std::move(scripted));
    QByteArray gif("GIF89a");
    // Together with the six header bytes this makes 2,097,158 bytes, six more than 2 MiB.
    gif.append(QByteArray(2 * 1024 * 1024, '\0')); // one GIF over the 2 MB a GIF may have
    const QString path = tempPath(QStringLiteral("big.gif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif);
    // Closed explicitly because the form reads the file while this object still exists; otherwise
    // some bytes might not have been written out yet.
    file.close();
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(openFromTheApplication(QString::fromLatin1(language)));
        screen_->addButton()->click();
        uitest::processEvents();
        auto* form = screen_->window()->findChild<ExerciseCatalogForm*>();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->isVisible());
        // The second argument is a name that contains the language, so the two languages' results
        // stay apart.
        expectPhaseIcons(form->categoryField(), QStringLiteral("catalog-form-categories-%1").arg(language));
        QWidget* notice = form->findChild<QWidget*>(QStringLiteral("catalog-form-notice"));
        ASSERT_NE(notice, nullptr);
        dialogs->nextOpen = path;
        form->addPhotoTile()->click();
        EXPECT_EQ(form->message(), AppLocale::textsOf(form).trainCatalogGifTooBig(2));
        // The message is set at once, but the notice may take a moment to come into view, so its
        // position is waited for and not checked immediately.
        ASSERT_TRUE(uitest::waitUntil([notice] { return uitest::wholeInSight(notice); }));
        uitest::shoot(form, QStringLiteral("catalog-form-message-%1").arg(language));
        // The form is closed before the application is destroyed, and the events run before the
        // next language starts.
        form->reject();
        app_.reset();
        uitest::processEvents();
    }
    // The fixture's TearDown does not deal with file dialogs, so the test that installed the
    // scripted ones removes them.
    FileDialogs::setInstance(nullptr);
}

// Starts with imports that end in a notice without a question, then a cancelled file choice, a
// cancelled question, a confirmed one, and an import from the empty state. The stored exercise "a"
// must come through the confirmed import unchanged.
TEST_F(ExerciseCatalogScreenTest, AnImportAsksWithTheCountsAndNeverReplacesAnExercise)
{
    auto scripted = std::make_unique<ScriptedFileDialogs>();
    ScriptedFileDialogs* dialogs = scripted.get();
    FileDialogs::setInstance(std::move(scripted));
    store(item("a", "Affondi", "Pesi"));
    openScreen(QStringLiteral("en"));
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    auto write = [this](const QByteArray& bytes) {
        // The same file is overwritten each time, so truncating matters: without it, the end of a
        // longer earlier content would stay behind a shorter new one.
        QFile f(tempPath(QStringLiteral("exercises.json")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return f.fileName();
    };
    auto importDialog = []() -> AlertDialog* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<AlertDialog*>(top);
                dialog && dialog->objectName() == QStringLiteral("catalog-import-dialog") && dialog->isVisible())
                return dialog;
        return nullptr;
    };
    // Collects the text of each label whole. A later contains() on the list therefore demands a
    // label with exactly that text, not just a part of it.
    auto bodyOf = [](AlertDialog* dialog) {
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    };
    // Reads the catalog as raw stored text, so a comparison with before would also reveal a
    // rewrite that leaves the exercises the same.
    const auto catalogText = [] { return Preferences::store().getString(QStringLiteral("exercise_catalog_v1")); };
    const auto before = catalogText();

    struct Case {
        const char* name;
        QByteArray file;
        QString notice;
    };
    // The entry without a name counts as a bad file, as does one byte more than kMaxBytes. The
    // last case is a readable file, but " affondi " matches the stored "Affondi" despite spaces
    // and letter case, so there is nothing to add and the notice is a different one.
    const Case refused[] = {
        { "not JSON", "{ not json", t.trainCatalogImportBadFile() },
        { "empty", "", t.trainCatalogImportBadFile() },
        { "no usable entry", R"([{"title":"x"}])", t.trainCatalogImportBadFile() },
        { "over 10 MiB", QByteArray(CatalogImport::kMaxBytes + 1, ' '), t.trainCatalogImportBadFile() },
        { "all present", R"([{"name":" affondi "}])", t.trainCatalogImportNone() },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Four of the cases expect the same text, so a notice left from the case before would hide
        // a missing one.
        host_->clear();
        dialogs->nextOpen = write(c.file);
        screen_->importAction()->click();
        uitest::processEvents();
        EXPECT_EQ(importDialog(), nullptr);
        EXPECT_EQ(noticeText(), c.notice);
        EXPECT_EQ(catalogText(), before);
    }
    // A cancelled file dialog: nothing at all.
    host_->clear();
    // Without a prepared path the scripted dialog answers as if the user had cancelled it.
    dialogs->nextOpen.reset();
    screen_->importAction()->click();
    uitest::processEvents();
    EXPECT_EQ(noticeText(), QString());

    // Three exercises are read, two are new, and one, Affondi, is already there, which gives the
    // 3, 2 and 1 in the question. The sets value is a string and not a number, and it is the one
    // ignored value reported in the second paragraph.
    dialogs->nextOpen = write(
        R"({"exercises":[{"name":"Affondi"},{"name":"Plank","sets":"3","category":"Fisico"},{"name":"Bagher"}]})");
    screen_->importAction()->click();
    AlertDialog* dialog = importDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(bodyOf(dialog).contains(t.trainCatalogImportBody(3, 2, 1) + "\n\n" + t.trainCatalogImportIgnored(1)));
    dialog->findChild<QPushButton*>(QStringLiteral("catalog-import-cancel"))->click();
    uitest::processEvents();
    EXPECT_EQ(catalogText(), before);

    // Confirmed after "Bagher" was added behind the question: only Plank is new now.
    screen_->importAction()->click();
    dialog = importDialog();
    ASSERT_NE(dialog, nullptr);
    // Stored while the question is open. The count in the question was 2, but the notice must
    // report 1, so what is new has to be worked out again on confirmation.
    store(item("b", "bagher"));
    host_->clear();
    dialog->findChild<QPushButton*>(QStringLiteral("catalog-import-confirm"))->click();
    uitest::processEvents();
    EXPECT_EQ(noticeText(), t.trainCatalogImportDone(1));
    QStringList names;
    for (const ExerciseCatalogItem& i : TrainingSheetService::loadCatalog())
        names << i.name;
    // The user's own "bagher" keeps its spelling and place, and the "Bagher" from the file is left
    // out.
    EXPECT_EQ(names, (QStringList { "Affondi", "bagher", "Plank" }));
    // Compares the whole exercise, so a field filled in from the file's entry of the same name
    // would be noticed.
    EXPECT_EQ(TrainingSheetService::loadCatalog().value(0), item("a", "Affondi", "Pesi"));
    EXPECT_EQ(shownCardIds().size(), 3);

    // Without ignored values the question has one paragraph; the empty state imports too.
    ASSERT_EQ(TrainingSheetService::saveCatalog({}), WriteResult::saved);
    screen_->reload();
    // This file is a plain list, whereas the earlier one wrapped its list in an object under
    // "exercises". Both forms have to be accepted.
    dialogs->nextOpen = write(R"([{"name":"Nuovo"}])");
    ASSERT_TRUE(screen_->emptyImportButton()->isVisible());
    screen_->emptyImportButton()->click();
    dialog = importDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(bodyOf(dialog).contains(t.trainCatalogImportBody(1, 1, 0)));
    static_cast<QDialog*>(dialog)->reject();
    uitest::processEvents();
    FileDialogs::setInstance(nullptr);
}

} // namespace
