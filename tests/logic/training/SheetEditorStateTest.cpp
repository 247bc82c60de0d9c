/*
 * Exercises the model behind the training sheet editor: opening a new or stored sheet, editing its
 * blocks, undoing deletions and building the sheet to save. current() turns the edited texts and
 * blocks into a sheet, and changed() follows the difference between that result and the sheet as
 * opened or last marked saved. BlockEdit keeps the chosen phase and the user's own phase name
 * apart, so a block can hold states that are not saved. Removal returns what an undo later needs
 * to pass back: the exercise itself or the index of the block.
 */
#include "logic/training/SheetEditorState.h"

#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

namespace {

class SheetEditorStateTest : public VkTest { };

SheetExercise exercise(const QString& name)
{
    SheetExercise e;
    e.name = name;
    return e;
}

// One block has an offered phase word and the other a name of the user's own, so both kinds pass
// through opening and saving.
TrainingSheet storedSheet()
{
    TrainingSheet sheet;
    sheet.id = QStringLiteral("1700000000000");
    sheet.type = SheetType::individual;
    sheet.title = QStringLiteral("Forza");
    sheet.totalDurationMin = 45;
    sheet.playerId = QStringLiteral("p7");
    sheet.teamId = QStringLiteral("team-b");
    sheet.date = DateTime::fromParts(2026, 3, 9);
    sheet.blocks = {
        SheetBlock { QStringLiteral("Riscaldamento"), { exercise("Corsa"), exercise("Skip") } },
        SheetBlock { QStringLiteral("Mobilità"), { exercise("Anche") } },
    };
    return sheet;
}

std::optional<QString> phaseOf(const TrainingSheet& sheet, int block)
{
    return sheet.blocks.at(block).phase;
}

} // namespace

TEST_F(SheetEditorStateTest, NewSheetStartsWithOneEmptyBlockAndSavesWithoutBlocksUnderTheActiveTeam)
{
    // The arguments after the type are the player, the team and the id for a new sheet. They
    // matter only because no stored sheet is given.
    SheetEditorState state(std::nullopt, SheetType::individual, QStringLiteral("p3"), QStringLiteral("team-a"),
        QStringLiteral("1763152265123"));
    ASSERT_EQ(state.blocks().size(), 1);
    EXPECT_FALSE(state.blocks()[0]->phase.has_value());
    // The empty block shown at the start must not count as an edit, or closing an untouched new
    // sheet would look like losing work.
    EXPECT_FALSE(state.changed());

    state.title = QStringLiteral("  Solo titolo ");
    const TrainingSheet sheet = state.current();
    EXPECT_EQ(sheet.title, QStringLiteral("Solo titolo"));
    // The block is still in the editor; it is left out of the built sheet because it has neither a
    // phase nor exercises.
    EXPECT_TRUE(sheet.blocks.isEmpty());
    EXPECT_EQ(sheet.id, QStringLiteral("1763152265123"));
    EXPECT_EQ(sheet.type, SheetType::individual);
    EXPECT_EQ(sheet.playerId, QStringLiteral("p3"));
    // The team is the one active when the sheet was begun, whatever is active at saving.
    EXPECT_EQ(sheet.teamId, QStringLiteral("team-a"));
    EXPECT_TRUE(state.changed());
}

TEST_F(SheetEditorStateTest, AnExistingSheetKeepsItsIdTypePlayerAndTeam)
{
    const TrainingSheet stored = storedSheet();
    // Type, player, team and id all differ from the stored ones on purpose: the stored values must
    // win.
    SheetEditorState state(stored, SheetType::session, QStringLiteral("other"), QStringLiteral("team-a"),
        QStringLiteral("999"));
    const TrainingSheet built = state.current();
    // Compares the whole sheet, so a field lost between opening and building is noticed even if no
    // other test names it.
    EXPECT_EQ(built, stored);
    EXPECT_FALSE(state.changed()) << "opening a sheet is not a change";
}

TEST_F(SheetEditorStateTest, OnlyBlocksWithExercisesOrANamedPhaseAreSaved)
{
    struct Case {
        const char* what;
        std::optional<QString> phase;
        int exercises;
        bool kept;
        std::optional<QString> savedPhase;
    };
    // The marker stands for "other" chosen with no name typed yet. It must never reach a saved
    // sheet: alone it does not keep the block, and with exercises the block is saved without a
    // phase.
    const Case cases[] = {
        { "no phase, empty", std::nullopt, 0, false, std::nullopt },
        { "no phase, with exercises", std::nullopt, 2, true, std::nullopt },
        { "phase word, empty", QStringLiteral("Tecnico"), 0, true, QStringLiteral("Tecnico") },
        { "own name, empty", QStringLiteral("Mobilità"), 0, true, QStringLiteral("Mobilità") },
        { "own name never typed, empty", BlockEdit::kCustomMarker, 0, false, std::nullopt },
        { "own name never typed, with exercises", BlockEdit::kCustomMarker, 1, true, std::nullopt },
    };
    for (const Case& c : cases) {
        QList<SheetExercise> exercises;
        for (int i = 0; i < c.exercises; ++i)
            exercises << exercise(QStringLiteral("E%1").arg(i));
        const BlockEdit block = BlockEdit::fromBlock(c.phase, exercises);
        EXPECT_EQ(block.keptOnSave(), c.kept) << c.what;
        EXPECT_EQ(block.savedPhase(), c.savedPhase) << c.what;
    }
}

TEST_F(SheetEditorStateTest, PhaseChoiceKeepsTheOwnNameForLater)
{
    // This name is not one of the offered words, so the block opens as custom and remembers it.
    BlockEdit stored = BlockEdit::fromBlock(QStringLiteral("Mobilità"));
    EXPECT_TRUE(stored.custom);
    EXPECT_EQ(stored.choice(), BlockEdit::kCustomMarker) << "a stored own name opens as \"other\"";
    EXPECT_EQ(stored.customName, QStringLiteral("Mobilità"));

    // Picking a word replaces phase but leaves customName alone, which makes the return below
    // possible.
    stored.choosePhase(QStringLiteral("Tecnico"));
    EXPECT_FALSE(stored.custom);
    EXPECT_EQ(stored.phase, QStringLiteral("Tecnico"));
    stored.choosePhase(BlockEdit::kCustomMarker);
    EXPECT_EQ(stored.phase, QStringLiteral("Mobilità")) << "choosing \"other\" again brings the name back";
    stored.choosePhase(QString());
    EXPECT_FALSE(stored.phase.has_value());

    BlockEdit fresh;
    // A new block has no remembered name, so the phase holds the marker itself until one is typed.
    fresh.choosePhase(BlockEdit::kCustomMarker);
    EXPECT_TRUE(fresh.custom);
    EXPECT_EQ(fresh.phase, BlockEdit::kCustomMarker);
    EXPECT_FALSE(fresh.savedPhase().has_value()) << "no phase until a name is typed";
    fresh.setPhaseName(QStringLiteral("  Prevenzione "));
    EXPECT_EQ(fresh.savedPhase(), QStringLiteral("Prevenzione"));
    // Typing only blanks does not clear the choice: the block goes back to the marker and stays on
    // "other".
    fresh.setPhaseName(QStringLiteral("   "));
    EXPECT_EQ(fresh.phase, BlockEdit::kCustomMarker);
    EXPECT_FALSE(fresh.savedPhase().has_value());
}

TEST_F(SheetEditorStateTest, UndoLabelsNameThePhaseAndTheExercisesLost)
{
    struct Case {
        const char* language;
        std::optional<QString> phase;
        int exercises;
        QString label;
    };
    // Offered phase words are translated for display, so "Tecnico" reads "Technical" in English,
    // while an own name is shown as typed. Without a usable phase the label speaks of a block, and
    // the marker counts as no phase. With zero exercises the count is left out, and one exercise
    // takes the singular.
    const Case cases[] = {
        { "it", QStringLiteral("Tecnico"), 3, QStringLiteral("Fase \"Tecnico\" eliminata con 3 esercizi") },
        { "it", QStringLiteral("Tecnico"), 1, QStringLiteral("Fase \"Tecnico\" eliminata con 1 esercizio") },
        { "it", QStringLiteral("Tecnico"), 0, QStringLiteral("Fase \"Tecnico\" eliminata") },
        { "it", QStringLiteral("Mobilità"), 2, QStringLiteral("Fase \"Mobilità\" eliminata con 2 esercizi") },
        { "it", std::nullopt, 0, QStringLiteral("Blocco eliminato") },
        { "it", BlockEdit::kCustomMarker, 1, QStringLiteral("Blocco eliminato con 1 esercizio") },
        { "en", QStringLiteral("Tecnico"), 3, QStringLiteral("Phase \"Technical\" deleted with 3 exercises") },
        { "en", std::nullopt, 4, QStringLiteral("Block deleted with 4 exercises") },
    };
    for (const Case& c : cases) {
        QList<SheetExercise> exercises;
        for (int i = 0; i < c.exercises; ++i)
            exercises << exercise(QStringLiteral("E%1").arg(i));
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(c.language));
        EXPECT_EQ(SheetEditorState::deletedBlockLabel(t, BlockEdit::fromBlock(c.phase, exercises)), c.label);
    }
    EXPECT_EQ(SheetEditorState::removedExerciseLabel(lookupAppLocalizations(QStringLiteral("it")), exercise("Squat")),
        QStringLiteral("Rimosso \"Squat\""));
}

TEST_F(SheetEditorStateTest, RestoredItemsGoBackToTheirPlaceOrTheNearestOneLeft)
{
    TrainingSheet stored = storedSheet();
    stored.blocks[0].exercises = { exercise("A"), exercise("B"), exercise("C"), exercise("D") };
    SheetEditorState state(stored, SheetType::session, std::nullopt, std::nullopt, {});
    // A shared handle, not a copy: it stays usable after removeBlock takes the block out of the
    // state, and restoreBlock puts the same block back.
    const SheetEditorState::Block first = state.blocks()[0];

    const std::optional<SheetExercise> b = state.removeExercise(first, 1);
    ASSERT_TRUE(b.has_value());
    SheetEditorState::restoreExercise(first, 1, *b);
    EXPECT_EQ(first->exercises[1].name, QStringLiteral("B"));

    // Starting from A, B, C, D, this takes D out at index 3. Removing index 0 twice then drops A
    // and B and leaves C alone, so index 3 no longer exists when D returns.
    const std::optional<SheetExercise> d = state.removeExercise(first, 3);
    ASSERT_TRUE(state.removeExercise(first, 0));
    ASSERT_TRUE(state.removeExercise(first, 0));
    SheetEditorState::restoreExercise(first, 3, *d);
    ASSERT_EQ(first->exercises.size(), 2);
    EXPECT_EQ(first->exercises.last().name, QStringLiteral("D")) << "the block is shorter now: at its end";

    // An exercise goes back into its own block even when that block was deleted
    // meanwhile, and comes back with the block.
    const std::optional<SheetExercise> c = state.removeExercise(first, 0);
    // Returns the position the block had, which is what an undo passes back.
    const std::optional<int> at = state.removeBlock(first);
    ASSERT_EQ(at, 0);
    // The block holds just D and is outside the state at this moment. Restoring through the handle
    // still works and gives C, D.
    SheetEditorState::restoreExercise(first, 0, *c);
    // One block is left, so index 5 is cut to the end.
    state.restoreBlock(first, 5);
    ASSERT_EQ(state.blocks().size(), 2);
    EXPECT_EQ(state.blocks().last(), first) << "an index beyond the end puts the block last";
    EXPECT_EQ(first->exercises.first().name, QStringLiteral("C"));
}

TEST_F(SheetEditorStateTest, ChangedMeansTheSheetDiffersFromTheOneLastSaved)
{
    struct Case {
        const char* what;
        std::function<void(SheetEditorState&)> edit;
        bool changed;
    };
    // The built sheets are compared, not the keystrokes. "045" builds the same 45 minutes,
    // trailing blanks are trimmed, and an empty block is not saved, so none of them is a change.
    // Doing something and undoing it also gives back an equal sheet.
    const Case cases[] = {
        { "nothing", [](SheetEditorState&) {}, false },
        { "minutes typed as 045", [](SheetEditorState& s) { s.minutes = QStringLiteral("045"); }, false },
        { "blanks after the title", [](SheetEditorState& s) { s.title += QStringLiteral("  "); }, false },
        { "an empty block without phase", [](SheetEditorState& s) { s.addBlock(); }, false },
        { "the date", [](SheetEditorState& s) { s.date = DateTime::fromParts(2026, 3, 10); }, true },
        { "no date", [](SheetEditorState& s) { s.date.reset(); }, true },
        { "a phase", [](SheetEditorState& s) { s.blocks()[0]->choosePhase(QStringLiteral("Pesi")); }, true },
        { "an own phase name", [](SheetEditorState& s) { s.blocks()[1]->setPhaseName(QStringLiteral("Core")); }, true },
        { "blocks reordered", [](SheetEditorState& s) { s.moveBlock(0, 1); }, true },
        { "blocks reordered and back", [](SheetEditorState& s) { s.moveBlock(0, 1); s.moveBlock(1, 0); }, false },
        { "exercises reordered", [](SheetEditorState& s) { SheetEditorState::moveExercise(s.blocks()[0], 0, 1); }, true },
        { "an exercise deleted and restored",
            [](SheetEditorState& s) {
                const auto removed = s.removeExercise(s.blocks()[0], 1);
                SheetEditorState::restoreExercise(s.blocks()[0], 1, *removed);
            },
            false },
        { "the objective", [](SheetEditorState& s) { s.objective = QStringLiteral("Ricezione"); }, true },
    };
    for (const Case& c : cases) {
        // A new state for every row, so that one edit cannot hide or cause the difference seen in
        // another.
        SheetEditorState state(storedSheet(), SheetType::session, std::nullopt, std::nullopt, {});
        c.edit(state);
        EXPECT_EQ(state.changed(), c.changed) << c.what;
        // Makes the present content the new point of comparison, so even an edited sheet is
        // unchanged afterwards.
        state.markSaved();
        EXPECT_FALSE(state.changed()) << c.what << ": saved";
    }
}

TEST_F(SheetEditorStateTest, MinutesAreReadAsAWholeNumberOrLeftOut)
{
    // Text that is no number gives no duration and no error; blanks around a number are ignored.
    const std::pair<QString, std::optional<int>> cases[] = {
        { QStringLiteral("045"), 45 },
        { QStringLiteral(" 90 "), 90 },
        { QString(), std::nullopt },
        { QStringLiteral("abc"), std::nullopt },
    };
    for (const auto& [text, minutes] : cases) {
        SheetEditorState state(std::nullopt, SheetType::session, std::nullopt, std::nullopt, QStringLiteral("1"));
        state.minutes = text;
        EXPECT_EQ(state.current().totalDurationMin, minutes) << text.toStdString();
    }
}

TEST_F(SheetEditorStateTest, TheDateCalendarAlsoReachesAStoredDateOutsideItsYears)
{
    struct Case {
        std::optional<QDate> date;
        QDate today;
        QDate first;
        QDate last;
        QDate initial;
    };
    // The calendar normally runs from 1 January 2020 to 1 January 2100, and a stored date outside
    // moves only the end it passes: 2019-12-31 becomes the first day while the last stays in 2100.
    // With no date the calendar opens on today, brought into the range if needed, so a clock set
    // to 2018 gives 2020-01-01.
    const Case cases[] = {
        { std::nullopt, QDate(2026, 5, 4), QDate(2020, 1, 1), QDate(2100, 1, 1), QDate(2026, 5, 4) },
        { QDate(2024, 2, 29), QDate(2026, 5, 4), QDate(2020, 1, 1), QDate(2100, 1, 1), QDate(2024, 2, 29) },
        { QDate(2019, 12, 31), QDate(2026, 5, 4), QDate(2019, 12, 31), QDate(2100, 1, 1), QDate(2019, 12, 31) },
        { QDate(2150, 6, 1), QDate(2026, 5, 4), QDate(2020, 1, 1), QDate(2150, 6, 1), QDate(2150, 6, 1) },
        { std::nullopt, QDate(2018, 1, 1), QDate(2020, 1, 1), QDate(2100, 1, 1), QDate(2020, 1, 1) },
    };
    for (const Case& c : cases) {
        const QDate first = SheetEditorState::firstPickable(c.date);
        const QDate last = SheetEditorState::lastPickable(c.date);
        const QDate initial = SheetEditorState::initialDay(c.date, c.today);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(initial, c.initial);
        // Holds for every row: the calendar must open on a day that it can show.
        EXPECT_TRUE(initial >= first && initial <= last);
    }
}
