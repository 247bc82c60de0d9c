#pragma once

#include "features/settings/SettingsPage.h"
#include "logic/persistence/SoundSettings.h"
#include "logic/settings/SoundCues.h"

#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QSlider;
class QToolButton;
class SettingsSwitch;

// The cues of the guided training session: sounds and vibration on or off, the
// volume, the sound that starts each exercise and the one that ends the workout.
// Every change is applied and stored at once; a volume drag only at its end.
class SoundSettingsScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit SoundSettingsScreen(QWidget* parent = nullptr);

    const SoundSettings& shown() const { return settings_; }
    SettingsSwitch* soundsSwitch() const { return enabled_; }
    SettingsSwitch* vibrationSwitch() const { return vibration_; }
    QSlider* volumeSlider() const { return volume_; }
    QString volumeText() const;
    // The row of a sound key, and its listen button.
    QAbstractButton* soundRow(const QString& key) const;
    QToolButton* listenButton(const QString& key) const;
    QAbstractButton* testButton(SoundCue cue) const;

    // "80%": the volume times 100, rounded.
    static QString percent(double volume);

protected:
    void buildBody(QVBoxLayout* column, const AppLocalizations& t) override;
    QString title(const AppLocalizations& t) const override;

private:
    struct SoundRow {
        QString key;
        bool start;
        QAbstractButton* row;
        QToolButton* listen;
    };

    void apply(const SoundSettings& next, std::optional<SoundCue> cue);
    void refresh();
    QWidget* soundCard(const QString& label, const QString& hint, const QStringList& keys, bool start,
                       const AppLocalizations& t);

    SoundSettings settings_;
    SettingsSwitch* enabled_ = nullptr;
    SettingsSwitch* vibration_ = nullptr;
    QSlider* volume_ = nullptr;
    QLabel* percent_ = nullptr;
    std::vector<SoundRow> rows_;
    QAbstractButton* tests_[3] = {};
};
