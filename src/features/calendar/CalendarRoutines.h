#pragma once

#include "core/DateTime.h"
#include "logic/calendar/EventArchiveResult.h"
#include "models/ScheduleEvent.h"

#include <functional>
#include <optional>

class QWidget;

// What the calendar screen gets from the areas it leads to. An entry whose routine
// is not set is left out of the screen.
struct CalendarRoutines {
    // The event editor over `screen`: the event to edit (none for a new one), the
    // day a new event is proposed on, and whether the event is to be copied (the
    // copy gets a new id and no attendance). `answer` receives the event to store,
    // or nothing when the user cancelled.
    std::function<void(QWidget* screen, const std::optional<ScheduleEvent>& event, const DateTime& initialDate,
        bool duplicate, std::function<void(std::optional<ScheduleEvent>)> answer)>
        editor;
    // Turns a match event into a planned match of the archive.
    std::function<void(const ScheduleEvent& event, std::function<void(EventArchiveResult)> done)> addToArchive;
    // Proposes a change of an event of a followed team to its owner.
    std::function<void(QWidget* screen, const ScheduleEvent& event)> suggest;
};
