/*
 * Exercises the statistics table screen on a match that is also stored in a database: its wide and
 * narrow layouts, the editing of counts, the analysis panel, the guided tour, rendered pictures
 * and the workbook export. The test and the screen share one Match object, so an edit made through
 * a cell is looked for in that object, in the database and in the figures shown. Some tests open
 * the screen alone in a plain host widget, others inside the live match page, which passes
 * recorded actions and corrections on. Events are processed after clicks and resizes before
 * results are read.
 */
#include "features/stats/StatsTableScreen.h"

#include "app/MainFlowScreens.h"
#include "app/MainNavigationScreen.h"

#include "features/stats/StatsCountEditorDialog.h"
#include "features/stats/StatsSummaryView.h"
#include "features/stats/StatsTableView.h"
#include "features/stats/analysis/AnalysisPanel.h"
#include "features/stats/analysis/AnalysisPanelHost.h"
#include "features/stats/analysis/ObjectivesEditorDialog.h"
#include "features/onboarding/SpotlightDriver.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/persistence/TeamsService.h"
#include "logic/stats/StatsFixtureMatch.h"
#include "logic/stats/StatsFormat.h"
#include "logic/stats/StatsTableColumns.h"
#include "logic/tours/ScreenTours.h"
#include "logic/tours/SpotlightLayout.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/BottomSheet.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"
#include "platform/FileDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

using S = Skill;
using E = Evaluation;
using statsfixture::kBianchi;
using statsfixture::kRossi;

// Stores a team with its captain and a match of that team before each test. The team is named like
// the user's side in the match, and the screen works out side and captain number from that name.
class StatsTableScreenTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A fatal failure during set-up keeps the test body from running, so tests can count on a
        // stored team and match.
        ASSERT_TRUE(DatabaseManager::init());
        TeamPlayer captain;
        captain.id = QStringLiteral("p7");
        captain.firstName = QStringLiteral("Mario");
        captain.lastName = QStringLiteral("Rossi");
        captain.number = 7;
        TeamProfile team = TeamProfile::make(QStringLiteral("Volley KELM"), { captain }, QStringLiteral("t1"));
        team.captainId = QStringLiteral("p7");
        ASSERT_EQ(TeamsService::replaceAll({ team }, QStringLiteral("t1")), WriteResult::saved);
        match = std::make_shared<Match>(statsfixture::match());
        match->teamId = QStringLiteral("t1");
        // The match is stored before any screen opens, so storedCount can read it back by its id.
        // Saving also fills in myTeamIsHome, which one test has to clear again.
        ASSERT_EQ(DatabaseManager::saveMatch(*match), WriteResult::saved);
    }

    void TearDown() override
    {
        // The screen is destroyed while the database is still open. The close that follows may be
        // the second one, since a test on failed saves closes the database itself.
        host.reset();
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    // Builds a new host with a screen in it. Assigning the host deletes the previous one together
    // with its screen, so a pointer from an earlier call must not be used any more.
    StatsTableScreen* open(QSize size, const QString& language = QStringLiteral("en"), StatsTableOptions options = {})
    {
        host = std::make_unique<QWidget>();
        NoticeHost::install(host.get());
        AppLocale::setContextLanguage(host.get(), language);
        auto* screen = new StatsTableScreen(match, std::move(options), host.get());
        host->resize(size);
        // No layout ties the screen to its host, so both are resized here and wherever a test
        // changes the size later.
        screen->resize(size);
        host->show();
        uitest::processEvents();
        return screen;
    }

    // The section labels from top to bottom, which tells both which sections exist and how the
    // current layout words them.
    static QStringList labelsOf(const StatsTableView* view)
    {
        QStringList out;
        for (const auto& section : view->sections())
            out << section->label();
        return out;
    }

    // The values of the summary cards as displayed, in order. In the tests below a scored point
    // raises the first, an attack moves the second, and the third stays at 4.
    static QStringList summaryValues(const StatsTableScreen* screen)
    {
        QStringList out;
        for (const auto& item : screen->summary()->renderer()->items())
            out << item.value;
        return out;
    }

    // Clicks the count cell of a player in a section of a view.
    static void clickCell(StatsTableView* view, int section, int player, S skill, E rating)
    {
        const auto& renderer = *view->sections()[size_t(section)];
        // Section and player are positions in the view, not a set number or a player id: section 0
        // is the first one shown, player 0 its first row.
        const QRectF cell = renderer.countCellRect({ player, skill, rating });
        // A fatal assertion in a helper leaves only the helper, and the calling test runs on.
        // Callers therefore check countEditor() themselves after the click.
        ASSERT_FALSE(cell.isNull());
        // Bring the section's row into view first.
        view->verticalScrollBar()->setValue(view->sectionTop(section) + int(cell.top()) - 80);
        view->horizontalScrollBar()->setValue(0);
        // Worked out only after both scroll bars are set, because the point depends on how far the
        // view is scrolled.
        const QPoint at = view->viewportPointOf(section, cell.center());
        ASSERT_TRUE(view->viewport()->rect().contains(at));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        uitest::processEvents();
    }

    // The text of the notice on screen, empty without one.
    QString noticeText() const
    {
        NoticeHost* notices = NoticeHost::of(host.get());
        if (!notices || !notices->current())
            return {};
        // The player notice holds its words in a label of its own, so that label is asked first
        // and the plain notice text is used for the others.
        if (auto* label = notices->current()->findChild<QLabel*>(QStringLiteral("stats-player-notice")))
            return label->text();
        return notices->current()->text();
    }

    // Reads the match afresh from the database, so it sees only what was really saved and not the
    // shared object. A match that is not stored gives -1, which no count can be; the player must
    // exist in the stored match.
    int storedCount(qint64 player, S skill, E rating, int set)
    {
        const auto stored = DatabaseManager::getMatch(*match->id);
        return stored ? stored->playerById(player)->count(skill, rating, set) : -1;
    }

    // The same object the screen works on, so tests can change it directly and then rebuild.
    std::shared_ptr<Match> match;
    std::unique_ptr<QWidget> host;
};

TEST_F(StatsTableScreenTest, ShowsTheSummaryAndOneSectionPerSetWithActionsThenTheWholeMatch)
{
    StatsTableScreen* screen = open({ 1400, 900 });
    EXPECT_TRUE(screen->isWideLayout());
    EXPECT_EQ(screen->titleLabel()->text(), AppLocale::textsOf(host.get()).statsReportTitle());
    // ERR(ETN) leaves the block error out, as the ETN card does.
    EXPECT_EQ(summaryValues(screen), (QStringList { "5", "16.7%", "4" }));
    EXPECT_EQ(labelsOf(screen->wideTable()), (QStringList { "SET 1", "SET 2", "MATCH TOTAL" }));
    EXPECT_EQ(screen->figures().playedSets, (std::vector<int> { 1, 2 }));
    // The active team names the user's side and its captain.
    EXPECT_EQ(screen->resolvedSide(), true);
    EXPECT_EQ(screen->captainNumber(), 7);
    // The wide table is centred once the window is wider than it.
    EXPECT_GT(screen->wideTable()->viewportPointOf(0, { 0, 0 }).x(), 0);
}

// The breakpoint itself still counts as wide, and one pixel less is narrow.
TEST_F(StatsTableScreenTest, LayoutSwitchesAtTheBreakpoint)
{
    StatsTableScreen* screen = open({ StatsTableScreen::kWideBreakpoint, 900 });
    EXPECT_TRUE(screen->isWideLayout());
    host->resize(StatsTableScreen::kWideBreakpoint - 1, 900);
    screen->resize(StatsTableScreen::kWideBreakpoint - 1, 900);
    uitest::processEvents();
    EXPECT_FALSE(screen->isWideLayout());
    EXPECT_TRUE(screen->bottomBar()->isVisible());
    // The narrow name column shortens the last label from MATCH TOTAL to TOTAL.
    EXPECT_EQ(labelsOf(screen->nameColumn()), (QStringList { "SET 1", "SET 2", "TOTAL" }));
}

TEST_F(StatsTableScreenTest, NarrowNameColumnFollowsTheDataAndShowsInitialsWhenScrolledSideways)
{
    for (int i = 0; i < 12; ++i) // enough rows to scroll
        match->players.emplace_back(100 + i, QStringLiteral("Extra Player %1").arg(i), 20 + i);
    StatsTableScreen* screen = open({ 600, 700 });
    screen->rebuild();
    uitest::processEvents();
    StatsTableView* names = screen->nameColumn();
    StatsTableView* data = screen->dataTable();
    // The names and the data are two separate views kept level by sharing one scroll value. That
    // works only while both contents are equally high.
    ASSERT_EQ(names->contentHeight(), data->contentHeight());

    data->verticalScrollBar()->setValue(150);
    EXPECT_EQ(names->verticalScrollBar()->value(), 150);
    names->verticalScrollBar()->setValue(90);
    EXPECT_EQ(data->verticalScrollBar()->value(), 90);

    // The limit is exclusive: one below it the table still counts as being at the start, at the
    // limit itself it does not.
    data->horizontalScrollBar()->setValue(StatsTableScreen::kAtStartLimit - 1);
    EXPECT_TRUE(screen->nameColumnAtStart());
    data->horizontalScrollBar()->setValue(StatsTableScreen::kAtStartLimit);
    EXPECT_FALSE(screen->nameColumnAtStart());
    // The flag changes at once, but the width may need some time, so it is waited for while events
    // run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return names->width() == int(StatsSectionRenderer::kFrozenWidthScrolled); }));
    EXPECT_EQ(labelsOf(names), (QStringList { "S1", "S2", "TOT" }));
    EXPECT_EQ(names->verticalScrollBar()->value(), 90); // rows stay aligned

    data->horizontalScrollBar()->setValue(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return names->width() == int(StatsSectionRenderer::kFrozenWidthAtStart); }));
    EXPECT_EQ(labelsOf(names), (QStringList { "SET 1", "SET 2", "TOTAL" }));
}

TEST_F(StatsTableScreenTest, RecordingAnActionOnTheMatchChangesTheTable)
{
    StatsTableScreen* screen = open({ 1400, 900 });
    ASSERT_EQ(labelsOf(screen->wideTable()).size(), 3);

    // What the scouting tab does: append the action to the shared match and save it.
    VolleyballAction ace;
    ace.skill = S::serve;
    ace.evaluation = E::perfect;
    ace.playerId = kBianchi;
    // Set 3 has no actions yet, so this one must also bring a new section into the table.
    ace.setId = 3;
    ace.timestamp = match->date.addSecs(4000);
    ASSERT_TRUE(match->addAction(ace));
    ASSERT_EQ(DatabaseManager::saveMatch(*match), WriteResult::saved);
    // The action was added to the match without going through the screen, so the screen has to be
    // told to read it again.
    screen->rebuild();

    // The ace adds one point, 5 to 6, and leaves the attack percentage and the third card alone.
    EXPECT_EQ(summaryValues(screen), (QStringList { "6", "16.7%", "4" }));
    EXPECT_EQ(labelsOf(screen->wideTable()), (QStringList { "SET 1", "SET 2", "SET 3", "MATCH TOTAL" }));
    const StatsSectionFigures& set3 = screen->wideTable()->sections()[2]->figures();
    // Row 1 is Bianchi, who served the ace.
    EXPECT_EQ(set3.players[1].count(S::serve, E::perfect), 1);
    EXPECT_EQ(set3.team.totalPoints, 1);
}

TEST_F(StatsTableScreenTest, TheHiddenTableIsRebuiltOnlyOnceShown)
{
    host = std::make_unique<QWidget>();
    NoticeHost::install(host.get());
    AppLocale::setContextLanguage(host.get(), QStringLiteral("en"));
    // The page gets the same match object as the fixture, so an action recorded through the page
    // changes it for both.
    LiveRoutines routines;
    routines.match = match;
    auto* page = new MainNavigationScreen(routines, LivePages::standard(), host.get());
    host->resize(1400, 900);
    page->resize(1400, 900);
    host->show();
    uitest::processEvents();
    auto* screen = qobject_cast<StatsTableScreen*>(page->page(MainNavigationScreen::statsTab));
    ASSERT_NE(screen, nullptr);
    // If the tab were visible, the rebuild would be due at once and the comparison after the
    // recording would prove nothing.
    ASSERT_FALSE(screen->isVisible()) << "the scouting tab is in front";
    const QStringList before = summaryValues(screen);

    VolleyballAction kill;
    kill.skill = S::attack;
    kill.evaluation = E::perfect;
    kill.playerId = kRossi;
    kill.setId = 3;
    kill.timestamp = match->date.addSecs(4000);
    ASSERT_TRUE(page->recordAction(kill));
    // The match already holds the new action at this point; only the hidden table still shows the
    // old figures.
    EXPECT_EQ(summaryValues(screen), before) << "no rebuild for a tab nobody sees";

    page->selectTab(MainNavigationScreen::statsTab);
    uitest::processEvents();
    // The attack card goes from 16.7% to 28.6%, which fits 1 of 6 becoming 2 of 7 with one more
    // perfect attack.
    EXPECT_EQ(summaryValues(screen), (QStringList { "6", "28.6%", "4" }));
}

TEST_F(StatsTableScreenTest, TheLiveMatchPageShowsTheTableAndKeepsItCurrent)
{
    host = std::make_unique<QWidget>();
    NoticeHost::install(host.get());
    AppLocale::setContextLanguage(host.get(), QStringLiteral("en"));
    LiveRoutines routines;
    routines.match = match;
    auto* page = new MainNavigationScreen(routines, LivePages::standard(), host.get());
    host->resize(1400, 900);
    page->resize(1400, 900);
    host->show();
    // The tab is brought to the front before anything is recorded, unlike in the previous test, so
    // the table has to follow immediately.
    page->selectTab(MainNavigationScreen::statsTab);
    uitest::processEvents();
    auto* screen = qobject_cast<StatsTableScreen*>(page->page(MainNavigationScreen::statsTab));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(summaryValues(screen), (QStringList { "5", "16.7%", "4" }));

    // The scouting tab records an action through the page.
    VolleyballAction kill;
    kill.skill = S::attack;
    kill.evaluation = E::perfect;
    kill.playerId = kRossi;
    kill.setId = 3;
    kill.timestamp = match->date.addSecs(4000);
    ASSERT_TRUE(page->recordAction(kill));
    // No events are processed after the recording, so the visible table must have been refreshed
    // within recordAction itself.
    EXPECT_EQ(summaryValues(screen), (QStringList { "6", "28.6%", "4" }));
    EXPECT_EQ(labelsOf(screen->wideTable()), (QStringList { "SET 1", "SET 2", "SET 3", "MATCH TOTAL" }));

    // A correction on the table reaches the page, so the scouting tab refreshes too.
    QSignalSpy changed(page, &MainNavigationScreen::matchChanged);
    // Section 2 is the new SET 3 and row 0 is Rossi, whose single attack there is corrected to 2.
    clickCell(screen->wideTable(), 2, 0, S::attack, E::perfect);
    ASSERT_NE(screen->countEditor(), nullptr);
    screen->countEditor()->field()->setText(QStringLiteral("2"));
    QTest::mouseClick(screen->countEditor()->saveButton(), Qt::LeftButton);
    uitest::processEvents();
    // One correction must announce itself once, not once for the screen and again for the page.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(storedCount(kRossi, S::attack, E::perfect, 3), 2);
    EXPECT_EQ(summaryValues(screen)[0], "7");
    EXPECT_TRUE(uitest::renderToPng(host.get(), uitest::screenshotDir() + QStringLiteral("/stats_live_page.png")));
}

// New targets reach the whole page, which builds the panel again; the card the user
// edited stays where it was on screen.
TEST_F(StatsTableScreenTest, AfterEditingTheTargetsThePanelStaysWhereTheUserWas)
{
    host = std::make_unique<QWidget>();
    NoticeHost::install(host.get());
    AppLocale::setContextLanguage(host.get(), QStringLiteral("en"));
    LiveRoutines routines;
    routines.match = match;
    auto* page = new MainNavigationScreen(routines, LivePages::standard(), host.get());
    // A window this low makes the panel taller than its column, so there is something to scroll.
    host->resize(1008, 652);
    page->resize(1008, 652);
    host->show();
    page->selectTab(MainNavigationScreen::statsTab);
    uitest::processEvents();
    auto* screen = qobject_cast<StatsTableScreen*>(page->page(MainNavigationScreen::statsTab));
    ASSERT_NE(screen, nullptr);
    auto* column = screen->findChild<QScrollArea*>(QStringLiteral("statsPanelColumn"));
    ASSERT_TRUE(column && column->isVisible());
    // Asks the column for its widget each time. Confirming the targets replaces the panel, so a
    // pointer kept from before would no longer be valid.
    const auto panel = [column] { return qobject_cast<AnalysisPanel*>(column->widget()); };
    ASSERT_NE(panel(), nullptr);
    const std::optional<QPoint> edit = panel()->controlCenter(AnalysisAction::editObjectives);
    ASSERT_TRUE(edit.has_value());
    // Scrolls until the edit control is in view with a margin of 10 at the sides and 60 above and
    // below, as a user would before clicking it.
    column->ensureVisible(edit->x(), edit->y(), 10, 60);
    uitest::processEvents();
    const int scrolled = column->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "the targets card lies below the first screenful";
    // Kept in the column's coordinates, which say where the control appears on screen. Its place
    // within the panel would not change with scrolling.
    const QPoint onScreen = panel()->mapTo(column, *edit);

    QTest::mouseClick(panel(), Qt::LeftButton, {}, *edit);
    uitest::processEvents();
    auto* targets = screen->findChild<AnalysisPanelHost*>();
    ASSERT_TRUE(targets && targets->editor());
    // The spy starts only after the editor is open, so it counts the confirmation and not the
    // opening.
    QSignalSpy changed(page, &MainNavigationScreen::matchChanged);
    targets->editor()->attackMinField()->setText(QStringLiteral("30"));
    QTest::mouseClick(targets->editor()->confirmButton(), Qt::LeftButton);
    uitest::processEvents();

    EXPECT_EQ(changed.count(), 1) << "the page learns of the new targets";
    ASSERT_TRUE(match->objectives.has_value());
    EXPECT_EQ(match->objectives->attackEffMin, 30);
    // An unchanged scroll value alone would not be enough if the rebuilt panel had another height
    // above the card, so the position of the control is compared as well.
    EXPECT_EQ(column->verticalScrollBar()->value(), scrolled);
    ASSERT_NE(panel(), nullptr);
    const std::optional<QPoint> after = panel()->controlCenter(AnalysisAction::editObjectives);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(panel()->mapTo(column, *after), onScreen);
    // Equal positions could still lie outside the visible part, so the control must also be within
    // the viewport.
    EXPECT_TRUE(column->viewport()->rect().contains(panel()->mapTo(column->viewport(), *after)));
}

// Follows a count from the cell through the editor into the match, the database and the table,
// first in the wide layout and then in the narrow one.
TEST_F(StatsTableScreenTest, EditingASetCountChangesTheMatchAndSavesIt)
{
    StatsTableScreen* screen = open({ 1400, 900 });
    QSignalSpy edited(screen, &StatsTableScreen::matchEdited);
    clickCell(screen->wideTable(), 0, 0, S::attack, E::perfect);
    StatsCountEditorDialog* editor = screen->countEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->field()->text(), "2");
    EXPECT_EQ(editor->windowTitle(), "Edit ATTACK #");

    editor->field()->clear();
    // Keys are typed one by one so that the field's filter applies to each of them: the x is
    // dropped and 45 remains.
    QTest::keyClicks(editor->field(), "4x5"); // only digits get in
    EXPECT_EQ(editor->field()->text(), "45");
    editor->field()->clear();
    // Leading zeros are accepted and the number counts, so 004 is stored as 4.
    QTest::keyClicks(editor->field(), "004");
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    uitest::processEvents();

    EXPECT_EQ(screen->countEditor(), nullptr);
    EXPECT_EQ(edited.count(), 1);
    // The same 4 has to turn up in the shared match, the database and the section's figures. Two
    // more kills than before also raise the points from 5 to 7.
    EXPECT_EQ(match->playerById(kRossi)->count(S::attack, E::perfect, 1), 4);
    EXPECT_EQ(storedCount(kRossi, S::attack, E::perfect, 1), 4);
    EXPECT_EQ(screen->wideTable()->sections()[0]->figures().players[0].count(S::attack, E::perfect), 4);
    EXPECT_EQ(summaryValues(screen)[0], "7");
    // A successful save stays silent; only a failed one shows a notice.
    EXPECT_TRUE(noticeText().isEmpty());

    // Typing 0 in the narrow layout's data removes them all.
    host->resize(700, 900);
    screen->resize(700, 900);
    uitest::processEvents();
    ASSERT_FALSE(screen->isWideLayout());
    // In the narrow layout the counts live in the data table next to the separate name column, so
    // the click goes there.
    clickCell(screen->dataTable(), 0, 0, S::attack, E::perfect);
    ASSERT_NE(screen->countEditor(), nullptr);
    EXPECT_EQ(screen->countEditor()->field()->text(), "4");
    screen->countEditor()->field()->setText(QStringLiteral("0"));
    // Return in the field saves just as the button does.
    QTest::keyClick(screen->countEditor()->field(), Qt::Key_Return);
    uitest::processEvents();
    EXPECT_EQ(storedCount(kRossi, S::attack, E::perfect, 1), 0);
    EXPECT_EQ(edited.count(), 2);
}

TEST_F(StatsTableScreenTest, EmptyFieldKeepsTheEditorOpenAndCancelChangesNothing)
{
    StatsTableScreen* screen = open({ 1400, 900 });
    // A cell showing "-" opens with 0.
    clickCell(screen->wideTable(), 0, 2, S::reception, E::neutral);
    ASSERT_NE(screen->countEditor(), nullptr);
    EXPECT_EQ(screen->countEditor()->field()->text(), "0");
    screen->countEditor()->reject();
    uitest::processEvents();

    // Section 1 is SET 2 and row 1 is Bianchi, who has one serve error there.
    clickCell(screen->wideTable(), 1, 1, S::serve, E::error);
    StatsCountEditorDialog* editor = screen->countEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->field()->text(), "1");
    // An empty field is not read as 0. Saving is refused and the same editor stays open, whereas a
    // typed 0 is a valid count.
    editor->field()->clear();
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    uitest::processEvents();
    EXPECT_EQ(screen->countEditor(), editor);
    EXPECT_TRUE(editor->isVisible());
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    uitest::processEvents();
    EXPECT_EQ(screen->countEditor(), nullptr);
    // Neither the match nor the stored copy may have changed, even though the field was emptied
    // before the cancel.
    EXPECT_EQ(match->playerById(kBianchi)->count(S::serve, E::error, 2), 1);
    EXPECT_EQ(storedCount(kBianchi, S::serve, E::error, 2), 1);
}

TEST_F(StatsTableScreenTest, WholeMatchAndReadOnlyCellsDoNotOpenTheEditor)
{
    StatsTableScreen* screen = open({ 1400, 900 });
    // This section adds up several sets, so a new number in it could not be assigned to one of
    // them.
    clickCell(screen->wideTable(), 2, 0, S::serve, E::perfect); // the whole match
    EXPECT_EQ(screen->countEditor(), nullptr);

    // Adding a guest team switches on read-only mode while the screen is already open. The click
    // must therefore go by the mode of the moment and not by the one at opening. The section
    // clicked next is a set, which could otherwise be edited.
    ASSERT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::saved);
    ASSERT_TRUE(ReadOnlyMode::active());
    clickCell(screen->wideTable(), 0, 0, S::serve, E::perfect);
    EXPECT_EQ(screen->countEditor(), nullptr);
}

TEST_F(StatsTableScreenTest, FailedSaveShowsTheRedNoticeAndKeepsTheChange)
{
    StatsTableScreen* screen = open({ 1400, 900 });
    clickCell(screen->wideTable(), 0, 1, S::block, E::perfect);
    ASSERT_NE(screen->countEditor(), nullptr);
    // Closed only after the editor is open, so that everything up to the save works and the save
    // itself is what fails.
    DatabaseManager::close();
    screen->countEditor()->field()->setText(QStringLiteral("3"));
    QTest::mouseClick(screen->countEditor()->saveButton(), Qt::LeftButton);
    uitest::processEvents();
    EXPECT_EQ(noticeText(), AppLocale::texts().statsSaveFailed());
    // The change is kept in memory and in the table although it could not be written, so the user
    // does not lose the typed number.
    EXPECT_EQ(match->playerById(kBianchi)->count(S::block, E::perfect, 1), 3);
    EXPECT_EQ(screen->wideTable()->sections()[0]->figures().team.count(S::block, E::perfect), 3);
}

TEST_F(StatsTableScreenTest, DoubleClickOnANameShowsThePlayer)
{
    StatsTableScreen* screen = open({ 1400, 900 });
    StatsTableView* view = screen->wideTable();
    const QRectF row = view->sections()[0]->playerRowRect(1);
    // The height comes from the row's middle, and 30 from the left lies within the names. A double
    // click on a count would be a different case.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->viewportPointOf(0, QPointF(30, row.center().y())));
    uitest::processEvents();
    EXPECT_EQ(noticeText(), "Player: 10 Luca Bianchi");
    EXPECT_EQ(NoticeHost::of(host.get())->current()->width(), StatsTableScreen::kPlayerNoticeWidth);
}

TEST_F(StatsTableScreenTest, EmptyRosterShowsOnlyTheWholeMatch)
{
    match->players.clear();
    // Brings the match's own list of actions in line with the emptied roster. Without it, actions
    // of removed players would remain and sets could still count as played.
    match->syncAllActionsFromPlayers();
    StatsTableScreen* screen = open({ 1400, 900 });
    EXPECT_EQ(labelsOf(screen->wideTable()), (QStringList { "MATCH TOTAL" }));
    // With no attacks at all the percentage reads 0.0%, so the division by zero attempts has to be
    // caught.
    EXPECT_EQ(summaryValues(screen), (QStringList { "0", "0.0%", "0" }));
}

TEST_F(StatsTableScreenTest, ActiveTeamThatIsNeitherSideGivesNoSideAndNoCaptain)
{
    // With a name that is neither side, the active team cannot be placed. The stored side is
    // cleared as well, since it could answer the question without any name.
    match->ourTeamName = QStringLiteral("Other Club");
    match->myTeamIsHome.reset(); // the first save had stored the side
    StatsTableScreen* screen = open({ 1400, 900 });
    EXPECT_FALSE(screen->resolvedSide().has_value());
    EXPECT_FALSE(screen->captainNumber().has_value());

    // A captain number given by the caller wins over the active team's.
    match->ourTeamName = QStringLiteral("Volley KELM");
    StatsTableOptions options;
    options.captainNumber = 10;
    // This opens a second host and deletes the first, so the screen pointer is replaced too.
    screen = open({ 1400, 900 }, QStringLiteral("en"), options);
    EXPECT_EQ(screen->resolvedSide(), true);
    EXPECT_EQ(screen->captainNumber(), 10);
}

TEST_F(StatsTableScreenTest, WithoutSetNumbersOnlyTheWholeMatchIsShownAndNothingIsEditable)
{
    StatsTableOptions options;
    // An empty list is not the same as none: left unset, the screen finds the sets with actions
    // itself; set but empty, it shows no set at all.
    options.setNumbers = std::vector<int> {};
    options.title = QStringLiteral("3 matches");
    options.headerColor = QColor(0xFF1565C0);
    StatsTableScreen* screen = open({ 1400, 900 }, QStringLiteral("en"), options);
    EXPECT_EQ(screen->titleLabel()->text(), "3 matches");
    EXPECT_EQ(labelsOf(screen->wideTable()), (QStringList { "MATCH TOTAL" }));
    EXPECT_TRUE(screen->figures().playedSets.empty());
    // Section 0 is the whole match here, as no set comes before it, and so its cells cannot be
    // edited.
    clickCell(screen->wideTable(), 0, 0, S::serve, E::perfect);
    EXPECT_EQ(screen->countEditor(), nullptr);
}

TEST_F(StatsTableScreenTest, LandscapeWindowsGetTheLowBarAndTheCompactSummary)
{
    StatsTableScreen* screen = open({ 1200, 800 });
    // Remembered before the resize, because the portrait summary is only required to be taller
    // than this one and has no fixed height here.
    const int landscapeSummary = screen->summary()->height();
    // The bar is reached as the parent of the title. It is 40 high at 1200 by 800 and 56 at 800 by
    // 1200, so the shape of the window decides.
    EXPECT_EQ(screen->titleLabel()->parentWidget()->height(), 40);
    host->resize(800, 1200);
    screen->resize(800, 1200);
    uitest::processEvents();
    EXPECT_EQ(screen->titleLabel()->parentWidget()->height(), 56);
    EXPECT_GT(screen->summary()->height(), landscapeSummary);
}

TEST_F(StatsTableScreenTest, PanelSitsBesideTheWideTableAndInTheSheetOfTheNarrowOne)
{
    // Each call of the factory leaves an entry, so the number of entries tells how often a panel
    // was built and for which place.
    std::vector<std::pair<bool, std::vector<int>>> built; // in the sheet?, played sets
    StatsTableScreen* screen = open({ 1400, 900 });
    screen->setAnalysisPanelFactory([&](const StatsPanelContext& context, QWidget* parent) {
        built.emplace_back(context.inDetailsSheet, context.figures.playedSets);
        auto* panel = new QLabel(QStringLiteral("panel"), parent);
        panel->setObjectName(context.inDetailsSheet ? QStringLiteral("sheetPanel") : QStringLiteral("sidePanel"));
        return panel;
    });
    uitest::processEvents();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_FALSE(built[0].first);
    EXPECT_EQ(built[0].second, (std::vector<int> { 1, 2 }));
    QWidget* side = screen->findChild<QWidget*>(QStringLiteral("sidePanel"));
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->isVisible());
    // A scroll area puts its widget into a viewport, so the column whose width is fixed is two
    // parents up from the panel.
    EXPECT_EQ(side->parentWidget()->parentWidget()->width(), StatsTableScreen::kPanelWidth);

    host->resize(700, 900);
    screen->resize(700, 900);
    uitest::processEvents();
    EXPECT_FALSE(screen->isWideLayout());
    QTest::mouseClick(screen->bottomBar(), Qt::LeftButton);
    uitest::processEvents();
    // Two entries in all: the switch to the narrow layout built nothing by itself, and opening the
    // sheet built a panel of its own.
    ASSERT_EQ(built.size(), 2u);
    EXPECT_TRUE(built[1].first);
    QWidget* inSheet = screen->findChild<QWidget*>(QStringLiteral("sheetPanel"));
    ASSERT_NE(inSheet, nullptr);
    EXPECT_TRUE(inSheet->isVisible());
}

// The guided tour shows the statistics as a page of their own: their bar leads back,
// and the title reads white on it.
TEST_F(StatsTableScreenTest, TheGuidedTourPageLeadsBackFromItsBar)
{
    // The demo matches and the demo session come before the window, so the session outlives the
    // window when the locals are destroyed in reverse order.
    DatabaseManager::serveDemoMatches();
    DemoMode::Session demo;
    QWidget window;
    AppLocale::setContextLanguage(&window, QStringLiteral("de"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new PageNavigator(&window);
    column->addWidget(navigator);
    // The back button needs a page to return to, so a simple label serves as the root.
    navigator->setRoot(new QLabel(QStringLiteral("home")));
    // Takes the builder the application registers for this tour, so the page is tested as the tour
    // really creates it.
    const auto build = MainFlowScreens::standard().tourScreens.value(QStringLiteral("table"));
    ASSERT_TRUE(build);
    auto* screen = qobject_cast<StatsTableScreen*>(build(navigator));
    ASSERT_NE(screen, nullptr);
    navigator->push(screen);
    window.resize(1024, 700);
    window.show();
    uitest::processEvents();
    auto* back = screen->topBar()->findChild<QToolButton*>(QStringLiteral("statsBack"));
    ASSERT_NE(back, nullptr);
    const QImage image = uitest::shoot(&window, QStringLiteral("stats_de_tour_page"));
    // Letters cover only part of the label and their edges are blended, so the lightest pixel is
    // sought. White text reaches nearly 255 inside a stroke, and more than 240 is accepted.
    int lightest = 0;
    QLabel* title = screen->titleLabel();
    EXPECT_EQ(title->text(), AppLocale::textsOf(screen).statsReportTitle());
    for (int y = 0; y < title->height(); ++y)
        for (int x = 0; x < title->width(); ++x)
            lightest = std::max(lightest, uitest::colorAt(image, &window, title, QPoint(x, y)).lightness());
    EXPECT_GT(lightest, 240);
    back->click();
    uitest::processEvents();
    EXPECT_EQ(navigator->depth(), 0);
}

// Lists the cut texts in the failure message. It uses a non-fatal check, so the remaining
// languages and sizes are still rendered.
void expectNothingCut(QWidget* shown)
{
    const QStringList cut = uitest::clippedTexts(shown);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
}

// Renders both layouts in three languages and looks at them: no text cut, the
// sheet of the narrow layout over a dimmed window.
// In a laptop's window every step of the detailed tour, answered from the keyboard,
// puts its card by the room around the outlined part: below it where 170 are free
// there and no more above, above it where more are free above, else (the table
// taking the window's height below 142 free above it) centred over it, never beside
// it. A text longer than its room scrolls inside the card, from the arrow keys too,
// and only where the card can grow no more; Enter goes on.
TEST_F(StatsTableScreenTest, TheTourCardsFollowTheRoomAroundTheirPartAndScrollLongTexts)
{
    // Short timings keep the many steps quick. They are defaults for all overlays, so they are put
    // back after the last language.
    SpotlightOverlay::setDefaultTimings({ std::chrono::milliseconds(0), std::chrono::milliseconds(20),
        std::chrono::milliseconds(5) });
    const QSize laptop(1008, 652);
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        StatsTableScreen* screen = open(laptop, language);
        // The keys are sent to the window, as a user's would be, so it must have the focus before
        // the tour starts.
        QApplication::setActiveWindow(host.get());
        ASSERT_TRUE(uitest::waitUntil([&] { return QGuiApplication::focusWindow() == host->windowHandle(); }));
        const AppLocalizations& t = AppLocale::textsOf(host.get());
        // In host coordinates, so that it can be compared with the outlined parts and the cards.
        const QRectF table(
            QPointF(screen->wideTable()->mapTo(host.get(), QPoint(0, 0))), QSizeF(screen->wideTable()->size()));
        // The tour is a coroutine that waits for answers, so it is started here, answered in the
        // loop and awaited only at the end.
        auto tour = ScreenTours::run(QStringLiteral("table:detail"));
        // Problems are collected instead of asserted one by one, so a single run lists those of
        // all steps in a language.
        QStringList faults;
        int steps = 0;
        SpotlightOverlay* overlay = nullptr;
        // The step at `index` ready, or (once a step was shown) the tour ended.
        auto readyAt = [&](int index) {
            return uitest::waitUntil([&] {
                overlay = SpotlightDriver::visibleOverlay();
                // At index 0 a missing overlay means that the tour has not appeared yet, so the
                // wait goes on. Later it means the tour is over: the wait succeeds with a null
                // overlay, and that ends the loop.
                return overlay ? overlay->isReady() && overlay->currentIndex() == index : index > 0;
            });
        };
        ASSERT_TRUE(readyAt(0));
        for (int index = 0; readyAt(index) && overlay; ++index) {
            ++steps;
            const QString title = overlay->findChild<QLabel*>(QStringLiteral("spotlight-title"))->text();
            const QString where = QStringLiteral("%1 (step %2): ").arg(title).arg(index + 1);
            const QRectF card = overlay->cardGeometry();
            const QSizeF size(overlay->size());
            const SpotlightLayout::CardPlacement placement = SpotlightLayout::placeCard(size, overlay->holes());
            if (!QRectF(overlay->rect()).contains(card))
                faults << where + QStringLiteral("the card leaves the window");
            // Every step outlines one part (or none): the room above and below it decides.
            const std::optional<QRectF> bound = SpotlightLayout::bound(overlay->holes());
            // For example, in a window 652 high a part reaching from 200 to 400 leaves 200 - 24 =
            // 176 above and 652 - 400 - 24 = 228 below. Below is the larger and at least 170, so
            // the card's top is expected at 400 + 18 = 418.
            const qreal above = bound ? bound->top() - 24 : 0;
            const qreal below = bound ? size.height() - bound->bottom() - 24 : 0;
            if (overlay->holes().size() > 1)
                faults << where + QStringLiteral("more than one part outlined");
            else if (bound && std::max(above, below) >= 170) {
                if (card.intersects(*bound))
                    faults << where + QStringLiteral("the card covers the outlined part");
                // Equal room goes to the place below. A card above may miss its distance of 18
                // when its top is at 9 or less, because the window's edge then stops it. That
                // exception belongs to the upper case only, since && binds more tightly than the
                // conditional operator.
                if (below >= above ? std::abs(card.top() - (bound->bottom() + 18)) > 1
                                   : std::abs(card.bottom() - (bound->top() - 18)) > 1 && card.top() > 9)
                    faults << where + QStringLiteral("the card is not 18 below or above its part");
            } else if (std::abs(card.center().y() - size.height() / 2) > 1) {
                // Reached when nothing is outlined or neither side offers 170. Only the vertical
                // middle is compared.
                faults << where + QStringLiteral("the card is not centred");
            }
            // Beside means that card and part share no horizontal stretch. It is checked for parts
            // that touch the table, where the card must go below, above or over them.
            if (bound && bound->intersects(table) && (card.left() >= bound->right() || card.right() <= bound->left()))
                faults << where + QStringLiteral("the card stands beside the table");
            auto* body = overlay->findChild<QScrollArea*>(QStringLiteral("spotlight-body-area"));
            QScrollBar* bar = body->verticalScrollBar();
            // A range above 0 means that the text is longer than its view. Asking cardRect for a
            // height of 1e6 gives the tallest card the placement allows, and floor forgives a
            // fraction of a pixel.
            if (bar->maximum() > 0) {
                // Only a card as tall as its room scrolls, and it shows two lines at least.
                if (card.height() < std::floor(SpotlightLayout::cardRect(placement, size, 1e6).height()))
                    faults << where + QStringLiteral("the text scrolls in a card that could grow");
                if (body->viewport()->height() < 2 * body->widget()->fontMetrics().lineSpacing())
                    faults << where + QStringLiteral("less than two lines of text in view");
                // Sent to the window and not to the text area, so the overlay itself has to pass
                // the keys on to the scrolling text.
                QTest::keyClick(host->windowHandle(), Qt::Key_Down);
                QTest::keyClick(host->windowHandle(), Qt::Key_PageDown);
                if (bar->value() <= 0)
                    faults << where + QStringLiteral("the arrow keys do not scroll the text");
            }
            for (const QString& cut : uitest::clippedTexts(overlay->card()))
                faults << where + cut;
            uitest::shoot(host.get(), QStringLiteral("stats_tour_%1_%2").arg(language).arg(index + 1));
            EXPECT_EQ(
                overlay->findChild<QPushButton*>(QStringLiteral("spotlight-next"))->text(), t.commonNext().toUpper());
            // Goes on to the next step, and after the last one ends the tour, which readyAt then
            // notices.
            QTest::keyClick(host->windowHandle(), Qt::Key_Return);
        }
        // The awaited result is true when the tour was followed to its end; skipping it with Esc
        // gives false, as the next test shows.
        EXPECT_TRUE(QCoro::waitFor(tour));
        EXPECT_EQ(steps, 6);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        // Removes the window before the next language, so neither its overlay nor its focus
        // carries over.
        host.reset();
    }
    SpotlightOverlay::setDefaultTimings({});
}

// The tour the screen registers, answered from the keyboard as a user would: Enter
// presses Next, Shift+Tab then Enter goes back, Esc skips the rest.
TEST_F(StatsTableScreenTest, TheTourAnswersTheKeyboard)
{
    SpotlightOverlay::setDefaultTimings({ std::chrono::milliseconds(0), std::chrono::milliseconds(20),
        std::chrono::milliseconds(5) });
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        open(QSize(1024, 700), language);
        QApplication::setActiveWindow(host.get());
        ASSERT_TRUE(uitest::waitUntil([&] { return QGuiApplication::focusWindow() == host->windowHandle(); }));
        const AppLocalizations& t = AppLocale::textsOf(host.get());
        QWindow* keys = host->windowHandle();
        auto tour = ScreenTours::run(QStringLiteral("table"));
        SpotlightOverlay* overlay = nullptr;
        auto readyAt = [&](int index) {
            return uitest::waitUntil([&] {
                overlay = SpotlightDriver::visibleOverlay();
                // Unlike in the detailed tour above, an overlay must be showing each time, since
                // this test never walks past the last step.
                return overlay && overlay->isReady() && overlay->currentIndex() == index;
            });
        };
        ASSERT_TRUE(readyAt(0));
        // Reads through the overlay variable at the time of the call, so it follows whatever
        // overlay readyAt found last.
        auto text = [&](const char* name) { return overlay->findChild<QLabel*>(QString::fromLatin1(name))->text(); };
        EXPECT_EQ(text("spotlight-title"), t.statsTourReadTitle());
        EXPECT_EQ(overlay->findChild<QPushButton*>(QStringLiteral("spotlight-next"))->text(), t.commonNext().toUpper());

        QTest::keyClick(keys, Qt::Key_Return);
        ASSERT_TRUE(readyAt(1));
        EXPECT_EQ(text("spotlight-title"), t.statsTourSetsTitle());
        // The Enter key of the number pad is a different key from Return and has to work as well.
        QTest::keyClick(keys, Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_TRUE(readyAt(2));
        // Shift+Tab arrives as Backtab and moves the focus from Next to Back. Return then presses
        // the focused button, so the tour goes from step 2 to step 1 and not onwards.
        QTest::keyClick(keys, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), overlay->findChild<QPushButton*>(QStringLiteral("spotlight-back")));
        QTest::keyClick(keys, Qt::Key_Return);
        ASSERT_TRUE(readyAt(1));

        QTest::keyClick(keys, Qt::Key_Escape);
        // The result is false because the tour was broken off.
        EXPECT_FALSE(QCoro::waitFor(tour));
        EXPECT_EQ(SpotlightDriver::visibleOverlay(), nullptr);
        host.reset();
    }
    SpotlightOverlay::setDefaultTimings({});
}

TEST_F(StatsTableScreenTest, RendersBothLayoutsToPng)
{
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        for (const QSize size : { QSize(1680, 1000), QSize(640, 1000) }) {
            StatsTableScreen* screen = open(size, language);
            const QString name = QStringLiteral("stats_%1_%2").arg(language, size.width() > 860 ? "wide" : "narrow");
            SCOPED_TRACE(name.toStdString());
            EXPECT_FALSE(uitest::shoot(host.get(), name).isNull());
            expectNothingCut(host.get());
            if (size.width() > 860) {
                // The editor is photographed only in the wide pass, once for each language.
                clickCell(screen->wideTable(), 0, 0, S::reception, E::plus);
                ASSERT_NE(screen->countEditor(), nullptr);
                EXPECT_FALSE(
                    uitest::shoot(screen->countEditor(), QStringLiteral("stats_%1_count_editor").arg(language)).isNull());
                expectNothingCut(screen->countEditor());
                // Rejecting leaves the counts alone, which matters because all passes share one
                // match.
                screen->countEditor()->reject();
                uitest::processEvents();
            }
            if (size.width() < 860) {
                screen->dataTable()->horizontalScrollBar()->setValue(300);
                // Gives the name column time to reach its narrow width, so the picture does not
                // catch it on the way.
                QTest::qWaitFor([&] { return screen->nameColumn()->width() == 54; });
                EXPECT_TRUE(uitest::renderToPng(host.get(),
                    uitest::screenshotDir() + u'/' + QStringLiteral("stats_%1_narrow_scrolled.png").arg(language)));
                // A panel with known words lets the sheet be searched for them, and the number of
                // sets shows that the figures reached the factory.
                screen->setAnalysisPanelFactory([](const StatsPanelContext& context, QWidget* parent) {
                    auto* panel
                        = new QLabel(QStringLiteral("Played sets: %1").arg(context.figures.playedSets.size()), parent);
                    panel->setContentsMargins(16, 16, 16, 16);
                    panel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
                    return panel;
                });
                QTest::mouseClick(screen->bottomBar(), Qt::LeftButton);
                uitest::processEvents();
                auto* sheet = screen->findChild<QDialog*>(QStringLiteral("statsDetailsSheet"));
                ASSERT_NE(sheet, nullptr);
                const QImage image = uitest::shoot(sheet, QStringLiteral("stats_%1_details_sheet").arg(language));
                ASSERT_FALSE(image.isNull());
                // The panel shows over the dimmed window, under the sheet's title.
                EXPECT_TRUE(uitest::showsText(sheet, QStringLiteral("Played sets:")));
                EXPECT_TRUE(uitest::showsText(sheet, lookupAppLocalizations(language).statsDetailsTitle()));
                expectNothingCut(sheet);
                // A corner outside the sheet's panel, where the dimming must have darkened the
                // window.
                EXPECT_LT(image.pixelColor(5, 5).lightness(), 200);
                // It opens at 70 % of the window and is dragged by its top between 40 and 95 %.
                auto* details = qobject_cast<BottomSheet*>(sheet);
                ASSERT_NE(details, nullptr);
                // 70 % of the window's height of 1000.
                EXPECT_EQ(details->panel()->height(), 700);
                // A point 8 below the panel's top edge and halfway across. With a height of 700
                // the panel begins at 300, so the point is at 308.
                const QPoint strip = details->panel()->geometry().topLeft() + QPoint(details->panel()->width() / 2, 8);
                // Pulling up by 500 would make the panel 1200 high, so it stops at 95 %, which is
                // 950.
                uitest::drag(details, strip, strip - QPoint(0, 500));
                EXPECT_EQ(details->panel()->height(), 950);
                // The panel now begins at 50, that is 250 higher, and the point to grab has moved
                // up with it, from 308 to 58. The pull down to 908 would leave a height of 100, so
                // the panel stops at 40 %, which is 400.
                uitest::drag(details, strip - QPoint(0, 250), strip + QPoint(0, 600));
                EXPECT_EQ(details->panel()->height(), 400);
                sheet->close();
            }
        }
    }
}

} // namespace

// Sends the workbook through each of the three outcomes a file dialog can report. The order
// matters, because a notice from one export would still be standing during the next.
TEST_F(StatsTableScreenTest, WorkbookExportReportsSavedAndFailedButNotDismissed)
{
    // The notices are compared with AppLocale::texts(), which goes by the adopted language and not
    // by that of the host.
    AppLocale::adopt(QStringLiteral("en"));
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    ScriptedFileDialogs* scripted = dialogs.get();
    FileDialogs::setInstance(std::move(dialogs));
    StatsTableOptions options;
    options.excelFileName = QStringLiteral("Report_Globale_2_Partite.xlsx");
    StatsTableScreen* screen = open({ 1400, 900 }, QStringLiteral("en"), options);

    scripted->nextSave = { FileSaveOutcome::Status::dismissed, {} };
    screen->exportWorkbook();
    uitest::processEvents();
    // Dismissing the dialog is the user's own choice, so nothing is reported, although the
    // workbook had been built and offered under the name from the options.
    EXPECT_EQ(noticeText(), QString());
    EXPECT_EQ(scripted->lastSuggestedName, QStringLiteral("Report_Globale_2_Partite.xlsx"));
    EXPECT_TRUE(scripted->lastBytes.startsWith("PK"));

    scripted->nextSave = { FileSaveOutcome::Status::saved, tempPath(QStringLiteral("s.xlsx")) };
    screen->exportWorkbook();
    uitest::processEvents();
    EXPECT_EQ(noticeText(), AppLocale::texts().statsExcelExported());

    // Removes the notice of the successful export, which would otherwise still be current and be
    // read in place of the failure.
    NoticeHost::of(host.get())->clear();
    // The failure comes without a reason, so only the fixed beginning of the message can be
    // compared.
    scripted->nextSave = { FileSaveOutcome::Status::failed, {} };
    screen->exportWorkbook();
    uitest::processEvents();
    EXPECT_TRUE(noticeText().startsWith(QStringLiteral("Couldn't export the Excel file: "))) << noticeText().toStdString();
    // This fixture's TearDown does not touch the file dialogs, so the scripted ones are removed
    // here.
    FileDialogs::setInstance(nullptr);
}
