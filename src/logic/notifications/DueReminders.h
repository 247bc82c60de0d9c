#pragma once

#include "core/DateTime.h"
#include "logic/notifications/NotificationSettings.h"
#include "logic/notifications/Reminder.h"
#include "models/ScheduleEvent.h"
#include "models/TeamPlayer.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

// The reminders that are due from now on, in the order they are numbered: birthdays,
// certificate expiries, events, missing attendance, missing scores, each family only
// while its switch is on, all within the next 366 days. Pure: texts come from the
// language in effect, everything else from the arguments.
class DueReminders {
public:
    static constexpr int kMaxEventReminders = 100;
    static constexpr int kMaxAttendanceReminders = 40;
    static constexpr int kMaxScoresReminders = 40;
    static constexpr int kWindowDays = 366;

    // `ownEvents`: the user's own teams' events (attendance and scores families);
    // `eventFamilyEvents`: those plus the followed copies' events (event family);
    // `players`: the own teams' players; `eventIdsWithData`: events whose linked
    // match has an action, a point or a set that is not 0-0.
    static QList<Reminder> collect(const QList<ScheduleEvent>& ownEvents, const QList<ScheduleEvent>& eventFamilyEvents,
                                   const DateTime& now, const QList<TeamPlayer>& players,
                                   const QSet<QString>& eventIdsWithData, const NotificationSettings& switches);

    // (title, body) of an event's reminder; the attendance and scores reminders reuse the title.
    static std::pair<QString, QString> eventText(const ScheduleEvent& event);

    // The day of `date` at the time written as "H:M" (hour 0-23, minute 0-59, digits
    // only), or nothing: "8:5" is 08:05; "8.30", "25:00", "18:00:00" and "" are nothing.
    static std::optional<DateTime> parseTime(const DateTime& date, const std::optional<QString>& text);
};
