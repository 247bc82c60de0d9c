/*
 * Installs a counting hook and checks that notify() calls it once each time, and does nothing
 * without one.
 */
#include "logic/persistence/ChangeSignal.h"

#include "support/TestEnvironment.h"

namespace {

class ChangeSignalTest : public VkTest {
protected:
    void TearDown() override
    {
        // The lambda refers to a local of the test body, already gone here.
        ChangeSignal::setHook(nullptr);
        VkTest::TearDown();
    }
};

TEST_F(ChangeSignalTest, NotifyCallsTheInstalledHookOnly)
{
    ChangeSignal::setHook(nullptr);
    ChangeSignal::notify(); // nothing installed yet: nothing happens
    int calls = 0;
    ChangeSignal::setHook([&calls] { ++calls; });
    ChangeSignal::notify();
    ChangeSignal::notify();
    EXPECT_EQ(calls, 2);
}

} // namespace
