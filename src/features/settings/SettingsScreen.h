#pragma once

#include "features/settings/SettingsPage.h"

#include <functional>

class SettingsTile;

// The page every setting and help page is reached from: six tiles in a fixed order
// (sounds, notifications, language, tutorial, trash, about).
class SettingsScreen : public SettingsPage {
    Q_OBJECT
public:
    // The pages of other areas the hub opens (each builds its page under `parent`).
    // A tile whose page is missing is shown but cannot be opened.
    struct Routines {
        std::function<QWidget*(QWidget* parent)> tutorial;
        std::function<QWidget*(QWidget* parent)> trash;
    };

    enum Tile { sounds, notifications, language, tutorial, trash, about };
    static constexpr int kTileCount = 6;

    // The tutorial tile (and no other) is named `tutorialTileName`, or "settings-tutorial",
    // so a tour step can point at it.
    explicit SettingsScreen(Routines routines, QWidget* parent = nullptr, const QString& tutorialTileName = {});

    SettingsTile* tile(Tile which) const;

protected:
    void buildBody(QVBoxLayout* column, const AppLocalizations& t) override;
    QString title(const AppLocalizations& t) const override;

private:
    void open(std::function<QWidget*(QWidget* parent)> build);

    Routines routines_;
    QString tutorialTileName_;
    SettingsTile* tiles_[kTileCount] = {};
};
