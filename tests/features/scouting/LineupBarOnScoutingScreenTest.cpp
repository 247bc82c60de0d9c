/*
 * Drives the scouting screen through clicks, recorded touches and a back request, then reads the
 * outcome from the widgets, the notice and the database. The match is set up before the screen is
 * built, and pending events are run before the state after a closed sheet or dialog is read. The
 * last test builds its own window, because there the navigation page around the screen handles the
 * exit.
 */
#include "ScoutingScreenFixture.h"

#include "app/MainNavigationScreen.h"
#include "features/scouting/LineupBar.h"
#include "features/scouting/ScoreBar.h"
#include "features/scouting/SetNotesSheet.h"
#include "features/scouting/SubstitutionSheet.h"
#include "widgets/AlertDialog.h"
#include "widgets/NoticeHost.h"

namespace {

// The two bars as the scouting screen hosts them: one set-end memory for touches
// and points, the screen's current set, its player strip and its notices.
class LineupBarOnScoutingScreenTest : public ScoutingScreenTest {
protected:
    ScoreBar* scoreBar() const { return find<ScoreBar>(QStringLiteral("scoreBar")); }
    LineupBar* lineupBar() const { return find<LineupBar>(QStringLiteral("lineupBar")); }
    // Probes the ids 1 to 9 with chip(), so the result is in ascending id order whatever the order
    // on screen, and a player with a higher id would go unnoticed.
    std::vector<qint64> stripIds() const
    {
        std::vector<qint64> ids;
        for (qint64 id = 1; id <= 9; ++id)
            if (chip(id))
                ids.push_back(id);
        return ids;
    }
    // Finds the button by its object name. A null dialog fails the assertion, which ends only this
    // helper: the calling test goes on with its next line.
    void answer(QDialog* dialog, const char* button)
    {
        ASSERT_NE(dialog, nullptr);
        click(dialog->findChild<QPushButton*>(QString::fromLatin1(button)));
        uitest::processEvents();
    }
};

TEST_F(LineupBarOnScoutingScreenTest, OnlyALiveScoutedMatchHasTheBars)
{
    open();
    EXPECT_FALSE(scoreBar()->isVisible());
    EXPECT_FALSE(lineupBar()->isVisible());
    window.reset();

    match.liveScouting = true;
    open();
    EXPECT_TRUE(scoreBar()->isVisible());
    EXPECT_TRUE(lineupBar()->isVisible());
    // Both positions are taken in window coordinates, so they compare whatever the bars' parents
    // are: the score bar stands above.
    EXPECT_LT(scoreBar()->mapTo(window.get(), QPoint()).y(), lineupBar()->mapTo(window.get(), QPoint()).y());
}

TEST_F(LineupBarOnScoutingScreenTest, TouchesAndPointsShareTheSetEndQuestionAndTheSetMovesOn)
{
    match.liveScouting = true;
    match.myTeamIsHome = true;
    // 24-20 is one point short: the recorded attack makes 25 with a lead of five, which brings up
    // the question.
    builder.won(1, 24);
    builder.lost(1, 20);
    open();
    record(2, Skill::attack, Evaluation::perfect); // 25-20 from a touch
    AlertDialog* question = scoreBar()->openDialog();
    ASSERT_NE(question, nullptr);
    answer(question, "setDoneNo");
    QTest::mouseClick(scoreBar()->plusButton(true), Qt::LeftButton); // 26-20 from a point
    uitest::processEvents();
    EXPECT_EQ(scoreBar()->openDialog(), nullptr) << "asked once for touches and points together";

    // Removing a point re-arms the question: the next touch asks again.
    builder.lost(1);
    // The score runs from 26-20 to 26-21 with the opponents' point, to 25-21 with this removal and
    // back to 26-21 with the serve, which is what the set keeps.
    scoreBar()->removePoint(true);
    record(2, Skill::serve, Evaluation::perfect);
    answer(scoreBar()->openDialog(), "setDoneYes");
    SetNotesSheet* notes = window->findChild<SetNotesSheet*>();
    ASSERT_NE(notes, nullptr);
    click(notes->skipButton());
    uitest::processEvents();
    EXPECT_EQ(screen->currentSet(), 2);
    EXPECT_EQ(scoreBar()->currentSet(), 2);
    EXPECT_EQ(stored().sets[0].ourScore, 26);
    EXPECT_EQ(stored().sets[0].opponentScore, 21);
}

TEST_F(LineupBarOnScoutingScreenTest, ASubstitutionMovesTheStripAndDropsTheSelectedPlayer)
{
    builder.lineup(1);
    open();
    NoticeHost::install(window.get()); // as the application's window has
    EXPECT_EQ(stripIds(), (std::vector<qint64> { 1, 2, 3, 4, 5, 6 }));
    click(chip(5));
    ASSERT_EQ(screen->selectedPlayerId(), 5);

    click(lineupBar()->findChild<QPushButton*>(QStringLiteral("lineupSubButton")));
    SubstitutionSheet* sheet = window->findChild<SubstitutionSheet*>();
    ASSERT_NE(sheet, nullptr);
    // The chips go by player id while the notice shows other numbers: ids 5 and 7 read as 11 and
    // 15 there.
    click(sheet->outChip(5));
    click(sheet->inChip(7));
    click(sheet->confirmButton());
    uitest::processEvents();
    EXPECT_EQ(stripIds(), (std::vector<qint64> { 1, 2, 3, 4, 6, 7 }));
    EXPECT_EQ(screen->selectedPlayerId(), std::nullopt) << "the player went off";
    ASSERT_TRUE(notice().has_value());
    EXPECT_EQ(notice()->text, QStringLiteral("Sub: 11 out, 15 in · sub 1 of the set"));

    click(lineupBar()->findChild<QPushButton*>(QStringLiteral("lineupRosterToggle")));
    EXPECT_EQ(stripIds().size(), 9u) << "the full roster";
}

TEST_F(LineupBarOnScoutingScreenTest, LeavingTheMatchPageClosesTheSetWithoutNotes)
{
    match.liveScouting = true;
    match.myTeamIsHome = false;
    // Seven points won and four lost come back as 4 and 7: with our team away, ourScore in the
    // stored row holds the home side's points.
    builder.won(1, 7);
    builder.lost(1, 4);
    auto shared = std::make_shared<Match>(match);
    ASSERT_EQ(DatabaseManager::saveMatch(*shared), WriteResult::saved);
    window = std::make_unique<QWidget>();
    AppLocale::setContextLanguage(window.get(), QStringLiteral("en"));
    auto* layout = new QVBoxLayout(window.get());
    int exits = 0;
    LiveRoutines routines;
    routines.match = shared;
    routines.onExit = [&exits] { ++exits; };
    auto* page = new MainNavigationScreen(routines, LivePages::standard(), window.get());
    layout->addWidget(page);
    window->show();
    uitest::processEvents();

    // A back request (Esc, Alt+Left, the mouse's back button) leaves like the back arrow.
    ASSERT_TRUE(page->handleBack());
    uitest::processEvents();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(window->findChild<SetNotesSheet*>(), nullptr) << "nothing typed there could be kept";
    // Read from the database and not from shared, so the scores match only if leaving the page
    // wrote them.
    const Match row = *DatabaseManager::getMatch(*shared->id);
    EXPECT_EQ(row.sets[0].ourScore, 4) << "Home (the opponents) first";
    EXPECT_EQ(row.sets[0].opponentScore, 7);
}

} // namespace
