/*
 * Checks that the scouting screen can be worked from the keyboard: the Tab order, the focus moving
 * on from player to skill to rating, typed rating symbols, undo, and keys typed while a save is
 * still running. Keys go to whichever widget has the focus, so each test opens the screen through
 * openFocused() before it sends any. Object names then tell where the focus has gone. One test
 * also watches the paint events of a score label, to learn when the new figure reaches the screen.
 */
#include "ScoutingScreenFixture.h"
#include "support/Waits.h"

namespace {

class ScoutingKeyboardTest : public ScoutingScreenTest {
protected:
    void openFocused()
    {
        open();
        // Key events depend on a focus widget, and there may be none while the window is inactive,
        // so the wait has to succeed before a test goes on.
        QApplication::setActiveWindow(window.get());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // Looked up anew for each key, since the key before it may have moved the focus.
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
    // Sixteen Tabs after the starting control give seventeen entries. The last is matrixButton
    // again, which shows that the walk is a closed ring with no other stops.
    for (int i = 0; i < 16; ++i) {
        key(Qt::Key_Tab);
        visited << focused();
    }
    const QStringList expected = {
        QStringLiteral("matrixButton"), QStringLiteral("setSelector"),  QStringLiteral("hintCardClose"),
        QStringLiteral("playerChip_1"), QStringLiteral("playerChip_2"), QStringLiteral("playerChip_3"),
        QStringLiteral("playerChip_4"), QStringLiteral("playerChip_5"), QStringLiteral("playerChip_6"),
        QStringLiteral("playerChip_7"), QStringLiteral("playerChip_8"), QStringLiteral("playerChip_9"),
        QStringLiteral("skillChip_0"),  QStringLiteral("skillChip_1"),  QStringLiteral("skillChip_2"),
        QStringLiteral("skillChip_3"),  QStringLiteral("matrixButton")};
    EXPECT_EQ(visited, expected);
}

TEST_F(ScoutingKeyboardTest, PlayerSkillAndRatingFromTheKeyboardWithTheFocusFollowingTheSequence)
{
    openFocused();
    chip(2)->setFocus(Qt::TabFocusReason);
    // The arrow moves only the focus; the selection waits for Return.
    key(Qt::Key_Right);
    EXPECT_EQ(focused(), QStringLiteral("playerChip_3"));
    key(Qt::Key_Return);
    EXPECT_EQ(screen->selectedPlayerId(), 3);
    EXPECT_EQ(focused(), QStringLiteral("skillChip_0")) << "on to the skills";
    // Two steps from skillChip_0 lead to skillChip_2, the attack.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Space);
    EXPECT_EQ(screen->selectedSkill(), Skill::attack);
    EXPECT_EQ(focused(), QStringLiteral("rating_2_0")) << "on to the ratings";
    // One step from the first attack rating, #, to the second, +.
    key(Qt::Key_Right);
    key(Qt::Key_Enter);
    uitest::processEvents();
    ASSERT_EQ(stored().allActions.size(), 1u);
    EXPECT_EQ(stored().allActions[0]->evaluation, Evaluation::plus);
    EXPECT_EQ(focused(), QStringLiteral("skillChip_2")) << "back to the skill just used";

    // A held-down key repeats nothing.
    key(Qt::Key_Return);
    ASSERT_EQ(screen->selectedSkill(), Skill::attack);
    // Return has just picked the skill again, so the focus is on the ratings and this press makes
    // the second touch. No release follows, as with a key that is held.
    QTest::sendKeyEvent(QTest::KeyAction::Press, QApplication::focusWidget(), Qt::Key_Return, QString(),
                        Qt::NoModifier);
    // The final true marks the event as an auto-repeat. It goes to whatever has the focus by now,
    // and the count has to stay at two.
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
    // The focus sits on the skill chip and not on a rating, so the symbol alone has to choose the
    // rating.
    typeText(QStringLiteral("!"));
    uitest::processEvents();
    ASSERT_EQ(stored().allActions.size(), 1u);
    EXPECT_EQ(stored().allActions[0]->evaluation, Evaluation::neutral);

    // "!" is not a serve rating: nothing happens.
    screen->selectSkill(Skill::serve);
    typeText(QStringLiteral("!"));
    uitest::processEvents();
    EXPECT_EQ(match.allActions.size(), 1u);

    // Undo takes back the reception although serve is now the selected skill. The notice names
    // player 5 by shirt number, 11.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(notice()->text, QStringLiteral("DELETED (set 1): 11 - RECEPTION !"));
    EXPECT_TRUE(stored().allActions.empty());
}

// Notes, at each paint of a score figure, what it showed, how many touches the
// database held then and whether the touch's notice was already up.
class ScorePaints : public QObject {
public:
    struct Paint {
        QString figure;
        size_t storedTouches = 0;
        bool noticeUp = false;
    };
    ScorePaints(QLabel* figure, std::function<size_t()> stored, std::function<bool()> noticeUp)
        : figure_(figure), stored_(std::move(stored)), noticeUp_(std::move(noticeUp))
    {
        figure_->installEventFilter(this);
    }
    std::vector<Paint> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Both callbacks run inside the paint event, so the count and the notice belong to the
        // same moment as the figure.
        if (watched == figure_ && event->type() == QEvent::Paint)
            paints.push_back({figure_->text(), stored_(), noticeUp_()});
        // The filter sees the event before the label does; returning false passes it on, so the
        // label still paints itself.
        return false;
    }

private:
    QLabel* figure_;
    std::function<size_t()> stored_;
    std::function<bool()> noticeUp_;
};

TEST_F(ScoutingKeyboardTest, TheTypedRatingPutsTheScoreOnScreenBeforeTheRestOfThePageAndStoresIt)
{
    builder.lineup(1);
    // Two rallies won put two touches in the match and a 2 on the label; the typed # makes it
    // three of each.
    builder.won(1, 2);
    openFocused();
    screen->selectPlayer(2);
    screen->selectSkill(Skill::attack);
    skillChip(Skill::attack)->setFocus();
    uitest::processEvents();
    auto* us = find<QLabel>(QStringLiteral("scoreValueLeft"));
    ASSERT_NE(us, nullptr);
    ASSERT_EQ(us->text(), QStringLiteral("2"));
    // Installed after the opening paints have been processed, so the list starts with what the key
    // sets off.
    ScorePaints watch(
        us, [this] { return stored().allActions.size(); }, [this] { return notice().has_value(); });

    typeText(QStringLiteral("#"));
    // Only what the key itself set off: posted events (the write's answer among them), no timer.
    for (int pass = 0; pass < 3; ++pass) {
        // Lets the write finish, then delivers what it posted. Several passes are made because one
        // posted event may post another.
        DatabaseManager::waitForBackgroundSaves();
        QCoreApplication::sendPostedEvents();
    }

    ASSERT_FALSE(watch.paints.empty()) << "the new score was not painted without a timer's tick";
    const ScorePaints::Paint& first = watch.paints.front();
    EXPECT_EQ(first.figure, QStringLiteral("3"));
    // The score does not wait for the disk: it may be painted while the touch is still
    // being written, and the write follows at once.
    EXPECT_GE(first.storedTouches, 2u);
    EXPECT_EQ(stored().allActions.size(), 3u) << "the touch on the screen was not stored";
    // Painted on its own: not held back until the window's update of everything else
    // the touch changed, the notice among it.
    EXPECT_FALSE(first.noticeUp);
    EXPECT_EQ(notice()->text, QStringLiteral("5 - ATTACK #"));
}

TEST_F(ScoutingKeyboardTest, KeysTypedWhileATouchIsWrittenMakeTheNextTouchOnceItIsStored)
{
    openFocused();
    screen->selectPlayer(5);
    screen->selectSkill(Skill::reception);
    skillChip(Skill::reception)->setFocus();
    uitest::processEvents();
    OtherProgramsWrite other;
    ASSERT_TRUE(other.holds());

    typeText(QStringLiteral("!"));
    // Delivers posted events without waiting for the save: this thread holds the lock the save
    // needs, so waiting here would only delay its release.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(screen->recording()) << "the touch's write returned while the store was locked";
    // The next touch, typed at once: kept until the first is stored.
    typeText(QStringLiteral("11a+"));
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents();
    EXPECT_EQ(match.allActions.size(), 1u);

    other.release();
    // Both conditions are needed: a touch enters the match before its write is done, so the count
    // alone would be reached too early for reading the row back.
    ASSERT_TRUE(uitest::waitUntil([&] { return match.allActions.size() == 2 && !screen->recording(); }));
    const Match m = stored();
    ASSERT_EQ(m.allActions.size(), 2u);
    EXPECT_EQ(m.allActions[0]->skill, Skill::reception);
    EXPECT_EQ(m.allActions[0]->evaluation, Evaluation::neutral);
    EXPECT_EQ(m.allActions[1]->skill, Skill::attack);
    EXPECT_EQ(m.allActions[1]->evaluation, Evaluation::plus);
    EXPECT_EQ(m.allActions[1]->playerId, 5);
    EXPECT_EQ(notice()->text, QStringLiteral("11 - ATTACK +"));
}

TEST_F(ScoutingKeyboardTest, TheFocusNeverFallsOntoAnUndoControlWhenItsControlGoesAway)
{
    openFocused();
    screen->selectPlayer(1);
    screen->selectSkill(Skill::attack);
    rating(Skill::attack, Evaluation::plus)->setFocus();
    // The matrix takes the place of the rating button that has the focus, so the focus must move;
    // it goes to the selected player's chip.
    screen->setMatrixInput(true);
    EXPECT_EQ(focused(), QStringLiteral("playerChip_1"));

    screen->setMatrixInput(false);
    screen->selectSkill(Skill::serve);
    click(rating(Skill::serve, Evaluation::plus));  // by mouse
    uitest::processEvents();
    ASSERT_TRUE(find<QPushButton>(QStringLiteral("emptyUndoButton"))->isVisible());
    // With the focus on the undo button that has just appeared, the Space below would take the
    // touch back.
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
    // One row down and two columns right: cell_0_0, cell_1_0, cell_1_1, cell_1_2.
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(focused(), QStringLiteral("cell_1_2"));
    // Through the attack row to the block row, which has no column 2, so the focus falls back to
    // column 0.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("cell_3_0")) << "block has one cell";
    // Up from block is the attack row; only the skill is checked below, not the column.
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    uitest::processEvents();
    ASSERT_EQ(stored().allActions.size(), 1u);
    EXPECT_EQ(stored().allActions[0]->skill, Skill::attack);
}

}  // namespace
