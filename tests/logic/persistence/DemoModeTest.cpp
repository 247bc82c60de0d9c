/*
 * Checks that demo mode is on only while a run or session lasts, that sessions nest, and that a
 * run hands its body's result or exception on to the caller.
 */
#include "logic/persistence/DemoMode.h"

#include "StoreTestFixture.h"

#include <QSignalSpy>

namespace {

class DemoModeTest : public StoreTest { };

TEST_F(DemoModeTest, RunSwitchesOnForItsBodyOnlyAndPassesResultsAndErrors)
{
    QSignalSpy spy(DemoMode::instance(), &DemoMode::changed);
    EXPECT_FALSE(DemoMode::active());
    EXPECT_EQ(DemoMode::run([] { return DemoMode::active() ? 1 : 0; }), 1);
    EXPECT_FALSE(DemoMode::active());
    // One signal for switching on, one for switching off.
    EXPECT_EQ(spy.count(), 2);

    EXPECT_THROW(DemoMode::run([] { throw std::runtime_error("tour failed"); }), std::runtime_error);
    EXPECT_FALSE(DemoMode::active());
}

TEST_F(DemoModeTest, InnerSessionEndingEarlyKeepsDemoModeOn)
{
    DemoMode::Session outer;
    {
        DemoMode::Session inner;
    }
    EXPECT_TRUE(DemoMode::active());
}

} // namespace
