#include "logic/settings/SoundCues.h"

#include "logic/persistence/SoundSettingsService.h"

namespace {

class SilentOutput : public SoundOutput {
public:
    void haptic(Haptic) override {}
    void systemClick() override {}
    void systemAlert() override {}
};

struct Player {
    SoundSettings settings;
    std::unique_ptr<SoundOutput> output = std::make_unique<SilentOutput>();
};

Player& player()
{
    static Player instance;
    return instance;
}

} // namespace

void SoundCues::prepare() { player().settings = SoundSettingsService::load(); }

const SoundSettings& SoundCues::settings() { return player().settings; }

WriteResult SoundCues::update(const SoundSettings& settings)
{
    player().settings = settings;
    return SoundSettingsService::save(settings);
}

void SoundCues::play(SoundCue cue)
{
    Player& p = player();
    if (p.settings.vibration) {
        switch (cue) {
        case SoundCue::tickSoft: p.output->haptic(SoundOutput::Haptic::selectionClick); break;
        case SoundCue::tickStrong: p.output->haptic(SoundOutput::Haptic::mediumImpact); break;
        default: p.output->haptic(SoundOutput::Haptic::heavyImpact); break;
        }
    }
    if (!p.settings.enabled)
        return;
    if (cue == SoundCue::tickSoft)
        p.output->systemClick();
    else
        p.output->systemAlert();
}

void SoundCues::preview(const QString& asset)
{
    Q_UNUSED(asset);
    player().output->systemAlert();
}

QString SoundCues::startAsset(const QString& key) { return QStringLiteral("assets/sounds/start_") + key + QStringLiteral(".wav"); }

QString SoundCues::doneAsset(const QString& key) { return QStringLiteral("assets/sounds/done_") + key + QStringLiteral(".wav"); }

void SoundCues::setOutput(std::unique_ptr<SoundOutput> output)
{
    player().output = output ? std::move(output) : std::make_unique<SilentOutput>();
}

void SoundCues::reset()
{
    player().settings = SoundSettings();
    player().output = std::make_unique<SilentOutput>();
}
