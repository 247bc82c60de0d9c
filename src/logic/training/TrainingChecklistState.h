#pragma once

#include "models/SheetExercise.h"
#include "models/TrainingSheet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// A training sheet run as a list to tick off: its exercises numbered from 0 across
// all blocks, block by block, and which of them are ticked. Every change of the
// ticks is stored at once (the complete set, so the last write holds the latest
// state) and comes back on the next run of the same sheet while its exercise names
// are unchanged.
//
// The stored ticks are brought back by `restore`, which the screen runs after it is
// shown. Ticks made before that are kept in memory only and joined with the stored
// ones when the restore comes, so an early tap never overwrites earlier progress.
class TrainingChecklistState {
public:
    explicit TrainingChecklistState(const TrainingSheet& sheet);

    const TrainingSheet& sheet() const { return sheet_; }
    // The exercises in flat order, their names, and the flat index of each block's first exercise.
    const QList<SheetExercise>& exercises() const { return exercises_; }
    const QStringList& names() const { return names_; }
    const QList<int>& blockStarts() const { return blockStarts_; }

    int count() const { return int(checked_.size()); }
    int doneCount() const;
    bool isChecked(int index) const;
    bool allDone() const { return count() > 0 && doneCount() == count(); }
    QSet<int> checkedSet() const;
    bool restored() const { return restored_; }

    // Sets one tick; an index outside the list changes nothing. Stored at once
    // once the restore has run.
    void toggle(int index, bool value);
    // Brings back the stored ticks, joined with any made before; the number of
    // ticks now shown when stored ticks came back, else nothing. Runs once.
    std::optional<int> restore();
    // Clears every tick and the stored progress.
    void reset();

    // Where a workout resumes: after the last ticked exercise, or nothing when no
    // exercise or the last one is ticked. Earlier gaps do not matter.
    std::optional<int> resumeIndex() const { return resumeExerciseIndex(checked_); }
    static std::optional<int> resumeExerciseIndex(const QList<bool>& ticks);

private:
    void store() const;

    TrainingSheet sheet_;
    QList<SheetExercise> exercises_;
    QStringList names_;
    QList<int> blockStarts_;
    QList<bool> checked_;
    bool restored_ = false;
};
