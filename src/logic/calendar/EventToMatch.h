#pragma once

#include "core/DateTime.h"
#include "logic/calendar/EventArchiveResult.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"

// Turns a planned match of the calendar into a match of the archive before it is
// played, so that scouting starts from a match that already has the roster.
class EventToMatch {
public:
    // The event's day at its start time when that reads as "H:M" (hour 0-23, minute
    // 0-59), otherwise the day itself.
    static DateTime eventDateTime(const ScheduleEvent& event);

    // The planned match of a match event for `team`: the roster's players (the first
    // of each shirt number, by number), the names on the sides the event's home flag
    // gives, linked to the event by its id. Not stored.
    static Match matchFromEvent(const ScheduleEvent& event, const TeamProfile& team);

    // Stores the planned match of a match event of the active team. `added` only when
    // a new row was really written: a store that writes nothing (the guided tour's
    // demo data, a followed team's copy) gives `failed`, as does a match store that
    // cannot be read, since a match of the event might be in it.
    static EventArchiveResult addEventToArchive(const ScheduleEvent& event);
};
