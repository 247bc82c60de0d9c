/*
 * Polls a condition through Qt Test's event-running wait.
 */
#include "support/Waits.h"

#include <QTest>

namespace uitest {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    // qWaitFor takes int milliseconds, hence the narrowing.
    return QTest::qWaitFor(done, int(timeout.count()));
}

} // namespace uitest
