#pragma once

#include "core/AppIcon.h"
#include "features/data_management/HubTeamsController.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

class AppLocalizations;
class QMenu;
class QToolButton;

// One team held on this device: a radio mark (filled for the active team), the
// name, a subtitle of facts and a menu button. Clicking an inactive tile makes the
// team active. Guest copies are tinted with their accent.
class HubTeamTile : public QPushButton {
    Q_OBJECT
public:
    HubTeamTile(const AppLocalizations& t, const TeamProfile& team, const HubTeamFacts& facts, QWidget* parent);

    const TeamProfile& team() const { return team_; }
    const HubTeamFacts& facts() const { return facts_; }
    QString title() const;
    QString subtitle() const;
    QToolButton* menuButton() const { return menu_; }

Q_SIGNALS:
    void menuRequested();

private:
    TeamProfile team_;
    HubTeamFacts facts_;
    QString title_;
    QString subtitle_;
    QToolButton* menu_ = nullptr;
};

// The data hub's teams section: the header and hint, a tile per local team, the
// teams coached but not held here (each opens the team's page), the invitations,
// the followed teams not held here, and the row of "New team" and "Follow with
// code". It shows the controller's state as it was when built; the hub
// builds it again whenever that state changes.
class HubTeamsSection : public QWidget {
    Q_OBJECT
public:
    HubTeamsSection(HubTeamsController* controller, QWidget* parent);

    QList<HubTeamTile*> tiles() const { return tiles_; }
    HubTeamTile* tileOf(const QString& teamId) const;
    QWidget* newTeamRow() const { return newTeamRow_; }
    QPushButton* newTeamButton() const { return newTeam_; }
    QPushButton* followButton() const { return follow_; }
    // The menu button of the first tile (the tour's target), null without teams.
    QToolButton* firstMenuButton() const;

    // Opens a tile's menu as a click on its button would; the menu is returned so
    // that it can be read or chosen from.
    QMenu* openMenu(HubTeamTile* tile);

private:
    QWidget* groupHeader(AppIconKind icon, const QString& text, const QColor& color, QWidget* parent);
    QWidget* inviteCard(const AppLocalizations& t, const MyTeam& team, QWidget* parent);
    QWidget* followedTile(const AppLocalizations& t, const MyTeam& team, QWidget* parent);
    QWidget* foreignTile(const AppLocalizations& t, const GuestSquadraOption& option, QWidget* parent);
    QWidget* coachedTile(const AppLocalizations& t, const MyTeam& team, QWidget* parent);

    QPointer<HubTeamsController> controller_;
    QList<HubTeamTile*> tiles_;
    QWidget* newTeamRow_ = nullptr;
    QPushButton* newTeam_ = nullptr;
    QPushButton* follow_ = nullptr;
};
