/*
 * Plays the cues of a training session through one shared CuePlayer, which holds the settings in
 * use, the installed output and the players loaded so far. prepare and update put checked settings
 * there and load files; play gives the haptic and then goes through playAsset, which sets the
 * volume, rewinds and starts the stored player, or falls back to a system sound when there is
 * none. Players belong to the output that made them, so setOutput and reset drop them before
 * replacing it.
 */
#include "logic/settings/SoundCues.h"

#include "logic/persistence/SoundSettingsService.h"
#include "platform/ConsoleLog.h"

#include <algorithm>
#include <map>

namespace {

// Stands in whenever no output is installed, so p.output is never null and callers need no check.
// Its inherited load answers nullptr, so no players are stored with it.
class SilentOutput : public SoundOutput {
public:
    void haptic(Haptic) override {}
    void systemClick() override {}
    void systemAlert() override {}
};

class RecordingPlayer : public SoundPlayer {
public:
    RecordingPlayer(RecordingSoundOutput& output, QString asset)
        : output_(output)
        , asset_(std::move(asset))
    {
    }
    std::optional<QString> setVolume(double volume) override
    {
        volume_ = volume;
        return failure(QStringLiteral("volume"));
    }
    std::optional<QString> seekToStart() override { return failure(QStringLiteral("seek")); }
    std::optional<QString> play() override
    {
        if (auto failed = failure(QStringLiteral("play")))
            return failed;
        output_.events.push_back(RecordingSoundOutput::Event::file);
        output_.played.push_back({ asset_, volume_ });
        return std::nullopt;
    }

private:
    std::optional<QString> failure(const QString& step) const
    {
        if (output_.failing == step)
            return step + QStringLiteral(" refused");
        return std::nullopt;
    }

    RecordingSoundOutput& output_;
    QString asset_;
    double volume_ = 1.0;
};

struct CuePlayer {
    SoundSettings settings;
    // Declared before players so that it is destroyed after them: a player such as RecordingPlayer
    // holds a reference to its output.
    std::unique_ptr<SoundOutput> output = std::make_unique<SilentOutput>();
    // Players belong to the output that made them.
    std::map<QString, std::unique_ptr<SoundPlayer>> players;
};

CuePlayer& cuePlayer()
{
    static CuePlayer instance;
    return instance;
}

// The stored player of a sound file, made on first use. Only the application's own
// files are looked up, so a name from settings or a backup never reaches a path.
SoundPlayer* ensure(const QString& asset)
{
    if (!SoundCues::assets().contains(asset))
        return nullptr;
    CuePlayer& p = cuePlayer();
    auto found = p.players.find(asset);
    if (found != p.players.end())
        return found->second.get();
    // A refused load is not stored, so a later call asks the output again; once made, a player is
    // kept until setOutput or reset.
    std::unique_ptr<SoundPlayer> made = p.output->load(asset);
    if (!made)
        return nullptr;
    return p.players.emplace(asset, std::move(made)).first->second.get();
}

void playAsset(const QString& asset, bool click, double relative)
{
    CuePlayer& p = cuePlayer();
    auto found = p.players.find(asset);
    // Without a stored player the cue is answered by a system sound at once, and the file is
    // loaded afterwards. When load gives nullptr, the next cue comes here again.
    if (found == p.players.end()) {
        if (click)
            p.output->systemClick();
        else
            p.output->systemAlert();
        // The file plays from the next cue on.
        ensure(asset);
        return;
    }
    SoundPlayer& player = *found->second;
    // With volume 0.5 a strong tick plays at 0.5 * 0.85 = 0.425; the clamp keeps the product
    // within 0 to 1. Each later step runs only when the one before it reported no error, and the
    // first error is logged.
    std::optional<QString> failed = player.setVolume(std::clamp(p.settings.volume * relative, 0.0, 1.0));
    if (!failed)
        failed = player.seekToStart();
    if (!failed)
        failed = player.play();
    if (failed)
        ConsoleLog::write(QStringLiteral("Suoni: riproduzione fallita (") + *failed + QLatin1Char(')'));
}

SoundSettings checked(SoundSettings settings)
{
    settings.startSound = SoundSettings::validStartSound(settings.startSound);
    settings.doneSound = SoundSettings::validDoneSound(settings.doneSound);
    settings.volume = SoundSettings::clampVolume(settings.volume);
    return settings;
}

} // namespace

std::unique_ptr<SoundPlayer> RecordingSoundOutput::load(const QString& asset)
{
    if (!players)
        return nullptr;
    loaded << asset;
    return std::make_unique<RecordingPlayer>(*this, asset);
}

void SoundCues::prepare()
{
    CuePlayer& p = cuePlayer();
    p.settings = checked(SoundSettingsService::load());
    // The settings must be in place first, since assetFor reads the chosen start and done sounds
    // from them.
    for (SoundCue cue : { SoundCue::tickSoft, SoundCue::tickStrong, SoundCue::start, SoundCue::rest, SoundCue::done })
        ensure(assetFor(cue));
}

const SoundSettings& SoundCues::settings() { return cuePlayer().settings; }

WriteResult SoundCues::update(const SoundSettings& settings)
{
    // The checked copy is both put in use and stored; a failed save is reported to the caller
    // while the new settings stay in use.
    const SoundSettings next = checked(settings);
    cuePlayer().settings = next;
    // A sound just chosen is heard as itself from its first cue on.
    ensure(assetFor(SoundCue::start));
    ensure(assetFor(SoundCue::done));
    return SoundSettingsService::save(next);
}

void SoundCues::play(SoundCue cue)
{
    CuePlayer& p = cuePlayer();
    if (p.settings.vibration) {
        switch (cue) {
        case SoundCue::tickSoft: p.output->haptic(SoundOutput::Haptic::selectionClick); break;
        case SoundCue::tickStrong: p.output->haptic(SoundOutput::Haptic::mediumImpact); break;
        default: p.output->haptic(SoundOutput::Haptic::heavyImpact); break;
        }
    }
    if (!p.settings.enabled)
        return;
    // Only the soft tick falls back to the system click; the other cues fall back to the alert.
    playAsset(assetFor(cue), cue == SoundCue::tickSoft, relativeVolume(cue));
}

void SoundCues::preview(const QString& asset)
{
    if (!assets().contains(asset)) {
        ConsoleLog::write(QStringLiteral("Suoni: file sconosciuto (") + asset + QLatin1Char(')'));
        return;
    }
    // Loaded beforehand so that even the first preview is heard as the file itself; an output
    // without files gives the system alert instead.
    ensure(asset);
    playAsset(asset, false, 1.0);
}

bool SoundCues::playsFiles() { return cuePlayer().output->playsFiles(); }

QString SoundCues::assetFor(SoundCue cue)
{
    const SoundSettings& s = cuePlayer().settings;
    switch (cue) {
    case SoundCue::tickSoft: return QStringLiteral("assets/sounds/tick_soft.wav");
    case SoundCue::tickStrong: return QStringLiteral("assets/sounds/tick_strong.wav");
    case SoundCue::start: return startAsset(SoundSettings::validStartSound(s.startSound));
    case SoundCue::rest: return QStringLiteral("assets/sounds/rest.wav");
    case SoundCue::done: return doneAsset(SoundSettings::validDoneSound(s.doneSound));
    }
    return QString();
}

double SoundCues::relativeVolume(SoundCue cue)
{
    switch (cue) {
    case SoundCue::tickSoft: return 0.4;
    case SoundCue::tickStrong: return 0.85;
    case SoundCue::rest: return 0.85;
    case SoundCue::start:
    case SoundCue::done: return 1.0;
    }
    return 1.0;
}

QString SoundCues::startAsset(const QString& key) { return QStringLiteral("assets/sounds/start_") + key + QStringLiteral(".wav"); }

QString SoundCues::doneAsset(const QString& key) { return QStringLiteral("assets/sounds/done_") + key + QStringLiteral(".wav"); }

const QStringList& SoundCues::assets()
{
    // Built once, on first use. ensure and preview accept only paths in this list, so a key new to
    // startSounds or doneSounds needs a file under the matching name.
    static const QStringList all = [] {
        QStringList list { QStringLiteral("assets/sounds/tick_soft.wav"), QStringLiteral("assets/sounds/tick_strong.wav"),
            QStringLiteral("assets/sounds/rest.wav") };
        for (const QString& key : SoundSettings::startSounds())
            list << startAsset(key);
        for (const QString& key : SoundSettings::doneSounds())
            list << doneAsset(key);
        return list;
    }();
    return all;
}

void SoundCues::setOutput(std::unique_ptr<SoundOutput> output)
{
    CuePlayer& p = cuePlayer();
    p.players.clear();
    p.output = output ? std::move(output) : std::make_unique<SilentOutput>();
}

void SoundCues::reset()
{
    CuePlayer& p = cuePlayer();
    p.settings = SoundSettings();
    p.players.clear();
    p.output = std::make_unique<SilentOutput>();
}
