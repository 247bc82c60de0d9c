/*
 * Drives the lineup bar through its real widgets and checks the effects on screen, in the match in
 * memory and in the copy read back from the database. A test sets up the match with the builder,
 * calls open() and then clicks through the bar's dialogs, sheets and editor page. Changes made
 * directly to the match after open() show once the bar is refreshed or a point is scored. Player n
 * wears number 2n + 1 and a plain lineup puts player n in zone n, so the expected numbers can be
 * worked out by hand.
 */
#include "features/scouting/LineupBarCourt.h"
#include "features/scouting/LineupBarTestFixture.h"

#include <QSignalSpy>
#include <QToolButton>

namespace {

// Reads the label's fullText property instead of its text(), which may differ. A missing label or
// an unset property gives an empty string, which then fails the comparison.
QString fullText(const QWidget* root, const char* name)
{
    const auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->property("fullText").toString() : QString();
}

class LineupBarFlowTest : public LineupBarTest {
protected:
    template <class W> W* find(const char* name) const { return lineupBar->findChild<W*>(QString::fromLatin1(name)); }
    QString serveText() const { return fullText(lineupBar, "lineupServeText"); }
    QString liberoText() const { return fullText(lineupBar, "lineupLiberoText"); }
    QString zoneNumber(int zone) const
    {
        // Zones are numbered 1 to 6 while the court's array starts at 0, so zone 5 is read from
        // index 4. Other values would index outside it.
        return find<LineupBarCourt>("lineupMiniCourt")->zones()[size_t(zone - 1)].number;
    }
    void plus(bool forUs)
    {
        // No side known: the user's team is the left half.
        QTest::mouseClick(scoreBar->plusButton(forUs), Qt::LeftButton);
        uitest::processEvents();
    }
    // Presses a rotate button and answers its question. The rotation is applied after the answer,
    // so a test that passes rotateCancel can check that nothing changed.
    void rotate(const char* button, const char* answerName = "rotateConfirm")
    {
        click(find<QToolButton>(button));
        answer(lineupBar->openDialog(), QString::fromLatin1(answerName));
    }
};

TEST_F(LineupBarFlowTest, AnInvitationWithoutLineupThenTheRowsOfTheSet)
{
    open();
    EXPECT_TRUE(find<QWidget>("lineupInvite")->isVisible());
    EXPECT_FALSE(find<QWidget>("lineupCard")->isVisible());
    EXPECT_EQ(find<QLabel>("lineupInviteText")->text(),
        QStringLiteral("Put the six on court: faster selection and stats by rotation and by position."));

    builder.lineup(1);
    lineupBar->refresh();
    EXPECT_FALSE(find<QWidget>("lineupInvite")->isVisible());
    EXPECT_EQ(find<QLabel>("lineupSixLabel")->text(), QStringLiteral("The six on court"));
    EXPECT_EQ(find<QPushButton>("lineupRosterToggle")->text(), QStringLiteral("Full roster"));
    EXPECT_EQ(find<QToolButton>("lineupEdit")->toolTip(), QStringLiteral("Edit lineup"));
    EXPECT_EQ(serveText(), QStringLiteral("Serving: 3 Player 1"));
    EXPECT_EQ(find<QPushButton>("lineupSubButton")->text(), QStringLiteral("Sub"));
    EXPECT_EQ(find<QToolButton>("lineupRotateBack")->toolTip(), QStringLiteral("Rotate back"));
    EXPECT_FALSE(find<QPushButton>("lineupLiberoLine")->isVisible()) << "no libero, no third row";
    for (int zone = 1; zone <= 6; ++zone)
        EXPECT_EQ(zoneNumber(zone), QString::number(zone * 2 + 1));

    plus(false);
    EXPECT_EQ(serveText(), QStringLiteral("Receiving (they serve)"));
    match.lineupOfSet(1)->start[1] = 99; // the next server is no player of the match
    // Winning while receiving is a side-out: the six turn once and start[1] arrives in zone 1.
    // Since 99 matches nobody, the bar names no server and the court shows a question mark.
    plus(true);
    EXPECT_EQ(serveText(), QStringLiteral("Serving: us"));
    EXPECT_EQ(zoneNumber(1), QStringLiteral("?"));

    QSignalSpy roster(lineupBar, &LineupBar::fullRosterChanged);
    click(find<QPushButton>("lineupRosterToggle"));
    EXPECT_TRUE(lineupBar->showFullRoster());
    EXPECT_EQ(find<QLabel>("lineupSixLabel")->text(), QStringLiteral("Full roster"));
    EXPECT_EQ(find<QPushButton>("lineupRosterToggle")->text(), QStringLiteral("Six only"));
    ASSERT_EQ(roster.count(), 1);
    EXPECT_TRUE(roster.at(0).at(0).toBool());
}

TEST_F(LineupBarFlowTest, ManualRotationIsConfirmedAndStored)
{
    builder.lineup(1);
    open();
    // Cancelling leaves the count at 0, so the two confirmed turns below make up the whole of the
    // 2 that is stored.
    rotate("lineupRotateForward", "rotateCancel");
    EXPECT_EQ(match.lineupOfSet(1)->manualRotation, 0);

    click(find<QToolButton>("lineupRotateForward"));
    AlertDialog* dialog = lineupBar->openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(textOf(dialog, "alert-title"), QStringLiteral("Rotate forward?"));
    EXPECT_EQ(dialog->findChild<QPushButton*>("rotateCancel")->text(), QStringLiteral("CANCEL"));
    EXPECT_EQ(dialog->findChild<QPushButton*>("rotateConfirm")->text(), QStringLiteral("ROTATE"));
    answer(dialog, "rotateConfirm");
    rotate("lineupRotateForward");
    EXPECT_EQ(match.lineupOfSet(1)->manualRotation, 2);
    EXPECT_EQ(stored().lineupOfSet(1)->manualRotation, 2);
    // Each forward turn brings the next start place to serve: after two, start[2], player 3 with
    // number 7, is in zone 1.
    EXPECT_EQ(serveText(), QStringLiteral("Serving: 7 Player 3")) << "two clockwise moves";

    rotate("lineupRotateBack");
    rotate("lineupRotateBack");
    rotate("lineupRotateBack");
    // 2 - 3 = -1: the stored value is a signed count, not reduced to 0 to 5. For display it wraps
    // around the six places, -1 + 6 = 5, so start[5], player 6 with number 13, serves.
    EXPECT_EQ(stored().lineupOfSet(1)->manualRotation, -1);
    EXPECT_EQ(serveText(), QStringLiteral("Serving: 13 Player 6")) << "rotation -1 is rotation 5";
    EXPECT_TRUE(match.lineupOfSet(1)->subs.empty());
}

TEST_F(LineupBarFlowTest, ASubstitutionAfterTheRalliesPlayed)
{
    builder.lineup(1);
    // Ten rallies won on our own serve and then seven lost contain no side-out, so the six still
    // stand in their start zones.
    builder.won(1, 10);
    builder.lost(1, 7);
    open();
    click(find<QPushButton>("lineupSubButton"));
    SubstitutionSheet* sheet = shown<SubstitutionSheet>();
    ASSERT_NE(sheet, nullptr);
    for (qint64 id : { 1, 2, 3, 4, 5, 6 })
        EXPECT_NE(sheet->outChip(id), nullptr) << id;
    EXPECT_NE(sheet->inChip(9), nullptr) << "no libero slot in this lineup: 9 is a bench player";
    EXPECT_NE(sheet->inChip(7), nullptr);
    EXPECT_EQ(sheet->outChip(5)->text(), QStringLiteral("11  Player 5"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    click(sheet->outChip(5));
    click(sheet->outChip(5)); // tapping the chosen chip keeps it chosen
    EXPECT_TRUE(sheet->outChip(5)->isChecked());
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    click(sheet->inChip(8));
    click(sheet->inChip(7));
    EXPECT_FALSE(sheet->inChip(8)->isChecked());
    click(sheet->confirmButton());

    ASSERT_EQ(match.lineupOfSet(1)->subs.size(), 1u);
    // Player out, player in and the rallies played before the change: 10 + 7 = 17.
    EXPECT_EQ(match.lineupOfSet(1)->subs[0], (SubEvent { 5, 7, 17 }));
    EXPECT_EQ(stored().lineupOfSet(1)->subs.size(), 1u);
    EXPECT_EQ(noticeText(), QStringLiteral("Sub: 11 out, 15 in · sub 1 of the set"));
    EXPECT_EQ(find<QPushButton>("lineupSubButton")->text(), QStringLiteral("Sub · 1"));
    // Player 7 takes over 5's place, which is still zone 5 without a turn; 2 * 7 + 1 = 15.
    EXPECT_EQ(zoneNumber(5), QStringLiteral("15"));

    // Cancelled: nothing recorded.
    click(find<QPushButton>("lineupSubButton"));
    click(shown<SubstitutionSheet>()->cancelButton());
    EXPECT_EQ(match.lineupOfSet(1)->subs.size(), 1u);
}

TEST_F(LineupBarFlowTest, TheLiberosPlayerIsOfferedInsteadOfTheLibero)
{
    // One manual turn takes player 6 from zone 6 to zone 5, still in the back row, where libero 9
    // can stand in for 6.
    builder.lineup(1, true, 1).liberos = { LiberoSlot { 9, { 6 } } };
    open();
    ASSERT_EQ(zoneNumber(5), QStringLiteral("19")) << "the libero stands in for 6";
    click(find<QPushButton>("lineupSubButton"));
    SubstitutionSheet* sheet = shown<SubstitutionSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->outChip(9), nullptr);
    ASSERT_NE(sheet->outChip(6), nullptr);
    EXPECT_EQ(sheet->inChip(9), nullptr) << "a libero never comes on by substitution";
    click(sheet->outChip(6));
    click(sheet->inChip(8));
    click(sheet->confirmButton());
    EXPECT_EQ(match.lineupOfSet(1)->subs, (std::vector<SubEvent> { { 6, 8, 0 } }));
    EXPECT_EQ(noticeText(), QStringLiteral("Sub: 13 out, 17 in · sub 1 of the set"));
    // The cover was given for 6, yet the libero still shows in zone 5: it follows the place
    // through the substitution from 6 to 8.
    EXPECT_EQ(zoneNumber(5), QStringLiteral("19")) << "the libero now covers the substitute";

    // A bench of liberos and players on court only: nothing to open.
    match.lineupOfSet(1)->liberos = { LiberoSlot { 9, { 6 } }, LiberoSlot { 7, {} } };
    match.lineupOfSet(1)->subs.clear();
    match.players.erase(match.players.begin() + 7); // player 8
    lineupBar->refresh();
    click(find<QPushButton>("lineupSubButton"));
    EXPECT_EQ(shown<SubstitutionSheet>(), nullptr);
    EXPECT_EQ(noticeText(), QStringLiteral("No bench player available to come on"));
}

TEST_F(LineupBarFlowTest, TheLiberoMovesBetweenCourtAndBenchThroughTheRotations)
{
    // Player 6 starts in zone 6 and stands in zone 6 - r after r turns. Zones 2 to 4 are the front
    // row, where the libero has to give the place back; in zone 1 it depends on who serves.
    // Side-outs and manual turns add up, and the checks below see r at 1, 2, 1, 4 and 5.
    builder.lineup(1, true, 1).liberos = { LiberoSlot { 9, { 6 } } };
    open();
    const QString onCourt = QStringLiteral("Libero on court: 19 Player 9");
    const QString bench = QStringLiteral("Libero on the bench: 19 Player 9");
    EXPECT_EQ(liberoText(), onCourt) << "6 in zone 5 while serving";
    EXPECT_EQ(zoneNumber(5), QStringLiteral("19"));
    plus(false);
    EXPECT_EQ(liberoText(), onCourt) << "receiving, 6 still in zone 5";
    plus(true); // side-out: 6 moves to zone 4
    EXPECT_EQ(liberoText(), bench);
    EXPECT_EQ(zoneNumber(4), QStringLiteral("13"));
    rotate("lineupRotateBack");
    EXPECT_EQ(liberoText(), onCourt);
    for (int i = 0; i < 3; ++i)
        rotate("lineupRotateForward");
    EXPECT_EQ(liberoText(), bench) << "rotation 4: 6 in zone 2";
    // Fifth turn: 6 - 5 = 1, and our team is serving, so 6 has to serve in person.
    rotate("lineupRotateForward");
    EXPECT_EQ(zoneNumber(1), QStringLiteral("13")) << "the server stays on court";
    EXPECT_EQ(liberoText(), bench);
    plus(false);
    EXPECT_EQ(liberoText(), onCourt) << "receiving: the libero takes zone 1";
    EXPECT_EQ(zoneNumber(1), QStringLiteral("19"));
    EXPECT_EQ(serveText(), QStringLiteral("Receiving (they serve)"));
}

TEST_F(LineupBarFlowTest, ChangingRemovingAndKeepingTheLibero)
{
    builder.lineup(1).liberos = { LiberoSlot { 9, { 3, 6 } } };
    // 8 stands in 2's place, so the picker offers 2 and leaves out 8, while the covers sheet does
    // the reverse.
    match.lineupOfSet(1)->subs = { { 2, 8, 4 } };
    open();
    click(find<QPushButton>("lineupLiberoLine"));
    LineupBarLiberoPicker* picker = shown<LineupBarLiberoPicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(textOf(picker, "liberoPickerTitle"), QStringLiteral("Change libero"));
    ASSERT_NE(picker->removeChip(), nullptr);
    EXPECT_EQ(picker->removeChip()->text(), QStringLiteral("Remove libero"));
    EXPECT_EQ(picker->chip(9)->text(), QStringLiteral("19  Player 9  ·  Libero"));
    EXPECT_NE(picker->chip(2), nullptr) << "went off by substitution";
    EXPECT_EQ(picker->chip(8), nullptr) << "on court";
    click(picker->chip(7));

    LiberoCoversSheet* covers = shown<LiberoCoversSheet>();
    ASSERT_NE(covers, nullptr);
    EXPECT_EQ(textOf(covers, "coversTitle"), QStringLiteral("Who does 15 Player 7 replace?"));
    EXPECT_EQ(covers->selected(), (std::vector<qint64> { 3, 6 }));
    EXPECT_EQ(covers->chip(2), nullptr) << "off court";
    ASSERT_NE(covers->chip(8), nullptr);
    EXPECT_FALSE(covers->chip(8)->isEnabled()) << "two are chosen";
    EXPECT_EQ(covers->confirmButton()->text(), QStringLiteral("CONFIRM"));
    // Two covers are the limit: dropping 3 makes the other chips available again, and only then
    // can 8 be taken.
    click(covers->chip(3));
    EXPECT_TRUE(covers->chip(8)->isEnabled());
    click(covers->chip(8));
    click(covers->confirmButton());
    EXPECT_EQ(match.lineupOfSet(1)->liberos, (std::vector<LiberoSlot> { { 7, { 6, 8 } } }));
    EXPECT_EQ(match.lineupOfSet(1)->subs.size(), 1u) << "not a substitution";
    EXPECT_EQ(stored().lineupOfSet(1)->liberos.size(), 1u);
    EXPECT_EQ(liberoText(), QStringLiteral("Libero on court: 15 Player 7")) << "6 is in zone 6";

    // Cancelling the covers sheet applies nothing.
    click(find<QPushButton>("lineupLiberoLine"));
    click(shown<LineupBarLiberoPicker>()->chip(9));
    // The picker's choice takes effect when the covers are confirmed, so cancelling here keeps 7
    // as libero.
    click(shown<LiberoCoversSheet>()->cancelButton());
    EXPECT_EQ(match.lineupOfSet(1)->liberos, (std::vector<LiberoSlot> { { 7, { 6, 8 } } }));

    // Removing: the third row goes.
    click(find<QPushButton>("lineupLiberoLine"));
    click(shown<LineupBarLiberoPicker>()->removeChip());
    EXPECT_TRUE(match.lineupOfSet(1)->liberos.empty());
    EXPECT_FALSE(find<QPushButton>("lineupLiberoLine")->isVisible());
    EXPECT_TRUE(stored().lineupOfSet(1)->liberos.empty());
}

TEST_F(LineupBarFlowTest, TheEditorCorrectsTheStartAndKeepsTheSetsHistory)
{
    // Two manual turns, then one side-out among the four rallies: 2 + 1 = 3, the rotation compared
    // before and after the edit.
    builder.lineup(1, true, 2);
    builder.won(1, 2);
    builder.lost(1);
    builder.won(1); // a side-out
    match.lineupOfSet(1)->subs = { { 4, 7, 2 }, { 7, 8, 3 } };
    open();
    lineupBar->setShowFullRoster(true);
    const std::vector<qint64> rotatedBefore = match.lineupOfSet(1)->rotatedZones(3);

    click(find<QToolButton>("lineupEdit"));
    auto* editor = qobject_cast<LineupEditor*>(navigator->top());
    ASSERT_NE(editor, nullptr);
    // 4 was replaced by 7 and 7 by 8, yet zone 4 shows 4: substitutions are kept apart from the
    // start.
    EXPECT_EQ(editor->draft().zone(4), 4) << "the editor shows the start";
    // Tapping the filled zone empties it and makes it the active one, so the next roster tap lands
    // there.
    click(editor->zoneCell(1));
    click(editor->rosterChip(9));
    click(editor->confirmButton());
    uitest::processEvents();

    EXPECT_EQ(navigator->top(), navigator->root());
    const Lineup& lineup = *match.lineupOfSet(1);
    EXPECT_EQ(lineup.start, (std::vector<qint64> { 9, 2, 3, 4, 5, 6 }));
    // The editor's answer carries no substitutions or manual turns, so those of the old lineup
    // have to be kept when the new start is taken over.
    EXPECT_EQ(lineup.subs.size(), 2u);
    EXPECT_EQ(lineup.manualRotation, 2);
    EXPECT_FALSE(lineupBar->showFullRoster());
    EXPECT_EQ(stored().lineupOfSet(1)->subs.size(), 2u);
    EXPECT_EQ(stored().lineupOfSet(1)->start[0], 9);
    // Same rotation: zones hold the same places, the corrected player in player 1's.
    std::vector<qint64> expected = rotatedBefore;
    std::replace(expected.begin(), expected.end(), qint64(1), qint64(9));
    EXPECT_EQ(lineup.rotatedZones(3), expected);

    // Cancel and a back request leave the lineup alone.
    click(find<QToolButton>("lineupEdit"));
    click(qobject_cast<LineupEditor*>(navigator->top())->cancelButton());
    uitest::processEvents();
    click(find<QToolButton>("lineupEdit"));
    ASSERT_TRUE(navigator->handleBack());
    uitest::processEvents();
    EXPECT_EQ(navigator->top(), navigator->root());
    EXPECT_EQ(match.lineupOfSet(1)->start[0], 9);

    // From the invitation of a set without lineup.
    lineupBar->setCurrentSet(2);
    click(find<QWidget>("lineupInvite"));
    editor = qobject_cast<LineupEditor*>(navigator->top());
    ASSERT_NE(editor, nullptr);
    for (qint64 id : { 1, 2, 3, 4, 5, 6 })
        click(editor->rosterChip(id));
    click(editor->confirmButton());
    uitest::processEvents();
    ASSERT_NE(match.lineupOfSet(2), nullptr);
    EXPECT_EQ(match.lineupOfSet(2)->manualRotation, 0);
    EXPECT_TRUE(find<QWidget>("lineupCard")->isVisible());
}

TEST_F(LineupBarFlowTest, FailedSavesShowTheRedWarning)
{
    // A libero who covers nobody still gets the third row, which is needed below to open the
    // picker.
    builder.lineup(1).liberos = { LiberoSlot { 9, {} } };
    open();
    // Saves fail from here on, while the bar goes on working on the match in memory.
    DatabaseManager::close();
    rotate("lineupRotateForward");
    EXPECT_EQ(notices->current()->kind, ScoutingNotice::Kind::saveFailed);
    EXPECT_EQ(match.lineupOfSet(1)->manualRotation, 1) << "kept in memory";

    // Emptied between the steps, otherwise the earlier warning would satisfy the next check.
    notices->clear();
    click(find<QPushButton>("lineupSubButton"));
    click(shown<SubstitutionSheet>()->outChip(2));
    click(shown<SubstitutionSheet>()->inChip(7));
    click(shown<SubstitutionSheet>()->confirmButton());
    EXPECT_EQ(notices->current()->kind, ScoutingNotice::Kind::saveFailed) << "instead of the substitution notice";

    notices->clear();
    click(find<QPushButton>("lineupLiberoLine"));
    click(shown<LineupBarLiberoPicker>()->removeChip());
    EXPECT_EQ(notices->current()->kind, ScoutingNotice::Kind::saveFailed);
}

} // namespace
