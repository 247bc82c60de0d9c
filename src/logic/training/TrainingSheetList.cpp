/*
 * Filters, orders and copies lists of training sheets, working on value copies and leaving storage
 * to the caller. A section is picked out by type and then sorted through one comparison function.
 * After a move, the changed id list from moved goes into reordered, which matches those ids
 * against the stored sheets to build the whole list again.
 */
#include "logic/training/TrainingSheetList.h"

#include "logic/persistence/RecordIds.h"

#include <algorithm>

namespace {

// Negative, zero or positive as a goes before, with or after b in ascending order.
int compareAscending(const TrainingSheet& a, const TrainingSheet& b, SheetSort sort)
{
    switch (sort) {
    case SheetSort::custom: return 0;
    case SheetSort::date:
        if (!a.date && !b.date)
            return 0;
        // A missing date counts as later than a given one, which puts undated sheets last in
        // ascending order.
        if (!a.date)
            return 1;
        if (!b.date)
            return -1;
        return *a.date < *b.date ? -1 : (*b.date < *a.date ? 1 : 0);
    case SheetSort::name: return a.title.toLower().compare(b.title.toLower());
    case SheetSort::exercises:
        return TrainingSheetList::exerciseCount(a) - TrainingSheetList::exerciseCount(b);
    }
    return 0;
}

} // namespace

int TrainingSheetList::exerciseCount(const TrainingSheet& sheet)
{
    int count = 0;
    for (const SheetBlock& block : sheet.blocks)
        count += int(block.exercises.size());
    return count;
}

QList<TrainingSheet> TrainingSheetList::section(const QList<TrainingSheet>& sheets, SheetType type, SheetSortMode mode)
{
    QList<TrainingSheet> result;
    for (const TrainingSheet& sheet : sheets) {
        if (sheet.type == type)
            result.append(sheet);
    }
    if (mode.sort == SheetSort::custom)
        return result;
    std::stable_sort(result.begin(), result.end(), [mode](const TrainingSheet& a, const TrainingSheet& b) {
        const int order = compareAscending(a, b, mode.sort);
        // An undated sheet is never turned round: it stays below the dated ones.
        const bool keep = mode.ascending || (mode.sort == SheetSort::date && (!a.date || !b.date));
        // Negating the result turns the order round while equal sheets still give 0, so the stable
        // sort leaves them in stored order. Sorting the sequence backwards would swap them.
        return (keep ? order : -order) < 0;
    });
    return result;
}

QStringList TrainingSheetList::moved(QStringList ids, int from, int to)
{
    if (from < 0 || from >= ids.size())
        return ids;
    const QString id = ids.takeAt(from);
    // The target index counts in the list after removal: moving index 0 to 2 in A B C D gives B C
    // A D. The upper bound is the shortened size, so a large target appends.
    ids.insert(std::clamp(to, 0, int(ids.size())), id);
    return ids;
}

QList<TrainingSheet> TrainingSheetList::reordered(
    const QList<TrainingSheet>& stored, SheetType type, const QStringList& sectionIds)
{
    QList<TrainingSheet> moving;
    QList<TrainingSheet> other;
    for (const TrainingSheet& sheet : stored)
        (sheet.type == type ? moving : other).append(sheet);

    QList<TrainingSheet> section;
    for (const QString& id : sectionIds) {
        // An id with no stored sheet is skipped. A match leaves the pool, so a repeated id can't
        // add its sheet twice and the remainder holds just the sheets that weren't named.
        const auto it = std::find_if(moving.begin(), moving.end(), [&id](const TrainingSheet& s) { return s.id == id; });
        if (it != moving.end()) {
            section.append(*it);
            moving.erase(it);
        }
    }
    section.append(moving); // stored since the screen loaded, in stored order

    return type == SheetType::session ? section + other : other + section;
}

TrainingSheet TrainingSheetList::copyOf(const TrainingSheet& sheet, const QString& title, const QSet<QString>& takenIds)
{
    TrainingSheet copy;
    copy.id = RecordIds::freshMillisId(takenIds);
    copy.type = sheet.type;
    copy.title = title;
    copy.date = sheet.date;
    copy.totalDurationMin = sheet.totalDurationMin;
    copy.objective = sheet.objective;
    copy.playerId = sheet.playerId;
    copy.blocks = sheet.blocks;
    return copy;
}

QStringList TrainingSheetList::idsOf(const QList<TrainingSheet>& sheets)
{
    QStringList ids;
    for (const TrainingSheet& sheet : sheets)
        ids << sheet.id;
    return ids;
}
