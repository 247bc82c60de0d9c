#pragma once

#include "core/AppIcon.h"
#include "features/setup/SetupNotice.h"
#include "logic/setup/MatchSetupForm.h"
#include "widgets/UnsavedWork.h"
#include "logic/tours/ScreenTours.h"
#include "models/Match.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OpenMatch;
class AppLocalizations;
class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SetupDatePicker;
class SetupDateRow;
class SetupSummaryTable;
class SetupSwitchTile;

// The places the screen tour points at.
enum class SetupTourTarget { swap, tracking, scores, start, roster, notes };

// One step of the screen tour; a step without a target explains the screen as a whole.
struct SetupTourStep {
    QPointer<QWidget> target;
    QString title;
    QString body;
    int radius = 12;
};

// The form on which a new match is created or a stored one edited: the Home and
// Away names with the swap button, the date, the match roster, the three recording
// switches, the set rows with notes and their summary, and the start button that
// saves the match.
//
// The host connects `saved` (the stored match: the main flow makes it the active
// match, or returns to the archive after an edit) and `backRequested` (the close
// button), and replaces the screen after either. Texts follow the language of the
// nearest parent that has one (AppLocale::textsOf); the screen retranslates itself
// when it is placed under a new parent.
class MatchSetupScreen : public QWidget, public UnsavedWork {
    Q_OBJECT
public:
    // A new match when `match` is empty, else an edit of it (a planned match from the
    // calendar included).
    explicit MatchSetupScreen(std::optional<Match> match = std::nullopt, QWidget* parent = nullptr);
    ~MatchSetupScreen() override;

    // The screen as the main flow's set-up state builds it: `onSaved` gets the stored
    // match, `onBack` the close button; either may be empty (the guided tour's).
    static MatchSetupScreen* create(const std::shared_ptr<Match>& match,
        std::function<void(std::shared_ptr<Match>)> onSaved, std::function<void()> onBack, QWidget* parent);

    // The set-up edits the live match: the edit is stored through the match's owner,
    // which reports a save that did not reach the database here, and the open match
    // becomes the edited one only once stored.
    void setOwner(std::shared_ptr<OpenMatch> owner);
    // Room kept free beside the form for a button floating over the screen's left
    // or right edge.
    Q_INVOKABLE void setFloatingRoom(int left, int right);

    using NoticeSink = std::function<void(const SetupNotice&)>;
    // Where the screen's messages go; without a sink, info and problem cards go through
    // AppFeedback and floating notices to the window's NoticeHost.
    void setNoticeSink(NoticeSink sink) { noticeSink_ = std::move(sink); }

    bool isEditing() const { return form_.isEditing(); }
    const MatchSetupForm& form() const { return form_; }
    bool isWideLayout() const { return wide_; }
    bool rosterButtonsAreIcons() const { return iconButtons_; }

    QWidget* tourTarget(SetupTourTarget target) const;
    // The detailed tour has seven steps, the short one the first, fourth and fifth.
    std::vector<SetupTourStep> tourSteps(bool detailed) const;
    // The screen's coach-mark tour over those steps, registered as "setup" and
    // "setup:detail" while the screen exists; false when skipped or the screen closed.
    static QCoro::Task<bool> tour(QPointer<MatchSetupScreen> screen, bool detailed);

    // What was entered since the screen opened (names, date, roster, a player being
    // typed, switches, sets) and is not saved: closing the window asks about it.
    bool holdsUnsavedWork() const override;
    void askBeforeLeaving(std::function<void()> left) override;

    // The operations behind the controls.
    void startMatch();
    void swapTeams();
    void addPlayer();
    void confirmRemovePlayer(qint64 playerId);
    void loadPreviousRoster();
    void loadFromTeamProfile();
    void pickDate();
    void addSetRow();

Q_SIGNALS:
    void saved(std::shared_ptr<Match> match);
    void backRequested();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Heading {
        QWidget* widget = nullptr;
        QLabel* text = nullptr;
    };
    struct RowFields {
        QWidget* block = nullptr;
        QLabel* badge = nullptr;
        QWidget* scoreLine = nullptr;
        QLineEdit* home = nullptr;
        QLineEdit* away = nullptr;
        QLineEdit* note = nullptr;
    };

    const AppLocalizations& texts() const;
    void buildTopBar(QVBoxLayout* root);
    QWidget* buildNamesCard();
    QWidget* buildRosterHeader();
    QWidget* buildRosterCard();
    QWidget* buildTracking();
    QWidget* buildSetsSection();
    Heading makeHeading(AppIconKind icon, QWidget* parent);
    void addRowBlock(size_t index);

    void retranslate();
    void refresh();
    void refreshRosterList();
    void refreshSummary();
    void refreshDateChip();
    void refreshRosterButtons();
    void updateResponsiveLayout();
    void scrollRosterTo(int index);
    void moveFocusOn();

    void notify(SetupNotice notice);
    void info(const QString& text);
    void problem(const QString& text);
    void floating(
        const QString& text, QRgb background, std::chrono::milliseconds duration = {}, bool clearVisible = false);

    MatchSetupForm form_;
    MatchSetupForm opened_; // the form as the screen opened it
    ScreenTours::Registration tours_;
    std::optional<QString> activeTeamName_;
    bool saving_ = false;
    bool started_ = false; // saved and handed over: a further tap does nothing
    std::shared_ptr<OpenMatch> owner_;
    bool wide_ = false;
    bool iconButtons_ = false;
    bool layoutDecided_ = false;
    NoticeSink noticeSink_;

    QToolButton* closeButton_ = nullptr;
    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;

    Heading teamsHeading_;
    QLabel* homeLabel_ = nullptr;
    QLabel* awayLabel_ = nullptr;
    QLineEdit* homeField_ = nullptr;
    QLineEdit* awayField_ = nullptr;
    QToolButton* swapButton_ = nullptr;
    QBoxLayout* namesLayout_ = nullptr;
    SetupDateRow* dateRow_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLabel* dateToday_ = nullptr;
    QLabel* dateChip_ = nullptr;

    QWidget* rosterHeader_ = nullptr;
    QLabel* rosterTitle_ = nullptr;
    QPushButton* lastMatchButton_ = nullptr;
    QPushButton* myTeamButton_ = nullptr;
    QLabel* numberLabel_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* numberField_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QToolButton* addPlayerButton_ = nullptr;
    QStackedWidget* rosterBox_ = nullptr;
    QLabel* rosterEmpty_ = nullptr;
    QScrollArea* rosterScroll_ = nullptr;
    QWidget* rosterList_ = nullptr;
    QVBoxLayout* rosterLines_ = nullptr;

    Heading trackingHeading_;
    QWidget* trackingGroup_ = nullptr;
    SetupSwitchTile* liveTile_ = nullptr;
    SetupSwitchTile* trajectoryTile_ = nullptr;
    SetupSwitchTile* friendlyTile_ = nullptr;

    QWidget* setsSection_ = nullptr;
    Heading setsHeading_;
    QBoxLayout* setsLayout_ = nullptr;
    QFrame* setRowsCard_ = nullptr;
    QVBoxLayout* setRowsLayout_ = nullptr;
    std::vector<RowFields> rowFields_;
    QPushButton* addSetButton_ = nullptr;
    SetupSummaryTable* summary_ = nullptr;

    QPushButton* startButton_ = nullptr;
    QPointer<SetupDatePicker> datePicker_;
};
