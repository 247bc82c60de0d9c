/*
 * Checks what the scouting screen shows and which controls it offers: the size of the rating
 * buttons, the top bar, the empty state, the hint card and the rating rules sheet. The tests open
 * the screen, click or change the match directly, and read back texts, geometry and visibility.
 * Input switches and closed hints are also checked through their services, because they have to
 * outlast the screen. The last test writes pictures of several states and languages and compares
 * them with nothing.
 */
#include "ScoutingScreenFixture.h"

#include "features/scouting/EvalRulesSheet.h"
#include "features/scouting/RatingRow.h"
#include "features/scouting/SetNotesSheet.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ScoutingSettingsService.h"

#include <QDir>
#include <QLabel>

namespace {

class ScoutingLayoutTest : public ScoutingScreenTest {
protected:
    QToolButton* topButton(const char* name) const { return find<QToolButton>(QString::fromLatin1(name)); }
    // Searched from the window and null while no sheet is there. After closing, events have to run
    // before the sheet is really gone.
    EvalRulesSheet* sheet() const { return window->findChild<EvalRulesSheet*>(); }
};

TEST_F(ScoutingLayoutTest, RatingButtonsAreOneSixthWideAndCentred)
{
    open(QStringLiteral("en"), QSize(1000, 800));
    click(chip(1));
    struct Case {
        Skill skill;
        QStringList symbols;
    };
    const std::vector<Case> cases = {
        {Skill::serve, {"#", "+", "/", "-", "="}},
        {Skill::reception, {"#", "+", "!", "-", "/", "="}},
        {Skill::attack, {"#", "+", "/", "-", "="}},
        {Skill::block, {"#"}},
    };
    for (const auto& c : cases) {
        click(skillChip(c.skill));
        auto* row = find<RatingRow>(QStringLiteral("ratingRow"));
        QStringList symbols;
        for (RatingButton* b : row->buttons())
            symbols << b->text();
        EXPECT_EQ(symbols, c.symbols);
        // The unit is a sixth of the row whatever the skill offers: reception fills all six
        // places, while block's single button is still one sixth wide.
        const int sixth = row->width() / 6;
        const RatingButton* first = row->buttons().front();
        // QRect::right() is the last pixel inside the button, x + width - 1, hence the extra 1
        // taken off in the comparison below.
        const RatingButton* last = row->buttons().back();
        // Eight pixels of each sixth are left free. A row 960 wide would give a sixth of 160 and a
        // button of about 152; the tolerance of 2 takes up rounding.
        EXPECT_NEAR(first->width(), sixth - 8, 2);
        // Equal room before the first and after the last button.
        EXPECT_NEAR(first->x(), row->width() - last->geometry().right() - 1, 2) << skillIndex(c.skill);
        EXPECT_EQ(first->height(), ScoutingInputRules::ratingButtonHeight(screen->width()));
    }
}

TEST_F(ScoutingLayoutTest, TopBarSwitchesFollowTheMatchAndTheMode)
{
    open();
    EXPECT_EQ(find<QLabel>(QStringLiteral("scoutingTitle"))->text(), QStringLiteral("Scouting"));
    EXPECT_FALSE(topButton("trajectoryFirstButton")->isVisible()) << "the match tracks no trajectories";
    EXPECT_FALSE(topButton("editButton")->isVisible()) << "no edit routine given";
    EXPECT_FALSE(topButton("actionListButton")->isVisible());
    EXPECT_EQ(topButton("matrixButton")->toolTip(), QStringLiteral("Switch to matrix entry"));

    // The match is changed directly and no refresh() follows; the checks below expect the top bar
    // to have caught up once both handlers are set.
    match.trackTrajectories = true;
    match.liveScouting = true;
    int edits = 0;
    screen->setEditHandler([&] { ++edits; });
    int lists = 0;
    screen->setActionListOpener([&] { ++lists; });
    EXPECT_EQ(find<QLabel>(QStringLiteral("scoutingTitle"))->text(), QStringLiteral("Live scouting"));
    ASSERT_TRUE(topButton("trajectoryFirstButton")->isVisible());
    EXPECT_EQ(topButton("trajectoryFirstButton")->toolTip(),
              QStringLiteral("Order: rating → trajectory · tap to draw the trajectory first"));
    click(topButton("trajectoryFirstButton"));
    EXPECT_TRUE(screen->trajectoryFirst());
    EXPECT_EQ(topButton("trajectoryFirstButton")->toolTip(), QStringLiteral("Order: trajectory → rating (on)"));
    click(topButton("matrixButton"));
    EXPECT_FALSE(topButton("trajectoryFirstButton")->isVisible()) << "not with the matrix";
    EXPECT_EQ(topButton("matrixButton")->toolTip(), QStringLiteral("Matrix entry (on)"));

    // Editing closes the set in progress first: its notes are offered, then the set-up opens.
    click(topButton("editButton"));
    // The handler has to wait for the notes sheet: no call while it is open, one after it is
    // skipped.
    EXPECT_EQ(edits, 0);
    SetNotesSheet* notes = window->findChild<SetNotesSheet*>();
    ASSERT_NE(notes, nullptr);
    click(notes->skipButton());
    EXPECT_EQ(edits, 1);
    click(topButton("actionListButton"));
    EXPECT_EQ(lists, 1);

    // A followed, read-only team has no edit button.
    ASSERT_EQ(TeamsService::replaceAll({team("t-follow", "Followed")}, QStringLiteral("t-follow")), WriteResult::saved);
    ASSERT_EQ(GuestTeamsService::add(follower("t-follow")), WriteResult::saved);
    // The edit handler is still set, so it is the followed team that hides the button, again
    // without a refresh() from the test.
    EXPECT_FALSE(topButton("editButton")->isVisible());
}

TEST_F(ScoutingLayoutTest, TheInputSwitchesStartAsTheyWereLeft)
{
    // Written before the screen exists, so the screen has to pick both up when it is built.
    EXPECT_EQ(ScoutingSettingsService::setMatrixInput(true), WriteResult::saved);
    EXPECT_EQ(ScoutingSettingsService::setTrajectoryFirst(true), WriteResult::saved);
    open();
    EXPECT_TRUE(screen->matrixInput());
    EXPECT_TRUE(screen->trajectoryFirst());
    // The button has to write the new state back to the settings as well as switch the screen.
    click(topButton("matrixButton"));
    EXPECT_FALSE(ScoutingSettingsService::matrixInput());
}

TEST_F(ScoutingLayoutTest, EmptyStateHintsAndUndoLinks)
{
    open();
    auto* hint = find<QLabel>(QStringLiteral("emptyHint"));
    EXPECT_EQ(hint->text(), QStringLiteral("Select a player and a skill\nto start recording"));
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("emptyUndoButton"))->isVisible());
    match.genericEvents.push_back(GenericEvent{GenericKind::ourPoint, Clock::now(), 1, std::nullopt});
    // The event was added to the match without the screen's help, so the screen has to be told to
    // look again.
    screen->refresh();
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("emptyUndoButton"))->isVisible()) << "points alone show no undo";

    screen->setMatrixInput(true);
    EXPECT_EQ(hint->text(), QStringLiteral("Select a player\nand tap a cell in the matrix"));
    click(chip(1));
    // A recorded touch, unlike the bare point above, can be undone, so the link appears.
    click(cell(Skill::serve, Evaluation::plus));
    uitest::processEvents();
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("matrixSectionUndo"))->isVisible());
    EXPECT_EQ(find<QPushButton>(QStringLiteral("matrixSectionUndo"))->text(), QStringLiteral("UNDO LAST"));
}

TEST_F(ScoutingLayoutTest, TheHintCardStaysClosedOnceClosed)
{
    open();
    auto* card = find<QWidget>(QStringLiteral("hintCard"));
    ASSERT_TRUE(card->isVisible());
    click(find<QToolButton>(QStringLiteral("hintCardClose")));
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(OnboardingService::dismissedHints().contains(QStringLiteral("scouting_current_set")));
    // This destroys the first window, and card with it, so the card is looked up again below. The
    // new screen can know of the closing only through the stored hint.
    open();
    EXPECT_FALSE(find<QWidget>(QStringLiteral("hintCard"))->isVisible());
}

TEST_F(ScoutingLayoutTest, TheRatingRulesSheetShowsTheSkillsRulesAndTheReceptionDiagram)
{
    open();
    click(chip(1));
    click(skillChip(Skill::block));
    click(find<QToolButton>(QStringLiteral("qualitySectionInfo")));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->titleText(), QStringLiteral("Ratings — Block (B)"));
    // The block sheet has no diagram, so it must not offer the button either; reception below has
    // both.
    EXPECT_EQ(sheet()->diagramButton(), nullptr);
    // The sheet goes away only once events have run; without them the next check could still find
    // it.
    sheet()->reject();
    uitest::processEvents();
    EXPECT_EQ(sheet(), nullptr);

    click(skillChip(Skill::reception));
    click(find<QToolButton>(QStringLiteral("qualitySectionInfo")));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->titleText(), QStringLiteral("Ratings — Reception (R)"));
    EXPECT_TRUE(sheet()->bodyText().startsWith(QStringLiteral("#  →  Perfect")));
    ASSERT_NE(sheet()->diagramButton(), nullptr);
    EXPECT_FALSE(sheet()->diagram()->isVisible());
    EXPECT_TRUE(sheet()->diagramButton()->text().endsWith(QStringLiteral("Show the court diagram")));
    click(sheet()->diagramButton());
    EXPECT_TRUE(sheet()->diagram()->isVisible());
    EXPECT_LE(sheet()->diagram()->width(), EvalRulesSheet::kMaxDiagramWidth);
    EXPECT_TRUE(sheet()->diagramButton()->text().endsWith(QStringLiteral("Hide the court diagram")));
    // Without the variable, this test writes no picture.
    if (qEnvironmentVariableIsSet("VK_SCREENSHOT_DIR"))
        uitest::renderToPng(sheet(), uitest::screenshotDir() + QStringLiteral("/scouting-rules-en.png"));
    click(sheet()->diagramButton());
    EXPECT_FALSE(sheet()->diagram()->isVisible());
    // Escape has to end in the same state as reject() above: no sheet left under the window.
    QTest::keyClick(sheet(), Qt::Key_Escape);
    uitest::processEvents();
    EXPECT_EQ(sheet(), nullptr);
}

// Renders the screen in its main states and languages for a person to look at.
TEST_F(ScoutingLayoutTest, Screenshots)
{
    Lineup& l = builder.lineup(1, false);
    l.liberos.push_back(LiberoSlot{9, {}});
    match.myTeamIsHome = true;
    // A long name with an accent and a dash shows how the title copes when room is short.
    match.opponentName = QStringLiteral("Pallavolo Città di Castello — Under 18 Femminile");
    builder.won(1, 3);
    builder.lost(1, 2);
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja")}) {
        // Without an id, open() stores a new row for each language. The match itself is not reset,
        // so the touch recorded for one language is still there in the pictures of the next.
        match.id.reset();
        open(language, QSize(1000, 820));
        click(chip(2));
        click(skillChip(Skill::reception));
        const QString dir = uitest::screenshotDir();
        EXPECT_TRUE(uitest::renderToPng(window.get(), dir + QStringLiteral("/scouting-ratings-%1.png").arg(language)));
        click(rating(Skill::reception, Evaluation::plus));
        uitest::processEvents();
        EXPECT_TRUE(uitest::renderToPng(window.get(), dir + QStringLiteral("/scouting-recorded-%1.png").arg(language)));
        screen->setMatrixInput(true);
        uitest::processEvents();
        EXPECT_TRUE(uitest::renderToPng(window.get(), dir + QStringLiteral("/scouting-matrix-%1.png").arg(language)));
        // The input mode can carry over to the next screen, and the matrix hides the skill chips
        // that the next round taps.
        screen->setMatrixInput(false);
    }
    // A narrow window.
    match.id.reset();
    open(QStringLiteral("en"), QSize(420, 760));
    click(chip(4));
    click(skillChip(Skill::attack));
    EXPECT_TRUE(uitest::renderToPng(window.get(), uitest::screenshotDir() + QStringLiteral("/scouting-narrow-en.png")));
    // The save of the next touch must fail, so that the last picture shows the warning in a narrow
    // window.
    DatabaseManager::close();
    click(rating(Skill::attack, Evaluation::error));
    uitest::processEvents();
    EXPECT_TRUE(uitest::renderToPng(window.get(), uitest::screenshotDir() + QStringLiteral("/scouting-failed-en.png")));
}

}  // namespace
