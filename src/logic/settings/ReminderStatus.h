#pragma once

#include <functional>
#include <optional>

// What the settings ask of the reminder service: how many reminders are pending,
// whether notifications can be shown at all, a test notification and an immediate
// reschedule. The service installs its routines here; a routine left empty (or no
// service at all) makes the matching answer unknown, and the settings say so rather
// than guess.
class ReminderStatus {
public:
    struct Hooks {
        // The number of pending reminders; nothing when it cannot be read.
        std::function<void(std::function<void(std::optional<int>)>)> pendingCount;
        // Whether notifications can be shown (the notification service is reachable).
        std::function<void(std::function<void(bool)>)> permission;
        // Shows one notification at once; answers whether it was shown.
        std::function<void(std::function<void(bool)>)> sendTest;
        // Cancels every pending reminder and schedules those the stored switches allow.
        std::function<void(std::function<void()>)> rescheduleAll;
    };

    static void install(Hooks hooks);
    static void clear();

    static bool canCountPending();
    static bool canSendTest();
    static bool canTellPermission();

    // Each answers through `done` (at once when the service is missing).
    static void pendingCount(std::function<void(std::optional<int>)> done);
    static void permission(std::function<void(std::optional<bool>)> done);
    static void sendTest(std::function<void(bool shown)> done);
    // Through the service when it offers an immediate reschedule; otherwise through
    // the debounced request every store change uses.
    static void rescheduleAll(std::function<void()> done);
};
