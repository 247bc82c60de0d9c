/*
 * Checks that two bumps add two to the counter and emit changed twice.
 */
#include "logic/persistence/DataEpoch.h"

#include "support/TestEnvironment.h"

#include <QSignalSpy>

namespace {

class DataEpochTest : public VkTest { };

TEST_F(DataEpochTest, BumpChangesTheCounterAndTellsListeners)
{
    QSignalSpy spy(DataEpoch::instance(), &DataEpoch::changed);
    // Earlier tests may have bumped the counter, so only the difference counts.
    const int before = DataEpoch::changes();
    DataEpoch::bump();
    DataEpoch::bump();
    EXPECT_EQ(DataEpoch::changes(), before + 2);
    EXPECT_EQ(spy.count(), 2);
}

} // namespace
