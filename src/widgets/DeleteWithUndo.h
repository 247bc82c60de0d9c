#pragma once

#include "logic/persistence/WriteResult.h"

#include <QColor>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QWidget;

// The single items a screen deletes at once, without a question, because the trash
// keeps them.
enum class UndoKind { event, sheet, catalog };

// What the undo needs of the trash: the entries of a kind, the entry a deletion just
// made, and restoring one (keeping the item's id when asked).
struct UndoTrash {
    std::function<QSet<QString>(UndoKind)> idsOf;
    std::function<std::optional<QString>(UndoKind, const QSet<QString>& before)> newestIdSince;
    std::function<WriteResult(const QString& entryId, bool keepId)> restore;
};

// Deletes one item (a calendar event, a training sheet, a catalog exercise) and
// offers for a few seconds to take the deletion back: the item returns from the
// trash under its former id.
//
// `remove` deletes the item through its store; `reload` refreshes the screen's list.
// The floating notice names the item by `label`; its undo action is offered only
// when the deletion left an entry in the trash (none in demo mode or when the trash
// could not keep a copy). A failed deletion is reported as such, never as removed.
// The undo may run after the screen is gone: `reload` must check that its screen
// still exists.
class DeleteWithUndo {
public:
    static constexpr std::chrono::milliseconds kUndoDuration{8000};
    static constexpr QRgb kActionColor = 0xFF81D4FA;

    static void run(QWidget* context, const std::function<WriteResult()>& remove, UndoKind kind, const QString& label,
                    std::function<void()> reload);

    // The trash the undo uses; the application installs the real one at start-up.
    static void setTrash(UndoTrash trash);
    static const UndoTrash& trash();
};

inline void deleteWithUndo(QWidget* context, const std::function<WriteResult()>& remove, UndoKind kind,
                           const QString& label, std::function<void()> reload)
{
    DeleteWithUndo::run(context, remove, kind, label, std::move(reload));
}
