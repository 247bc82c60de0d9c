#pragma once

#include <functional>

// Asks for the reminders to be rescheduled after team or calendar data changed. The
// reminder service installs its debounced reschedule here; without it nothing happens.
class RescheduleRequest {
public:
    static void setHook(std::function<void()> hook);
    static void raise();
};
