/*
 * Spreads the sound settings over separate preference keys and gathers them again. Each field
 * falls back on its own, so one missing key leaves the others as stored.
 */
#include "logic/persistence/SoundSettingsService.h"

#include "platform/PreferenceStore.h"

namespace {
const QString kEnabled = QStringLiteral("sound_enabled_v1");
const QString kVolume = QStringLiteral("sound_volume_v1");
const QString kVibration = QStringLiteral("sound_vibration_v1");
const QString kStart = QStringLiteral("sound_start_v1");
const QString kDone = QStringLiteral("sound_done_v1");
} // namespace

SoundSettings SoundSettingsService::load()
{
    const PreferenceStore& prefs = Preferences::store();
    SoundSettings s;
    s.enabled = prefs.getBool(kEnabled).value_or(true);
    s.volume = SoundSettings::clampVolume(prefs.getDouble(kVolume).value_or(0.8));
    s.vibration = prefs.getBool(kVibration).value_or(true);
    s.startSound = SoundSettings::validStartSound(prefs.getString(kStart));
    s.doneSound = SoundSettings::validDoneSound(prefs.getString(kDone));
    return s;
}

WriteResult SoundSettingsService::save(const SoundSettings& s)
{
    PreferenceStore& prefs = Preferences::store();
    bool ok = prefs.setBool(kEnabled, s.enabled);
    // The setter stands left of && so that it runs even after an earlier failure; with ok first,
    // short-circuiting would skip the remaining keys. A single failed key makes the whole result a
    // failure, though the others may have been stored.
    ok = prefs.setDouble(kVolume, SoundSettings::clampVolume(s.volume)) && ok;
    ok = prefs.setBool(kVibration, s.vibration) && ok;
    ok = prefs.setString(kStart, s.startSound) && ok;
    ok = prefs.setString(kDone, s.doneSound) && ok;
    return writeResultOf(ok);
}
