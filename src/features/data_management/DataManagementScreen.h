#pragma once

#include "core/AppIcon.h"
#include "features/data_management/CollapsibleSection.h"
#include "features/data_management/HubManagementSection.h"
#include "widgets/PartsInTurns.h"
#include "features/data_management/HubTeamsController.h"
#include "features/data_management/HubTeamsSection.h"
#include "logic/datahub/DataHubLoad.h"
#include "logic/datahub/RosterAddition.h"
#include "logic/tours/ScreenTours.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class AppLocalizations;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class TopBar;

// The data hub ("MY DATA"): one scrolling page summarising what the device holds,
// the active team's roster, every player met in the matches and the backup and
// delete-all tools. Every change made here reloads it, and a load that fails or
// takes longer than the time limit shows the error with "Try again".
class DataManagementScreen : public QWidget {
    Q_OBJECT
public:
    // Loads without holding up the user-interface thread and answers exactly once
    // through `done` or `failed` (a failure's own text), as long as `context` lives.
    using Loader = std::function<void(
        QObject* context, std::function<void(DataHubLoad)> done, std::function<void(QString)> failed)>;

    struct Options {
        Loader loader; // the stores, when empty
        std::chrono::milliseconds timeLimit { 30000 };
        // The season report's page, opened from the banner at the top of the hub;
        // without it the hub has no banner.
        std::function<QWidget*(QWidget* parent)> seasonReport;
        // The page of a shared team ("Share online" opens it for the team just
        // shared); pushed over the hub, which reloads when the page closes.
        std::function<QWidget*(const MyTeam& team, QWidget* parent)> teamDetail;
    };

    explicit DataManagementScreen(QWidget* parent = nullptr);
    DataManagementScreen(Options options, QWidget* parent);

    enum class View { pending, failed, loaded };
    View view() const { return view_; }
    QString errorText() const;
    QPushButton* retryButton() const { return retry_; }

    // Starts a fresh load: the page shows progress until it answers.
    void reload();

    // The season report banner of the last load (null while none is shown: no
    // active team with a name, or no report page).
    QPushButton* reportBanner() const { return reportBanner_; }
    void openSeasonReport();

    // The sections of the last load (null while none is shown).
    CollapsibleSection* summarySection() const { return summary_; }
    CollapsibleSection* profileSection() const { return profile_; }
    CollapsibleSection* playersSection() const { return players_; }
    CollapsibleSection* managementSection() const { return management_; }
    HubManagementSection* management() const { return managementBody_; }
    // The teams section as last built (null while the page is not loaded).
    HubTeamsSection* teamsSection() const { return teamsSection_; }
    HubTeamsController* teamsController() const { return teamsController_; }
    // What the last finished load read (also after a time-out).
    const QList<TeamProfile>& teams() const { return teams_; }

    // "Add to roster" of a player card: the form, then the roster.
    void showAddToRoster(const HubPlayerStats& entry);
    void addToRoster(const RosterAddition::Request& request);

    static QString periodText(const DataHubSummary& summary);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A change of language rebuilds the page's texts in the new one.
    void changeEvent(QEvent* event) override;

private:
    // What a failed load shows, in the language asked for.
    using FailureText = std::function<QString(const AppLocalizations&)>;

    // `keepManagement`: the management section built before is kept (with the work
    // its backup card may have under way) and moved into the new page. `inTurns`:
    // a part per turn of the event loop, the figures shown first; the page is
    // loaded once the last part is in.
    void buildLoaded(const DataHubLoad& load, bool keepManagement = false, bool inTurns = false);
    void showFailure(FailureText text);
    void retranslate();
    void rebuildTeams();
    QPushButton* reportBannerFor(const AppLocalizations& t, QWidget* parent);
    QWidget* summaryBody(const AppLocalizations& t, const DataHubSummary& summary, QWidget* parent);
    // The players' section's body with the first `cards` of the summary's players;
    // addPlayerCards() adds the cards [from, to) of them after those (none it built
    // already).
    QWidget* playersBody(const AppLocalizations& t, const DataHubSummary& summary, QWidget* parent, qsizetype cards);
    void addPlayerCards(const AppLocalizations& t, QWidget* body, qsizetype from, qsizetype to);
    CollapsibleSection* section(AppIconKind icon, const QString& title, const CollapsibleSection::BodyMaker& body,
        bool* flag, QWidget* parent);

    // The coach marks, registered as "data" and (longer) "data:detail" while the
    // page exists. The management section is unfolded for the run when it was shut.
    static QCoro::Task<bool> tour(QPointer<DataManagementScreen> screen, bool detailed);

    Options options_;
    View view_ = View::pending;
    int generation_ = 0;
    PartsInTurns parts_;  // running: the figures are shown, the rest is being built
    qsizetype playerCards_ = 0;  // cards in the players' section built so far
    QStackedWidget* stack_ = nullptr;
    QWidget* pendingView_ = nullptr;
    QWidget* errorView_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* retry_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QTimer* deadline_ = nullptr;
    TopBar* bar_ = nullptr;
    QToolButton* back_ = nullptr;
    FailureText failure_;
    std::optional<DataHubLoad> shown_;  // the load the page shows

    QList<TeamProfile> teams_;
    std::optional<QString> activeTeamId_;
    int sheetCount_ = 0;
    int catalogCount_ = 0;

    bool profileOpen_ = true;
    bool summaryOpen_ = true;
    bool playersOpen_ = false;
    bool managementOpen_ = false;

    QPointer<QPushButton> reportBanner_;
    QPointer<CollapsibleSection> summary_;
    QPointer<CollapsibleSection> profile_;
    QPointer<CollapsibleSection> players_;
    QPointer<CollapsibleSection> management_;
    QPointer<HubManagementSection> managementBody_;
    HubTeamsController* teamsController_ = nullptr;
    QPointer<QWidget> teamsHost_;
    QPointer<HubTeamsSection> teamsSection_;
    ScreenTours::Registration tours_;
};
