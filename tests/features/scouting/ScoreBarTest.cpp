/*
 * Drives the live score bar by clicks and direct calls, then checks what it shows, what changes in
 * the match in memory and what is stored. A typical test fills match through the builder, calls
 * open() to put the bars on screen, acts on scoreBar and reads its dialog, the current notice and
 * stored(). Points added by hand go into genericEvents, and the score of a set is derived from
 * these together with the scored actions. Where a test changes match after open(), the bar learns
 * of it through refresh(), checkSetEnd() or its next click. Tests that loop over cases drop the
 * window after each pass.
 */
#include "features/scouting/LineupBarTestFixture.h"
#include "support/Waits.h"

#include <QPlainTextEdit>
#include <QSignalSpy>

namespace {

using ScoreBarTest = LineupBarTest;

// Adds points to the current set through the bar's "+" (left or right half).
void plus(ScoreBar* bar, bool left, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(bar->plusButton(left), Qt::LeftButton);
    // Lets queued work run, so a caller can check the score, the notice and the dialog straight
    // after the clicks.
    uitest::processEvents();
}

// Display order depends on the side: without one the user's team is on the left as US, otherwise
// the home team is. Playing away, 3-1 for the user's team therefore reads 1 and 3, and the left
// "+" adds an oppPoint.
TEST_F(ScoreBarTest, HomeAndAwayMatchesPutHomeOnTheLeft)
{
    struct Case {
        std::optional<bool> myTeamIsHome;
        QString leftCaption, rightCaption;
        QString leftValue, rightValue;
        GenericKind leftPlusKind;
    };
    // Set 1 stands at 3-1 for the user's team.
    const std::vector<Case> cases = {
        { std::nullopt, "US", "THEM", "3", "1", GenericKind::ourPoint },
        { true, "HOME", "AWAY", "3", "1", GenericKind::ourPoint },
        { false, "HOME", "AWAY", "1", "3", GenericKind::oppPoint },
    };
    for (const auto& c : cases) {
        const std::string name = c.myTeamIsHome ? (*c.myTeamIsHome ? "home" : "away") : "no side";
        // Each pass starts from a fresh match, so the points of the previous case can't leak into
        // this score. The builder has to fill it after this assignment.
        match = Match(ScoutingMatchBuilder().match);
        match.liveScouting = true;
        match.myTeamIsHome = c.myTeamIsHome;
        builder.won(1, 3);
        builder.lost(1);
        open();
        // Saving fills a missing side from the team; a match read from elsewhere may lack it.
        match.myTeamIsHome = c.myTeamIsHome;
        // The side was changed behind the bar's back, so captions and values have to be read again
        // before they are checked.
        scoreBar->refresh();
        EXPECT_EQ(scoreBar->captionLabel(true)->text(), c.leftCaption) << name;
        EXPECT_EQ(scoreBar->captionLabel(false)->text(), c.rightCaption) << name;
        EXPECT_EQ(scoreBar->valueLabel(true)->text(), c.leftValue) << name;
        EXPECT_EQ(scoreBar->valueLabel(false)->text(), c.rightValue) << name;

        plus(scoreBar, true);
        // Guards the back() below, which is undefined on an empty vector.
        ASSERT_FALSE(match.genericEvents.empty());
        EXPECT_EQ(match.genericEvents.back().kind, c.leftPlusKind) << name;
        // One click adds exactly one point: 3 becomes 4 on the left, or 1 becomes 2 when the
        // opponents are the home team.
        EXPECT_EQ(scoreBar->valueLabel(true)->text(), QString::number(c.leftValue.toInt() + 1)) << name;
        if (c.myTeamIsHome)
            EXPECT_EQ(noticeText(), QStringLiteral("Point %1 (set 1) · does not count in the stats").arg(c.leftCaption))
                << name;
        EXPECT_EQ(stored().genericEvents.size(), match.genericEvents.size()) << name << ": saved at once";
        // The window goes before the next pass replaces the match its bars are showing.
        window.reset();
        match.id.reset();
    }
}

TEST_F(ScoreBarTest, APointAddedOffersTheHostsUndoAndTheTipDescribesTheButton)
{
    match.myTeamIsHome = true;
    open();
    // The tips speak of my team and the opponents, not of left and right. As the home team, the
    // user's team has the left button.
    EXPECT_TRUE(scoreBar->plusButton(true)->toolTip().startsWith(QStringLiteral("Point for my team")));
    EXPECT_TRUE(scoreBar->plusButton(false)->toolTip().startsWith(QStringLiteral("Point for the opponents")));
    plus(scoreBar, false);
    const auto n = notices->current();
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->text, QStringLiteral("Point AWAY (set 1) · does not count in the stats"));
    EXPECT_EQ(n->background, QColor(0x37, 0x47, 0x4F));
    // The action of the notice passes the undo on to the host, counted in undoRequests. The bar
    // removes nothing itself, which is why the oppPoint is still the last event below.
    EXPECT_TRUE(notices->triggerAction());
    EXPECT_EQ(undoRequests, 1);
    EXPECT_EQ(match.genericEvents.back().kind, GenericKind::oppPoint);
    EXPECT_FALSE(match.genericEvents.back().videoSeconds.has_value());
}

TEST_F(ScoreBarTest, ALongPressRemovesTheSidesNewestPointAfterConfirmation)
{
    match.myTeamIsHome = true;
    builder.point(1, GenericKind::oppError); // a point for us without action
    builder.won(1, 2); // points from actions
    open();
    plus(scoreBar, true); // our newest point event
    // An opponents' error counts for us: 1 from the error, 2 from actions and 1 from the click
    // make 4.
    EXPECT_EQ(scoreBar->valueLabel(true)->text(), QStringLiteral("4"));

    // Held down: the question, and no point is added by the press.
    QTest::mousePress(scoreBar->plusButton(true), Qt::LeftButton);
    // The long press runs on the test's clock, which counts in microseconds, while kLongPress is
    // in milliseconds; hence the factor 1000.
    clock().advanceMicros(ScoreBar::kLongPress.count() * 1000);
    ASSERT_TRUE(uitest::waitUntil([&] { return scoreBar->openDialog() != nullptr; })) << "asked while still held";
    // Releasing after the question has opened must not count as a click. The event count of 2
    // below, the oppError and the one added point, proves it.
    QTest::mouseRelease(scoreBar->plusButton(true), Qt::LeftButton);
    uitest::processEvents();
    AlertDialog* dialog = scoreBar->openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(textOf(dialog, "alert-title"), QStringLiteral("Remove a point?"));
    EXPECT_EQ(textOf(dialog, "alert-body"), QStringLiteral("Are you sure you want to remove a point from \"HOME\"?"));
    EXPECT_EQ(dialog->findChild<QPushButton*>("removePointNo")->text(), QStringLiteral("NO"));
    EXPECT_EQ(dialog->findChild<QPushButton*>("removePointYes")->text(), QStringLiteral("YES"));
    EXPECT_EQ(match.genericEvents.size(), 2u);

    answer(dialog, "removePointNo");
    EXPECT_EQ(match.genericEvents.size(), 2u) << "no keeps the point";

    // A right click asks too; yes removes the newest point event of our side.
    const QPoint at(5, 5);
    // Sent straight to the button, because QTest's mouse click doesn't produce a context menu
    // event by itself.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, scoreBar->plusButton(true)->mapToGlobal(at));
    QApplication::sendEvent(scoreBar->plusButton(true), &menu);
    answer(scoreBar->openDialog(), "removePointYes");
    ASSERT_EQ(match.genericEvents.size(), 1u);
    // The newest event went, the ourPoint of the click; the older oppError stays.
    EXPECT_EQ(match.genericEvents[0].kind, GenericKind::oppError);
    EXPECT_EQ(noticeText(), QStringLiteral("−1 point HOME (set 1)"));
    EXPECT_EQ(stored().genericEvents.size(), 1u);

    // Called directly, removal asks no question. This call takes the oppError, so the next one
    // finds no event for our side and may only explain that, leaving the two action points alone.
    scoreBar->removePoint(true);
    EXPECT_EQ(noticeText(), QStringLiteral("−1 point HOME (set 1)"));
    scoreBar->removePoint(true);
    EXPECT_EQ(noticeText(),
        QStringLiteral("No \"manual\" point to remove for HOME (set 1). Points from actions are "
                       "removed with \"Undo last\"."));
    EXPECT_EQ(derivedSetScore(match, 1), (SetScore { 2, 0 })) << "action points stay";
}

// A set ends at 25 points with a lead of two, and an official set 5 at 15. A friendly set 5 is
// played to 25 like the others. So 25-24 asks nothing, 26-24 asks, and 15-13 in set 5 asks only in
// an official match.
TEST_F(ScoreBarTest, TheSetEndQuestionOnItsBoundaries)
{
    struct Case {
        const char* name;
        bool friendly;
        int set;
        int us, them; // before the last point
        bool lastForUs;
        bool asked;
    };
    const std::vector<Case> cases = {
        { "set 1 at 25-23", false, 1, 24, 23, true, true },
        { "set 1 at 23-25", false, 1, 23, 24, false, true },
        { "set 4 at 25-24", false, 4, 24, 24, true, false },
        { "set 4 at 26-24", false, 4, 25, 24, true, true },
        { "set 2 at 24-20", false, 2, 23, 20, true, false },
        { "official set 5 at 15-13", false, 5, 14, 13, true, true },
        { "official set 5 at 15-14", false, 5, 14, 14, true, false },
        { "friendly set 5 at 15-13", true, 5, 14, 13, true, false },
        { "friendly set 5 at 25-13", true, 5, 24, 13, true, true },
    };
    for (const auto& c : cases) {
        match = Match(ScoutingMatchBuilder().match);
        match.liveScouting = true;
        match.isFriendly = c.friendly;
        // The builder brings the set to one point before the score in the case name, so that the
        // single click below is the one that may trigger the question.
        builder.won(c.set, c.us);
        builder.lost(c.set, c.them);
        open();
        scoreBar->setCurrentSet(c.set);
        plus(scoreBar, c.lastForUs);
        AlertDialog* dialog = scoreBar->openDialog();
        EXPECT_EQ(dialog != nullptr, c.asked) << c.name;
        if (dialog) {
            // Read after the click, so it includes the last point. The body names our points
            // first, also when the opponents end the set: 23–25.
            const SetScore s = derivedSetScore(match, c.set);
            EXPECT_EQ(textOf(dialog, "alert-title"), QStringLiteral("Set over?")) << c.name;
            EXPECT_EQ(textOf(dialog, "alert-body"),
                QStringLiteral("Set %1 stands at %2–%3. Shall I close it and move on to the next set?")
                    .arg(c.set)
                    .arg(s.us)
                    .arg(s.them))
                << c.name;
            answer(dialog, "setDoneNo");
        }
        window.reset();
        match.id.reset();
        // Forgets which questions were already asked. Without this the second case, again in set
        // 1, would stay silent because the first one had asked.
        questions = SetEndQuestions();
    }
}

TEST_F(ScoreBarTest, TheQuestionIsAskedOnceUntilTheConditionFallsBackOrAPointIsRemoved)
{
    builder.won(1, 24);
    builder.lost(1, 20);
    open();
    plus(scoreBar, true); // 25-20
    ASSERT_NE(scoreBar->openDialog(), nullptr);
    answer(scoreBar->openDialog(), "setDoneNo");
    plus(scoreBar, true); // 26-20
    EXPECT_EQ(scoreBar->openDialog(), nullptr) << "asked once";

    // A touch recorded by the host: its check shares the same memory.
    builder.won(1); // 27-20
    // The host calls this after a touch that didn't go through the "+" buttons. The earlier "No"
    // still holds, so 27-20 asks nothing.
    scoreBar->checkSetEnd();
    EXPECT_EQ(scoreBar->openDialog(), nullptr);

    // Removing a point re-arms the question, though 26-20 still ends the set.
    scoreBar->removePoint(true);
    EXPECT_EQ(scoreBar->openDialog(), nullptr) << "removing asks nothing";
    plus(scoreBar, true);
    ASSERT_NE(scoreBar->openDialog(), nullptr);
    answer(scoreBar->openDialog(), "setDoneNo");

    // A point for the opponents that brings the set back below its end re-arms it.
    match.genericEvents.clear();
    // Actions are held both in allActions and per player. Both are emptied before the sync, which
    // would otherwise bring the old ones back from the player.
    match.allActions.clear();
    match.players[1].actions.clear();
    match.syncAllActionsFromPlayers();
    builder.won(1, 24);
    builder.lost(1, 23);
    // The last "No" is still remembered here. This point makes the condition false at 24-24, which
    // forgets it; 25-24 lacks the lead of two, and 26-24 asks again.
    plus(scoreBar, false); // 24-24: the condition is false
    plus(scoreBar, true); // 25-24
    plus(scoreBar, true); // 26-24
    EXPECT_NE(scoreBar->openDialog(), nullptr);
}

// Follows "Yes" all the way: the score is written first, then the notes are offered, and the move
// to the next set waits until they are answered.
TEST_F(ScoreBarTest, YesClosesTheSetInStoredOrderOffersTheNotesAndMovesOn)
{
    match.myTeamIsHome = false; // the user's team played away
    builder.won(1, 24);
    builder.lost(1, 23);
    open();
    QSignalSpy moved(scoreBar, &ScoreBar::currentSetRequested);
    plus(scoreBar, false); // our "+" is the right half: 25-23
    ASSERT_NE(scoreBar->openDialog(), nullptr);
    answer(scoreBar->openDialog(), "setDoneYes");

    // The stored pair is home first whatever the field names say. With the user's team away,
    // ourScore holds the opponents' 23 and opponentScore our 25.
    EXPECT_EQ(match.sets[0].ourScore, 23) << "Home (the opponents) first";
    EXPECT_EQ(match.sets[0].opponentScore, 25);
    EXPECT_EQ(stored().sets[0].opponentScore, 25);
    SetNotesSheet* sheet = shown<SetNotesSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(textOf(sheet, "setNotesTitle"), QStringLiteral("Set 1 finished"));
    EXPECT_EQ(textOf(sheet, "setNotesScore"), QStringLiteral("Score: 25–23")) << "the user's team first";
    EXPECT_EQ(sheet->skipButton()->text(), QStringLiteral("SKIP"));
    EXPECT_EQ(moved.count(), 0) << "not before the notes are answered";

    sheet->notesField()->setPlainText(QStringLiteral("  Serve receive broke down in P4  "));
    click(sheet->saveButton());
    // Blanks around the typed text are cut off before it is stored.
    EXPECT_EQ(stored().sets[0].notes, QStringLiteral("Serve receive broke down in P4"));
    ASSERT_EQ(moved.count(), 1);
    // The signal carries the number of the set to go to, and both bars have switched to it as
    // well.
    EXPECT_EQ(moved.at(0).at(0).toInt(), 2);
    EXPECT_EQ(scoreBar->currentSet(), 2);
    EXPECT_EQ(lineupBar->currentSet(), 2);
    EXPECT_EQ(scoreBar->valueLabel(true)->text(), QStringLiteral("0"));
}

// Two sets won 25-18 plus this one at 25-10 make 3–0, which decides the match. No further set is
// requested and the bar stays on set 3.
TEST_F(ScoreBarTest, ClosingTheDecidingSetReportsTheMatchOverAndStays)
{
    match.myTeamIsHome = true;
    for (int set = 1; set <= 2; ++set) {
        match.sets[size_t(set - 1)].ourScore = 25;
        match.sets[size_t(set - 1)].opponentScore = 18;
    }
    builder.won(3, 24);
    builder.lost(3, 10);
    open();
    scoreBar->setCurrentSet(3);
    QSignalSpy moved(scoreBar, &ScoreBar::currentSetRequested);
    plus(scoreBar, true);
    answer(scoreBar->openDialog(), "setDoneYes");
    click(shown<SetNotesSheet>()->skipButton());
    EXPECT_EQ(noticeText(), QStringLiteral("Match over: 3–0 in sets."));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(scoreBar->currentSet(), 3);
    EXPECT_EQ(stored().sets[2].ourScore, 25);
    EXPECT_FALSE(stored().sets[2].notes.has_value()) << "skip keeps the notes as they were";
}

// Set 2 has a typed score but no recorded points. Closing it must not replace 25-21 with a derived
// 0-0.
TEST_F(ScoreBarTest, ClosingAnEmptySetKeepsItsScoreAndStillOffersTheNotes)
{
    match.sets[1].ourScore = 25; // typed in the set-up
    match.sets[1].opponentScore = 21;
    match.sets[1].notes = QStringLiteral("typed before");
    open();
    bool done = false;
    // The callback runs once the notes sheet is finished with, so it must still be pending while
    // the sheet is open.
    scoreBar->closeSet(2, [&done] { done = true; });
    SetNotesSheet* sheet = shown<SetNotesSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->notesField()->toPlainText(), QStringLiteral("typed before"));
    EXPECT_FALSE(done);
    // Dismissing counts as an answer: the callback runs, and the notes typed before are kept.
    sheet->reject(); // dismissed
    uitest::processEvents();
    EXPECT_TRUE(done);
    EXPECT_EQ(match.sets[1].ourScore, 25);
    EXPECT_EQ(match.sets[1].notes, QStringLiteral("typed before"));

    // A set that does not exist closes at once.
    done = false;
    scoreBar->closeSet(9, [&done] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(shown<SetNotesSheet>(), nullptr);
}

// 12-9 is far from the end of a set, yet leaving writes it as the score of set 2, at index 1. No
// sheet opens, as nobody would stay to fill it in.
TEST_F(ScoreBarTest, LeavingThePageClosesTheSetWithoutOfferingNotes)
{
    builder.won(2, 12);
    builder.lost(2, 9);
    open();
    scoreBar->closeSetOnLeave(2);
    EXPECT_EQ(shown<SetNotesSheet>(), nullptr);
    EXPECT_EQ(stored().sets[1].ourScore, 12);
    EXPECT_EQ(stored().sets[1].opponentScore, 9);
}

TEST_F(ScoreBarTest, EveryFailedSaveShowsTheRedWarning)
{
    builder.won(1, 24);
    builder.lost(1, 3);
    builder.point(1, GenericKind::ourPoint);
    open();
    // With the database closed every save from here on fails, while the match in memory keeps
    // changing.
    DatabaseManager::close();

    scoreBar->removePoint(true);
    EXPECT_EQ(notices->current()->kind, ScoutingNotice::Kind::saveFailed);
    EXPECT_EQ(derivedSetScore(match, 1).us, 24) << "gone from memory";

    plus(scoreBar, true); // 25-3: the point stays in memory and the question still comes
    EXPECT_EQ(notices->current()->kind, ScoutingNotice::Kind::saveFailed);
    ASSERT_NE(scoreBar->openDialog(), nullptr);
    // Clears the earlier warning, so the one checked below can only come from closing the set.
    notices->clear();
    answer(scoreBar->openDialog(), "setDoneYes");
    EXPECT_EQ(notices->current()->kind, ScoutingNotice::Kind::saveFailed) << "writing the set score failed";
    EXPECT_EQ(match.sets[0].ourScore, 25);
    click(shown<SetNotesSheet>()->skipButton());

    // Saves work again. The click after it stores the whole match, including the 25 that could not
    // be written when the set was closed.
    ASSERT_TRUE(DatabaseManager::init());
    plus(scoreBar, false);
    EXPECT_EQ(stored().sets[0].ourScore, 25) << "the next successful save writes everything";
}

// Both bars belong to live scouting, so neither may show when it is off.
TEST_F(ScoreBarTest, HiddenForAMatchScoutedAfterwards)
{
    match.liveScouting = false;
    open();
    EXPECT_FALSE(scoreBar->isVisible());
    EXPECT_FALSE(lineupBar->isVisible());
}

} // namespace
