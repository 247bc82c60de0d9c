#pragma once

#include <QString>
#include <functional>

// Background work that must not run on the demo data of a guided tour: a reminder
// reschedule would cancel the real reminders for the demo events, a shared-team
// refresh or publish would exchange demo data, a read-only check would judge the demo
// team. While demo mode is on such a job is held back under its key (a later job
// under the same key replaces it), and every held-back job runs once, in the order
// the keys were first held back, right after demo mode ends.
class TourPause {
public:
    // While demo mode is on, keeps the job for the end of the tour and returns true;
    // otherwise does nothing and returns false (the caller goes on at once).
    static bool holdBack(const QString& key, std::function<void()> job);
    // Runs the job now when demo mode is off; otherwise holds it back. Returns
    // whether it ran now.
    static bool runOrDefer(const QString& key, std::function<void()> job);
    static bool isDeferred(const QString& key);
    static int deferredCount();

    static void resetForTests();
};
