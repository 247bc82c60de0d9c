#include "ScoutingScreenFixture.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

namespace {

class ScoutingUndoTest : public ScoutingScreenTest {
protected:
    void point(GenericKind kind, int set = 1)
    {
        match.genericEvents.push_back(GenericEvent{kind, Clock::now(), set, std::nullopt});
    }
    void chooseSetFromTheMenu(int set)
    {
        auto* selector = find<QToolButton>(QStringLiteral("setSelector"));
        QAction* item = selector->menu()->findChild<QAction*>(QStringLiteral("setItem_%1").arg(set));
        ASSERT_NE(item, nullptr) << "set " << set << " is not offered";
        item->trigger();
        uitest::processEvents();
    }
    QString noticeText() const { return notice() ? notice()->text : QString(); }
};

TEST_F(ScoutingUndoTest, UndoTakesTheNewestEventOfTheSetFirst)
{
    open();
    ASSERT_EQ(match.myTeamIsHome, true) << "the first save settled the side";
    QSignalSpy changed(owner.get(), &OpenMatch::changed);
    record(2, Skill::attack, Evaluation::perfect);
    clock().advanceSeconds(2);
    point(GenericKind::ourPoint);  // a "+" of the score bar, newer than the attack
    ASSERT_TRUE(find<QPushButton>(QStringLiteral("emptyUndoButton"))->isVisible());

    click(find<QPushButton>(QStringLiteral("emptyUndoButton")));
    EXPECT_EQ(noticeText(), QStringLiteral("DELETED (set 1): point HOME"));
    EXPECT_EQ(notice()->textColor, ScoutingNotice::undoneOrange());
    EXPECT_EQ(notice()->background, QColor(0x37, 0x47, 0x4F));
    EXPECT_EQ(notice()->duration, std::chrono::seconds(6));
    EXPECT_FALSE(notice()->offersUndo);
    EXPECT_TRUE(stored().genericEvents.empty());
    EXPECT_EQ(stored().allActions.size(), 1u);

    click(find<QPushButton>(QStringLiteral("emptyUndoButton")));
    EXPECT_EQ(noticeText(), QStringLiteral("DELETED (set 1): 5 - ATTACK #"));
    EXPECT_TRUE(stored().allActions.empty());
    EXPECT_TRUE(stored().playerById(2)->actions.empty());
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("emptyUndoButton"))->isVisible()) << "nothing left to undo";

    screen->undoLast();
    EXPECT_EQ(noticeText(), QStringLiteral("Nothing to undo in set 1"));
    EXPECT_GE(changed.count(), 2);
}

TEST_F(ScoutingUndoTest, AnActionAndAPointWithTheSameTimeUndoTheActionFirst)
{
    open();
    record(1, Skill::serve, Evaluation::error);
    point(GenericKind::oppPoint);  // same clock reading as the serve
    screen->undoLast();
    EXPECT_EQ(noticeText(), QStringLiteral("DELETED (set 1): 3 - SERVE ="));
    screen->undoLast();
    EXPECT_EQ(noticeText(), QStringLiteral("DELETED (set 1): point AWAY"));
}

TEST_F(ScoutingUndoTest, UndoStaysInTheSetShownAndANoticesUndoEndsWithItsSet)
{
    open();
    record(1, Skill::attack, Evaluation::perfect);
    clock().advanceSeconds(1);
    record(1, Skill::block, Evaluation::perfect);
    ASSERT_TRUE(notice()->offersUndo);

    // The scout moves to set 2 while the notice of set 1's block is up: its undo
    // would take back set 2's newest event, not the block it names, so it goes.
    chooseSetFromTheMenu(2);
    EXPECT_EQ(screen->currentSet(), 2);
    EXPECT_FALSE(notice().has_value());
    EXPECT_FALSE(screen->notices().triggerAction());

    // In set 2 a point was added; set 1 gets a newer point too.
    clock().advanceSeconds(1);
    point(GenericKind::oppError, 2);
    clock().advanceSeconds(1);
    point(GenericKind::ourError, 1);

    screen->undoLast();
    EXPECT_EQ(noticeText(), QStringLiteral("DELETED (set 2): point HOME"));
    screen->undoLast();
    EXPECT_EQ(noticeText(), QStringLiteral("Nothing to undo in set 2"));
    const Match row = stored();
    EXPECT_EQ(row.allActions.size(), 2u) << "set 1 untouched";
    ASSERT_EQ(row.genericEvents.size(), 1u);
    EXPECT_EQ(row.genericEvents[0].setId, 1);
}

TEST_F(ScoutingUndoTest, AnOldActionPutBackAtTheEndOfTheListsIsNotTakenBeforeTheNewest)
{
    open();
    record(1, Skill::serve, Evaluation::plus);  // shirt 3
    clock().advanceSeconds(10);
    record(2, Skill::attack, Evaluation::perfect);  // shirt 5, the newest
    // The action list deletes the serve and its undo puts the same action back: it
    // now sits last in both lists although it is the older one.
    ActionPtr serve = match.allActions.front();
    ASSERT_TRUE(match.removeAction(serve));
    ASSERT_TRUE(match.addAction(serve));
    screen->refresh();

    screen->undoLast();
    EXPECT_EQ(noticeText(), QStringLiteral("DELETED (set 1): 5 - ATTACK #"));
    ASSERT_EQ(stored().allActions.size(), 1u);
    EXPECT_EQ(stored().allActions[0]->skill, Skill::serve);
}

TEST_F(ScoutingUndoTest, AFailedSaveAfterUndoShowsTheRedWarning)
{
    open();
    record(1, Skill::attack, Evaluation::minus);
    DatabaseManager::close();
    screen->undoLast();
    EXPECT_EQ(notice()->kind, ScoutingNotice::Kind::saveFailed);
    EXPECT_TRUE(match.allActions.empty()) << "undone in memory";
}

TEST_F(ScoutingUndoTest, TheSelectorOffersTheOpenSetsAndMovesBackFromAnEmptyOne)
{
    match.sets = {MatchSet{1, 0, 0, std::nullopt}, MatchSet{2, 0, 0, std::nullopt}, MatchSet{3, 0, 0, std::nullopt},
                  MatchSet{4, 0, 0, std::nullopt}, MatchSet{5, 0, 0, std::nullopt}};
    open();
    auto offered = [&] {
        QStringList names;
        for (QAction* a : find<QToolButton>(QStringLiteral("setSelector"))->menu()->actions())
            names << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
        return names;
    };
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("Set 1*")})) << "a new match offers set 1 only";

    record(1, Skill::serve, Evaluation::perfect);
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("Set 1*"), QStringLiteral("Set 2")}));
    chooseSetFromTheMenu(2);
    clock().advanceSeconds(1);
    record(1, Skill::serve, Evaluation::perfect);
    chooseSetFromTheMenu(3);
    clock().advanceSeconds(1);
    record(1, Skill::serve, Evaluation::perfect);
    EXPECT_EQ(offered().size(), 4);

    // Undo empties set 3 while set 2 is played: set 3 is still the last open one.
    screen->undoLast();
    uitest::processEvents();
    EXPECT_EQ(screen->currentSet(), 3);
    // Empty set 2 as well from set 2, then look at set 3 again: it lies beyond the
    // open sets with nothing in it, so the screen moves back to set 2.
    chooseSetFromTheMenu(2);
    screen->undoLast();
    uitest::processEvents();
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("Set 1"), QStringLiteral("Set 2*")}));
    screen->chooseSet(3);
    EXPECT_EQ(screen->currentSet(), 3);
    uitest::processEvents();
    EXPECT_EQ(screen->currentSet(), 2);
    EXPECT_EQ(match.sets.size(), 5u) << "an official match gets no sets added";
}

TEST_F(ScoutingUndoTest, AFriendlyMatchGetsItsNextSetAndMovingForwardClosesTheSetLeft)
{
    match.isFriendly = true;
    match.sets.clear();
    open();
    std::vector<int> closed;
    screen->setSetCloser([&](int set, std::function<void()> done) {
        closed.push_back(set);
        done();
    });
    EXPECT_EQ(match.sets.size(), 1u);
    record(1, Skill::attack, Evaluation::perfect);
    ASSERT_EQ(match.sets.size(), 2u);
    EXPECT_EQ(match.sets[1], (MatchSet{2, 0, 0, std::nullopt}));
    // The touch's save is prepared once the page has shown it, so the set the page
    // opened for what comes next goes out with it.
    EXPECT_EQ(stored().sets.size(), 2u);

    chooseSetFromTheMenu(2);
    EXPECT_EQ(closed, std::vector<int>{1});
    clock().advanceSeconds(1);
    record(1, Skill::attack, Evaluation::perfect);
    EXPECT_EQ(stored().sets.size(), 3u);
    EXPECT_EQ(match.sets.size(), 3u);
    chooseSetFromTheMenu(1);
    EXPECT_EQ(closed, std::vector<int>{1}) << "going back closes nothing";
    EXPECT_EQ(screen->selectedPlayerId(), 1) << "the selection survives a change of set";
}

}  // namespace
