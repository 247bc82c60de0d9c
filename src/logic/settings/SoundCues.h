#pragma once

#include "logic/persistence/SoundSettings.h"
#include "logic/persistence/WriteResult.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The cues of a guided training session.
enum class SoundCue { tickSoft, tickStrong, start, rest, done };

// One of the application's sound files, loaded and ready to play again and again.
// Each step answers the error it met, or nothing when it went well.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual std::optional<QString> setVolume(double volume) = 0;
    virtual std::optional<QString> seekToStart() = 0;
    virtual std::optional<QString> play() = 0;
};

// Where cues end up: haptic feedback, the system's own sounds and the players of the
// application's sound files.
class SoundOutput {
public:
    enum class Haptic { selectionClick, mediumImpact, heavyImpact };
    virtual ~SoundOutput() = default;
    virtual void haptic(Haptic kind) = 0;
    virtual void systemClick() = 0;
    virtual void systemAlert() = 0;
    // A player for a sound file ("assets/sounds/..."); nullptr when this output plays
    // no files (no audio device), so the cues keep to the system sounds.
    virtual std::unique_ptr<SoundPlayer> load(const QString& asset)
    {
        (void)asset;
        return nullptr;
    }
    // Whether the volume and the chosen sounds can be heard here.
    virtual bool playsFiles() const { return false; }
};

// Remembers what it was asked to do (tests). With `players` on it also hands out
// players that remember each file played and at what volume; `failing` names a step
// ("volume", "seek" or "play") that they report as failed.
class RecordingSoundOutput : public SoundOutput {
public:
    enum class Event { selectionClick, mediumImpact, heavyImpact, click, alert, file };
    struct Played {
        QString asset;
        double volume = 0;
        bool operator==(const Played&) const = default;
    };

    void haptic(Haptic kind) override { events.push_back(Event(int(kind))); }
    void systemClick() override { events.push_back(Event::click); }
    void systemAlert() override { events.push_back(Event::alert); }
    std::unique_ptr<SoundPlayer> load(const QString& asset) override;
    bool playsFiles() const override { return players; }

    bool players = false;
    QString failing;
    std::vector<Event> events;
    std::vector<Played> played;
    QStringList loaded;
};

// The cue player: holds the sound settings in use and plays cues with them. The
// players of the sound files are made the first time a file is asked for and kept.
class SoundCues {
public:
    // Loads the stored settings into the player and gets the files of its cues ready.
    static void prepare();
    static const SoundSettings& settings();
    // Makes `settings` the ones in use at once, then stores them. A sound name the
    // application does not have becomes the default one.
    static WriteResult update(const SoundSettings& settings);
    // Haptic feedback first when vibration is on; then, only when sounds are on, the
    // cue's sound at the set volume times the cue's own share of it.
    static void play(SoundCue cue);
    // Plays one of the application's sound files at the set volume, whatever the
    // switches say. Any other path plays nothing.
    static void preview(const QString& asset);
    // Whether the volume and the chosen sounds are heard on this device.
    static bool playsFiles();

    static QString assetFor(SoundCue cue);
    static QString startAsset(const QString& key);  // "assets/sounds/start_" + key + ".wav"
    static QString doneAsset(const QString& key);   // "assets/sounds/done_" + key + ".wav"
    // The nine sound files the application carries.
    static const QStringList& assets();
    // The cue's share of the set volume.
    static double relativeVolume(SoundCue cue);

    // nullptr installs an output that does nothing. Back to the defaults and no
    // settings loaded with `reset`.
    static void setOutput(std::unique_ptr<SoundOutput> output);
    static void reset();
};
