#pragma once

#include "core/Json.h"

#include <optional>

struct NotificationSettingsChanges {
    std::optional<bool> events;
    std::optional<bool> birthdays;
    std::optional<bool> medCerts;
    std::optional<bool> attendance;
    std::optional<bool> scores;
};

// The five reminder switches; each is on until the user turns it off.
struct NotificationSettings {
    bool events = true;
    bool birthdays = true;
    bool medCerts = true;
    bool attendance = true;
    bool scores = true;

    // A missing or null key reads as on; any other non-boolean throws JsonFormatError.
    static NotificationSettings fromJson(const Json& obj);
    Json toJson() const;
    NotificationSettings copyWith(const NotificationSettingsChanges& changes) const;

    bool operator==(const NotificationSettings&) const = default;
};
