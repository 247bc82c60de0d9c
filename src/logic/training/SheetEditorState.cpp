/*
 * Keeps a sheet open in the editor as plain fields and a list of shared blocks, and turns them
 * back into a TrainingSheet on demand. The constructor fills the fields from an existing sheet or
 * leaves them blank, then takes a snapshot; changed() builds the sheet afresh and compares it with
 * that snapshot, which markSaved() renews. A block taken out by removeBlock can be handed back to
 * restoreBlock with the index it returned, and exercises work in a similar way. The date limits
 * and undo labels are computed from their arguments alone.
 */
#include "logic/training/SheetEditorState.h"

#include "l10n/AppLocalizations.h"
#include "l10n/TrainingLabels.h"
#include "models/TrainingFields.h"

#include <algorithm>

const QString BlockEdit::kCustomMarker = QStringLiteral("__altro__");

BlockEdit BlockEdit::fromBlock(const std::optional<QString>& phase, QList<SheetExercise> exercises)
{
    BlockEdit block;
    block.phase = phase;
    block.exercises = std::move(exercises);
    block.custom = phase && !TrainingFields::phaseWords().contains(*phase);
    // A stored phase equal to the marker counts as custom but leaves customName empty, as no name
    // was typed.
    if (block.custom && *phase != kCustomMarker)
        block.customName = *phase;
    return block;
}

QString BlockEdit::choice() const
{
    if (!phase)
        return {};
    // Derived from phase and not from the custom flag, so a typed name that equals a phase word is
    // reported as that word.
    return TrainingFields::phaseWords().contains(*phase) ? *phase : kCustomMarker;
}

void BlockEdit::choosePhase(const QString& value)
{
    if (value == kCustomMarker) {
        custom = true;
        phase = customName.isEmpty() ? kCustomMarker : customName;
        return;
    }
    custom = false;
    phase = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

void BlockEdit::setPhaseName(const QString& text)
{
    customName = text.trimmed();
    // Clearing the field falls back to the marker and not to no phase, so choice() still answers
    // with the marker while savedPhase() gives nothing.
    phase = customName.isEmpty() ? kCustomMarker : customName;
}

std::optional<QString> BlockEdit::savedPhase() const
{
    if (!phase || *phase == kCustomMarker)
        return std::nullopt;
    return phase;
}

bool BlockEdit::keptOnSave() const
{
    return !exercises.isEmpty() || savedPhase().has_value();
}

SheetEditorState::SheetEditorState(const std::optional<TrainingSheet>& existing, SheetType type,
    const std::optional<QString>& playerId, const std::optional<QString>& activeTeamId, const QString& newId)
    : sheetId_(existing ? existing->id : newId)
    , type_(existing ? existing->type : type)
    , playerId_(existing && existing->playerId ? existing->playerId : playerId)
    // A sheet stays with its team whichever team is active when it is saved; a new
    // one belongs to the team that was active when it was begun.
    , teamId_(existing ? existing->teamId : activeTeamId)
{
    if (existing) {
        title = existing->title;
        minutes = existing->totalDurationMin ? QString::number(*existing->totalDurationMin) : QString();
        objective = existing->objective.value_or(QString());
        date = existing->date;
        for (const SheetBlock& block : existing->blocks)
            blocks_.append(std::make_shared<BlockEdit>(BlockEdit::fromBlock(block.phase, block.exercises)));
    }
    // The editor opens with at least one block; while it stays empty, keptOnSave() keeps it out of
    // the built sheet.
    if (blocks_.isEmpty())
        blocks_.append(std::make_shared<BlockEdit>());
    // Must come last, once fields and blocks are filled. The snapshot is the rebuilt sheet and not
    // `existing`, so trimming and dropped empty blocks do not count as changes on opening.
    saved_ = current();
}

int SheetEditorState::indexOf(const Block& block) const
{
    // Compares the shared pointers, so two blocks with equal contents stay distinct.
    return int(blocks_.indexOf(block));
}

bool SheetEditorState::hasExercises() const
{
    return std::any_of(blocks_.begin(), blocks_.end(), [](const Block& b) { return !b->exercises.isEmpty(); });
}

SheetEditorState::Block SheetEditorState::addBlock()
{
    blocks_.append(std::make_shared<BlockEdit>());
    return blocks_.last();
}

std::optional<int> SheetEditorState::removeBlock(const Block& block)
{
    const int index = indexOf(block);
    if (index < 0)
        return std::nullopt;
    blocks_.removeAt(index);
    return index;
}

void SheetEditorState::restoreBlock(const Block& block, int index)
{
    // A block already in the list is not inserted twice, so restoring it again has no effect.
    if (!block || indexOf(block) >= 0)
        return;
    // The upper bound is the size itself, which appends: with 2 blocks left, index 4 becomes 2.
    blocks_.insert(std::clamp(index, 0, int(blocks_.size())), block);
}

void SheetEditorState::moveBlock(int from, int to)
{
    if (from < 0 || from >= blocks_.size() || to < 0 || to >= blocks_.size() || from == to)
        return;
    blocks_.move(from, to);
}

void SheetEditorState::addExercise(const Block& block, const SheetExercise& exercise)
{
    block->exercises.append(exercise);
}

void SheetEditorState::replaceExercise(const Block& block, int index, const SheetExercise& exercise)
{
    // An index that does not fit the list appends the exercise, so the edit is not lost.
    if (index >= 0 && index < block->exercises.size())
        block->exercises[index] = exercise;
    else
        block->exercises.append(exercise);
}

std::optional<SheetExercise> SheetEditorState::removeExercise(const Block& block, int index)
{
    if (!block || index < 0 || index >= block->exercises.size())
        return std::nullopt;
    return block->exercises.takeAt(index);
}

void SheetEditorState::restoreExercise(const Block& block, int index, const SheetExercise& exercise)
{
    if (block)
        block->exercises.insert(std::clamp(index, 0, int(block->exercises.size())), exercise);
}

void SheetEditorState::moveExercise(const Block& block, int from, int to)
{
    const int count = int(block->exercises.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    block->exercises.move(from, to);
}

TrainingSheet SheetEditorState::buildSheet(const QString& sheetTitle) const
{
    TrainingSheet sheet;
    sheet.id = sheetId_;
    sheet.type = type_;
    sheet.title = sheetTitle;
    sheet.date = date;
    bool number = false;
    // Blank or non-numeric text leaves the duration unset, while " 90 " gives 90.
    const int total = minutes.trimmed().toInt(&number);
    if (number)
        sheet.totalDurationMin = total;
    const QString goal = objective.trimmed();
    if (!goal.isEmpty())
        sheet.objective = goal;
    sheet.playerId = playerId_;
    sheet.teamId = teamId_;
    for (const Block& block : blocks_) {
        if (block->keptOnSave())
            sheet.blocks.append(SheetBlock { block->savedPhase(), block->exercises });
    }
    return sheet;
}

TrainingSheet SheetEditorState::current() const
{
    return buildSheet(title.trimmed());
}

bool SheetEditorState::changed() const
{
    return current() != saved_;
}

void SheetEditorState::markSaved()
{
    saved_ = current();
}

QString SheetEditorState::removedExerciseLabel(const AppLocalizations& t, const SheetExercise& exercise)
{
    return t.trainRemovedExercise(exercise.name);
}

QString SheetEditorState::deletedBlockLabel(const AppLocalizations& t, const BlockEdit& block)
{
    const int count = int(block.exercises.size());
    if (const std::optional<QString> phase = block.savedPhase()) {
        const QString label = TrainingLabels::trainingPhase(t, *phase);
        return count == 0 ? t.trainPhaseDeleted(label) : t.trainPhaseDeletedWith(label, count);
    }
    return count == 0 ? t.trainBlockDeleted() : t.trainBlockDeletedWith(count);
}

QDate SheetEditorState::firstPickable(const std::optional<QDate>& date)
{
    const QDate first(2020, 1, 1);
    // A date of 2018-05-01 moves the start back to that day; one in 2023 leaves it at 2020-01-01.
    return date && date->isValid() ? std::min(first, *date) : first;
}

QDate SheetEditorState::lastPickable(const std::optional<QDate>& date)
{
    const QDate last(2100, 1, 1);
    return date && date->isValid() ? std::max(last, *date) : last;
}

QDate SheetEditorState::initialDay(const std::optional<QDate>& date, const QDate& today)
{
    if (date && date->isValid())
        return *date;
    // With no date the range is the plain one, so a today of 2019-06-01 opens on 2020-01-01.
    return std::clamp(today, firstPickable(std::nullopt), lastPickable(std::nullopt));
}
