#pragma once

#include "logic/persistence/WriteResult.h"
#include "logic/tours/ScreenTours.h"
#include "models/TeamProfile.h"
#include "widgets/FloatingAddButton.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ClockTimer;
class QFrame;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TopBar;

// The pages and sheets the roster leads to that live in other areas. The
// application hands them over; an entry whose routine is missing is not offered.
struct RosterRoutines {
    std::function<void(QWidget* screen, const TeamProfile& team)> ranking;
    std::function<void(QWidget* screen, const TeamPlayer& player, bool captain)> playerDetail;
    std::function<void(QWidget* screen, const TeamPlayer& first, const TeamPlayer& second)> compare;
    // The certificate dialogs of a player; `update` stores the changed player and
    // tells whether it was still in the team and stored.
    std::function<void(QWidget* screen, const TeamPlayer& player, std::function<bool(const TeamPlayer&)> update)>
        certificate;
    // The staff form (none: a new member); `answer` receives the saved member.
    std::function<void(QWidget* screen, const std::optional<StaffMember>& member,
        std::function<void(const StaffMember&)> answer)>
        staffForm;
    std::function<void(QWidget* screen, const TeamProfile& team)> exportData;
    // Moving the team out or a team file in; `store` shows a new team on the
    // roster and stores it, as every roster change.
    std::function<void(QWidget* screen, const TeamProfile& team, std::function<WriteResult(const TeamProfile&)> store)>
        moveOrShare;
};

// The roster of the active team: its name, its players by shirt number with their
// body figures and certificates, a warning about certificates to check, the players
// by role and the staff. Every change is shown at once and stored whole; there is
// no save button. While the team is a followed copy every editing control is gone.
class RosterScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNameSaveDelayMs = 700;
    static constexpr int kMaxContentWidth = 960;

    explicit RosterScreen(RosterRoutines routines = {}, QWidget* parent = nullptr);
    ~RosterScreen() override;

    const TeamProfile& team() const { return team_; }
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* searchField() const { return searchField_; }
    QToolButton* clearSearchButton() const { return clearSearch_; }
    FloatingAddButton* addPlayerButton() const { return addButton_; }
    QPushButton* addStaffButton() const { return addStaff_; }
    QToolButton* menuButton() const { return menuButton_; }
    QToolButton* rankingButton() const { return rankingButton_; }
    QWidget* content() const { return content_; }
    // The players whose cards are shown, in their order.
    QList<TeamPlayer> shownPlayers() const;
    std::optional<TeamPlayer> comparePick() const { return comparePick_; }

    // The entries of a player card's menu ("view", "compare", "cert", "edit",
    // "delete"), as the menu offers them now; `run` does what choosing one does.
    QStringList cardMenuValues(const TeamPlayer& player) const;
    void runCardAction(const QString& value, const TeamPlayer& player);
    // The entries of a staff row's menu ("edit", "delete"): none while read-only.
    QStringList staffMenuValues() const;
    void runStaffAction(const QString& value, const StaffMember& member);
    // The top bar menu's entries ("export", "backup").
    QStringList screenMenuValues() const;
    void runScreenAction(const QString& value);
    // Opens a staff member's call or mail link.
    void callStaff(const StaffMember& member);
    void mailStaff(const StaffMember& member);

    // The roster's floating notice over the window of `context`: red for a failure.
    static void showSnack(const QWidget* context, const QString& text, bool error = false);

    void openPlayerForm(const std::optional<TeamPlayer>& player);
    void openStaffForm(const std::optional<StaffMember>& member);
    // Stores a pending team-name change now instead of after the delay.
    void flushTeamName();

private:
    void load();
    void rebuild();
    // Editing is offered unless the team is a followed copy; while another device holds
    // the account the controls stay in sight, disabled or answering with the take-over.
    static bool offersEditing();
    WriteResult persist(const TeamProfile& team);
    void scheduleNameSave();
    void saveTeamName(const QString& text);
    void deletePlayer(const TeamPlayer& player);
    void deleteStaff(const StaffMember& member);
    void startOrFinishCompare(const TeamPlayer& player);
    void snack(const QString& text, bool error = false);
    void showScreenMenu();

    QWidget* buildPlayerCard(const TeamPlayer& player, bool first);
    QWidget* buildBanner();
    QWidget* buildRoleCard();
    QWidget* buildStaffSection();
    QWidget* buildStaffRow(const StaffMember& member);
    QWidget* buildEmptyState(bool searching);

    QCoro::Task<bool> tour(bool detailed, bool essential);

private:

    RosterRoutines routines_;
    TeamProfile team_;
    bool loading_ = true;
    QString query_;
    std::optional<TeamPlayer> comparePick_;

    TopBar* bar_ = nullptr;
    QToolButton* rankingButton_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QFrame* nameCard_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QFrame* searchBar_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QToolButton* clearSearch_ = nullptr;
    QWidget* dynamic_ = nullptr;
    QVBoxLayout* dynamicColumn_ = nullptr;
    FloatingAddButton* addButton_ = nullptr;
    QPushButton* addStaff_ = nullptr;
    QPointer<QWidget> firstCardMenu_;
    QPointer<QWidget> staffSection_;
    ClockTimer* nameTimer_ = nullptr;
    ScreenTours::Registration tours_;
};
