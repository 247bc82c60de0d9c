#pragma once

#include "logic/lineup/LineupDraft.h"
#include "models/Player.h"
#include "widgets/AnswerOnce.h"
#include "widgets/BackHandler.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class LineupBarFlow;
class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;

// The page on which the scout sets the starting lineup of one set: a player for
// each of the six zones (tap a zone, then a player of the roster), who serves
// first, the libero with the players it replaces, and the setter. It is built from
// the match's own players and changes nothing itself: it answers a new Lineup on
// confirm, or nothing on cancel or a back request.
class LineupEditor : public QWidget, public BackHandler {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;
    using Answer = AnswerOnce<Lineup>::Routine;

    LineupEditor(const std::vector<Player>& players, int setNumber, const Lineup* existing, QWidget* parent = nullptr);
    ~LineupEditor() override;

    // Opens the editor as a page of the window's page navigator (or as a window of
    // its own without one) and hands its answer to `onAnswer` unless `receiver` is
    // gone by then. The page closes itself once answered.
    static LineupEditor* open(QWidget* context, const Lineup* existing, const std::vector<Player>& players,
        int setNumber, QObject* receiver, Answer onAnswer);

    const LineupDraft& draft() const { return draft_; }

    // The operations behind the controls.
    void tapZone(int zone);
    void assign(qint64 playerId);
    void pickLibero(std::optional<int> replaceIndex = std::nullopt);
    void editCovers(int index);
    void removeLibero();
    void save();
    void cancel();
    bool handleBack() override;

    QAbstractButton* zoneCell(int zone) const;
    QPushButton* rosterChip(qint64 playerId) const;
    QPushButton* setterChip(int zone) const;
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QAbstractButton* serveSwitch() const { return serveSwitch_; }
    QWidget* setterSection() const { return setterSection_; }
    QLabel* hintLabel() const { return hint_; }
    QWidget* liberoCell() const { return liberoCell_; }
    QAbstractButton* addLiberoCell() const { return addLibero_; }
    QLabel* liberoTapHint() const { return liberoTapHint_; }
    QLabel* allOnCourtLabel() const { return allOnCourt_; }

Q_SIGNALS:
    // Once: the new lineup, or nothing when the user left without confirming.
    void finished(const std::optional<Lineup>& lineup);

private:
    void build();
    void refresh();
    void finish(const std::optional<Lineup>& lineup);
    const Player* playerById(qint64 id) const;
    QString playerLabel(qint64 id) const; // "7 Rossi", or the word for the libero

    std::vector<Player> players_; // the match's roster, without actions
    int setNumber_;
    LineupDraft draft_;
    AnswerOnce<Lineup> answer_;

    QLabel* title_ = nullptr;
    QToolButton* back_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* netLabel_ = nullptr;
    QLabel* benchLabel_ = nullptr;
    std::vector<QAbstractButton*> zoneCells_;
    QWidget* setterSection_ = nullptr;
    QLabel* setterTitle_ = nullptr;
    QLabel* setterHelp_ = nullptr;
    LineupBarFlow* setterFlow_ = nullptr;
    std::vector<QPushButton*> setterChips_;
    QLabel* serveQuestion_ = nullptr;
    QLabel* serveAnswer_ = nullptr;
    QAbstractButton* serveSwitch_ = nullptr;
    QLabel* liberoTitle_ = nullptr;
    QLabel* liberoHelp_ = nullptr;
    QAbstractButton* addLibero_ = nullptr;
    QLabel* addLiberoText_ = nullptr;
    QWidget* liberoCell_ = nullptr;
    QLabel* liberoCorner_ = nullptr;
    QLabel* liberoName_ = nullptr;
    QLabel* liberoCovers_ = nullptr;
    QToolButton* liberoRemove_ = nullptr;
    QToolButton* liberoSwap_ = nullptr;
    QLabel* liberoTapHint_ = nullptr;
    QLabel* rosterTitle_ = nullptr;
    QWidget* rosterHolder_ = nullptr;
    LineupBarFlow* rosterFlow_ = nullptr;
    std::vector<std::pair<qint64, QPushButton*>> rosterChips_;
    QLabel* allOnCourt_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};
