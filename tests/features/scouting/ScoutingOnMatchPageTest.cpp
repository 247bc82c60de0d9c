/*
 * Runs the scouting tab inside the real live-match page and checks that each change reaches the
 * one shared match, is announced by the page and is saved. A test prepares match, then openPage()
 * copies it into shared, stores it and builds window, notice host, navigator and page around it.
 * From then on the page works on shared, so checks read shared for memory and storedShared() for
 * the database. Failing and waiting saves are provoked with failSaves() and OtherProgramsWrite, to
 * show that memory and screen keep a change that the database did not take.
 */
#include "ScoutingScreenFixture.h"

#include "app/MainNavigationScreen.h"
#include "features/scouting/ActionListRow.h"
#include "features/scouting/ActionListScreen.h"
#include "features/scouting/LineupBar.h"
#include "features/scouting/ScoreBar.h"
#include "features/scouting/TrajectorySheet.h"
#include "features/video/VideoScreen.h"
#include "logic/exports/ImportExportService.h"
#include "widgets/AlertDialog.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QSignalSpy>

namespace {

// The scouting tab as the live-match page hosts it, in a window with notices and a
// page navigator: every change goes through the page's owner of the match.
class ScoutingOnMatchPageTest : public ScoutingScreenTest {
protected:
    void openPage()
    {
        // A copy: what a test sets on match has to be set before this call, and later changes have
        // to go to shared.
        shared = std::make_shared<Match>(match);
        // The first save puts the match into the database, so storedShared() has something to read
        // and later saves update it. The ASSERTs here leave openPage() only, not the test that
        // called it.
        ASSERT_EQ(DatabaseManager::saveMatch(*shared), WriteResult::saved);
        window = std::make_unique<QWidget>();
        // Fixes the language, since tests compare English texts.
        AppLocale::setContextLanguage(window.get(), QStringLiteral("en"));
        host = NoticeHost::install(window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new PageNavigator(window.get());
        layout->addWidget(navigator);
        LiveRoutines routines;
        routines.match = shared;
        routines.onEdit = [this] { ++edits; };
        page = new MainNavigationScreen(routines, LivePages::standard());
        navigator->setRoot(page);
        window->resize(900, 900);
        window->show();
        uitest::processEvents();
        // The cast gives null if the tab holds another kind of page, which the check below reports
        // before a test uses screen.
        screen = qobject_cast<ScoutingScreen*>(page->page(MainNavigationScreen::scoutingTab));
        ASSERT_NE(screen, nullptr);
    }
    // Reads the match afresh from the database, apart from shared. It needs openPage() first: both
    // the id and the result are dereferenced unchecked.
    Match storedShared() const { return *DatabaseManager::getMatch(*shared->id); }

    // From now on every save of the match fails, as on a full disk.
    static void failSaves()
    {
        // The trigger stops updates but not inserts or reads, so it works on a match that is
        // already stored and storedShared() stays usable. Call it after openPage(), and once per
        // database, because creating the same trigger again is an error.
        ASSERT_TRUE(DatabaseManager::execForTests(
            "CREATE TRIGGER no_updates BEFORE UPDATE ON matches BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }

    std::shared_ptr<Match> shared;
    NoticeHost* host = nullptr;
    PageNavigator* navigator = nullptr;
    MainNavigationScreen* page = nullptr;
    int edits = 0;
};

TEST_F(ScoutingOnMatchPageTest, AnActionJoinsThePagesMatchOnceAndIsSaved)
{
    openPage();
    // Set up after openPage(), so announcements made while opening aren't counted.
    QSignalSpy changed(page, &MainNavigationScreen::matchChanged);
    record(2, Skill::attack, Evaluation::perfect);
    // The action is listed in allActions and with its player. Exactly one in each place shows that
    // the screen and the page didn't both add it.
    ASSERT_EQ(shared->allActions.size(), 1u);
    EXPECT_EQ(shared->playerById(2)->actions.size(), 1u);
    EXPECT_EQ(changed.count(), 1) << "one announcement, so each tab refreshes once per touch";
    EXPECT_EQ(storedShared().allActions.size(), 1u);
    EXPECT_EQ(notice()->text, QStringLiteral("5 - ATTACK #"));
    // Draws a picture only when the variable is set; a normal run skips it.
    if (qEnvironmentVariableIsSet("VK_SCREENSHOT_DIR"))
        uitest::renderToPng(window.get(), uitest::screenshotDir() + QStringLiteral("/scouting-on-page-en.png"));

    // Undo changes the match in place and tells the page as well.
    const int before = changed.count();
    screen->undoLast();
    EXPECT_TRUE(shared->allActions.empty());
    // Unlike recording, undo is only required to announce itself at least once.
    EXPECT_GT(changed.count(), before);
}

// A match file whose match had no set rows, imported and opened on the live page: "Yes"
// to the set-end question closes the set and play moves on, set after set.
TEST_F(ScoutingOnMatchPageTest, AnImportedMatchWithoutSetRowsMovesOnFromSetToSet)
{
    match.liveScouting = true;
    Json file = match.toJson();
    // Emptied in the file rather than in match, so the import has to cope with a match that has no
    // sets.
    file["sets"] = Json::array();
    ASSERT_EQ(ImportExportService::importBytes(QByteArray::fromStdString(file.dump())).imported, 1);
    const std::vector<Match> imported = DatabaseManager::getAllMatches();
    ASSERT_EQ(imported.size(), 1u);
    // openPage() copies from match, so the imported match has to replace the prepared one first.
    match = imported.front();
    openPage();
    const auto visible = [this](const char* name) -> QPushButton* {
        // Hidden buttons of the same name may still exist, for instance from the set before.
        // Taking the first match regardless of visibility could click one of those.
        for (QPushButton* button : window->findChildren<QPushButton*>(QString::fromLatin1(name)))
            if (button->isVisible())
                return button;
        return nullptr;
    };
    auto* plus = screen->findChild<QWidget*>(QStringLiteral("scorePlusLeft"));
    ASSERT_NE(plus, nullptr);
    for (int set = 1; set <= 2; ++set) {
        SCOPED_TRACE(set);
        ASSERT_EQ(screen->currentSet(), set);
        // 25 clicks on one side give 25-0, and the question is expected after the last of them.
        for (int point = 0; point < 25; ++point)
            click(plus);
        QPushButton* yes = visible("setDoneYes");
        ASSERT_NE(yes, nullptr) << "25-0 ends the set";
        click(yes);
        QPushButton* skip = nullptr;
        // The sheet may take a moment to show. The condition also stores the button it finds, so
        // skip is set once the wait succeeds.
        ASSERT_TRUE(uitest::waitUntil([&] { return (skip = visible("setNotesSkip")) != nullptr; }))
            << "the closed set offers its notes";
        click(skip);
        EXPECT_EQ(screen->currentSet(), set + 1);
        const Match stored = storedShared();
        // The sets were missing in the file, so the row has to be there before it is indexed.
        ASSERT_GE(stored.sets.size(), size_t(set));
        // Which field holds the 25 depends on which side is home, so the larger one is compared.
        EXPECT_EQ(std::max(stored.sets[size_t(set - 1)].ourScore, stored.sets[size_t(set - 1)].opponentScore), 25);
    }
}

TEST_F(ScoutingOnMatchPageTest, TheDrawingIsStoredWithTheAction)
{
    // With tracking on, the rating is followed by a sheet for drawing the path of the ball.
    match.trackTrajectories = true;
    openPage();
    click(chip(2));
    click(skillChip(Skill::attack));
    click(rating(Skill::attack, Evaluation::perfect));
    uitest::processEvents();
    auto* sheet = window->findChild<TrajectorySheet*>();
    ASSERT_NE(sheet, nullptr);
    QWidget* court = sheet->findChild<QWidget*>(QStringLiteral("trajectory-court"));
    // Positions are fractions of the court, so they hold at any size: the path runs from 40%
    // across and 80% down to 60% across and 30% down.
    const QPoint from(court->width() * 4 / 10, court->height() * 8 / 10);
    const QPoint to(court->width() * 6 / 10, court->height() * 3 / 10);
    QTest::mousePress(court, Qt::LeftButton, {}, from);
    // A move halfway makes it a drag with a point in between, as a real hand would draw it.
    QTest::mouseMove(court, (from + to) / 2);
    QTest::mouseMove(court, to);
    QTest::mouseRelease(court, Qt::LeftButton, {}, to);
    auto* confirm = sheet->findChild<QPushButton*>(QStringLiteral("trajectory-confirm"));
    ASSERT_TRUE(confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
    uitest::processEvents();

    ASSERT_EQ(shared->allActions.size(), 1u);
    // Checked in memory and again in the stored copy, since a drawing lost while saving would show
    // only in the second.
    EXPECT_TRUE(shared->allActions[0]->trajectory.has_value());
    ASSERT_EQ(storedShared().allActions.size(), 1u);
    EXPECT_TRUE(storedShared().allActions[0]->trajectory.has_value());
}

TEST_F(ScoutingOnMatchPageTest, AFailedSaveShowsOneWarningWhicheverPartChangedTheMatch)
{
    match.liveScouting = true;
    // The rotation case needs a line-up in set 1, both for the bar and for lineupOfSet(1).
    builder.lineup(1);
    openPage();
    // Comes after openPage(), whose own save has to succeed.
    failSaves();
    const QString warning = lookupAppLocalizations(QStringLiteral("en")).scoutSaveFailed();
    int warnings = 0;
    // Counts how often the warning becomes the current notice. Comparing the text leaves other
    // notices out, and current() may be null when a notice goes away.
    QObject::connect(host, &NoticeHost::currentChanged, host, [&] {
        if (FloatingNotice* shown = host->current())
            if (auto* text = shown->findChild<QLabel*>(QStringLiteral("scoutingNoticeText")); text && text->text() == warning)
                ++warnings;
    });
    auto* scoreBar = screen->findChild<ScoreBar*>();
    auto* lineupBar = screen->findChild<LineupBar*>();
    ASSERT_NE(scoreBar, nullptr);
    ASSERT_NE(lineupBar, nullptr);

    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<bool()> changedInMemory;
    };
    // The order matters, because later cases use up what earlier ones made: the deletion removes
    // the attack of the first case, and undo then takes back the point of the second.
    const std::vector<Case> cases = {
        {"a touch on the scouting screen", [&] { record(2, Skill::attack, Evaluation::perfect); },
         [&] { return shared->allActions.size() == 1; }},
        {"a point on the score bar", [&] { click(scoreBar->plusButton(true)); },
         [&] { return shared->genericEvents.size() == 1; }},
        {"a rotation on the lineup bar",
         [&] {
             lineupBar->rotate(1);
             // An ASSERT in a lambda leaves only that lambda. The case then still fails through
             // changedInMemory().
             ASSERT_NE(lineupBar->openDialog(), nullptr);
             click(lineupBar->openDialog()->findChild<QPushButton*>(QStringLiteral("rotateConfirm")));
         },
         [&] { return shared->lineupOfSet(1)->manualRotation == 1; }},
        {"a deletion in the action list",
         [&] {
             page->openActionList();
             uitest::processEvents();
             auto* list = qobject_cast<ActionListScreen*>(navigator->top());
             ASSERT_NE(list, nullptr);
             ActionListRow* attack = nullptr;
             // The list also has a row for the point from the score bar, so the row of the attack
             // has to be picked out.
             for (ActionListRow* row : list->rows())
                 if (row->item().isAction())
                     attack = row;
             ASSERT_NE(attack, nullptr);
             click(attack->deleteButton());
             uitest::processEvents();
             // Returns to the live page, which the next case works on.
             navigator->pop();
         },
         [&] { return shared->allActions.empty(); }},
        {"undo on the scouting screen", [&] { screen->undoLast(); }, [&] { return shared->genericEvents.empty(); }},
        {"a link on the video page",
         [&] {
             auto* video = new VideoScreen(page->owner(), std::nullopt);
             navigator->push(video);
             uitest::processEvents();
             video->handleMenuAction(QStringLiteral("remove"));
             uitest::processEvents();
             auto* dialog = video->findChild<QDialog*>(QStringLiteral("videoRemoveDialog"));
             ASSERT_NE(dialog, nullptr);
             for (auto* button : dialog->findChildren<QPushButton*>())
                 if (button->text() == lookupAppLocalizations(QStringLiteral("en")).commonRemove().toUpper())
                     click(button);
             uitest::processEvents();
         },
         [&] { return !shared->videoUrl.has_value(); }},
    };
    // Gives the last case a link to remove. It is set in memory only, after the page has opened.
    shared->videoUrl = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");
    for (const Case& c : cases) {
        const int before = warnings;
        c.change();
        uitest::processEvents();
        EXPECT_TRUE(c.changedInMemory()) << c.name;
        // Exactly one: none would hide the failure, and two would mean that both the part and the
        // page had reported it.
        EXPECT_EQ(warnings - before, 1) << c.name;
    }
    EXPECT_TRUE(storedShared().allActions.empty()) << "nothing reached the database";
    EXPECT_TRUE(storedShared().genericEvents.empty());
}

TEST_F(ScoutingOnMatchPageTest, ATouchIsShownWhileItsSaveWaitsAndAFailedSaveIsSaidThere)
{
    match.liveScouting = true;
    openPage();
    auto* scoreBar = screen->findChild<ScoreBar*>();
    ASSERT_NE(scoreBar, nullptr);
    // Both sides in one text, so a change on either side is noticed whichever half belongs to the
    // user's team.
    const auto score = [&] { return scoreBar->valueLabel(true)->text() + u':' + scoreBar->valueLabel(false)->text(); };
    struct Case {
        const char* name;
        bool saveFails;
    };
    for (const Case& c : {Case{"stored", false}, Case{"failed", true}}) {
        // Creating the trigger is a write itself, so it has to happen before the other program's
        // write takes the database.
        if (c.saveFails)
            failSaves();
        const size_t inMemory = shared->allActions.size();
        const QString scoreBefore = score();
        QSignalSpy changed(page, &MainNavigationScreen::matchChanged);
        OtherProgramsWrite other;
        ASSERT_TRUE(other.holds()) << c.name;
        if (screen->selectedPlayerId() != 2)
            click(chip(2));
        click(skillChip(Skill::attack));
        click(rating(Skill::attack, Evaluation::perfect));
        // The save waits for the other program's write; the page does not.
        const QDeadlineTimer shortly(1000);
        while (changed.count() == 0 && !shortly.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(screen->recording()) << c.name << ": the save returned while the store was locked";
        EXPECT_EQ(changed.count(), 1) << c.name << ": the touch waited for its save";
        EXPECT_EQ(shared->allActions.size(), inMemory + 1) << c.name;
        EXPECT_NE(score(), scoreBefore) << c.name << ": the score waited for the disk";
        EXPECT_FALSE(notice() && notice()->kind == ScoutingNotice::Kind::saveFailed) << c.name;

        // Lets the pending save go on; it succeeds in the first pass and hits the trigger in the
        // second.
        other.release();
        ASSERT_TRUE(uitest::waitUntil([&] { return !screen->recording(); })) << c.name;
        uitest::processEvents();
        EXPECT_EQ(changed.count(), 1) << c.name << ": one announcement per touch";
        ASSERT_TRUE(notice().has_value()) << c.name;
        EXPECT_EQ(notice()->kind, c.saveFails ? ScoutingNotice::Kind::saveFailed : ScoutingNotice::Kind::confirmation)
            << c.name;
        // A touch that was not stored stays on the page and in memory, for the next save.
        EXPECT_EQ(shared->allActions.size(), inMemory + 1) << c.name;
        EXPECT_NE(score(), scoreBefore) << c.name;
        // Memory goes from 0 to 1 and then to 2 actions, while the database stays at 1 after the
        // failed second save.
        EXPECT_EQ(storedShared().allActions.size(), 1u) << c.name << ": only the first touch was stored";
    }
}

TEST_F(ScoutingOnMatchPageTest, EditGoesToThePage)
{
    openPage();
    auto* edit = find<QToolButton>(QStringLiteral("editButton"));
    ASSERT_TRUE(edit->isVisible());
    click(edit);
    // edits is raised by the onEdit routine that openPage() hands to the page, so 1 means that the
    // button reached it exactly once.
    EXPECT_EQ(edits, 1);
}

}  // namespace
