#pragma once

#include "models/TrainingSheet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class AppLocalizations;

// One block of a sheet while the editor arranges it. Its phase is a phase word, a
// name of the user's, nothing, or the marker of a name of one's own chosen but not
// typed yet; the typed name survives choosing another phase, so choosing "other"
// again brings it back.
struct BlockEdit {
    static const QString kCustomMarker; // "__altro__"

    std::optional<QString> phase;
    bool custom = false;
    QString customName;
    QList<SheetExercise> exercises;

    // A stored phase that is none of the phase words is the user's own name.
    static BlockEdit fromBlock(const std::optional<QString>& phase, QList<SheetExercise> exercises = {});

    // The dropdown's value: "" for no phase, the word, or the marker for anything else.
    QString choice() const;
    // "" chooses no phase; the marker chooses a name of one's own.
    void choosePhase(const QString& value);
    // Text typed in the phase-name field.
    void setPhaseName(const QString& text);
    // The phase a saved block gets: nothing for no phase and for a name never typed.
    std::optional<QString> savedPhase() const;
    // A block without exercises and without a saved phase is left out of the sheet.
    bool keptOnSave() const;
};

// What the sheet editor holds between opening and saving: the fields, the blocks and
// the sheet as it was when the editor opened, so that the editor asks before leaving
// only when leaving would lose something.
class SheetEditorState {
public:
    using Block = std::shared_ptr<BlockEdit>;

    static constexpr int kMinutesDigits = 3;

    // The sheet to edit or, for a new one, its type, player, the active team and the
    // id it gets. An existing sheet keeps its id, type, player and team.
    SheetEditorState(const std::optional<TrainingSheet>& existing, SheetType type,
        const std::optional<QString>& playerId, const std::optional<QString>& activeTeamId, const QString& newId);

    const QString& sheetId() const { return sheetId_; }
    SheetType type() const { return type_; }
    const std::optional<QString>& playerId() const { return playerId_; }
    const std::optional<QString>& teamId() const { return teamId_; }

    QString title;
    QString minutes;
    QString objective;
    std::optional<DateTime> date; // a picked day is its local midnight

    const QList<Block>& blocks() const { return blocks_; }
    int indexOf(const Block& block) const;
    bool hasExercises() const;

    Block addBlock();
    // Takes the block out; its position, or nothing when it is not in the sheet.
    std::optional<int> removeBlock(const Block& block);
    // Puts a block back at `index`, moved into the current range.
    void restoreBlock(const Block& block, int index);
    void moveBlock(int from, int to);

    void addExercise(const Block& block, const SheetExercise& exercise);
    void replaceExercise(const Block& block, int index, const SheetExercise& exercise);
    std::optional<SheetExercise> removeExercise(const Block& block, int index);
    // Puts an exercise back into the same block (even one deleted meanwhile) at
    // `index`, moved into the block's current range.
    static void restoreExercise(const Block& block, int index, const SheetExercise& exercise);
    static void moveExercise(const Block& block, int from, int to);

    // The sheet as it stands, under `title`; nothing is stored.
    TrainingSheet buildSheet(const QString& title) const;
    // The sheet under the trimmed title.
    TrainingSheet current() const;
    // Whether the sheet differs from the one last saved (or opened).
    bool changed() const;
    void markSaved();

    // The undo line of a deleted exercise or block.
    static QString removedExerciseLabel(const AppLocalizations& texts, const SheetExercise& exercise);
    static QString deletedBlockLabel(const AppLocalizations& texts, const BlockEdit& block);

    // The calendar's range: 2020 to 2100, widened to take a stored date outside it.
    static QDate firstPickable(const std::optional<QDate>& date);
    static QDate lastPickable(const std::optional<QDate>& date);
    // The day the calendar opens on: the date, else today moved into the range.
    static QDate initialDay(const std::optional<QDate>& date, const QDate& today);

private:
    QString sheetId_;
    SheetType type_;
    std::optional<QString> playerId_;
    std::optional<QString> teamId_;
    QList<Block> blocks_;
    TrainingSheet saved_;
};
