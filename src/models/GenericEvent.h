#pragma once

#include "core/DateTime.h"
#include "core/Json.h"
#include "core/MatchEnums.h"

#include <optional>

// A rally point recorded without a player action. Point events are plain values:
// two events with equal fields are interchangeable, and Match removes them by
// position or by value.
struct GenericEvent {
    GenericKind kind = GenericKind::ourPoint;
    DateTime timestamp;  // local time the point was recorded
    int setId = 1;
    std::optional<int> videoSeconds;

    // Throws JsonFormatError for a missing or unreadable timestamp or a non-integer
    // set number. A missing or unknown `kind` reads as ourPoint.
    static GenericEvent fromJson(const Json& obj);
    // kind (name), timestamp, setId, then videoSeconds when set. Throws
    // JsonFormatError for a null timestamp.
    Json toJson() const;

    bool operator==(const GenericEvent&) const = default;
};
