/*
 * Passes two independent on/off switches straight through to the preference store, keeping no copy
 * here. A switch with no stored value reads as off, and each setter turns the store's success flag
 * into a WriteResult.
 */
#include "logic/persistence/ScoutingSettingsService.h"

#include "platform/PreferenceStore.h"

namespace {
const QString kMatrixInput = QStringLiteral("scouting_matrix_input_v1");
const QString kTrajectoryFirst = QStringLiteral("scouting_trajectory_first_v1");
} // namespace

bool ScoutingSettingsService::matrixInput()
{
    return Preferences::store().getBool(kMatrixInput).value_or(false);
}

WriteResult ScoutingSettingsService::setMatrixInput(bool value)
{
    return writeResultOf(Preferences::store().setBool(kMatrixInput, value));
}

bool ScoutingSettingsService::trajectoryFirst()
{
    return Preferences::store().getBool(kTrajectoryFirst).value_or(false);
}

WriteResult ScoutingSettingsService::setTrajectoryFirst(bool value)
{
    return writeResultOf(Preferences::store().setBool(kTrajectoryFirst, value));
}
