#pragma once

#include "logic/players/PlayerStatsData.h"

#include <QFrame>
#include <QWidget>
#include <vector>

class AppLocalizations;
class QLabel;
class QToolButton;
class QVBoxLayout;

// One match of a player's match-by-match list: the closed line (opponent, date and
// side, actions, points, errors, efficiency) and, opened, one line per skill with
// the rating chips of that match. A press anywhere on the closed line opens or
// closes it.
class PlayerMatchRow : public QFrame {
    Q_OBJECT
public:
    PlayerMatchRow(const PlayerMatchStat& match, const QString& languageCode, const AppLocalizations& texts,
        QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!expanded_); }
    // The texts of the closed line's five columns, left to right (the first one
    // holds the opponent only).
    QStringList columnTexts() const;
    QString dateText() const;
    QString sideText() const;
    QColor efficiencyColor() const;
    // The skill lines of the opened row (hidden while closed).
    QList<QWidget*> skillLines() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PlayerMatchStat match_;
    bool expanded_ = false;
    bool detailsMade_ = false;
    QList<QLabel*> columns_;
    QLabel* date_ = nullptr;
    QLabel* side_ = nullptr;
    QLabel* arrow_ = nullptr;
    QWidget* details_ = nullptr;
    QColor efficiencyColor_;
};

// The match-by-match section: a heading row and one row per counted match, the
// newest first. A long history shows its newest rows with the page and adds the
// others a few at a time between the turns of the event loop, so a page of
// thousands of matches answers the user at once.
class PlayerMatchHistory : public QWidget {
    Q_OBJECT
public:
    PlayerMatchHistory(const PlayerStatsData& data, const QString& languageCode, const AppLocalizations& texts,
        QWidget* parent = nullptr);

    // The rows added so far, newest first.
    QList<PlayerMatchRow*> rows() const { return rows_; }
    bool complete() const { return next_ >= stats_.size(); }

Q_SIGNALS:
    void completed();

private:
    void addRows(bool first);

    std::vector<PlayerMatchStat> stats_; // newest first
    size_t next_ = 0;
    QString language_;
    QFrame* card_ = nullptr;
    QVBoxLayout* inside_ = nullptr;
    QWidget* block_ = nullptr;          // the block rows are added to
    QVBoxLayout* blockRows_ = nullptr;
    QList<PlayerMatchRow*> rows_;
};

// The training attendance section: five tiles (sessions, attendance rate, absences,
// injuries, sickness) over every recorded session, the newest first.
class PlayerAttendanceSection : public QWidget {
    Q_OBJECT
public:
    PlayerAttendanceSection(const PlayerStatsData& data, const QString& languageCode, const AppLocalizations& texts,
        QWidget* parent = nullptr);

    // The tiles' values, in their order.
    QStringList tileValues() const;
    // One line per session: its date, kind and status label.
    QStringList entryTexts() const;

private:
    QList<QLabel*> tiles_;
    QStringList entries_;
};
