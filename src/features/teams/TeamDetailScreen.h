#pragma once

#include "features/teams/TeamViewer.h"
#include "logic/cloud/SharedTeamService.h"
#include "models/StaffMember.h"
#include "models/TeamProfile.h"
#include "models/TeamPlayer.h"
#include "widgets/BackHandler.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class TopBar;

// What the page hands the team chat when it opens it.
struct TeamChatRequest {
    QString teamId;
    QString teamName;
    std::optional<QString> localTeamId; // the owner's local team behind the online one
    bool canManage = false;             // the owner, outside the administrator view
    std::optional<QString> myUserId;    // none in the administrator view
    bool adminView = false;
};

// The page of one shared team as the signed-in user sees it: the join code, the
// republishing of the team's data, the roster and followers with every member
// action for the people who run the team, the athlete's own roster link, leaving
// and (for the owner) deleting the team. What it shows depends only on the
// membership it was opened with; every change goes to the backend and reloads.
class TeamDetailScreen : public QWidget, public BackHandler {
    Q_OBJECT
public:
    // Pages of other areas the team page leads to.
    struct Routines {
        std::function<void(QWidget* from, const TeamChatRequest& request)> openChat;
    };
    // What pages built without routines of their own use (the application's wiring).
    static void setStandardRoutines(Routines routines);
    static const Routines& standardRoutines();

    TeamDetailScreen(const MyTeam& team, QWidget* parent);
    TeamDetailScreen(const MyTeam& team, Routines routines, QWidget* parent);
    ~TeamDetailScreen() override;

    bool handleBack() override;

    const MyTeam& team() const { return team_; }
    const TeamViewer& viewer() const { return viewer_; }
    const QString& joinCode() const { return joinCode_; }
    // While the members or the join code are being read.
    bool isLoading() const { return loading_ || codePending_; }
    bool isUpdating() const { return updating_; }
    const std::optional<QString>& error() const { return error_; }
    const QList<TeamMember>& members() const { return members_; }
    const std::optional<QString>& myPlayerId() const { return myPlayerId_; }
    const std::optional<QString>& mySuggestedPlayerId() const { return mySuggestedPlayerId_; }
    // True once the user left or deleted the team (the page then closes itself).
    const std::optional<bool>& result() const { return result_; }

    // Reads the members and the local roster again (the "try again" action).
    void reload();
    void openChat();
    // The display text of a roster id ("staff:" + id for staff), none when unknown.
    std::optional<QString> nameOf(const std::optional<QString>& rosterId) const;

Q_SIGNALS:
    // After each load of the members ended, and after the athlete's own link was read.
    void loaded();
    void linkLoaded();
    // The user left or deleted the team; the page closes right after.
    void finished(bool result);

private:
    void build();
    void rebuildBody();
    void loadMyLink();
    void loadJoinCode();
    std::optional<TeamProfile> localTeam() const;
    QList<TeamPlayer> rosterPlayers() const;
    QList<StaffMember> rosterStaff() const;
    std::optional<QString> myUid() const;

    // Header cards and the athlete's cards.
    QWidget* adminBanner(QWidget* parent);
    QWidget* codeCard(QWidget* parent);
    QWidget* updateSharedButton(QWidget* parent);
    QWidget* groupPermsTile(QWidget* parent);
    QWidget* athleteStatusCard(QWidget* parent);
    QWidget* whoAmICard(QWidget* parent);
    QWidget* leaveButton(QWidget* parent);

    // Actions of the page.
    void copyCode();
    void shareInvite();
    void regenerate();
    void updateSharedData();
    void suggestMyPlayer();
    void leave();
    void deleteTeam();

    // The member half: sections, tiles and the member actions.
    void addMemberSections(QVBoxLayout* column, QWidget* parent);
    QWidget* memberTile(const TeamMember& member, QWidget* parent);
    QString memberRoleLine(const TeamMember& member) const;
    std::optional<QString> memberExtraLine(const TeamMember& member) const;
    void removeMember(const TeamMember& member);
    void toggleBlock(const TeamMember& member);
    void demote(const TeamMember& member);
    void linkMember(const TeamMember& member);
    void addToTeam(const TeamMember& member);
    void editPermissions(const TeamMember& member);
    void editGroupPermissions();
    void saveMemberPermissions(const TeamMember& member, bool roleChange, bool coach, const TeamPermissions& start,
        const TeamPermissions& edited);

    // Shared steps of the actions.
    void notice(const QString& text, bool error = false);
    void confirm(const QString& title, const QString& body, const QString& confirmLabel, std::function<void()> yes,
        bool danger = false);
    void pickPlayer(const QString& title, const QList<TeamPlayer>& players, const QList<StaffMember>& staff,
        const std::optional<QString>& currentId, const std::optional<QString>& highlightId,
        std::function<void(std::optional<QString>)> chosen);
    // Ends a member call: the notice and a reload on success, the failure otherwise.
    std::function<void(TeamStatus)> memberCallEnd(const QString& successText);
    // Whether the backend can be reached at all; says so when it cannot.
    bool backendReachable();
    void close(bool result);

    MyTeam team_;
    TeamViewer viewer_;
    Routines routines_;
    QString joinCode_;
    bool codePending_ = false;
    QList<TeamMember> members_;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<QString> myPlayerId_;
    std::optional<QString> mySuggestedPlayerId_;
    QList<TeamPlayer> players_;
    QList<StaffMember> staff_;
    teamperms::GroupOverrides groupOverrides_;
    bool updating_ = false;
    std::optional<bool> result_;

    TopBar* bar_ = nullptr;
    QStackedLayout* body_ = nullptr;
    QWidget* spinnerPage_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};
