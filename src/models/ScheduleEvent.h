#pragma once

#include "core/DateTime.h"
#include "core/Json.h"
#include "core/RecordEnums.h"
#include "models/PlayerAttendance.h"

#include <QList>
#include <QString>
#include <optional>

// One calendar entry of one team. Times of day are "HH:MM" text, 24-hour.
struct ScheduleEvent {
    QString id;
    EventType type = EventType::training;
    DateTime date; // the day of the event, local midnight
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<QString> notes;
    std::optional<QString> meetingTime;
    std::optional<QString> gymName;
    std::optional<QString> gymAddress;
    std::optional<QString> weightsStartTime;
    std::optional<QString> weightsEndTime;
    std::optional<QString> opponent;
    bool isHome = true;
    std::optional<QString> matchGymName;
    std::optional<QString> matchGymAddress;
    std::optional<QString> matchCode;
    std::optional<QString> refereeInfo;
    std::optional<QString> refereeInfo2;
    std::optional<QString> title;
    QList<PlayerAttendance> attendances;
    std::optional<QString> teamId;

    // Throws JsonFormatError for a missing id or date, a date that does not parse,
    // or a present key of the wrong type. An unknown type reads as other.
    static ScheduleEvent fromJson(const Json& obj);
    Json toJson() const;
    ScheduleEvent withTeam(const std::optional<QString>& teamId) const;

    bool operator==(const ScheduleEvent&) const = default;
};
