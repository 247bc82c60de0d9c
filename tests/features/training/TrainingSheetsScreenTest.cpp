/*
 * Drives the training sheets screen through its real widgets and compares what the cards show with
 * what the services and the preference store hold. Before a test runs, the fixture creates one
 * team; the test then usually stores sheets, opens the screen in a window of its own and acts on
 * it by clicks, menu actions or direct calls. The pages that screen opens are replaced by labels
 * that append their arguments to a shared list. Sheets stored after the screen has loaded need
 * another read before they show, so the order of storing, opening and reloading matters in the
 * tests.
 */
#include "features/training/TrainingSheetsScreen.h"

#include "app/MainAppFlow.h"
#include "app/VolleyKelmApp.h"
#include "core/Clock.h"
#include "features/onboarding/SpotlightDriver.h"
#include "features/training/SheetCard.h"
#include "features/training/SheetSectionList.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashService.h"
#include "logic/tours/ScreenTours.h"
#include "logic/training/TrainingSheetList.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AppColors.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/HintCard.h"
#include "widgets/MenuEntry.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace std::chrono_literals;

namespace {

// What the screen asked of the pages it opens (the editor, the player and the
// checklist are pages of their own; here they only say how they were opened).
struct Opened {
    QString page;
    std::optional<QString> sheetId;
    // The catalog passes no type, so its record keeps this default, which then says nothing about
    // a sheet.
    SheetType type = SheetType::session;
    std::optional<QString> playerId;
    std::optional<QString> playerName;
    // Stays at -1 unless the player is opened, so a real start at the first exercise (0) can be
    // told from no start given.
    int startIndex = -1;
};

class TrainingSheetsScreenTest : public VkTest {
protected:
    // Clears the process-wide modes before the database opens, so nothing carries over from an
    // earlier test. The team made at the end is the one the helpers take as active: addPlayers()
    // loads the active team and followActiveTeam() uses teamId_. A failed ASSERT here keeps the
    // test body from running.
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
        teamId_ = team->id;
    }

    void TearDown() override
    {
        // The widgets go first and pending events are run after them, while the recorders and the
        // database are still there for anything that runs on destruction. Closing the database
        // earlier would pull it away under a live screen.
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

    // Builds page factories that share one lambda: it appends the arguments to opened_ and hands
    // back a label named after the page. A test can then check both that a page was opened and
    // with what.
    TrainingPages recordingPages()
    {
        TrainingPages pages;
        // The factories copy this lambda, since they are called long after this function has
        // returned. The copies still hold the fixture's pointer, so the fixture has to outlive the
        // screen.
        auto page = [this](Opened opened) {
            opened_.append(opened);
            auto* w = new QLabel(opened.page);
            w->setObjectName(opened.page);
            return w;
        };
        pages.editor = [this, page](const std::optional<TrainingSheet>& existing, SheetType type,
                           const std::optional<QString>& playerId, const std::optional<QString>& playerName,
                           std::function<void()> saved) -> QWidget* {
            // Keeps the screen's callback, so a test can act as the editor and report a save when
            // it chooses. Opening another editor replaces the callback of the one before.
            editorSaved_ = std::move(saved);
            // A new sheet arrives without an existing one, so its record has no sheetId; an edited
            // sheet is recorded under its id.
            return page({ "editor", existing ? std::optional(existing->id) : std::nullopt, type, playerId, playerName });
        };
        pages.player = [page](const TrainingSheet& sheet, int start) -> QWidget* {
            return page({ "player", sheet.id, sheet.type, {}, {}, start });
        };
        pages.checklist = [page](const TrainingSheet& sheet) -> QWidget* {
            return page({ "checklist", sheet.id, sheet.type });
        };
        pages.catalog = [page]() -> QWidget* { return page({ "catalog" }); };
        return pages;
    }

    // Builds window, notice host, navigator and screen, and can be called again within a test to
    // imitate a later visit. The pages argument counts only when recording is false; otherwise
    // recordingPages() is used.
    void openScreen(const QString& language = QStringLiteral("it"), TrainingPages pages = {}, bool recording = true)
    {
        // On a second call this assignment destroys the previous window with its child widgets.
        // Pointers a test took from the earlier screen must not be used afterwards; host_,
        // navigator_ and screen_ are set anew below.
        window_ = std::make_unique<QWidget>();
        window_->resize(760, 900);
        // Set before the screen is created, so that its texts are in this language from the start.
        // The Italian default is what the literal texts in the tests rely on.
        AppLocale::setContextLanguage(window_.get(), language);
        host_ = NoticeHost::install(window_.get());
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator_ = new PageNavigator(window_.get());
        column->addWidget(navigator_);
        screen_ = new TrainingSheetsScreen(navigator_, recording ? recordingPages() : std::move(pages));
        navigator_->setRoot(screen_);
        window_->show();
        uitest::processEvents();
    }

    // Writes the sheet at once and returns the copy in memory. To set a field that has no
    // parameter here, such as the duration, a test changes the copy and stores it again under the
    // same id. A sheet given no teamId is listed for the active team, while one given "t-other" is
    // not.
    TrainingSheet storeSheet(const QString& id, const QString& title, SheetType type = SheetType::session,
        std::optional<DateTime> date = std::nullopt, int exercises = 0, std::optional<QString> teamId = std::nullopt)
    {
        TrainingSheet s;
        s.id = id;
        s.title = title;
        s.type = type;
        s.date = date;
        s.teamId = teamId;
        // With 3 exercises the sheet gets one "Tecnico" block holding "Esercizio 1" to "Esercizio
        // 3". With 0 it gets no block at all, rather than an empty one.
        if (exercises > 0) {
            SheetBlock block;
            block.phase = QStringLiteral("Tecnico");
            for (int i = 0; i < exercises; ++i)
                block.exercises.append(SheetExercise { QStringLiteral("Esercizio %1").arg(i + 1) });
            s.blocks = { block };
        }
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void.
        EXPECT_EQ(TrainingSheetService::addOrUpdateSheet(s), WriteResult::saved);
        return s;
    }

    // Adds number 12 before number 3, so a list sorted by shirt number differs from the stored
    // order and the sorting can be seen. It loads the active team, so it needs the one from
    // SetUp().
    void addPlayers()
    {
        TeamProfile team = *TeamsService::loadActive();
        TeamPlayer bianchi;
        bianchi.id = QStringLiteral("p12");
        bianchi.firstName = QStringLiteral("Luca");
        bianchi.lastName = QStringLiteral("Bianchi");
        bianchi.number = 12;
        TeamPlayer rossi;
        rossi.id = QStringLiteral("p3");
        rossi.firstName = QStringLiteral("Mario");
        rossi.lastName = QStringLiteral("Rossi");
        rossi.number = 3;
        team.players = { bianchi, rossi };
        ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
    }

    // The ids as written in the preference store, in stored order.
    QStringList storedIds() const
    {
        QStringList ids;
        // Reads the raw JSON instead of asking the service, so the sheets of other teams are
        // included and their place in the stored order can be checked. A key never written gives
        // an empty list.
        const auto text = Preferences::store().getString(QStringLiteral("training_sheets_v1"));
        if (!text)
            return ids;
        for (const Json& s : Json::parse(text->toStdString()))
            ids << QString::fromStdString(s.at("id").get<std::string>());
        return ids;
    }

    // The ids in the order the section shows them. A section that does not exist gives an empty
    // list, the same as one without sheets.
    QStringList shownIds(SheetType type) const
    {
        SheetSectionList* list = screen_->sectionList(type);
        return list ? list->ids() : QStringList();
    }

    // The text of the current notice, or an empty string when there is no notice or it holds no
    // FeedbackCard.
    QString feedback() const
    {
        FeedbackCard* card = host_ && host_->current() ? host_->current()->findChild<FeedbackCard*>() : nullptr;
        return card ? card->message() : QString();
    }

    // Looks first for a visible sheet under any top-level window, so that one still alive from an
    // earlier choice is not taken for the open one. The fallback ignores visibility, so a null
    // result means the window holds no such sheet, not even a hidden one.
    ChoiceSheet* openChoice(const QString& name) const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (ChoiceSheet* sheet : top->findChildren<ChoiceSheet*>(name))
                if (sheet->isVisible())
                    return sheet;
        return window_->findChild<ChoiceSheet*>(name);
    }

    // Searches the current cards on every call, so a test gets the card of the list as it is now
    // and not one from before a reload. Null when the sheet is not shown.
    SheetCard* card(const QString& id) const
    {
        for (SheetCard* c : screen_->cards())
            if (c->sheetId() == id)
                return c;
        return nullptr;
    }

    // Records the test's own team as one that is merely followed, then refreshes the mode so that
    // it takes effect at once. A failed ASSERT in here leaves only this helper; the calling test
    // would go on.
    void followActiveTeam()
    {
        GuestTeam guest;
        guest.teamId = teamId_;
        guest.name = QStringLiteral("Falchi");
        guest.mode = GuestMode::follower;
        ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
        ReadOnlyMode::refresh();
        ASSERT_TRUE(ReadOnlyMode::active());
    }

    QString teamId_;
    // Owns the widget tree that host_, navigator_ and screen_ point into, so those three are stale
    // once it is reset.
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<VolleyKelmApp> app_;
    NoticeHost* host_ = nullptr;
    PageNavigator* navigator_ = nullptr;
    TrainingSheetsScreen* screen_ = nullptr;
    // In order of opening and not cleared within a test, so the sizes the tests expect count every
    // page opened since the start.
    QList<Opened> opened_;
    // Empty until the recorded editor has been opened once.
    std::function<void()> editorSaved_;
};

// Runs the whole app with its standard services and screens instead of the recording pages, once
// per language. The app is built and destroyed inside the loop, so each pass starts from the
// language just selected.
TEST_F(TrainingSheetsScreenTest, TheDrawerAreaOpensTheSheetsInEachLanguage)
{
    TrainingSheet timed = storeSheet("1", "Tecnica di ricezione", SheetType::session, DateTime::fromParts(2025, 10, 6), 4);
    timed.totalDurationMin = 60;
    // A second write under id "1" replaces the first: the card list further down expects that id
    // just once.
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(timed), WriteResult::saved);
    storeSheet("2", "Forza gambe", SheetType::individual, DateTime::fromParts(2025, 10, 8), 3);
    storeSheet("3", "Senza data", SheetType::session, std::nullopt, 0);
    storeSheet("x", "Other team's", SheetType::session, std::nullopt, 0, QStringLiteral("t-other"));
    // The total minutes in the unit the editor's field names ("時間(分)" in Japanese).
    const QMap<QString, QString> minutes { { "de", "60 min" }, { "ja", "60分" }, { "en", "60 min" } };
    for (const char* language : { "de", "ja", "en" }) {
        SCOPED_TRACE(language);
        AppLocale::select(QString::fromLatin1(language));
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("training"), {}));
        auto* screen = qobject_cast<TrainingSheetsScreen*>(app_->navigator()->top());
        ASSERT_NE(screen, nullptr);
        uitest::processEvents();
        const AppLocalizations& t = AppLocale::textsOf(screen);
        EXPECT_EQ(t.localeName(), QString::fromLatin1(language));
        EXPECT_TRUE(uitest::showsText(screen, t.trainSheetsTitle()));
        // The section headings are shown in capitals, so the translation is put in capitals before
        // comparing. For Japanese this changes nothing.
        EXPECT_TRUE(uitest::showsText(screen, t.trainSectionSessions().toUpper()));
        EXPECT_TRUE(uitest::showsText(screen, t.trainSectionIndividual().toUpper()));
        EXPECT_TRUE(uitest::showsText(screen, t.trainExerciseCount(4)));
        // Newest first, the undated session below; the other team's sheet is not here.
        QStringList sessions;
        for (SheetCard* c : screen->cards())
            sessions << c->sheetId();
        // The section counts before the date: sheet 2 is from 8 October, later than sheet 1 from 6
        // October, yet it comes last because it is a programme.
        EXPECT_EQ(sessions, (QStringList { "1", "3", "2" }));
        // The separator is part of the expected ending, so the minutes must be a whole entry: "160
        // min" would not pass for "60 min".
        EXPECT_TRUE(screen->cards().first()->metaText().endsWith(QStringLiteral(" · ") + minutes.value(language)))
            << screen->cards().first()->metaText().toStdString();
        // The editor is there; pages that are not there yet leave their entries out.
        EXPECT_FALSE(screen->newSheetButton()->isHidden());
        ASSERT_NE(screen->catalogButton(), nullptr); // the catalog opens from here
        EXPECT_NE(screen->cards().first()->playButton(), nullptr); // the guided player
        EXPECT_TRUE(uitest::clippedTexts(screen).isEmpty()) << uitest::clippedTexts(screen).join("\n").toStdString();
        uitest::shoot(app_.get(), QStringLiteral("training-sheets-%1-1024x700").arg(language));
        // The card menu's delete entry is red, its icon and its word.
        screen->cards().first()->menuButton()->click();
        uitest::processEvents();
        // The click returns while the menu is still open, so the menu can be picked up here as the
        // active popup.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        auto entryOf = [menu](const char* name) {
            // Each entry is a widget action whose visible part is a MenuEntry. A missing name or
            // another kind of action ends in null, which the assertions below catch before
            // anything is dereferenced.
            auto* action = qobject_cast<QWidgetAction*>(menu->findChild<QAction*>(QString::fromLatin1(name)));
            return action ? qobject_cast<MenuEntry*>(action->defaultWidget()) : nullptr;
        };
        MenuEntry* del = entryOf("sheet-menu-del");
        MenuEntry* dup = entryOf("sheet-menu-dup");
        ASSERT_NE(del, nullptr);
        ASSERT_NE(dup, nullptr);
        EXPECT_EQ(del->titleLabel()->text(), t.commonDelete());
        const QImage shot = uitest::shoot(menu, QStringLiteral("training-sheets-menu-%1").arg(language));
        // The colour is taken from the rendered picture, so it is what the user sees and not just
        // what a style asks for. The duplicate entry is measured as well, to show that the red is
        // not spread over the whole menu.
        EXPECT_TRUE(uitest::alike(uitest::inkOnWhite(shot, menu, del->titleLabel()), QColor::fromRgba(0xFFE53935)));
        EXPECT_TRUE(uitest::alike(uitest::inkOnWhite(shot, menu, dup->titleLabel()), QColor::fromRgba(AppColors::seed)));
        menu->close();
        uitest::processEvents();
        if (QString::fromLatin1(language) == QLatin1String("ja")) {
            app_->resize(1600, 1000);
            uitest::processEvents();
            uitest::shoot(app_.get(), QStringLiteral("training-sheets-ja-1600x1000"));
        }
        // Back leaves the page.
        screen->findChild<QToolButton*>(QStringLiteral("sheets-back"))->click();
        uitest::processEvents();
        EXPECT_EQ(app_->navigator()->depth(), 0);
        app_.reset();
        uitest::processEvents();
    }
}

// The three sheets are chosen so that date, name and number of exercises each give a different
// order, which makes a wrong sort key visible. Each pick must change the list and the stored mode
// together.
TEST_F(TrainingSheetsScreenTest, SortChoicesShowAtOnceAndAreStored)
{
    storeSheet("a", "beta", SheetType::session, DateTime::fromParts(2025, 3, 1), 1);
    storeSheet("b", "Alfa", SheetType::session, std::nullopt, 3);
    storeSheet("c", "gamma", SheetType::session, DateTime::fromParts(2025, 5, 1), 2);
    openScreen();

    // Nothing stored: by date, newest first, the undated sheet last; a down arrow at "Data".
    EXPECT_EQ(shownIds(SheetType::session), (QStringList { "c", "a", "b" }));
    {
        // The menu is built without being shown and belongs to the caller, who deletes it after
        // triggering an action.
        QMenu* menu = screen_->buildSortMenu();
        QStringList texts;
        QList<int> icons;
        for (QAction* action : menu->actions()) {
            texts << action->text();
            icons << action->property("icon-kind").toInt();
        }
        EXPECT_EQ(texts, (QStringList { "Personalizzato (trascina)", "Data", "Nome", "Numero di esercizi" }));
        // Only the key in use carries an arrow, here downward for newest first. The other two
        // sortable keys show the "remove" icon, and the custom order keeps its drag handle.
        EXPECT_EQ(icons, (QList<int> { int(AppIconKind::dragHandle), int(AppIconKind::arrowDownward),
                             int(AppIconKind::remove), int(AppIconKind::remove) }));
        EXPECT_TRUE(menu->actions()[1]->font().bold());
        menu->actions()[2]->trigger(); // "Nome"
        delete menu;
    }
    EXPECT_EQ(shownIds(SheetType::session), (QStringList { "b", "a", "c" }));
    EXPECT_EQ(TrainingSheetService::loadSortMode(), QStringLiteral("nome_asc"));

    struct Step {
        SheetSort pick;
        QString stored;
        QStringList shown;
    };
    // Picking the key already in use turns its direction round; a new key starts in its own
    // direction, ascending for the name and descending for date and exercises. So "Nome", picked
    // in the menu above, becomes nome_desc here, and the date goes from data_desc to data_asc. The
    // undated sheet "b" stays last in both date orders, and the custom order is the one the sheets
    // were stored in.
    const Step steps[] = {
        { SheetSort::name, "nome_desc", { "c", "a", "b" } },
        { SheetSort::date, "data_desc", { "c", "a", "b" } },
        { SheetSort::date, "data_asc", { "a", "c", "b" } },
        { SheetSort::exercises, "esercizi_desc", { "b", "c", "a" } },
        { SheetSort::custom, "personalizzato", { "a", "b", "c" } },
    };
    // The steps build on each other, since each result depends on the mode left by the one before;
    // they cannot be reordered or run singly.
    for (const Step& s : steps) {
        screen_->pickSort(s.pick);
        EXPECT_EQ(TrainingSheetService::loadSortMode(), s.stored);
        EXPECT_EQ(shownIds(SheetType::session), s.shown) << s.stored.toStdString();
    }

    // The custom order shows its hint for six seconds, and again after every load.
    EXPECT_TRUE(screen_->dragHintShown());
    QWidget* strip = screen_->findChild<QWidget*>(QStringLiteral("sheets-drag-hint"));
    // Asks for some height as well as visibility, so the picture is not taken while the strip is
    // still flat.
    ASSERT_TRUE(uitest::waitUntil([strip] { return strip->isVisible() && strip->height() > 20; }));
    uitest::shoot(window_.get(), QStringLiteral("training-sheets-hint-it"));
    ASSERT_NE(screen_->sectionList(SheetType::session)->handleAt(0), nullptr);
    // Moves the test's clock on instead of sleeping. The strip is then waited for, because hiding
    // it needs the event loop to run.
    clock().advanceSeconds(6);
    ASSERT_TRUE(uitest::waitUntil([this, strip] { return !screen_->dragHintShown() && strip->isHidden(); }));
    screen_->reload();
    EXPECT_TRUE(screen_->dragHintShown());

    // A screen opened later starts from the stored choice.
    openScreen();
    // Read from the second screen: openScreen() has destroyed the first window, and the strip
    // pointer above with it.
    EXPECT_EQ(screen_->sortMode(), (SheetSortMode { SheetSort::custom, false }));
    EXPECT_TRUE(screen_->dragHintShown());
}

// A drag within one section rewrites the stored list of all teams, so the test stores the sheets
// in a deliberately mixed order: x, i1, s1, s2, s3 and then late. Nothing may be lost, even a
// sheet the screen had not yet loaded.
TEST_F(TrainingSheetsScreenTest, DraggingASheetStoresSessionsThenProgrammesThenOtherTeamsKeepingNewArrivals)
{
    storeSheet("x", "Other team", SheetType::session, std::nullopt, 0, QStringLiteral("t-other"));
    storeSheet("i1", "Programma", SheetType::individual);
    storeSheet("s1", "Prima");
    storeSheet("s2", "Seconda");
    storeSheet("s3", "Terza");
    // Saved before the screen opens, because the sheets appear in their stored order, with grips
    // to drag them by, in the custom mode.
    ASSERT_EQ(TrainingSheetService::saveSortMode(QStringLiteral("personalizzato")), WriteResult::saved);
    openScreen();
    ASSERT_EQ(shownIds(SheetType::session), (QStringList { "s1", "s2", "s3" }));

    uitest::shoot(window_.get(), QStringLiteral("training-sheets-custom-it"));

    // Stored behind the screen's back (a cloud pull, a trash restore) after it loaded.
    storeSheet("late", "Arrivata dopo");

    // Drag the first session's grip below the last one.
    SheetSectionList* list = screen_->sectionList(SheetType::session);
    QToolButton* grip = list->handleAt(0);
    const QPoint start = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, start);
    // A full list height below the first grip lies past the last row, whatever the rows measure,
    // so the drop lands at the end.
    const QPoint below = start + QPoint(0, list->height());
    // Made by hand so that the move reports the left button as held: no button changes during a
    // move, but the left one is among those down.
    QMouseEvent move(QEvent::MouseMove, below, grip->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    EXPECT_TRUE(list->isDragging());
    QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, below);
    uitest::processEvents();

    // The first session lands after s3, the last one the screen knew of. "late" follows the known
    // sessions, then come the programme and the other team's sheet, which was stored first.
    EXPECT_EQ(storedIds(), (QStringList { "s2", "s3", "s1", "late", "i1", "x" }));
    EXPECT_EQ(shownIds(SheetType::session), (QStringList { "s2", "s3", "s1", "late" }));

    // The grip keeps the focus: Up moves the sheet back one place.
    QToolButton* moved = screen_->sectionList(SheetType::session)->handleAt(2);
    // The dragged sheet s1 now stands third, so it is the grip at index 2 that must have the
    // focus.
    ASSERT_TRUE(moved->hasFocus());
    QTest::keyClick(moved, Qt::Key_Up);
    uitest::processEvents();
    // One step up swaps s1 with s3 and leaves everything behind them where it was.
    EXPECT_EQ(storedIds(), (QStringList { "s2", "s1", "s3", "late", "i1", "x" }));
}

// Starts in the custom order on a team of one's own and checks that the editing controls are
// there, so that their absence after the switch can only come from following the team.
TEST_F(TrainingSheetsScreenTest, AFollowedTeamsSheetsCanBeTrainedWithButNotChanged)
{
    storeSheet("s1", "Prima", SheetType::session, std::nullopt, 2);
    storeSheet("s2", "Seconda", SheetType::session, std::nullopt, 1);
    ASSERT_EQ(TrainingSheetService::saveSortMode(QStringLiteral("personalizzato")), WriteResult::saved);
    openScreen();
    ASSERT_NE(card("s1")->menuButton(), nullptr);
    ASSERT_FALSE(screen_->newSheetButton()->isHidden());

    followActiveTeam(); // the screen follows the mode live
    uitest::processEvents();
    EXPECT_TRUE(screen_->newSheetButton()->isHidden());
    EXPECT_EQ(card("s1")->menuButton(), nullptr);
    ASSERT_NE(card("s1")->playButton(), nullptr);

    const QStringList before = storedIds();
    // Calls the move directly, without a grip, so the refusal has to hold below the controls as
    // well. Allowed, it would have swapped s1 and s2.
    screen_->reorder(SheetType::session, 0, 1);
    EXPECT_EQ(storedIds(), before);
    EXPECT_EQ(shownIds(SheetType::session), (QStringList { "s1", "s2" }));

    // A tap trains with the sheet instead of opening the editor.
    QTest::mouseClick(card("s2"), Qt::LeftButton);
    // One page in all: the tap led straight to the player, with neither the editor nor another
    // page opened on the way.
    ASSERT_EQ(opened_.size(), 1);
    EXPECT_EQ(opened_[0].page, QStringLiteral("player"));
    EXPECT_EQ(opened_[0].sheetId, QStringLiteral("s2"));
    EXPECT_EQ(opened_[0].startIndex, 0);
}

// Uses the custom order, so the copies show up where they were stored, behind the existing
// sessions, and can be found by position although their ids are not known beforehand.
TEST_F(TrainingSheetsScreenTest, DuplicatesGetTheirOwnIdsAndADeletionCanBeTakenBackUnderTheSameId)
{
    storeSheet("s1", "Gambe", SheetType::session, DateTime::fromParts(2025, 2, 2), 2);
    storeSheet("i1", "Programma", SheetType::individual);
    storeSheet("s2", "Braccia");
    ASSERT_EQ(TrainingSheetService::saveSortMode(QStringLiteral("personalizzato")), WriteResult::saved);
    openScreen();

    // Twice within one millisecond, as a double tap: two copies, neither replacing the other.
    QMenu* menu = screen_->buildCardMenu(QStringLiteral("s1"));
    menu->findChild<QAction*>(QStringLiteral("sheet-menu-dup"))->trigger();
    delete menu;
    EXPECT_EQ(feedback(), QStringLiteral("Scheda duplicata"));
    // The test's clock is not moved between the two calls, so the time alone cannot tell the two
    // copies apart.
    screen_->duplicate(QStringLiteral("s1"));
    const QStringList sessions = shownIds(SheetType::session);
    ASSERT_EQ(sessions.size(), 4);
    EXPECT_EQ(sessions.mid(0, 2), (QStringList { "s1", "s2" }));
    const QString copy1 = sessions[2];
    const QString copy2 = sessions[3];
    EXPECT_NE(copy1, copy2);
    EXPECT_EQ(card(copy1)->titleText(), QStringLiteral("Gambe (copia)"));
    EXPECT_EQ(card(copy2)->titleText(), QStringLiteral("Gambe (copia)"));
    // Two sessions, one programme and two copies. Had the second copy taken the first one's id,
    // there would be four.
    EXPECT_EQ(TrainingSheetService::loadSheetsOfActiveTeam().size(), 5);

    // Delete at once, then undo from the notice: back under the same id.
    menu = screen_->buildCardMenu(copy1);
    menu->findChild<QAction*>(QStringLiteral("sheet-menu-del"))->trigger();
    delete menu;
    // The sheet is gone as soon as the entry is triggered, with no question asked; the notice is
    // what offers the way back.
    EXPECT_FALSE(shownIds(SheetType::session).contains(copy1));
    ASSERT_NE(host_->current(), nullptr);
    EXPECT_EQ(host_->current()->text(), QStringLiteral("Rimosso \"Gambe (copia)\""));
    auto* undo = host_->current()->findChild<QPushButton*>(QStringLiteral("floating-notice-action"));
    ASSERT_NE(undo, nullptr);
    undo->click();
    uitest::processEvents();
    EXPECT_TRUE(shownIds(SheetType::session).contains(copy1));
    // Read from the service too, so the undo is known to have restored the stored sheet and not
    // just the card.
    EXPECT_TRUE(TrainingSheetList::idsOf(TrainingSheetService::loadSheetsOfActiveTeam()).contains(copy1));
}

// Covers two ways a write can come to nothing, a store that fails and a team that has become
// read-only. Each has its own message, and in both cases the list must go on matching what is
// stored.
TEST_F(TrainingSheetsScreenTest, AWriteThatDidNotHappenIsSaidNeverShownAsDone)
{
    storeSheet("s1", "Prima");
    storeSheet("s2", "Seconda");
    ASSERT_EQ(TrainingSheetService::saveSortMode(QStringLiteral("personalizzato")), WriteResult::saved);
    openScreen();
    const AppLocalizations& t = AppLocale::textsOf(screen_);

    prefs().setFailWrites(true);
    screen_->duplicate(QStringLiteral("s1"));
    EXPECT_EQ(feedback(), t.statsSaveFailed());
    EXPECT_EQ(shownIds(SheetType::session), (QStringList { "s1", "s2" }));

    // A move that could not be stored goes back to the stored order.
    screen_->reorder(SheetType::session, 0, 1);
    EXPECT_EQ(feedback(), t.statsSaveFailed());
    EXPECT_EQ(shownIds(SheetType::session), (QStringList { "s1", "s2" }));
    // Writes have to work again from here, or adding the guest team below would fail too.
    prefs().setFailWrites(false);

    // The team became a followed copy while the menu was open: refused, and said so.
    QMenu* menu = screen_->buildCardMenu(QStringLiteral("s1"));
    GuestTeam guest;
    guest.teamId = teamId_;
    guest.name = QStringLiteral("Falchi");
    ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
    // The menu was built while the team could still be edited, so it still has this entry. The
    // refusal therefore has to come when the action runs, not from leaving the entry out.
    menu->findChild<QAction*>(QStringLiteral("sheet-menu-dup"))->trigger();
    delete menu;
    EXPECT_EQ(feedback(), t.dataBlockedReadOnly());
    EXPECT_EQ(TrainingSheetService::loadSheetsOfActiveTeam().size(), 2);
}

// Walks through the three outcomes of asking for a new sheet: a session opens the editor directly,
// a programme without players ends in a notice, and a programme with players asks for one first.
TEST_F(TrainingSheetsScreenTest, ANewSheetAsksTheTypeAndForAProgrammeThePlayer)
{
    openScreen();
    EXPECT_FALSE(screen_->findChild<QWidget*>(QStringLiteral("sheets-empty"))->isHidden());
    EXPECT_TRUE(uitest::clippedTexts(screen_).isEmpty()) << uitest::clippedTexts(screen_).join("\n").toStdString();
    uitest::shoot(window_.get(), QStringLiteral("training-sheets-empty-it"));
    QTest::mouseClick(screen_->newSheetButton(), Qt::LeftButton);
    ChoiceSheet* type = openChoice(QStringLiteral("sheets-new-choice"));
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->entryCount(), 2);
    // Entry 0 is the session and entry 1, used further down, the programme for one player.
    type->choose(0);
    uitest::processEvents();
    ASSERT_EQ(opened_.size(), 1);
    EXPECT_EQ(opened_[0].page, QStringLiteral("editor"));
    EXPECT_EQ(opened_[0].type, SheetType::session);
    EXPECT_FALSE(opened_[0].sheetId.has_value());
    EXPECT_FALSE(opened_[0].playerId.has_value());
    navigator_->pop();

    // No players yet: said, and nothing opens.
    screen_->newSheet();
    openChoice(QStringLiteral("sheets-new-choice"))->choose(1);
    uitest::processEvents();
    EXPECT_EQ(feedback(), QStringLiteral("Prima aggiungi qualche giocatore in Panoramica Squadra"));
    // Still the session's editor from before; the refused programme added no page.
    EXPECT_EQ(opened_.size(), 1);

    addPlayers();
    // The players were saved after the screen had loaded, so it has to read again before it can
    // offer them.
    screen_->reload();
    screen_->newSheet();
    openChoice(QStringLiteral("sheets-new-choice"))->choose(1);
    uitest::processEvents();
    ChoiceSheet* players = openChoice(QStringLiteral("sheets-player-choice"));
    ASSERT_NE(players, nullptr);
    ASSERT_EQ(players->entryCount(), 2);
    // By shirt number.
    EXPECT_EQ(players->entry(0)->objectName(), QStringLiteral("sheets-player-p3"));
    EXPECT_TRUE(uitest::showsText(players, QStringLiteral("Mario Rossi")));
    // Takes Mario Rossi, who is stored second but comes first by number, 3 before 12. The id and
    // name checked below thus show that the choice follows the sorted list.
    players->choose(0);
    uitest::processEvents();
    ASSERT_EQ(opened_.size(), 2);
    EXPECT_EQ(opened_[1].type, SheetType::individual);
    EXPECT_EQ(opened_[1].playerId, QStringLiteral("p3"));
    EXPECT_EQ(opened_[1].playerName, QStringLiteral("Mario Rossi"));

    // The editor saved and closed: the list is read again.
    storeSheet("new", "Nuova", SheetType::individual);
    ASSERT_TRUE(editorSaved_);
    navigator_->pop();
    editorSaved_();
    // This sheet was stored after the last reload(), so it can only show once the list has been
    // read again.
    EXPECT_EQ(shownIds(SheetType::individual), QStringList { "new" });
}

TEST_F(TrainingSheetsScreenTest, StartingAWorkoutOffersThePlayerAndTheChecklistOnlyWithExercises)
{
    storeSheet("empty", "Vuota");
    storeSheet("full", "Piena", SheetType::session, std::nullopt, 2);
    openScreen();

    QTest::mouseClick(card("empty")->playButton(), Qt::LeftButton);
    EXPECT_EQ(feedback(), QStringLiteral("Questa scheda non ha esercizi"));
    // openChoice() would also find a hidden sheet in the window, so null means that no choice was
    // created at all.
    EXPECT_EQ(openChoice(QStringLiteral("sheets-start-choice")), nullptr);

    for (int entry : { 0, 1 }) {
        QTest::mouseClick(card("full")->playButton(), Qt::LeftButton);
        ChoiceSheet* choice = openChoice(QStringLiteral("sheets-start-choice"));
        ASSERT_NE(choice, nullptr);
        EXPECT_TRUE(uitest::showsText(choice, QStringLiteral("Avvia: Piena")));
        ASSERT_EQ(choice->entryCount(), 2);
        choice->choose(entry);
        uitest::processEvents();
        // Closes the page just opened, so that the next pass clicks the card on the screen beneath
        // it.
        navigator_->pop();
        uitest::processEvents();
    }
    // One page for each pass, in the order of the entries: 0 is the player and 1 the checklist.
    ASSERT_EQ(opened_.size(), 2);
    EXPECT_EQ(opened_[0].page, QStringLiteral("player"));
    EXPECT_EQ(opened_[0].startIndex, 0);
    EXPECT_EQ(opened_[1].page, QStringLiteral("checklist"));
    EXPECT_EQ(opened_[1].sheetId, QStringLiteral("full"));

    // A tap on the card opens it in the editor.
    QTest::mouseClick(card("full"), Qt::LeftButton);
    ASSERT_EQ(opened_.size(), 3);
    EXPECT_EQ(opened_[2].page, QStringLiteral("editor"));
    EXPECT_EQ(opened_[2].sheetId, QStringLiteral("full"));
}

// One sheet has every detail filled in and the other almost none, which shows both the order of
// the parts and that an absent part is left out together with its separator.
TEST_F(TrainingSheetsScreenTest, TheCardSaysDatePlayerExercisesMinutesPhasesAndObjective)
{
    addPlayers();
    TrainingSheet s = storeSheet("i1", "Esplosività", SheetType::individual, DateTime::fromParts(2025, 11, 3), 3);
    s.playerId = QStringLiteral("p3");
    s.totalDurationMin = 45;
    s.objective = QStringLiteral("Salto");
    s.blocks.append(SheetBlock { QStringLiteral("Pesi"), {} });
    // Repeats the phase that storeSheet() has already put first. The blocks are Tecnico, Pesi,
    // Tecnico, but the card is expected to name each phase once, in order of first appearance. The
    // added blocks are empty, so the count stays at 3 exercises.
    s.blocks.append(SheetBlock { QStringLiteral("Tecnico"), {} });
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(s), WriteResult::saved);
    TrainingSheet gone = storeSheet("i2", "", SheetType::individual);
    gone.playerId = QStringLiteral("p-left-the-team");
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(gone), WriteResult::saved);
    openScreen();

    // Built with the shared date formatter, so the test checks where the date stands and not how
    // it is written.
    const QString date = TeamLabels::teamDateText(DateTime::fromParts(2025, 11, 3), QStringLiteral("it"));
    EXPECT_EQ(card("i1")->metaText(), date + QStringLiteral(" · Mario Rossi · 3 esercizi · 45 min"));
    EXPECT_TRUE(uitest::showsText(card("i1"), QStringLiteral("Tecnico • Pesi")));
    EXPECT_TRUE(uitest::showsText(card("i1"), QStringLiteral("Salto")));
    EXPECT_EQ(card("i2")->titleText(), QStringLiteral("(senza titolo)"));
    // A player id that matches nobody in the team adds no name, and the missing date and duration
    // add nothing either. The exercise count is given even when it is zero.
    EXPECT_EQ(card("i2")->metaText(), QStringLiteral("0 esercizi"));
}

// Runs the detailed tour to its end and compares the recorded steps with the real positions of the
// buttons. Two sheets are stored, so pointing at the wrong card would be noticed.
TEST_F(TrainingSheetsScreenTest, TheToursPointAtTheFirstCardsControls)
{
    storeSheet("s1", "Prima", SheetType::session, std::nullopt, 2);
    storeSheet("s2", "Seconda", SheetType::session, std::nullopt, 1);
    openScreen();
    ASSERT_TRUE(ScreenTours::has(QStringLiteral("sheets")));
    ASSERT_TRUE(ScreenTours::has(QStringLiteral("sheets:detail")));
    const AppLocalizations& t = AppLocale::textsOf(screen_);

    SpotlightDriver driver;
    bool done = false;
    bool finished = false;
    // The lambda must stay a named variable: a coroutine started from a lambda reaches its
    // captures through the lambda object, which has to live until the coroutine has finished.
    auto run = [&]() -> QCoro::Task<void> {
        finished = co_await ScreenTours::run(QStringLiteral("sheets:detail"));
        done = true;
    };
    auto task = run();
    // The tour advances only while the event loop runs, which waiting here allows. The result is
    // set before the done flag, so it can be read as soon as the wait ends.
    ASSERT_TRUE(uitest::waitUntil([&done] { return done; }, 10s));
    EXPECT_TRUE(finished);
    EXPECT_EQ(driver.titles,
        (QStringList { t.trainTourCatalogTitle(), t.trainTourNewTitle(), t.trainTourSortTitle(),
            t.trainTourInsideTitle(), t.trainTourMenuTitle(), t.trainTourPlayerTitle(),
            t.trainTourChecklistTitle() }));
    // The menu and play steps outline the first card's buttons, not the second's.
    ASSERT_EQ(driver.holes.size(), 7);
    // Holes and titles share their index: 4 is the menu step and 5 the player step, each with
    // exactly one outline.
    ASSERT_EQ(driver.holes[4].size(), 1);
    ASSERT_EQ(driver.holes[5].size(), 1);
    // The button's centre is converted to window coordinates, the ones the holes are compared in.
    const QPoint menuCentre = card("s1")->menuButton()->mapTo(window_.get(), card("s1")->menuButton()->rect().center());
    const QPoint playCentre = card("s1")->playButton()->mapTo(window_.get(), card("s1")->playButton()->rect().center());
    EXPECT_TRUE(driver.holes[4][0].contains(menuCentre));
    EXPECT_TRUE(driver.holes[5][0].contains(playCentre));
    // Step 3, about what is inside a sheet, outlines nothing on this screen.
    EXPECT_TRUE(driver.holes[3].isEmpty());

    window_.reset();
    uitest::processEvents();
    // The tour's registration ends with the screen, so a tour can no longer be started for widgets
    // that are gone.
    EXPECT_FALSE(ScreenTours::has(QStringLiteral("sheets")));
}

} // namespace

namespace {

// Opens the page as the guided tour does, from the standard screens, and tries out changes on demo
// sheets. A sheet of the user's own is stored first, so that there is something a stray write
// could damage.
TEST_F(TrainingSheetsScreenTest, TheGuidedTourOpensTheSheetsOnDemoDataAndWritesNothing)
{
    storeSheet("mine", "Mia scheda");
    // The raw text is kept, so any change to the stored sheets shows up, even one that leaves the
    // ids alone.
    const auto before = Preferences::store().getString(QStringLiteral("training_sheets_v1"));
    // Created before the screen opens, so the page loads demo sheets, and kept as a local so that
    // it lives until the end of the test body.
    DemoMode::Session demo;
    const auto build = MainFlowScreens::standard().tourScreens.value(QStringLiteral("sheets"));
    // Looking up an unknown name in the map gives an empty function, so this must hold before it
    // is called.
    ASSERT_TRUE(build);
    openScreen();
    auto* page = qobject_cast<TrainingSheetsScreen*>(build(navigator_));
    ASSERT_NE(page, nullptr);
    // The page goes on top of the ordinary screen, whose window also supplies the notice host that
    // feedback() reads.
    navigator_->push(page);
    uitest::processEvents();
    const QList<TrainingSheet> demoSheets = TrainingSheetService::loadSheetsOfActiveTeam();
    ASSERT_FALSE(demoSheets.isEmpty());
    EXPECT_EQ(page->cards().size(), demoSheets.size());
    EXPECT_EQ(page->sheets(), demoSheets);

    // The tour's demo pretends like the rest of it: no refusal notice, nothing stored.
    page->pickSort(SheetSort::custom);
    // Reordering and duplicating both start from the first demo sheet, which exists because the
    // list was checked for being non-empty above.
    page->reorder(page->sheets().first().type, 0, 5);
    page->duplicate(page->sheets().first().id);
    EXPECT_NE(feedback(), AppLocale::textsOf(page).dataBlockedReadOnly());
    EXPECT_EQ(Preferences::store().getString(QStringLiteral("training_sheets_v1")), before);
    // Outside the demo, pickSort() stores the mode. Here the key must stay absent, as nothing in
    // this test set it before.
    EXPECT_FALSE(Preferences::store().getString(QStringLiteral("training_sheets_sort_v1")).has_value());
}

} // namespace
