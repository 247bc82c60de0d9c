/*
 * Counts the live sessions in one shared object and emits changed() only when the count leaves or
 * returns to zero: 0 to 1 emits, 1 to 2 does not.
 */
#include "logic/persistence/DemoMode.h"

DemoMode* DemoMode::instance()
{
    static DemoMode mode;
    return &mode;
}

bool DemoMode::active()
{
    return instance()->depth_ > 0;
}

void DemoMode::setDepth(int depth)
{
    const bool wasActive = depth_ > 0;
    depth_ = depth;
    if (wasActive != (depth_ > 0))
        Q_EMIT changed();
}

DemoMode::Session::Session()
{
    instance()->setDepth(instance()->depth_ + 1);
}

DemoMode::Session::~Session()
{
    instance()->setDepth(instance()->depth_ - 1);
}

void DemoMode::resetForTests()
{
    instance()->setDepth(0);
}
