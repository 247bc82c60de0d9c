/*
 * Builds the settings hub from a local table of tiles with their looks, words and actions.
 * buildBody turns the table into connected tiles at every rebuild. An action either shows a picker
 * or dialog over the page or goes through open, which pushes a new page onto the navigator.
 */
#include "features/settings/SettingsScreen.h"

#include "features/settings/AppInfoDialog.h"
#include "features/settings/LanguagePicker.h"
#include "features/settings/NotificationSettingsScreen.h"
#include "features/settings/SettingsTile.h"
#include "features/settings/SoundSettingsScreen.h"
#include "l10n/AppLocalizations.h"
#include "logic/settings/AppVersion.h"
#include "widgets/PageNavigator.h"
#include "widgets/ScreenErrorBox.h"

#include <QVBoxLayout>

// rebuild reaches buildBody through a virtual call, so it has to be made here and not in the
// SettingsPage constructor, where this class's override is not yet in place. routines_ and the
// tile name are set before it because buildBody reads them.
SettingsScreen::SettingsScreen(Routines routines, QWidget* parent, const QString& tutorialTileName)
    : SettingsPage(parent), routines_(std::move(routines)), tutorialTileName_(tutorialTileName)
{
    setObjectName(QStringLiteral("settingsScreen"));
    rebuild();
}

QString SettingsScreen::title(const AppLocalizations& t) const { return t.settingsTitle(); }

SettingsTile* SettingsScreen::tile(Tile which) const { return tiles_[which]; }

void SettingsScreen::buildBody(QVBoxLayout* column, const AppLocalizations& t)
{
    struct Spec {
        QRgb accent;
        AppIconKind icon;
        QString subtitle;
        QString title;
        const char* name;
        std::function<void()> action;
    };
    QWidget* self = this;
    // The order follows the Tile enum, since the index is also the place in tiles_: sounds is 0,
    // about is 5. The subtitles are worked out again at each build, which is how the language tile
    // gets its new label.
    const Spec specs[kTileCount] = {
        {0xFF00897B, AppIconKind::volumeUp, t.settingsSoundsSubtitle(), t.settingsSoundsTitle(), "tile-sounds",
         [this] { open([](QWidget* parent) -> QWidget* { return new SoundSettingsScreen(parent); }); }},
        {0xFFF9A825, AppIconKind::notificationsActive, t.settingsNotifSubtitle(), t.settingsNotifTitle(), "tile-notifications",
         [this] { open([](QWidget* parent) -> QWidget* { return new NotificationSettingsScreen(parent); }); }},
        {0xFF00838F, AppIconKind::globe, LanguagePicker::currentLabel(this), t.appLanguageTitle(), "tile-language",
         [self] { LanguagePicker::show(self); }},
        {0xFF6A1B9A, AppIconKind::graduationCap, t.settingsTutorialSubtitle(), t.settingsTutorialTitle(),
         "settings-tutorial", routines_.tutorial ? std::function<void()>([this] { open(routines_.tutorial); }) : nullptr},
        {0xFF78909C, AppIconKind::bin, t.settingsTrashSubtitle(), t.settingsTrashTitle(), "tile-trash",
         routines_.trash ? std::function<void()>([this] { open(routines_.trash); }) : nullptr},
        {0xFF1565C0, AppIconKind::info, t.settingsInfoSubtitle(AppVersion::current()), t.settingsInfoTitle(),
         "tile-about", [self] { AppInfoDialog::show(self); }},
    };
    for (int i = 0; i < kTileCount; ++i) {
        const Spec& spec = specs[i];
        auto* tile = new SettingsTile(QColor::fromRgba(spec.accent), spec.icon, spec.subtitle, spec.title);
        tile->setObjectName(i == tutorial && !tutorialTileName_.isEmpty() ? tutorialTileName_
                                                                          : QString::fromLatin1(spec.name));
        // A missing routine leaves the action empty and the tile disabled. The connection keeps
        // its own copy of the action, so the table may go out of scope.
        if (spec.action)
            connect(tile, &SettingsTile::clicked, this, spec.action);
        else
            tile->setEnabled(false);
        if (i > 0)
            column->addSpacing(12);
        column->addWidget(tile);
        tiles_[i] = tile;
    }
}

// The navigator is passed as parent, so a new page already has one in its constructor and its
// texts follow the language of that window.
void SettingsScreen::open(std::function<QWidget*(QWidget* parent)> build)
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator || !build)
        return;
    navigator->push(ScreenErrorBox::guard([&build, navigator] { return build(navigator); }, navigator));
}
