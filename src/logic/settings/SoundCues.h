#pragma once

#include "logic/persistence/SoundSettings.h"
#include "logic/persistence/WriteResult.h"

#include <QString>
#include <memory>
#include <vector>

// The cues of a guided training session.
enum class SoundCue { tickSoft, tickStrong, start, rest, done };

// Where cues end up: haptic feedback and the system's own sounds. No sound file is
// played: the desktop has no prepared player for them, so every cue falls back to
// the system click (the soft tick) or the system alert sound, whose loudness the
// volume setting cannot change.
class SoundOutput {
public:
    enum class Haptic { selectionClick, mediumImpact, heavyImpact };
    virtual ~SoundOutput() = default;
    virtual void haptic(Haptic kind) = 0;
    virtual void systemClick() = 0;
    virtual void systemAlert() = 0;
};

// Remembers what it was asked to do (tests).
class RecordingSoundOutput : public SoundOutput {
public:
    enum class Event { selectionClick, mediumImpact, heavyImpact, click, alert };
    void haptic(Haptic kind) override { events.push_back(Event(int(kind))); }
    void systemClick() override { events.push_back(Event::click); }
    void systemAlert() override { events.push_back(Event::alert); }
    std::vector<Event> events;
};

// The cue player: holds the sound settings in use and plays cues with them.
class SoundCues {
public:
    // Loads the stored settings into the player.
    static void prepare();
    static const SoundSettings& settings();
    // Makes `settings` the ones in use at once, then stores them.
    static WriteResult update(const SoundSettings& settings);
    // Haptic feedback first when vibration is on; then, only when sounds are on, the
    // cue's sound.
    static void play(SoundCue cue);
    // Plays a sound file whatever the switches say (its fallback, the system alert).
    static void preview(const QString& asset);

    static QString startAsset(const QString& key);  // "assets/sounds/start_" + key + ".wav"
    static QString doneAsset(const QString& key);   // "assets/sounds/done_" + key + ".wav"

    // nullptr installs an output that does nothing. Back to the defaults and no
    // settings loaded with `reset`.
    static void setOutput(std::unique_ptr<SoundOutput> output);
    static void reset();
};
