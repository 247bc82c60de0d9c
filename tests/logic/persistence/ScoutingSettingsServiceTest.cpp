/*
 * Checks that the two scouting switches start as false, are stored under separate keys, and that a
 * setter reports a write that failed.
 */
#include "logic/persistence/ScoutingSettingsService.h"

#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

namespace {

class ScoutingSettingsServiceTest : public VkTest { };

TEST_F(ScoutingSettingsServiceTest, SwitchesDefaultOffAndPersistUnderTheirOwnKeys)
{
    EXPECT_FALSE(ScoutingSettingsService::matrixInput());
    EXPECT_FALSE(ScoutingSettingsService::trajectoryFirst());
    EXPECT_EQ(ScoutingSettingsService::setMatrixInput(true), WriteResult::saved);
    EXPECT_TRUE(ScoutingSettingsService::matrixInput());
    // Turning one switch on must leave the other at its default, which a shared key would break.
    EXPECT_FALSE(ScoutingSettingsService::trajectoryFirst());
    EXPECT_EQ(prefs().getBool("scouting_matrix_input_v1"), true);
    EXPECT_EQ(ScoutingSettingsService::setTrajectoryFirst(true), WriteResult::saved);
    EXPECT_EQ(prefs().getBool("scouting_trajectory_first_v1"), true);
    prefs().setString("scouting_matrix_input_v1", "true"); // a value of another type reads as the default
    EXPECT_FALSE(ScoutingSettingsService::matrixInput());
    // From here the store rejects writes, and the setter has to pass that on as failed.
    prefs().setFailWrites(true);
    EXPECT_EQ(ScoutingSettingsService::setMatrixInput(false), WriteResult::failed);
}

} // namespace
