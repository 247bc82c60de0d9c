#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class NotificationFacility;

// The one owner of the reminders the application schedules as local notifications.
// Every reschedule cancels everything and schedules again from the stores, so no
// schedule is ever stored. Process-wide, on the user-interface thread; no call
// throws or reports an error to its caller: failures are console lines.
//
// For the settings screen:
// - `requestPermissions()` answers whether the desktop can show notifications (its
//   notification service is reachable); false is the screen's cue to say so.
// - `rescheduleAll(done)` after saving the switches; `done` follows once every reminder
//   is armed, so `pendingCount()` read then reflects the new switches.
// - `pendingCount()` is the number of reminders armed (at most 400).
// - `showTest()` shows the test notification at once.
//
// Stores and the language call `rescheduleAllDebounced()` (through RescheduleRequest);
// the main flow calls `flushPendingReschedule()` when the application goes to the
// background or closes.
class NotificationService {
public:
    // Reminders beyond this many (in the order they are collected) are not scheduled.
    static constexpr int kMaxScheduled = 400;
    static constexpr int kTestNumber = 0;
    static constexpr std::chrono::milliseconds kDebounce{2000};

    // Initialises the facility once; retried by every later call until it succeeds.
    static bool init();
    static bool initialised();

    // Cancels every scheduled reminder and schedules the due ones again. Returns at
    // once: the events are read and sifted on a worker and the result is armed on the
    // window's thread, where `done` is called once reminders computed after this
    // request are armed (or could not be). What was armed stays armed until then.
    // Runs one at a time: a request made while a run computes drops that run's answer
    // and is served by one more run after it. While a guided tour shows demo data it
    // waits for the tour's end.
    static void rescheduleAll(std::function<void()> done = {});
    // Returns at once; one reschedule follows 2 seconds after the last of a burst of calls.
    static void rescheduleAllDebounced();
    static bool reschedulePending();
    // Whether a run is still computing its reminders.
    static bool computing();
    // Runs a pending debounced reschedule now (and none later); nothing when none is pending.
    static void flushPendingReschedule();

    static bool requestPermissions();
    static void showTest();
    static int pendingCount();

    // What to do when the user clicks one of the application's notifications (bring the
    // window forward); the default facility calls it.
    static void setOnActivated(std::function<void()> handler);

    // The facility to use from now on; by default the desktop's notification service
    // over the session bus with in-process timers. Drops what was armed before.
    static void setFacility(std::unique_ptr<NotificationFacility> facility);
    // Back to the state at process start (nothing armed, nothing pending, default facility).
    static void resetForTests();

private:
    // A failure is logged under `errorPrefix` once, not again while it stays the same.
    static bool initialise(const QString& errorPrefix);
};
