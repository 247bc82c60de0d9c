#pragma once

#include "logic/persistence/WriteResult.h"

// The two input switches of the live scouting screen; unguarded, written at once.
class ScoutingSettingsService {
public:
    static bool matrixInput();
    static WriteResult setMatrixInput(bool value);
    static bool trajectoryFirst();
    static WriteResult setTrajectoryFirst(bool value);
};
