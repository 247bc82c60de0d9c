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
    // The height of the row at `width`.
    int heightAt(int width) const;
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

class PlayerMatchList;

// The match-by-match section: a heading row and one row per counted match, the
// newest first. The list is as tall as all its rows from the start, but only the
// rows in and near the page's view are made: a history of thousands of matches is
// whole and scrollable to its end as soon as the page shows it, and a row costs
// its widgets only while it can be seen.
class PlayerMatchHistory : public QWidget {
    Q_OBJECT
public:
    PlayerMatchHistory(const PlayerStatsData& data, const QString& languageCode, const AppLocalizations& texts,
        QWidget* parent = nullptr);

    // The matches in the list.
    int rowCount() const;
    // The row of the match at `index` (0 is the newest) while it is made, else null.
    PlayerMatchRow* rowAt(int index) const;
    // Scrolls the page to the row at `index` and gives it.
    PlayerMatchRow* showRow(int index);
    // The rows made now, in the list's order.
    QList<PlayerMatchRow*> madeRows() const;

private:
    PlayerMatchList* list_ = nullptr;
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
