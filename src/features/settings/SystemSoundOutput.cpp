#include "features/settings/SystemSoundOutput.h"

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

// A sound file the effect has loaded from the application's resources. Loading runs
// in the background; a cue that comes first is played once the file is ready.
class EffectPlayer : public SoundPlayer {
public:
    explicit EffectPlayer(const QString& asset)
    {
        effect_.setSource(QUrl(QStringLiteral("qrc:/") + asset));
    }
    std::optional<QString> setVolume(double volume) override
    {
        effect_.setVolume(float(volume));
        return std::nullopt;
    }
    std::optional<QString> seekToStart() override
    {
        // An effect always plays from its start; stopping it lets a cue that follows
        // quickly start over instead of being swallowed by the one still sounding.
        effect_.stop();
        return std::nullopt;
    }
    std::optional<QString> play() override
    {
        if (effect_.status() == QSoundEffect::Error)
            return QStringLiteral("file not loaded: ") + effect_.source().toString();
        effect_.play();
        return std::nullopt;
    }

private:
    QSoundEffect effect_;
};

} // namespace

void SystemSoundOutput::systemClick() { QApplication::beep(); }

void SystemSoundOutput::systemAlert() { QApplication::beep(); }

std::unique_ptr<SoundPlayer> SystemSoundOutput::load(const QString& asset)
{
    // Without an audio output there is nothing to prepare; the cues keep to the bell.
    if (!playsFiles())
        return nullptr;
    return std::make_unique<EffectPlayer>(asset);
}

bool SystemSoundOutput::playsFiles() const { return !QMediaDevices::audioOutputs().isEmpty(); }
