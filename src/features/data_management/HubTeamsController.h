#pragma once

#include "features/data_management/HubTextDialog.h"
#include "logic/cloud/AdminService.h"
#include "logic/cloud/SharedTeamService.h"
#include "models/GuestTeam.h"
#include "models/TeamProfile.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppLocalizations;
class QWidget;

// What the data hub's teams section shows: the local teams of the last load and
// what the hub knows about teams of other accounts (guest copies held here, the
// online teams followed, the roster invitations).
struct HubTeamsState {
    QList<TeamProfile> teams; // stored order, guest copies included
    std::optional<QString> activeTeamId;
    bool isAdmin = false;
    QSet<QString> guestIds;
    QSet<QString> followedIds;
    QSet<QString> modifiedGuestIds;
    QList<GuestSquadraOption> foreignOptions; // teams of other users an administrator may load
    QList<MyTeam> followedTeams;
    QList<MyTeam> invites;
    // Every online team the account is in (owned, coached, followed) and, for an
    // administrator, the other users' teams: the pages the tiles open.
    QList<MyTeam> onlineTeams;
    std::optional<QString> foreignError;
};

// How one team tile reads, derived from the state when the tile is built.
struct HubTeamFacts {
    bool active = false;
    bool guest = false;
    bool followed = false;
    bool modified = false;

    static HubTeamFacts of(const TeamProfile& team, const HubTeamsState& state);
    // Blue for a followed copy, purple for any other guest.
    QColor accent() const;
};

// The teams of the data hub: the state its teams section reads and every action
// the section offers (own teams: create, rename, delete, share online, set active;
// teams of other accounts: follow by code, invitations, loading, stopping
// following, removing a guest copy). Each action that waits for a dialog or the
// backend goes on only while the hub is still shown, and ends by reloading what it
// changed.
class HubTeamsController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Reloads the whole hub (its own load and the guest copies held here).
        std::function<void()> reloadHub;
        // The page of a shared team, pushed over the hub; the hub reloads when it closes.
        std::function<QWidget*(const MyTeam& team, QWidget* parent)> teamDetail;
    };

    HubTeamsController(QWidget* screen, Hooks hooks);

    const HubTeamsState& state() const { return state_; }
    // The teams of a finished load.
    void setLocalTeams(const QList<TeamProfile>& teams, const std::optional<QString>& activeTeamId);

    // Reads which teams are guest copies (and which of those are followed or changed).
    void refreshGuestLocalState();
    // The guest copies, the administrator answer, the followed teams and the invitations.
    void loadForeign();
    // Whether a reading of the teams of other accounts is under way.
    bool foreignPending() const { return foreignPending_; }

    // --- a tile ---
    static QString tileTitle(const AppLocalizations& t, const TeamProfile& team);
    static QStringList subtitleParts(const AppLocalizations& t, const TeamProfile& team, const HubTeamFacts& facts);
    // The menu of a tile as it is when opened: guest copies "push_changes",
    // "discard_changes" (administrator, changed copy), "remove_guest"; own teams
    // "rename", "share_online", "delete"; "team_page" first for a team that is online.
    QStringList menuKeys(const TeamProfile& team) const;
    // The online team a local tile stands for, as the account sees it: the owner's
    // for an own team, the membership for a followed copy, the administrator's view
    // for an administered copy. Nothing for a team that is not online.
    std::optional<MyTeam> onlineTeamOf(const TeamProfile& team) const;
    // Opens the shared team's page over the hub (the team is not published again).
    void openDetail(const MyTeam& team);
    void chooseMenu(const TeamProfile& team, const QString& key);
    // The followed teams that are not held here, in the list's order.
    QList<MyTeam> followedNotLoaded() const;
    // The teams the user coaches without owning them whose page no tile here opens
    // (no copy of them is on this device), in the list's order.
    QList<MyTeam> coachedNotHeld() const;
    // The teams of other users an administrator may load that are not held here.
    QList<GuestSquadraOption> foreignNotLoaded() const;

    // --- own teams ---
    void createTeam();
    void renameTeam(const TeamProfile& team);
    void deleteTeam(const TeamProfile& team);
    void shareTeamOnline(const TeamProfile& team);
    void setActiveTeam(const TeamProfile& team);

    // --- teams of other accounts ---
    void followByCode();
    void acceptInvite(const MyTeam& team);
    void declineInvite(const MyTeam& team);
    void loadFollowed(const MyTeam& team);
    void stopFollowingNotLoaded(const MyTeam& team);
    void removeGuest(const TeamProfile& team);
    // An administrator's copies of other users' teams.
    void loadGuest(const GuestSquadraOption& option);
    void pushGuestChanges(const TeamProfile& team);
    void discardGuestChanges(const TeamProfile& team);

    // Asks for the confirmation word of the language in use; `done` hears whether it
    // was typed (case and blanks around it do not count). A wrong word says so.
    void confirmByTyping(const QString& body, std::function<void(bool)> done);
    static bool keywordMatches(const QString& typed, const QString& keyword);

    // The lines of what deleting a team also deletes, in the order shown.
    static QStringList lossLines(const AppLocalizations& t, const TeamProfile& team, int matches, int events,
        int sheets);

Q_SIGNALS:
    // The state changed: the section is built again.
    void changed();

private:
    // Accepting and declining a roster invitation answer alike but for their notice.
    void answerInvite(const MyTeam& team, bool accept);
    bool alive() const { return !screen_.isNull(); }
    const AppLocalizations& texts() const;
    void reloadAll();
    void notice(const QColor& color, const QString& text, int milliseconds = 4000) const;
    void stopFollowingCopy(const TeamProfile& team, const GuestTeam& guest);
    void deleteCopy(const TeamProfile& team, const QString& doneText);
    void forgetFollowed(const QString& onlineId);
    // A stop-following the server did not confirm, as the user reads it.
    void tellLeaveFailure(const TeamException& error);
    void askStopFollowing(const QString& name, std::function<void()> confirmed);
    // Opens the text dialog over the hub; `then` gets the trimmed text once it is confirmed, unless
    // it is empty or the hub has gone.
    void askText(const HubTextDialog::Look& look, std::function<void(const QString&)> then);
    // Runs one of the administrator's steps behind the busy overlay. A refusal shows the service's
    // message, or `otherwise` when it has none; success runs `then` while the page is still there.
    void runAdminStep(const std::function<void(AdminCallback<CloudDone>)>& step,
                      QString (AppLocalizations::*otherwise)() const, std::function<void()> then);

    QPointer<QWidget> screen_;
    Hooks hooks_;
    HubTeamsState state_;
    int foreignGeneration_ = 0;
    bool foreignPending_ = false;
    int guestGeneration_ = 0;
};
