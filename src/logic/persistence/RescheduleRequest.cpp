#include "logic/persistence/RescheduleRequest.h"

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
    if (hook())
        hook()();
}
