#pragma once

#include "logic/settings/SoundCues.h"

// The desktop's cue output: the system's bell for every sound; a desktop has no
// haptic feedback, so vibration gives nothing.
class SystemSoundOutput : public SoundOutput {
public:
    void haptic(Haptic) override {}
    void systemClick() override;
    void systemAlert() override;
};
