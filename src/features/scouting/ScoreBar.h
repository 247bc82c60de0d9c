#pragma once

#include "logic/scouting/SetEndRule.h"
#include "widgets/AlertDialog.h"

#include <QFrame>
#include <QPointer>
#include <chrono>
#include <functional>

class QLabel;
class QLayout;
class OpenMatch;
class QPushButton;
class ScoutingNotices;
struct Match;

// The score bar of a live-scouted match: the score of the set being scouted,
// derived from its touches and point events, with a "+" on each side that records
// a rally point without an action (a long press, a right click or the context-menu
// key removes the side's newest such point after a confirmation).
//
// Without a known side the user's team is on the left (US / THEM); with one, Home
// is always on the left and Away on the right.
//
// The bar also owns the end of a set: after every recorded touch or point the host
// calls checkSetEnd(), and once a set reaches its target with a lead of two the
// scout is asked (once, until the set's score falls back below its end by any
// change of the match, or a point of the set is removed) whether to close it.
// Closing writes the derived score into the stored set in the stored Home/Away
// order and offers the set's notes.
//
// The bar changes the open match in place and has its owner store and announce
// every change; it refreshes on the owner's announcements. It hides itself for a
// match scouted afterwards.
class ScoreBar : public QFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLongPress { 500 };

    explicit ScoreBar(OpenMatch& owner, QWidget* parent = nullptr);

    // The set the bar shows and records into.
    void setCurrentSet(int setNumber);
    int currentSet() const { return currentSet_; }
    // The host's notices (one at a time on its screen); until set, the bar keeps its own.
    void setNotices(ScoutingNotices* notices);
    ScoutingNotices& notices() const { return *notices_; }
    // What the undo button of a "point added" notice runs: the host's undo of the
    // newest event of the set. Without one the notice offers no undo.
    void setUndoHandler(std::function<void()> undo) { undo_ = std::move(undo); }
    // The host's memory of the set-end question, shared with its recorded touches;
    // until set, the bar keeps its own. The memory must outlive the bar.
    void setSetEndQuestions(SetEndQuestions* questions);
    SetEndQuestions& setEndQuestions() const { return *questions_; }

    // Reads the match again.
    void refresh();
    // On a short window the bar gives its room to the tap sequence: smaller figures,
    // tighter edges.
    void setCompact(bool compact);

    // The operations behind the controls.
    void addPoint(bool forUs);
    void confirmRemovePoint(bool forUs);
    void removePoint(bool forUs);
    // After a recorded touch or point: asks whether the set is over when it has just
    // reached its end.
    void checkSetEnd();
    // The question for a set whose end was reached (the memory already holds it):
    // on yes the set is closed and the scout moves on, unless the match is over.
    void askSetEnd(int setNumber);
    // Closes a set: writes its derived score, offers the notes sheet, then runs
    // `done` (also when there was nothing to close). The scouting screen's SetCloser.
    void closeSet(int setNumber, std::function<void()> done = {});
    // Closes a set when the scout leaves the match page: the score is written, no
    // notes are offered, since the page is going away.
    void closeSetOnLeave(int setNumber);

    QPushButton* plusButton(bool left) const { return left ? leftPlus_ : rightPlus_; }
    QLabel* captionLabel(bool left) const { return left ? leftCaption_ : rightCaption_; }
    QLabel* valueLabel(bool left) const { return left ? leftValue_ : rightValue_; }
    // The question on screen (set end or removing a point), if any.
    AlertDialog* openDialog() const { return dialog_; }
    // The set-end question is on screen, or the closing it was answered with has
    // not ended yet (the notes sheet, the move to the next set).
    bool settlingSetEnd() const { return settling_ > 0; }

Q_SIGNALS:
    // The set-end question was answered no or dismissed, or the closing of the set
    // it led to has ended: the scout is in the set touches now belong to.
    void setEndSettled();
    // A set was closed through the set-end question and the scout moves on to this set.
    void currentSetRequested(int setNumber);
    // A save finished: true when it reached the database.
    void saveFinished(bool saved);

private:
    QWidget* buildHalf(bool left);
    bool leftIsUs() const;
    bool saveAndReport();
    void settleSetEnd();

    OpenMatch& owner_;
    Match& match_;
    int currentSet_ = 1;
    ScoutingNotices* notices_ = nullptr;
    std::function<void()> undo_;
    SetEndQuestions ownQuestions_;
    SetEndQuestions* questions_ = &ownQuestions_;
    QPointer<AlertDialog> dialog_;
    int settling_ = 0;  // set-end questions asked and not yet settled

    QLabel* leftCaption_ = nullptr;
    QLabel* leftValue_ = nullptr;
    QPushButton* leftPlus_ = nullptr;
    QLabel* rightCaption_ = nullptr;
    QLabel* rightValue_ = nullptr;
    QPushButton* rightPlus_ = nullptr;
    QLayout* outer_ = nullptr;
    bool compact_ = false;
};
