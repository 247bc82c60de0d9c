#pragma once

#include "logic/persistence/SoundSettings.h"
#include "logic/persistence/WriteResult.h"

// The sound settings in five preference keys; unguarded.
class SoundSettingsService {
public:
    // Each key with its default; the volume clamped to 0..1 and unknown sounds replaced.
    static SoundSettings load();
    static WriteResult save(const SoundSettings& settings);
};
