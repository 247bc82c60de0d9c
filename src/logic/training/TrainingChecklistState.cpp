/*
 * Lays the exercises of a sheet's blocks end to end, so one flat index addresses the exercise, its
 * name and its tick alike. Ticks live in memory and go through ChecklistProgressService under the
 * sheet id together with the names. Until restore or reset has run, toggle changes memory only;
 * afterwards it also saves the whole set.
 */
#include "logic/training/TrainingChecklistState.h"

#include "logic/persistence/ChecklistProgressService.h"
#include "platform/ConsoleLog.h"

#include <algorithm>

TrainingChecklistState::TrainingChecklistState(const TrainingSheet& sheet)
    : sheet_(sheet)
{
    // Blocks of 3, 0 and 2 exercises give starts 0, 3, 3: an empty block shares its start with the
    // next one.
    for (const SheetBlock& block : sheet_.blocks) {
        blockStarts_ << int(exercises_.size());
        for (const SheetExercise& exercise : block.exercises) {
            exercises_ << exercise;
            names_ << exercise.name;
        }
    }
    checked_ = QList<bool>(exercises_.size(), false);
}

int TrainingChecklistState::doneCount() const
{
    return int(std::count(checked_.begin(), checked_.end(), true));
}

bool TrainingChecklistState::isChecked(int index) const
{
    return index >= 0 && index < checked_.size() && checked_[index];
}

QSet<int> TrainingChecklistState::checkedSet() const
{
    QSet<int> out;
    for (int i = 0; i < checked_.size(); ++i)
        if (checked_[i])
            out.insert(i);
    return out;
}

void TrainingChecklistState::toggle(int index, bool value)
{
    if (index < 0 || index >= checked_.size() || checked_[index] == value)
        return;
    checked_[index] = value;
    if (restored_)
        store();
}

std::optional<int> TrainingChecklistState::restore()
{
    if (restored_)
        return std::nullopt;
    restored_ = true;
    // Taken before the stored ticks are merged in; afterwards the two could not be told apart.
    const QSet<int> early = checkedSet();
    const std::optional<QSet<int>> stored = ChecklistProgressService::load(sheet_.id, names_);
    if (stored)
        for (int index : *stored)
            checked_[index] = true;
    // Ticks made while the stored ones were on their way join them in the store.
    if (!early.isEmpty() && (!stored || !stored->contains(early)))
        store();
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return doneCount();
}

void TrainingChecklistState::reset()
{
    std::fill(checked_.begin(), checked_.end(), false);
    // Counts as restored, so a later restore returns at once and cannot bring old ticks back.
    restored_ = true;
    if (ChecklistProgressService::clear(sheet_.id) != WriteResult::saved)
        ConsoleLog::write(QStringLiteral("Checklist: azzeramento non salvato"));
}

void TrainingChecklistState::store() const
{
    if (ChecklistProgressService::save(sheet_.id, names_, checkedSet()) != WriteResult::saved)
        ConsoleLog::write(QStringLiteral("Checklist: progressi non salvati"));
}

std::optional<int> TrainingChecklistState::resumeExerciseIndex(const QList<bool>& ticks)
{
    // Searches from the end: ticks at 0 and 2 of five exercises give 3, although 1 is open.
    for (int i = int(ticks.size()) - 1; i >= 0; --i) {
        if (!ticks[i])
            continue;
        if (i == ticks.size() - 1)
            return std::nullopt;
        return i + 1;
    }
    return std::nullopt;
}
