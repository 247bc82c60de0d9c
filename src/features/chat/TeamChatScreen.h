#pragma once

#include "logic/collab/TeamMessage.h"
#include "logic/collab/TeamProposal.h"
#include "logic/tours/ScreenTours.h"
#include "models/GuestTeam.h"
#include "widgets/BackHandler.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class BusySpinner;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedLayout;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TeamSubscription;
class TopBar;

// Who opens the chat and how: fixed for the life of the page.
struct TeamChatParams {
    QString teamId; // the online team's id
    QString teamName;
    QString localTeamId; // the owner's local team behind it: the only team a review may change
    bool canManage = false; // the team's owner, outside the administrator view
    std::optional<QString> myUserId; // none in the administrator view
    bool adminView = false;
    // The client the chat and its proposals are read and written with; the
    // process's own when not given. An accepted change is published through the
    // shared-team service, that is, by the process's account.
    BackendClient* client = nullptr;
};

// What the page calls of the shared-team side for a follower's out-of-date copy.
struct TeamChatRoutines {
    // Whether the owner published after the copy was taken.
    std::function<void(const GuestTeam& copy, std::function<void(bool stale)>)> isStale;
    // Replaces the copy by the owner's current data; nothing, or the message to show.
    std::function<void(const GuestTeam& copy, std::function<void(std::optional<QString> error)>)> refresh;

    // Both through the shared-team service of the process's account; the page fills
    // in whichever its opener left unset.
    static TeamChatRoutines standard();
};

// A shared team's chat: the newest messages with day chips, proposal cards the
// owner reviews, the composer (or the administrator's read-only strip), and the
// banner that offers a follower the owner's newer data. Realtime changes reload it
// once, 400 ms after the last of a burst.
class TeamChatScreen : public QWidget, public BackHandler {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kReloadDelay { 400 };
    static constexpr int kCounterFrom = 1801;
    // The most the composer's field takes by a paste: ten messages' worth. Typed text is not
    // held back; a longer text is never sent (nor cut) either way.
    static constexpr int kMaxComposerText = 20000;

    TeamChatScreen(TeamChatParams params, TeamChatRoutines routines = {}, QWidget* parent = nullptr);
    ~TeamChatScreen() override;

    bool handleBack() override;

    const TeamChatParams& params() const { return params_; }
    const QList<TeamMessage>& messages() const { return messages_; }
    const QHash<QString, TeamProposal>& proposals() const { return proposals_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    bool isStale() const { return stale_; }
    bool isBusy() const { return busy_; }
    bool isSending() const { return sending_; }
    QPlainTextEdit* composer() const { return input_; }
    QToolButton* sendButton() const { return sendButton_; }
    QWidget* listContent() const { return listContent_; }
    QLabel* counter() const { return counter_; }
    QWidget* staleBanner() const { return staleBanner_; }
    QToolButton* refreshButton() const { return refreshButton_; }

    // Reloads without the spinner (what a pull does).
    void reload() { load(true); }
    void send();
    bool canDelete(const TeamMessage& message) const;

Q_SIGNALS:
    // After each load that reached the list (tests and the chat button wait for it).
    void loaded();

private:
    void buildLayout();
    void load(bool silent);
    void loadProposals();
    void scheduleReload();
    void checkStale();
    void refreshTeam();
    void askDelete(const TeamMessage& message);
    bool isMine(const TeamMessage& message) const;
    void showNotice(const QString& text, bool error);
    void rebuildBody();
    void rebuildList();
    QWidget* dayChip(const TeamMessage& message);
    QWidget* bubble(const TeamMessage& message);
    QWidget* systemLine(const TeamMessage& message);
    QWidget* adminBubble(const TeamMessage& message);
    QWidget* proposalCard(const TeamMessage& message, const TeamProposal& proposal);
    void updateCounter();
    // Clears the composer once a loaded line shows the pending one arrived.
    void settlePending();
    void setBusy(bool busy);

    // The review of a proposal card.
    void accept(const TeamProposal& proposal);
    void applyAndPublish(const TeamProposal& proposal, bool force);
    void publishAndDecide(const TeamProposal& proposal);
    void reject(const TeamProposal& proposal);
    void withdraw(const TeamProposal& proposal);
    void decide(const TeamProposal& proposal, ProposalStatus status, const std::optional<QString>& note,
        std::function<void(bool ok, QString error)> then);
    void confirm(const QString& title, const QString& body, const QString& confirmLabel, std::function<void()> yes,
        std::function<void()> otherwise = {});
    QString fieldLabel(const TeamProposal& proposal, const QString& announced) const;
    // The field together with the player, match or event it belongs to.
    QString changeLabel(const TeamProposal& proposal, const QString& announced) const;
    QCoro::Task<bool> tour();
    BackendClient& client() const;

    TeamChatParams params_;
    TeamChatRoutines routines_;
    QList<TeamMessage> messages_;
    QHash<QString, TeamProposal> proposals_;
    bool loading_ = true;
    std::optional<QString> error_;
    bool sending_ = false;
    // The line last sent from the composer while its arrival is not known, with the id
    // it went out under: sent again, or found among the loaded lines, it is settled.
    struct PendingLine {
        QString body;
        QString clientId;
    };
    std::optional<PendingLine> pending_;
    // Reads of the chat are numbered. One that answers after a newer one was shown is
    // dropped, and a line this page sent whose answer came after a read began is kept
    // although that read may not hold it yet: an answer held up at the server otherwise
    // takes a line the user just saw arrive off the page again.
    int loadSerial_ = 0;
    int shownSerial_ = 0;
    struct SentLine {
        int serial; // the newest read begun when its answer came
        TeamMessage message;
    };
    QList<SentLine> sentLines_;
    bool busy_ = false;
    std::optional<GuestTeam> staleCopy_;
    bool stale_ = false;
    // Only the newest staleness check may answer: an older one compared a copy since refreshed.
    int staleCheck_ = 0;
    bool refreshing_ = false;

    std::unique_ptr<TeamSubscription> chatChannel_;
    std::unique_ptr<TeamSubscription> proposalChannel_;
    QTimer* reloadTimer_ = nullptr;

    TopBar* bar_ = nullptr;
    QWidget* staleBanner_ = nullptr;
    QToolButton* refreshButton_ = nullptr;
    BusySpinner* refreshSpinner_ = nullptr;
    QStackedLayout* body_ = nullptr;
    QWidget* spinnerPage_ = nullptr;
    QWidget* errorPage_ = nullptr;
    QLabel* errorText_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* listContent_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QPlainTextEdit* input_ = nullptr;
    QLabel* counter_ = nullptr;
    QToolButton* sendButton_ = nullptr;
    BusySpinner* sendSpinner_ = nullptr;
    ScreenTours::Registration tours_;
};
