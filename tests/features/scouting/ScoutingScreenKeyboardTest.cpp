#include "ScoutingScreenFixture.h"

namespace {

class ScoutingKeyboardTest : public ScoutingScreenTest {
protected:
    void openFocused()
    {
        open();
        QApplication::setActiveWindow(window.get());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, m);
    }
    static void typeText(const QString& text)
    {
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    static QString focused() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }
};

TEST_F(ScoutingKeyboardTest, TabWalksTheControlsInTheScreensOrder)
{
    openFocused();
    find<QToolButton>(QStringLiteral("matrixButton"))->setFocus(Qt::TabFocusReason);
    QStringList visited{focused()};
    for (int i = 0; i < 16; ++i) {
        key(Qt::Key_Tab);
        visited << focused();
    }
    const QStringList expected = {
        QStringLiteral("matrixButton"), QStringLiteral("setSelector"),  QStringLiteral("playerChip_1"),
        QStringLiteral("playerChip_2"), QStringLiteral("playerChip_3"), QStringLiteral("playerChip_4"),
        QStringLiteral("playerChip_5"), QStringLiteral("playerChip_6"), QStringLiteral("playerChip_7"),
        QStringLiteral("playerChip_8"), QStringLiteral("playerChip_9"), QStringLiteral("skillChip_0"),
        QStringLiteral("skillChip_1"),  QStringLiteral("skillChip_2"),  QStringLiteral("skillChip_3"),
        QStringLiteral("hintCardClose"), QStringLiteral("matrixButton")};
    EXPECT_EQ(visited, expected);
}

TEST_F(ScoutingKeyboardTest, PlayerSkillAndRatingFromTheKeyboardWithTheFocusFollowingTheSequence)
{
    openFocused();
    chip(2)->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Right);
    EXPECT_EQ(focused(), QStringLiteral("playerChip_3"));
    key(Qt::Key_Return);
    EXPECT_EQ(screen->selectedPlayerId(), 3);
    EXPECT_EQ(focused(), QStringLiteral("skillChip_0")) << "on to the skills";
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Space);
    EXPECT_EQ(screen->selectedSkill(), Skill::attack);
    EXPECT_EQ(focused(), QStringLiteral("rating_2_0")) << "on to the ratings";
    key(Qt::Key_Right);
    key(Qt::Key_Enter);
    uitest::processEvents();
    ASSERT_EQ(stored().allActions.size(), 1u);
    EXPECT_EQ(stored().allActions[0]->evaluation, Evaluation::plus);
    EXPECT_EQ(focused(), QStringLiteral("skillChip_2")) << "back to the skill just used";

    // A held-down key repeats nothing.
    key(Qt::Key_Return);
    ASSERT_EQ(screen->selectedSkill(), Skill::attack);
    QTest::sendKeyEvent(QTest::KeyAction::Press, QApplication::focusWidget(), Qt::Key_Return, QString(),
                        Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    uitest::processEvents();
    EXPECT_EQ(stored().allActions.size(), 2u);
}

TEST_F(ScoutingKeyboardTest, TypingASymbolRecordsItAndControlZUndoes)
{
    openFocused();
    screen->selectPlayer(5);
    screen->selectSkill(Skill::reception);
    skillChip(Skill::reception)->setFocus();
    typeText(QStringLiteral("!"));
    uitest::processEvents();
    ASSERT_EQ(stored().allActions.size(), 1u);
    EXPECT_EQ(stored().allActions[0]->evaluation, Evaluation::neutral);

    // "!" is not a serve rating: nothing happens.
    screen->selectSkill(Skill::serve);
    typeText(QStringLiteral("!"));
    uitest::processEvents();
    EXPECT_EQ(match.allActions.size(), 1u);

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(notice()->text, QStringLiteral("DELETED (set 1): 11 - RECEPTION !"));
    EXPECT_TRUE(stored().allActions.empty());
}

TEST_F(ScoutingKeyboardTest, TheFocusNeverFallsOntoAnUndoControlWhenItsControlGoesAway)
{
    openFocused();
    screen->selectPlayer(1);
    screen->selectSkill(Skill::attack);
    rating(Skill::attack, Evaluation::plus)->setFocus();
    screen->setMatrixInput(true);
    EXPECT_EQ(focused(), QStringLiteral("playerChip_1"));

    screen->setMatrixInput(false);
    screen->selectSkill(Skill::serve);
    click(rating(Skill::serve, Evaluation::plus));  // by mouse
    uitest::processEvents();
    ASSERT_TRUE(find<QPushButton>(QStringLiteral("emptyUndoButton"))->isVisible());
    EXPECT_EQ(focused(), QStringLiteral("skillChip_0"));
    key(Qt::Key_Space);  // picks the skill again, undoes nothing
    EXPECT_EQ(screen->selectedSkill(), Skill::serve);
    EXPECT_EQ(stored().allActions.size(), 1u);
}

TEST_F(ScoutingKeyboardTest, MatrixCellsAreReachedWithTheArrows)
{
    openFocused();
    screen->setMatrixInput(true);
    chip(1)->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("cell_0_0")) << "the first cell after the player";
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(focused(), QStringLiteral("cell_1_2"));
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("cell_3_0")) << "block has one cell";
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    uitest::processEvents();
    ASSERT_EQ(stored().allActions.size(), 1u);
    EXPECT_EQ(stored().allActions[0]->skill, Skill::attack);
}

}  // namespace
