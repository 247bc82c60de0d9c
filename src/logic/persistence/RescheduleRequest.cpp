#include "logic/persistence/RescheduleRequest.h"

#include "logic/persistence/TourPause.h"

namespace {
std::function<void()>& hook()
{
    static std::function<void()> installed;
    return installed;
}
} // namespace

void RescheduleRequest::setHook(std::function<void()> h)
{
    hook() = std::move(h);
}

void RescheduleRequest::raise()
{
    // During a guided tour the stores serve demo events: rescheduling then would
    // replace the real reminders with demo ones. It runs once the tour is over.
    TourPause::runOrDefer(QStringLiteral("reminder-reschedule"), [] {
        if (hook())
            hook()();
    });
}
