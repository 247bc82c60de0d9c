#pragma once

#include "logic/training/SheetSortMode.h"
#include "models/TrainingSheet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The training sheets list of the active team: its two sections in display order,
// the custom order a move produces, and the copy a duplicate stores.
class TrainingSheetList {
public:
    static int exerciseCount(const TrainingSheet& sheet);

    // The sheets of one type in display order. The custom order is the stored one;
    // the others keep the stored order among equals. Undated sheets stay at the end
    // of the date sort in both directions.
    static QList<TrainingSheet> section(const QList<TrainingSheet>& sheets, SheetType type, SheetSortMode mode);

    // The section's ids after moving the one at `from` to `to` (clamped to the list);
    // unchanged when `from` is outside it.
    static QStringList moved(QStringList ids, int from, int to);

    // The active team's whole list after the user put one section in the order of
    // `sectionIds`: sessions first, then individual programmes, each record as
    // `stored` holds it now. A sheet stored since the screen last loaded (not among
    // the ids) keeps its place at the end of its section, and one deleted meanwhile
    // is not brought back, so a move never loses or revives a sheet.
    static QList<TrainingSheet> reordered(
        const QList<TrainingSheet>& stored, SheetType type, const QStringList& sectionIds);

    // A copy to store under a new id that none of `takenIds` has: same type, date,
    // minutes, objective, player and blocks, the given title, no team (the store
    // gives it the active team).
    static TrainingSheet copyOf(const TrainingSheet& sheet, const QString& title, const QSet<QString>& takenIds);

    static QStringList idsOf(const QList<TrainingSheet>& sheets);
};
