/*
 * Holds one process-wide callback, which notify runs directly in its caller; setting another
 * replaces it.
 */
#include "logic/persistence/ChangeSignal.h"

namespace {
std::function<void()>& hook()
{
    static std::function<void()> installed;
    return installed;
}
} // namespace

void ChangeSignal::setHook(std::function<void()> h)
{
    hook() = std::move(h);
}

void ChangeSignal::notify()
{
    if (hook())
        hook()();
}
