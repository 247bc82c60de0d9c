#pragma once

#include "widgets/AlertDialog.h"

#include <QFrame>
#include <QPointer>

class LineupBarCourt;
class OpenMatch;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ScoutingNotices;
struct Match;

// The lineup bar of a live-scouted match, for the set being scouted.
//
// Without a lineup it is an invitation to enter the six, which opens the lineup
// editor. With one it shows the six by zone, who serves now (or that the team
// receives), the substitution button with the set's count, the manual rotation
// correction back and forward (each confirmed), the switch between the six and the
// full roster for the host's player strip, and, when the set has a libero, whether
// the libero stands on court in the present rotation, with the change of libero.
//
// The bar changes the set's lineup in the open match in place and has its owner
// store and announce every change; it refreshes on the owner's announcements. It
// hides itself for a match scouted afterwards.
class LineupBar : public QFrame {
    Q_OBJECT
public:
    explicit LineupBar(OpenMatch& owner, QWidget* parent = nullptr);

    void setCurrentSet(int setNumber);
    int currentSet() const { return currentSet_; }
    // The host's notices (one at a time on its screen); until set, the bar keeps its own.
    void setNotices(ScoutingNotices* notices);
    ScoutingNotices& notices() const { return *notices_; }

    // Whether the host's player strip shows the whole roster instead of the six on
    // court; off again whenever the editor stores a lineup.
    bool showFullRoster() const { return showFullRoster_; }
    void setShowFullRoster(bool on);

    void refresh();
    // On a short window the libero line moves up onto the first row and the card
    // tightens, so the host's rating buttons keep their room under it.
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }

    // The operations behind the controls.
    void rotate(int delta); // asks, then moves the manual correction by delta
    void openSubstitution();
    void openLineupEditor();
    void changeLibero();

    // The rotation question on screen, if any.
    AlertDialog* openDialog() const { return dialog_; }

Q_SIGNALS:
    void fullRosterChanged(bool showFullRoster);
    // A save finished: true when it reached the database.
    void saveFinished(bool saved);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void placeCourt();
    void saveAndReport();

    OpenMatch& owner_;
    Match& match_;
    int currentSet_ = 1;
    bool showFullRoster_ = false;
    ScoutingNotices* notices_ = nullptr;
    QPointer<AlertDialog> dialog_;
    bool flowOpen_ = false; // a sheet or the editor is waiting for an answer

    QFrame* invite_ = nullptr;
    QLabel* inviteText_ = nullptr;
    QWidget* card_ = nullptr;
    QHBoxLayout* cardRow_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QHBoxLayout* firstRow_ = nullptr;
    bool compact_ = false;
    QLabel* sixLabel_ = nullptr;
    QPushButton* rosterToggle_ = nullptr;
    QToolButton* editButton_ = nullptr;
    QLabel* serveIcon_ = nullptr;
    QLabel* serveText_ = nullptr;
    QPushButton* subButton_ = nullptr;
    QToolButton* rotateBack_ = nullptr;
    QToolButton* rotateForward_ = nullptr;
    LineupBarCourt* court_ = nullptr;
    QPushButton* liberoLine_ = nullptr;
    QLabel* liberoIcon_ = nullptr;
    QLabel* liberoText_ = nullptr;
    QLabel* liberoChange_ = nullptr;
};
