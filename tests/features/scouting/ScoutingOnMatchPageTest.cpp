#include "ScoutingScreenFixture.h"

#include "app/MainNavigationScreen.h"
#include "features/scouting/TrajectorySheet.h"

#include <QSignalSpy>

namespace {

// The scouting tab as the live-match page hosts it: actions go through the page,
// which appends a copy to its shared match and tells both tabs.
class ScoutingOnMatchPageTest : public ScoutingScreenTest {
protected:
    void openPage()
    {
        shared = std::make_shared<Match>(match);
        ASSERT_EQ(DatabaseManager::saveMatch(*shared), WriteResult::saved);
        window = std::make_unique<QWidget>();
        AppLocale::setContextLanguage(window.get(), QStringLiteral("en"));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        LiveRoutines routines;
        routines.match = shared;
        routines.onEdit = [this] { ++edits; };
        page = new MainNavigationScreen(routines, LivePages::standard(), window.get());
        layout->addWidget(page);
        window->resize(900, 900);
        window->show();
        uitest::processEvents();
        screen = qobject_cast<ScoutingScreen*>(page->page(MainNavigationScreen::scoutingTab));
        ASSERT_NE(screen, nullptr);
    }
    Match storedShared() const { return *DatabaseManager::getMatch(*shared->id); }

    std::shared_ptr<Match> shared;
    MainNavigationScreen* page = nullptr;
    int edits = 0;
};

TEST_F(ScoutingOnMatchPageTest, AnActionJoinsThePagesMatchOnceAndIsSaved)
{
    openPage();
    QSignalSpy changed(page, &MainNavigationScreen::matchChanged);
    record(2, Skill::attack, Evaluation::perfect);
    ASSERT_EQ(shared->allActions.size(), 1u);
    EXPECT_EQ(shared->playerById(2)->actions.size(), 1u);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(storedShared().allActions.size(), 1u);
    EXPECT_EQ(notice()->text, QStringLiteral("5 - ATTACK #"));
    if (qEnvironmentVariableIsSet("VK_SCREENSHOT_DIR"))
        uitest::renderToPng(window.get(), uitest::screenshotDir() + QStringLiteral("/scouting-on-page-en.png"));

    // Undo changes the match in place and tells the page as well.
    const int before = changed.count();
    screen->undoLast();
    EXPECT_TRUE(shared->allActions.empty());
    EXPECT_GT(changed.count(), before);
}

TEST_F(ScoutingOnMatchPageTest, TheDrawingReachesTheCopyThePageAppended)
{
    match.trackTrajectories = true;
    openPage();
    click(chip(2));
    click(skillChip(Skill::attack));
    click(rating(Skill::attack, Evaluation::perfect));
    uitest::processEvents();
    auto* sheet = window->findChild<TrajectorySheet*>();
    ASSERT_NE(sheet, nullptr);
    QWidget* court = sheet->findChild<QWidget*>(QStringLiteral("trajectory-court"));
    const QPoint from(court->width() * 4 / 10, court->height() * 8 / 10);
    const QPoint to(court->width() * 6 / 10, court->height() * 3 / 10);
    QTest::mousePress(court, Qt::LeftButton, {}, from);
    QTest::mouseMove(court, (from + to) / 2);
    QTest::mouseMove(court, to);
    QTest::mouseRelease(court, Qt::LeftButton, {}, to);
    auto* confirm = sheet->findChild<QPushButton*>(QStringLiteral("trajectory-confirm"));
    ASSERT_TRUE(confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
    uitest::processEvents();

    ASSERT_EQ(shared->allActions.size(), 1u);
    EXPECT_TRUE(shared->allActions[0]->trajectory.has_value());
    ASSERT_EQ(storedShared().allActions.size(), 1u);
    EXPECT_TRUE(storedShared().allActions[0]->trajectory.has_value());
}

TEST_F(ScoutingOnMatchPageTest, EditGoesToThePage)
{
    openPage();
    auto* edit = find<QToolButton>(QStringLiteral("editButton"));
    ASSERT_TRUE(edit->isVisible());
    click(edit);
    EXPECT_EQ(edits, 1);
}

}  // namespace
