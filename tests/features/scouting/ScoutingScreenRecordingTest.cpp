/*
 * Follows a touch from the tap to the stored row: the tests record through chips, rating buttons
 * or matrix cells, let events run, then compare the match in memory, the row read back and the
 * notice. The action enters the match at once, while recording() stays true until the write has
 * been answered. Several tests work inside that interval, where further taps must change nothing,
 * or make the write slow or failing. Time is moved by hand, because timestamps and the life of a
 * notice follow the test's clock. The last tests turn to the player strip, the selection and the
 * display of names.
 */
#include "ScoutingScreenFixture.h"
#include "core/ClockTimer.h"
#include "support/Waits.h"

#include "logic/persistence/ScoutingSettingsService.h"

#include <QDeadlineTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Player 2 wears 5, player 4 wears 9 (see ScoutingMatchBuilder).

TEST_F(ScoutingScreenTest, ThreeTapsRecordAnActionWithZoneAndRotationAndSaveIt)
{
    // Receiving first, one side-out won: rotation 1, player 2 in zone 1.
    builder.lineup(1, false);
    // The rally won also puts one touch by player 2 in the match, which is why two are expected
    // after the taps, both in the match and in the player's own list.
    builder.won(1);
    open();
    clock().advanceSeconds(60);

    click(chip(2));
    EXPECT_EQ(lowerPage()->objectName(), QStringLiteral("emptyState")) << "no skill yet";
    click(skillChip(Skill::attack));
    ASSERT_EQ(lowerPage()->objectName(), QStringLiteral("ratingsPage"));
    click(rating(Skill::attack, Evaluation::perfect));
    uitest::processEvents();

    ASSERT_EQ(match.allActions.size(), 2u);
    const Match row = stored();
    ASSERT_EQ(row.allActions.size(), 2u);
    const VolleyballAction& a = *row.allActions.back();
    EXPECT_EQ(a.playerId, 2);
    EXPECT_EQ(a.skill, Skill::attack);
    EXPECT_EQ(a.evaluation, Evaluation::perfect);
    EXPECT_EQ(a.setId, 1);
    EXPECT_EQ(a.zone, 1);
    EXPECT_EQ(a.rotationIndex, 1);
    // Exact equality holds because the clock stands still between the tap and this check.
    EXPECT_EQ(a.timestamp, Clock::now());
    EXPECT_EQ(row.playerById(2)->actions.size(), 2u) << "kept in the player's own list too";

    const auto n = notice();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->text, QStringLiteral("5 - ATTACK #"));
    EXPECT_EQ(n->background, QColor(0x2E, 0x7D, 0x32));
    EXPECT_TRUE(n->offersUndo);
    // The player stays for the next touch; the skill is asked again.
    EXPECT_EQ(screen->selectedPlayerId(), 2);
    EXPECT_EQ(screen->selectedSkill(), std::nullopt);
    EXPECT_EQ(lowerPage()->objectName(), QStringLiteral("emptyState"));
}

TEST_F(ScoutingScreenTest, TheMatrixRecordsWithOneCellAndAMatchWithoutLineupHasNoZone)
{
    open();
    click(find<QToolButton>(QStringLiteral("matrixButton")));
    EXPECT_TRUE(screen->matrixInput());
    EXPECT_TRUE(ScoutingSettingsService::matrixInput()) << "the switch is remembered";
    EXPECT_FALSE(find<QWidget>(QStringLiteral("skillsSection"))->isVisible());

    click(chip(4));
    ASSERT_EQ(lowerPage()->objectName(), QStringLiteral("matrixPage"));
    click(cell(Skill::reception, Evaluation::neutral));
    uitest::processEvents();
    // Gives the second touch a later time than the first, as the checks below rely on their order.
    clock().advanceSeconds(5);
    click(cell(Skill::block, Evaluation::perfect));
    uitest::processEvents();

    const Match row = stored();
    ASSERT_EQ(row.allActions.size(), 2u);
    EXPECT_EQ(row.allActions[0]->skill, Skill::reception);
    EXPECT_EQ(row.allActions[0]->evaluation, Evaluation::neutral);
    EXPECT_EQ(row.allActions[1]->skill, Skill::block);
    // With no lineup there is no position to work out, so zone and rotation must stay empty and
    // not take some default number.
    for (const auto& a : row.allActions) {
        EXPECT_EQ(a->playerId, 4);
        EXPECT_FALSE(a->zone.has_value());
        EXPECT_FALSE(a->rotationIndex.has_value());
    }
    EXPECT_EQ(notice()->text, QStringLiteral("9 - BLOCK #"));
    EXPECT_EQ(lowerPage()->objectName(), QStringLiteral("matrixPage")) << "the matrix stays for the next touch";
}

// The events a window delivers for a quick double tap: press, release, a double
// click instead of the second press, release. The second half reaches whatever lies
// under the finger by then; with `saveInBetween` the first tap's save has run.
void doubleTap(QWidget* target, QPoint at, bool saveInBetween)
{
    QWidget* window = target->window();
    // The spot is kept in window coordinates, because the target may be hidden or replaced before
    // the second half arrives.
    const QPoint inWindow = target->mapTo(window, at);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    if (saveInBetween)
        uitest::processEvents();
    // Finds the widget that is visible at the spot now, which may be another than the one first
    // tapped.
    QWidget* under = window->childAt(inWindow);
    ASSERT_NE(under, nullptr);
    // A mouse event carries its position in the receiver's own coordinates, so the spot is mapped
    // back for the widget found.
    const QPoint local = under->mapFrom(window, inWindow);
    const QPointF global = under->mapToGlobal(QPointF(local));
    // The second button argument tells what is held down after the event: the left button for the
    // double click, nothing for the release below.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(local), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(under, &release);
    uitest::processEvents();
}

TEST_F(ScoutingScreenTest, ADoubleTapRecordsOnce)
{
    struct Case {
        const char* name;
        bool matrix;
        bool saveInBetween;
    };
    const std::vector<Case> cases = {
        {"rating, second tap during the save", false, false},
        {"rating, second tap after the save", false, true},
        {"matrix cell, second tap during the save", true, false},
        {"matrix cell, second tap after the save", true, true},
    };
    for (const auto& c : cases) {
        // The cases share one match, so the touch of the case before is taken out of the player's
        // list and the common list is rebuilt from there. From the second case on the match has an
        // id and open() writes nothing; the save of the new touch brings the row up to date.
        match.players[0].actions.clear();
        match.syncAllActionsFromPlayers();
        open();
        // Set in both directions, since the mode of the case before may have been remembered.
        screen->setMatrixInput(c.matrix);
        click(chip(1));
        RatingButton* target = c.matrix ? cell(Skill::attack, Evaluation::slash) : nullptr;
        if (!c.matrix) {
            click(skillChip(Skill::attack));
            target = rating(Skill::attack, Evaluation::slash);
        }
        ASSERT_NE(target, nullptr) << c.name;
        // Near the top of the middle button: once the rating row is gone, the
        // "undo last action" button of the empty state lies right there.
        doubleTap(target, QPoint(target->width() / 2, 12), c.saveInBetween);
        EXPECT_FALSE(screen->recording()) << c.name;
        EXPECT_EQ(match.allActions.size(), 1u) << c.name;
        EXPECT_EQ(stored().allActions.size(), 1u) << c.name;
        ASSERT_TRUE(notice()) << c.name;
        // The count alone does not tell what the second tap did last; a notice of another kind
        // here would mean it had reached something else, such as the undo button.
        EXPECT_EQ(notice()->kind, ScoutingNotice::Kind::confirmation) << c.name << ": nothing was undone";
    }
}

TEST_F(ScoutingScreenTest, TwoTapsBeforeTheSaveRecordOnce)
{
    open();
    click(chip(1));
    click(skillChip(Skill::reception));
    // No events run between the two taps, so the first save is still in flight when the second tap
    // arrives. The first rating, plus, has to win.
    QTest::mouseClick(rating(Skill::reception, Evaluation::plus), Qt::LeftButton);
    EXPECT_TRUE(screen->recording());
    QTest::mouseClick(rating(Skill::reception, Evaluation::minus), Qt::LeftButton);
    uitest::processEvents();
    ASSERT_EQ(stored().allActions.size(), 1u);
    EXPECT_EQ(stored().allActions[0]->evaluation, Evaluation::plus);
}

TEST_F(ScoutingScreenTest, EveryOtherInputWaitsWhileASaveIsInFlight)
{
    open();
    click(chip(1));
    click(skillChip(Skill::serve));
    click(rating(Skill::serve, Evaluation::perfect));
    // click() does not wait for the save, so the checks up to processEvents() all fall within its
    // flight.
    ASSERT_TRUE(screen->recording());
    // Taps that arrive before the save has run change nothing.
    click(chip(3));
    screen->undoLast();
    screen->setMatrixInput(true);
    EXPECT_EQ(screen->selectedPlayerId(), 1);
    EXPECT_FALSE(screen->matrixInput());
    // The touch is already in memory although its write is not finished, and undoLast() has not
    // taken it out.
    EXPECT_EQ(match.allActions.size(), 1u);
    uitest::processEvents();
    EXPECT_FALSE(screen->recording());
    EXPECT_EQ(stored().allActions.size(), 1u);
}

TEST_F(ScoutingScreenTest, TheWindowGoesOnWhileATouchIsWrittenAndConfirmsItOnceStored)
{
    open();
    OtherProgramsWrite other;
    ASSERT_TRUE(other.holds());
    click(chip(1));
    click(skillChip(Skill::serve));
    click(rating(Skill::serve, Evaluation::perfect));

    // The write waits for the other program; the window's thread does not.
    int ticks = 0;
    // This timer can tick only while the window's thread is free. If the write ran on that thread,
    // it would sit waiting for the lock and the ticks would stop.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(5);
    // Ten ticks at 5 ms need about 50 ms; the deadline ends the loop if the ticks come far too
    // slowly.
    const QDeadlineTimer deadline(1500);
    while (ticks < 10 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GE(ticks, 10);
    ASSERT_TRUE(screen->recording()) << "the touch's write returned while the store was locked";
    EXPECT_FALSE(notice().has_value()) << "confirmed before it was stored";
    // Until it is stored the screen takes no other tap.
    click(chip(3));
    EXPECT_EQ(screen->selectedPlayerId(), 1);

    other.release();
    // The write can go through from here on, but its answer arrives as an event, so the loop has
    // to keep running until recording() turns false.
    ASSERT_TRUE(uitest::waitUntil([&] { return !screen->recording(); }));
    ASSERT_TRUE(notice().has_value());
    EXPECT_EQ(notice()->kind, ScoutingNotice::Kind::confirmation);
    ASSERT_EQ(stored().allActions.size(), 1u);
    EXPECT_EQ(stored().allActions[0]->evaluation, Evaluation::perfect);
}

TEST_F(ScoutingScreenTest, ASaveThatDoesNotSucceedShowsTheRedWarningAndKeepsTheAction)
{
    // Each case brings a way to make the next save fail and the way back. The steps in between are
    // the same for all, so a new cause of failure needs only a new entry.
    struct Case {
        const char* name;
        std::function<void(ScoutingScreenTest&)> breakSaving;
        std::function<void(ScoutingScreenTest&)> repair;
    };
    const std::vector<Case> cases = {
        {"database closed", [](ScoutingScreenTest&) { DatabaseManager::close(); },
         [](ScoutingScreenTest&) { ASSERT_TRUE(DatabaseManager::init()); }},
        {"row deleted behind the screen",
         [](ScoutingScreenTest& t) { ASSERT_EQ(DatabaseManager::deleteMatch(*t.match.id, false), WriteResult::saved); },
         [](ScoutingScreenTest& t) {
             t.match.id.reset();  // the next save writes a new row
         }},
        {"team became a followed read-only copy",
         [](ScoutingScreenTest&) {
             // The database itself goes on working here; the save is refused because the current
             // team is now a followed one.
             ASSERT_EQ(TeamsService::replaceAll({team("t-follow", "Followed")}, QStringLiteral("t-follow")),
                       WriteResult::saved);
             ASSERT_EQ(GuestTeamsService::add(follower("t-follow")), WriteResult::saved);
             ASSERT_TRUE(ReadOnlyMode::blocksWrites());
         },
         [](ScoutingScreenTest&) { ASSERT_EQ(GuestTeamsService::remove(QStringLiteral("t-follow")), WriteResult::saved); }},
    };
    for (const auto& c : cases) {
        match = Match(builder.match);
        // Without an id, open() stores a new row, whatever the case before did to its own. With
        // the touches cleared as well, the counts below start from zero.
        match.id.reset();
        match.players[0].actions.clear();
        match.syncAllActionsFromPlayers();
        open();
        c.breakSaving(*this);
        record(1, Skill::attack, Evaluation::error);

        const auto n = notice();
        ASSERT_TRUE(n) << c.name;
        EXPECT_EQ(n->kind, ScoutingNotice::Kind::saveFailed) << c.name;
        EXPECT_EQ(n->text, QStringLiteral("WARNING: saving failed, your data may be lost. Export a backup and restart the app."));
        EXPECT_EQ(n->background, QColor(0xB7, 0x1C, 0x1C));
        EXPECT_FALSE(n->offersUndo) << c.name;
        EXPECT_EQ(match.allActions.size(), 1u) << c.name << ": the action stays in memory";
        EXPECT_EQ(screen->selectedSkill(), std::nullopt) << c.name;

        // The next successful save writes both.
        c.repair(*this);
        clock().advanceSeconds(3);
        // The touch whose save failed is still in the match, and a save writes the match as a
        // whole: that one and this one make the two expected in the row.
        record(1, Skill::attack, Evaluation::plus);
        EXPECT_EQ(notice()->kind, ScoutingNotice::Kind::confirmation) << c.name;
        EXPECT_EQ(stored().allActions.size(), 2u) << c.name;
    }
}

TEST_F(ScoutingScreenTest, OnlyTheNewestNoticeIsShownAndItClosesAfterItsTime)
{
    open();
    // In microseconds, the unit in which the clock is moved below.
    const qint64 lasts = std::chrono::duration_cast<std::chrono::microseconds>(
        ScoutingNotice::kConfirmationDuration).count();
    record(1, Skill::serve, Evaluation::perfect);
    clock().advanceSeconds(1);
    record(1, Skill::serve, Evaluation::plus);
    clock().advanceSeconds(1);
    record(1, Skill::serve, Evaluation::slash);
    EXPECT_EQ(notice()->text, QStringLiteral("3 - SERVE /"));
    int visible = 0;
    // A closed notice may still exist as a widget, so only the visible ones are counted.
    for (QWidget* n : window->findChildren<QWidget*>(QStringLiteral("scoutingNotice")))
        visible += n->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1) << "older notices are gone";
    // A burst of touches leaves no timers behind, one per notice polling the clock.
    EXPECT_EQ(screen->findChildren<ClockTimer*>(Qt::FindDirectChildrenOnly).size(), 1);
    // The first notice's time runs out; it must not close the newest.
    clock().advanceMicros(lasts - 2000000 + 1000);
    QTest::qWait(int(3 * ClockTimer::kRecheck.count()));  // the clock is looked at again meanwhile
    EXPECT_TRUE(notice().has_value());
    // Now the newest is 1 ms past its own end too, and has to close at the timer's next look at
    // the clock.
    clock().advanceSeconds(2);
    ASSERT_TRUE(uitest::waitUntil([&] { return !notice().has_value(); }));
}

TEST_F(ScoutingScreenTest, ASetThatReachesItsEndIsReportedOnce)
{
    builder.lineup(1);
    // The set starts at 23-20. It needs 25 points and a lead of two, so 24-20 must not be
    // reported, while 25-20 meets both.
    builder.won(1, 23);
    builder.lost(1, 20);
    open();
    // A spy notes only what is emitted after it was made, so it has to come before the touches.
    QSignalSpy ended(screen, &ScoutingScreen::setEndReached);
    clock().advanceSeconds(60);
    record(2, Skill::attack, Evaluation::perfect);  // 24-20
    EXPECT_EQ(ended.count(), 0);
    clock().advanceSeconds(1);
    record(2, Skill::block, Evaluation::perfect);  // 25-20
    ASSERT_EQ(ended.count(), 1);
    // The signal's first argument is the number of the set that ended.
    EXPECT_EQ(ended.at(0).at(0).toInt(), 1);
    clock().advanceSeconds(1);
    record(2, Skill::serve, Evaluation::perfect);  // 26-20: asked already
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(ScoutingScreenTest, TheWheelScrollsThePlayerStripSideways)
{
    // Ids 10 to 24 add fifteen players. In a window only 420 wide the strip then has something to
    // scroll, which the check on the bar's maximum makes sure of.
    for (qint64 id = 10; id <= 24; ++id)
        match.players.emplace_back(id, QStringLiteral("Extra %1").arg(id), int(id) + 30);
    open(QStringLiteral("en"), QSize(420, 760));
    auto* strip = find<PlayerStrip>(QStringLiteral("playerStrip"));
    QScrollBar* bar = strip->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    auto wheel = [&](QPoint angle) {
        const QPointF pos(strip->viewport()->rect().center());
        // The empty point is the pixel delta; only the angle delta is filled in, as with a plain
        // mouse wheel.
        QWheelEvent e(pos, strip->viewport()->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->viewport(), &e);
    };
    // The angle is used one to one as bar units, with its sign turned: -120 moves the bar from 0
    // to 120, and -60 sideways moves it on to 180.
    wheel(QPoint(0, -120));  // one notch down: to the right
    EXPECT_EQ(bar->value(), 120);
    wheel(QPoint(-60, 0));  // a horizontal wheel when there is no vertical delta
    EXPECT_EQ(bar->value(), 180);
    // A positive angle goes back towards the start, here far beyond it.
    wheel(QPoint(0, 100000));
    EXPECT_EQ(bar->value(), 0) << "clamped at the start";
    wheel(QPoint(0, -100000));
    EXPECT_EQ(bar->value(), bar->maximum()) << "clamped at the end";
}

TEST_F(ScoutingScreenTest, ASelectedPlayerWhoLeavesTheCourtIsDropped)
{
    Lineup& l = builder.lineup(1);
    open();
    click(chip(4));
    click(skillChip(Skill::attack));
    EXPECT_EQ(chip(7), nullptr) << "the strip shows the six on court";
    // The lineup belongs to the match the screen works on, so the change is there at once, but the
    // selection is checked against it only in refresh(). Player 7 takes over the place of player
    // 4, zone 4.
    l.substitute(4, 7, 0);
    screen->refresh();
    EXPECT_EQ(screen->selectedPlayerId(), std::nullopt);
    // The skill is dropped with the player, or the next player chosen would inherit it.
    EXPECT_EQ(screen->selectedSkill(), std::nullopt);
    ASSERT_NE(chip(7), nullptr);
    EXPECT_EQ(chip(7)->zone(), 4);
    EXPECT_EQ(lowerPage()->objectName(), QStringLiteral("emptyState"));
}

TEST_F(ScoutingScreenTest, NamesAreShownAsTypedNeverAsMarkup)
{
    match.players[0].name = QStringLiteral("<b>Rossi</b> & co");
    open();
    click(chip(1));
    auto* banner = find<QLabel>(QStringLiteral("selectedPlayerBanner"));
    // A QLabel left at its default format guesses from the content, and this name would pass for
    // rich text. The text would read back the same either way, so the format has to be checked as
    // well.
    EXPECT_EQ(banner->textFormat(), Qt::PlainText);
    EXPECT_EQ(banner->text(), QStringLiteral("3 · <b>Rossi</b> & co"));
    match.ourTeamName = QStringLiteral("<i>KELM</i>");
    // The team name was changed in the match directly, so the title needs a refresh(); only its
    // format is checked, as it must be plain whatever the name holds.
    screen->refresh();
    auto* title = find<QLabel>(QStringLiteral("scoutingMatchTitle"));
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
}

}  // namespace
