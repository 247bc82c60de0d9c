/*
 * Keeps sound settings within their legal values as they pass to and from JSON and through partial
 * changes. fromJson sends the volume and both sound keys through the validators, while toJson and
 * copyWith clamp the volume and pass sound keys on as given.
 */
#include "logic/persistence/SoundSettings.h"

#include <algorithm>
#include <cmath>

const QStringList& SoundSettings::startSounds()
{
    static const QStringList keys { QStringLiteral("beep"), QStringLiteral("whistle"), QStringLiteral("bell") };
    return keys;
}

const QStringList& SoundSettings::doneSounds()
{
    static const QStringList keys { QStringLiteral("arpeggio"), QStringLiteral("confetti"), QStringLiteral("fanfare") };
    return keys;
}

QString SoundSettings::validStartSound(const std::optional<QString>& key)
{
    return key && startSounds().contains(*key) ? *key : QStringLiteral("bell");
}

QString SoundSettings::validDoneSound(const std::optional<QString>& key)
{
    return key && doneSounds().contains(*key) ? *key : QStringLiteral("fanfare");
}

double SoundSettings::clampVolume(double volume)
{
    // NaN is caught first because its comparisons are false and std::clamp would hand it back.
    // Otherwise 1.7 becomes 1.0 and -0.2 becomes 0.0.
    if (std::isnan(volume))
        return 0.8;
    return std::clamp(volume, 0.0, 1.0);
}

SoundSettings SoundSettings::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("the sound settings are not an object");
    SoundSettings s;
    s.enabled = json::optBool(obj, "enabled", true);
    s.volume = clampVolume(json::optNumber(obj, "volume").value_or(0.8));
    s.vibration = json::optBool(obj, "vibration", true);
    // A missing key and a value that is not a string both yield nothing, so a number under
    // "startSound" ends as "bell" instead of throwing.
    const auto text = [&obj](const char* key) -> std::optional<QString> {
        const auto it = obj.find(key);
        if (it == obj.end() || !it->is_string())
            return std::nullopt;
        return json::toQString(*it);
    };
    s.startSound = validStartSound(text("startSound"));
    s.doneSound = validDoneSound(text("doneSound"));
    return s;
}

Json SoundSettings::toJson() const
{
    Json o = Json::object();
    o["enabled"] = enabled;
    o["volume"] = clampVolume(volume);
    o["vibration"] = vibration;
    o["startSound"] = json::fromQString(startSound);
    o["doneSound"] = json::fromQString(doneSound);
    return o;
}

SoundSettings SoundSettings::copyWith(const SoundSettingsChanges& c) const
{
    SoundSettings s = *this;
    // Only an empty optional means "leave as is", so a change to false or 0.0 still takes effect.
    if (c.enabled)
        s.enabled = *c.enabled;
    if (c.volume)
        s.volume = clampVolume(*c.volume);
    if (c.vibration)
        s.vibration = *c.vibration;
    if (c.startSound)
        s.startSound = *c.startSound;
    if (c.doneSound)
        s.doneSound = *c.doneSound;
    return s;
}
