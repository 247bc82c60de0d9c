#pragma once

#include "logic/notifications/NotificationSettings.h"
#include "logic/persistence/WriteResult.h"

// The reminder switches in five preference keys (a missing key reads as on);
// unguarded. Saving does not reschedule: the caller does.
class NotificationSettingsService {
public:
    static NotificationSettings load();
    static WriteResult save(const NotificationSettings& settings);
};
