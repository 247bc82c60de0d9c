#pragma once

#include "core/Json.h"
#include "core/RecordEnums.h"

#include <QString>

// One attendance mark of a calendar event. For a match only presente (called up) is stored.
struct PlayerAttendance {
    QString playerId; // the TeamPlayer id
    AttendanceStatus status = AttendanceStatus::presente;

    // Throws JsonFormatError when it is not an object or has no string "playerId";
    // an unknown status reads as presente.
    static PlayerAttendance fromJson(const Json& obj);
    Json toJson() const;

    bool operator==(const PlayerAttendance&) const = default;
};
