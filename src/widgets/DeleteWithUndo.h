#pragma once

#include "logic/persistence/WriteResult.h"
#include "models/ScheduleEvent.h"
#include "models/TrashEntry.h"

#include <QColor>
#include <QString>
#include <chrono>
#include <functional>

class QWidget;

// Deletes one item that goes to the trash (a calendar event, a training sheet, a
// catalog exercise) at once, without a question, and offers for a few seconds to take
// the deletion back: the item returns from the trash under its former id.
//
// `remove` deletes the item through its store and `kind` names what it puts into the
// trash; `reload` refreshes the screen's list. The floating notice names the item by
// `label`; its undo action is offered only when the deletion left a new entry in the
// trash (none in demo mode or when the trash could not keep a copy). A deletion that
// failed, or that a read-only team refused, is reported as such, never as removed.
// The undo may run after the screen is gone: `reload` must check that its screen
// still exists.
class DeleteWithUndo {
public:
    static constexpr std::chrono::milliseconds kUndoDuration { 8000 };
    static constexpr QRgb kActionColor = 0xFF81D4FA;

    static void run(QWidget* context, const std::function<WriteResult()>& remove, TrashKind kind, const QString& label,
        std::function<void()> reload);
    // The same, with the whole text of the notice that confirms the deletion.
    static void runWithNotice(QWidget* context, const std::function<WriteResult()>& remove, TrashKind kind,
        const QString& removedText, std::function<void()> reload);

    // How the notice names a calendar event: its trash title, or its day as
    // dd/MM/yyyy when it has none.
    static QString eventLabel(const ScheduleEvent& event);
};

inline void deleteWithUndo(QWidget* context, const std::function<WriteResult()>& remove, TrashKind kind,
    const QString& label, std::function<void()> reload)
{
    DeleteWithUndo::run(context, remove, kind, label, std::move(reload));
}
