#pragma once

#include "core/MatchEnums.h"
#include "features/scouting/LayoutFence.h"
#include "logic/court/TrajectoryResult.h"
#include "logic/scouting/ScoutingInputRules.h"
#include "logic/scouting/ScoutingKeys.h"
#include "logic/scouting/SetEndRule.h"
#include "logic/tours/ScreenTours.h"
#include "models/Match.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppLocalizations;
class ClockTimer;
class QTimer;
class LineupBar;
class OpenMatch;
class PlayerStrip;
class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class RatingMatrix;
class RatingRow;
class ScoreBar;
class ScoutingHintCard;
class ScoutingNotices;
class SkillChip;
struct OpenSets;
struct ScoutingNotice;

// The live scouting tab of the match page: the scout picks a player, a skill and a
// rating (or one cell of the skill-by-rating matrix) and the touch is recorded,
// saved at once and confirmed with a coloured notice that offers undo.
//
// The screen works on the match page's one open match and never loads or stores a
// match itself: new actions, undo and the two bars' changes go through the owner
// (OpenMatch), which stores them, reports a failed save once and announces the
// change; the screen refreshes on that announcement, once per touch.
//
// A live-scouted match also has the score bar under the top bar and the lineup
// bar above the player strip (ScoreBar, LineupBar).
//
// Input is ignored from a rating tap until its save has finished, and the second
// press of a double click is never a new tap, so a hurried double tap records once.
class ScoutingScreen : public LayoutFence {
    Q_OBJECT
public:
    // Closes a set (writes its derived score, offers the notes) and then calls `done`.
    using SetCloser = std::function<void(int setNumber, std::function<void()> done)>;

    explicit ScoutingScreen(OpenMatch& owner, QWidget* parent = nullptr);
    ~ScoutingScreen() override;

    // The page's edit routine (confirmation, then the match set-up); the edit button
    // is shown only with one, and never while the active team is read-only.
    void setEditHandler(std::function<void()> onEdit);
    // Opens the action list; the button is shown only with one.
    void setActionListOpener(std::function<void()> open);
    // Run when the scout leaves a set forward and before editing; the score bar's
    // closing (score written, notes offered) until another one is installed.
    void setSetCloser(SetCloser closer) { closeSet_ = std::move(closer); }
    // The match page is being left: the current set is closed without offering
    // notes, which could no longer be kept.
    void closeSetOnLeave();

    // Rebuilds from the match; runs on every announcement of the owner.
    void refresh();

    int currentSet() const { return currentSet_; }
    std::optional<qint64> selectedPlayerId() const { return selectedPlayer_; }
    std::optional<Skill> selectedSkill() const { return selectedSkill_; }
    bool matrixInput() const { return matrixInput_; }
    bool trajectoryFirst() const { return trajectoryFirst_; }
    // Trajectory-first: what was drawn after the skill, waiting for the rating.
    const std::optional<TrajectoryResult>& pendingTrajectory() const { return pendingTrajectory_; }
    // True from a rating tap until its save has finished.
    bool recording() const { return recording_; }
    ScoutingNotices& notices() { return *notices_; }

    // The operations behind the controls, for the page and for keyboard shortcuts.
    void selectPlayer(qint64 playerId);
    void selectSkill(std::optional<Skill> skill);
    void chooseSet(int setNumber);
    void setMatrixInput(bool on);
    void setTrajectoryFirst(bool on);
    void recordRating(Evaluation evaluation);            // with the selected skill
    void recordCell(Skill skill, Evaluation evaluation);  // matrix input
    void undoLast();
    void showRatingRules(Skill skill);

    // The digits of a shirt number typed so far: the number ends with the skill (its
    // letter or a tap), with Enter, or with a rating's symbol.
    QString typedShirtDigits() const { return shirtTyping_.digits(); }
    // True after a typed number that names nobody (or two shown players), or after
    // typed digits were taken back, until the next number.
    bool dropsTypedKeys() const { return shirtTyping_.dropsKeys(); }
    // Keys typed while a touch was being recorded, not played yet.
    QString typedAhead() const { return typedAhead_.keys(); }
    // The screen's coach-mark tour, registered as "scouting", "scouting:essential"
    // (the first three steps) and "scouting:detail" (four steps more) while the screen
    // exists. False when the tour was skipped or the screen closed.
    static QCoro::Task<bool> tour(QPointer<ScoutingScreen> screen, bool detailed, bool essential);

Q_SIGNALS:
    // A recorded touch or point brought the set to its end (asked once, see
    // SetEndQuestions); the set-end question answers it.
    void setEndReached(int setNumber);
    // A save finished: saved, refused or failed.
    void saveFinished(bool saved);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const AppLocalizations& texts() const;
    void build();
    QWidget* buildTopBar();
    QWidget* buildBody();
    QWidget* sectionTitle(const QString& text, QLabel** label, QPushButton** undoLink, QToolButton** infoButton);
    void prepareControl(QAbstractButton* control);

    void connectBars();
    void submitAction(Skill skill, Evaluation evaluation);
    void drawTrajectory(Skill skill, std::optional<Evaluation> evaluation,
                        std::function<void(const TrajectoryResult&)> done);
    void finishSubmit(const ActionPtr& action);
    void saveRecordedAction(const ActionPtr& action);
    void finishRecording(const ActionPtr& action, bool saved, bool focusInRatings);
    void showNotice(const ScoutingNotice& notice, bool withUndo);
    void autoDismissNotice();
    void checkSetEnd();

    void refreshTopBar(const OpenSets& open);
    void refreshStrip();
    void refreshBanner();
    void fitBodyUnderTip();
    int tipRoom() const;
    void keepRecordingPathInView();
    void refreshLowerArea();
    void scheduleSetCorrection();
    void applyTabOrder();
    void moveFocusToSafety();
    void focusAfterPlayer();
    void focusAfterSkill();
    void focusAfterRecording(Skill skill);
    // What a tour step shows: the selection it explains, without the trajectory sheet
    // a chosen skill may open.
    void showSelectionForTour(bool player, std::optional<Skill> skill);

    // Typing: a shirt number, a skill's letter, a rating's symbol.
    // The key as the typing hears it: its character, or Enter, Backspace and Esc as
    // ScoutingKeys names them; null for any other key.
    static QChar typedKeyOf(const QKeyEvent& key);
    // What the screen does with a key pressed anywhere in the application while it is
    // shown: true when the key is used up.
    bool takeKey(QObject* receiver, QKeyEvent* key);
    bool isTypingFor(QObject* receiver, QKeyEvent* key) const;
    // The set-end question is on screen, above every other window of the application.
    bool questionTakesTyping() const;
    bool handleTypedKey(QChar key);
    // Ends the number being typed; false when it named nobody (the keys of its
    // touch are then dropped).
    bool finishShirtNumber();
    // A tap on a skill or a rating ends the number typed before it; false when that
    // number named nobody and the tap is dropped with the rest of its touch.
    bool endTypedNumberForTap();
    void selectShirtNumber(int number);
    void selectNobodyForTypedNumber(const QString& notice);
    void selectNobodyForTakenBackNumber();
    // The shirt number of the selected player as the strip shows it.
    std::optional<int> selectedShirtShown() const;
    void chooseSkillByKey(Skill skill);
    bool recordRatingByKey(const QString& typed);
    std::vector<int> shownShirtNumbers() const;
    // Typed keys are kept for later while a touch is being recorded or a set-end
    // question is being settled.
    bool keepsTypedKeys() const;
    // The set-end question (or the closing it was answered with) is being settled, and
    // no touch is being recorded.
    bool asksSetEnd() const;
    void playKeysTypedBefore();
    void replayTypedWhileRecording();

    OpenMatch& owner_;
    Match& match_;
    std::function<void()> onEdit_;
    std::function<void()> openActionList_;
    SetCloser closeSet_;

    int currentSet_ = 1;
    std::optional<qint64> selectedPlayer_;
    std::optional<Skill> selectedSkill_;
    bool matrixInput_ = false;
    bool trajectoryFirst_ = false;
    bool showFullRoster_ = false;
    std::optional<TrajectoryResult> pendingTrajectory_;
    bool drawingFirst_ = false;
    bool recording_ = false;
    bool keyboardDriven_ = false;
    SetEndQuestions setEndQuestions_;

    ScoutingNotices* notices_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* subtitleLabel_ = nullptr;
    QToolButton* actionListButton_ = nullptr;
    QToolButton* trajectoryFirstButton_ = nullptr;
    QToolButton* matrixButton_ = nullptr;
    QToolButton* editButton_ = nullptr;
    QToolButton* setSelector_ = nullptr;
    std::vector<int> setMenuShown_; // the sets in the selector's menu, then the current one
    QScrollArea* scroll_ = nullptr;
    ScoreBar* scoreBar_ = nullptr;
    LineupBar* lineupBar_ = nullptr;
    ScoutingHintCard* hintCard_ = nullptr;
    QWidget* tipRoom_ = nullptr;
    QWidget* noticeBand_ = nullptr;
    QLabel* playersTitle_ = nullptr;
    PlayerStrip* strip_ = nullptr;
    QLabel* selectedBanner_ = nullptr;
    QWidget* skillSection_ = nullptr;
    QLabel* skillsTitle_ = nullptr;
    QWidget* skillsHeading_ = nullptr;
    QLabel* skillsInlineTitle_ = nullptr;
    std::vector<SkillChip*> skillChips_;
    QStackedWidget* lowerArea_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QPushButton* emptyUndoButton_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    QLabel* touchIcon_ = nullptr;
    QWidget* ratingsPage_ = nullptr;
    QLabel* qualityTitle_ = nullptr;
    QPushButton* ratingsUndoLink_ = nullptr;
    QToolButton* ratingsInfoButton_ = nullptr;
    RatingRow* ratingRow_ = nullptr;
    QWidget* matrixPage_ = nullptr;
    QLabel* matrixTitle_ = nullptr;
    QPushButton* matrixUndoLink_ = nullptr;
    RatingMatrix* matrix_ = nullptr;
    bool correctionScheduled_ = false;
    ShirtNumberTyping shirtTyping_;
    TypedAhead typedAhead_;
    // While a kept key is played: when it was typed (Clock microseconds), which times
    // the touch it records.
    std::optional<qint64> replayedKeyTypedAt_;
    // A key taken at its shortcut check, whose press (when the toolkit sends one)
    // must not count again.
    struct TakenKey {
        QObject* receiver = nullptr;
        int key = 0;
        quint64 timestamp = 0;
    };
    TakenKey takenBeforePress_;
    ClockTimer* noticeTimer_ = nullptr;  // closes the notice that offers undo
    QTimer* replayAfterPaint_ = nullptr;  // plays the keys typed while a touch was saved
    QPointer<QWidget> trajectorySheet_;  // the sheet drawing the touch being recorded
    QObject* keyWatcher_ = nullptr;
    ScreenTours::Registration tours_;
};
