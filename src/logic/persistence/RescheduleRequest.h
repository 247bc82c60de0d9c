#pragma once

#include <functional>

// Asks for the reminders to be rescheduled after team or calendar data changed. The
// reminder service installs its debounced reschedule here; without it nothing happens.
// A request made during a guided tour waits for the tour's end.
class RescheduleRequest {
public:
    static void setHook(std::function<void()> hook);
    static void raise();
};
