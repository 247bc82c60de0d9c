#pragma once

#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <optional>

struct SoundSettingsChanges {
    std::optional<bool> enabled;
    std::optional<double> volume;
    std::optional<bool> vibration;
    std::optional<QString> startSound;
    std::optional<QString> doneSound;
};

// The sound cues of guided training sessions.
struct SoundSettings {
    bool enabled = true;
    double volume = 0.8; // 0..1
    bool vibration = true;
    QString startSound = QStringLiteral("bell");
    QString doneSound = QStringLiteral("fanfare");

    // The known keys in the order the settings screen offers them.
    static const QStringList& startSounds(); // beep, whistle, bell
    static const QStringList& doneSounds(); // arpeggio, confetti, fanfare
    static QString validStartSound(const std::optional<QString>& key); // unknown -> "bell"
    static QString validDoneSound(const std::optional<QString>& key); // unknown -> "fanfare"
    static double clampVolume(double volume); // to 0..1; NaN -> the default

    // The backup's block. Wrong types for "enabled", "volume" or "vibration" throw
    // JsonFormatError; unknown sound keys fall back to the defaults.
    static SoundSettings fromJson(const Json& obj);
    Json toJson() const;
    SoundSettings copyWith(const SoundSettingsChanges& changes) const;

    bool operator==(const SoundSettings&) const = default;
};
