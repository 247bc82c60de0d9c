/*
 * Passes the settings' questions to routines installed by the reminder service, kept in one shared
 * set of hooks. A missing routine is answered at once with nothing, or with false for a test.
 */
#include "logic/settings/ReminderStatus.h"

#include "logic/persistence/RescheduleRequest.h"

namespace {
ReminderStatus::Hooks& hooks()
{
    static ReminderStatus::Hooks installed;
    return installed;
}
} // namespace

// Replaces the whole set, so routines left empty in the new one are gone.
void ReminderStatus::install(Hooks h) { hooks() = std::move(h); }

void ReminderStatus::clear() { hooks() = Hooks(); }

bool ReminderStatus::canCountPending() { return bool(hooks().pendingCount); }

bool ReminderStatus::canSendTest() { return bool(hooks().sendTest); }

bool ReminderStatus::canTellPermission() { return bool(hooks().permission); }

void ReminderStatus::pendingCount(std::function<void(std::optional<int>)> done)
{
    if (hooks().pendingCount)
        hooks().pendingCount(std::move(done));
    else if (done)
        done(std::nullopt);
}

void ReminderStatus::permission(std::function<void(std::optional<bool>)> done)
{
    // The hook answers a plain bool; the wrapper turns it into an optional, whose empty state
    // means unknown.
    if (hooks().permission)
        hooks().permission([done = std::move(done)](bool granted) {
            if (done)
                done(granted);
        });
    else if (done)
        done(std::nullopt);
}

void ReminderStatus::sendTest(std::function<void(bool)> done)
{
    if (hooks().sendTest)
        hooks().sendTest(std::move(done));
    else if (done)
        done(false);
}

void ReminderStatus::rescheduleAll(std::function<void()> done)
{
    if (hooks().rescheduleAll) {
        hooks().rescheduleAll(std::move(done));
        return;
    }
    // Only raises a request, so `done` here does not mean that rescheduling has finished.
    RescheduleRequest::raise();
    if (done)
        done();
}
