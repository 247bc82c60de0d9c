#pragma once

#include "logic/settings/SoundCues.h"

// The desktop's cue output: the application's sound files through Qt Multimedia
// while an audio output is there, the system's bell otherwise. A desktop has no
// haptic feedback, so vibration gives nothing.
class SystemSoundOutput : public SoundOutput {
public:
    void haptic(Haptic) override {}
    void systemClick() override;
    void systemAlert() override;
    std::unique_ptr<SoundPlayer> load(const QString& asset) override;
    bool playsFiles() const override;
};
