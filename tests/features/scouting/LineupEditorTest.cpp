/*
 * Tests the lineup editor page by itself: clicks on zones, roster chips and libero sheets change
 * its draft, and leaving the page delivers an answer to a callback. A confirmed lineup arrives as
 * a value; going back or having the page taken away arrives as an empty optional. The editor does
 * not write to the match, which is left to whoever opened it.
 */
#include "features/scouting/LineupBarTestFixture.h"
#include "widgets/FloatingNotice.h"

#include <QSignalSpy>

namespace {

// The editor on a page of its own, as the lineup bar opens it.
class LineupEditorTest : public LineupBarTest {
protected:
    // Builds a fresh window each time, so a test can call it repeatedly; answers is emptied once
    // the previous window is gone. A null lineup starts an empty draft. The result is null if the
    // editor is not the top page.
    LineupEditor* openEditor(const Lineup* existing, int setNumber = 1)
    {
        open();
        answers.clear();
        LineupEditor::open(lineupBar, existing, match.players, setNumber, window.get(),
            [this](const std::optional<Lineup>& l) { answers.push_back(l); });
        uitest::processEvents();
        return qobject_cast<LineupEditor*>(navigator->top());
    }

    // One entry for each call of the callback, so its size also shows that an editor answered just
    // once.
    std::vector<std::optional<Lineup>> answers;
};

TEST_F(LineupEditorTest, ANewSetIsFilledZoneByZone)
{
    LineupEditor* editor = openEditor(nullptr, 2);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<QLabel*>("lineupEditorTitle")->text(), QStringLiteral("Starting lineup · Set 2"));
    EXPECT_EQ(editor->hintLabel()->text(), QStringLiteral("Tap a player for zone 1."));
    EXPECT_FALSE(editor->setterSection()->isVisible());
    EXPECT_FALSE(editor->confirmButton()->isEnabled());
    EXPECT_EQ(editor->confirmButton()->text(), QStringLiteral("6 MISSING"));
    EXPECT_EQ(editor->cancelButton()->text(), QStringLiteral("CANCEL"));
    EXPECT_EQ(editor->rosterChip(3)->text(), QStringLiteral("7  Player 3"));

    // Zone and id differ in four of the six cases (zone 1 gets 4, zone 3 gets 6), which shows that
    // the active zone, not the id, decides where a tap lands.
    const std::vector<qint64> order = { 4, 2, 6, 1, 5, 3 };
    for (size_t i = 0; i < order.size(); ++i) {
        click(editor->rosterChip(order[i]));
        EXPECT_EQ(editor->draft().zone(int(i) + 1), order[i]);
        EXPECT_EQ(editor->rosterChip(order[i]), nullptr) << "no longer offered";
    }
    EXPECT_EQ(editor->hintLabel()->text(), QStringLiteral("Lineup complete. You can still fix it by tapping a zone."));
    EXPECT_TRUE(editor->setterSection()->isVisible());
    // The argument is a zone: zone 1 holds player 4, who wears number 9.
    EXPECT_EQ(editor->setterChip(1)->text(), QStringLiteral("9  Player 4"));
    EXPECT_TRUE(editor->confirmButton()->isEnabled());
    EXPECT_EQ(editor->confirmButton()->text(), QStringLiteral("CONFIRM LINEUP"));

    click(editor->setterChip(2));
    click(editor->setterChip(2)); // deselected
    EXPECT_FALSE(editor->draft().setterId().has_value());
    // Zone 3 holds player 6, hence the setterId of 6 below.
    click(editor->setterChip(3));
    // The switch starts at yes, so one tap makes firstServe false.
    click(editor->serveSwitch());
    EXPECT_EQ(editor->findChild<QLabel*>("serveAnswer")->text(), QStringLiteral("No, they serve"));
    click(editor->confirmButton());
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].has_value());
    EXPECT_EQ(answers[0]->setId, 2);
    EXPECT_EQ(answers[0]->start, order);
    EXPECT_EQ(answers[0]->setterId, 6);
    EXPECT_FALSE(answers[0]->firstServe);
    EXPECT_TRUE(match.lineups.empty()) << "the editor stores nothing itself";
}

TEST_F(LineupEditorTest, FreeingAZoneOfACompleteLineup)
{
    Lineup existing;
    existing.start = { 1, 2, 3, 4, 5, 6 };
    // Player 3 has three roles here: in zone 3, setter, and covered by the libero. Freeing the
    // zone has to end all three, leaving just the cover for 6, number 13.
    existing.setterId = 3;
    existing.liberos = { LiberoSlot { 9, { 3, 6 } } };
    LineupEditor* editor = openEditor(&existing);
    ASSERT_TRUE(editor->setterSection()->isVisible());
    EXPECT_EQ(editor->findChild<QLabel*>("liberoCovers")->text(), QStringLiteral("for 7, 13"));

    click(editor->zoneCell(3));
    EXPECT_EQ(editor->draft().activeZone(), 3);
    EXPECT_EQ(editor->hintLabel()->text(), QStringLiteral("Tap a player for zone 3."));
    EXPECT_NE(editor->rosterChip(3), nullptr) << "back among the roster";
    EXPECT_EQ(editor->rosterChip(9), nullptr) << "a libero is never offered for a zone";
    EXPECT_FALSE(editor->setterSection()->isVisible());
    EXPECT_FALSE(editor->confirmButton()->isEnabled());
    EXPECT_EQ(editor->confirmButton()->text(), QStringLiteral("1 MISSING"));
    EXPECT_FALSE(editor->draft().setterId().has_value()) << "the setter left the court";
    EXPECT_EQ(editor->findChild<QLabel*>("liberoCovers")->text(), QStringLiteral("for 13"));

    click(editor->rosterChip(8));
    EXPECT_EQ(editor->draft().zone(3), 8);
    click(editor->confirmButton());
    ASSERT_EQ(answers.size(), 1u);
    // Filling the zone with another player does not bring back what was lost: the cover stays at 6
    // alone, and a lineup without a setter can be confirmed.
    EXPECT_EQ(answers[0]->start, (std::vector<qint64> { 1, 2, 8, 4, 5, 6 }));
    EXPECT_EQ(answers[0]->liberos, (std::vector<LiberoSlot> { { 9, { 6 } } }));
}

TEST_F(LineupEditorTest, ChoosingTheLiberoAndWhomItReplaces)
{
    Lineup existing;
    existing.start = { 1, 2, 3, 4, 5, 6 };
    LineupEditor* editor = openEditor(&existing);
    EXPECT_TRUE(editor->addLiberoCell()->isVisible());
    EXPECT_FALSE(editor->liberoCell()->isVisible());

    click(editor->addLiberoCell());
    LineupBarLiberoPicker* picker = shown<LineupBarLiberoPicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(textOf(picker, "liberoPickerTitle"), QStringLiteral("Choose the libero"));
    EXPECT_EQ(picker->removeChip(), nullptr);
    EXPECT_EQ(picker->chip(3), nullptr) << "in a zone";
    click(picker->chip(9));

    // Cancelling the covers keeps the libero with nobody covered, and says so.
    LiberoCoversSheet* covers = shown<LiberoCoversSheet>();
    ASSERT_NE(covers, nullptr);
    EXPECT_EQ(textOf(covers, "coversTitle"), QStringLiteral("Who does 19 Player 9 replace?"));
    // Unlike in the lineup bar, where cancelling this sheet drops the change, the choice of libero
    // has already entered the draft.
    click(covers->cancelButton());
    EXPECT_EQ(editor->draft().liberoIds(), (std::vector<qint64> { 9 }));
    EXPECT_TRUE(editor->liberoCell()->isVisible());
    EXPECT_EQ(editor->findChild<QLabel*>("liberoName")->text(), QStringLiteral("19 Player 9"));
    EXPECT_TRUE(editor->liberoTapHint()->isVisible());
    EXPECT_EQ(editor->rosterChip(9), nullptr);

    // A tap on the cell edits the covers.
    click(editor->liberoCell());
    covers = shown<LiberoCoversSheet>();
    click(covers->chip(3));
    click(covers->chip(6));
    // 3 and 6 make the two covers allowed, so the other chips are disabled.
    EXPECT_FALSE(covers->chip(1)->isEnabled());
    click(covers->confirmButton());
    EXPECT_EQ(editor->draft().covers(), (std::vector<qint64> { 3, 6 }));
    EXPECT_FALSE(editor->liberoTapHint()->isVisible());

    // Swapping the libero keeps the covers; removing clears them.
    click(editor->findChild<QToolButton*>("liberoSwapButton"));
    click(shown<LineupBarLiberoPicker>()->chip(8));
    // Confirmed untouched: the sheet opened with 3 and 6 still chosen for the new libero.
    click(shown<LiberoCoversSheet>()->confirmButton());
    EXPECT_EQ(editor->draft().liberoIds(), (std::vector<qint64> { 8 }));
    EXPECT_EQ(editor->draft().covers(), (std::vector<qint64> { 3, 6 }));
    EXPECT_NE(editor->rosterChip(9), nullptr) << "the old libero is back in the roster";
    click(editor->findChild<QToolButton*>("liberoRemoveButton"));
    EXPECT_TRUE(editor->draft().liberoIds().empty());
    EXPECT_TRUE(editor->draft().covers().empty());
    EXPECT_TRUE(editor->addLiberoCell()->isVisible());
}

TEST_F(LineupEditorTest, NoLiberoCandidateWhenEveryPlayerIsOnCourt)
{
    // Cut before open() stores the match and before the editor receives the players: ids 1 to 6
    // remain, and all of them are in the start.
    match.players.resize(6);
    Lineup existing;
    existing.start = { 1, 2, 3, 4, 5, 6 };
    LineupEditor* editor = openEditor(&existing);
    EXPECT_TRUE(editor->allOnCourtLabel()->isVisible());
    EXPECT_EQ(editor->allOnCourtLabel()->text(), QStringLiteral("All players are on court."));
    click(editor->addLiberoCell());
    EXPECT_EQ(shown<LineupBarLiberoPicker>(), nullptr);
    FloatingNotice* notice = NoticeHost::of(editor)->current();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->findChild<QLabel*>() != nullptr);
    bool found = false;
    // The text may sit in any label of the notice, so all of them are searched.
    for (QLabel* l : notice->findChildren<QLabel*>())
        found = found || l->text() == QStringLiteral("No player outside the six to use as libero");
    EXPECT_TRUE(found);
}

TEST_F(LineupEditorTest, AnExistingLineupOpensAsItStandsAndLeavingAnswersNothing)
{
    Lineup existing;
    existing.start = { 1, 2, 3, 4, 5, 6 };
    existing.firstServe = false;
    // History that the editor does not hand on: the answer comes back with no substitutions and a
    // manual rotation of 0, even though the lineup passed in had both.
    existing.subs = { { 1, 7, 3 } };
    existing.manualRotation = -2;
    // Both liberos are kept out of the roster, while the answer holds just the first slot, the one
    // the editor shows.
    existing.liberos = { LiberoSlot { 9, { 2 } }, LiberoSlot { 8, {} } };
    LineupEditor* editor = openEditor(&existing);
    EXPECT_FALSE(editor->serveSwitch()->isChecked());
    EXPECT_EQ(editor->findChild<QLabel*>("serveAnswer")->text(), QStringLiteral("No, they serve"));
    EXPECT_EQ(editor->findChild<QLabel*>("liberoName")->text(), QStringLiteral("19 Player 9"));
    EXPECT_EQ(editor->rosterChip(8), nullptr) << "the second libero is still a libero";
    click(editor->confirmButton());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->liberos, (std::vector<LiberoSlot> { { 9, { 2 } } }));
    EXPECT_TRUE(answers[0]->subs.empty());
    EXPECT_EQ(answers[0]->manualRotation, 0);

    // A new editor, since the first one closed with its answer. One entry and not two shows that
    // going back answers once.
    editor = openEditor(&existing);
    ASSERT_TRUE(navigator->handleBack());
    uitest::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].has_value());
    EXPECT_EQ(navigator->top(), navigator->root());

    // Taken away without an answer (the match page closed): the same as cancel.
    editor = openEditor(&existing);
    // The page is removed from outside, with no button pressed, and the callback still has to run.
    navigator->popToRoot();
    uitest::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].has_value());
}

} // namespace
