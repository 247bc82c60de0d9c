#pragma once

#include "logic/calendar/CalendarDays.h"

#include <QDate>
#include <QPointer>
#include <QScrollArea>
#include <functional>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

// Events grouped by day in one scrolling list: each day under a label pill, then its
// cards. Only what comes into view is built, a few days at a time, so a long agenda
// opens as fast as a short one. Without a pill text the list shows the cards alone.
class EventGroupList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kBatch = 8; // days (or cards without pills) built at a time at most
    // Cards built in one turn at most (a busy day's are built whole): the window
    // answers between turns however full the days are.
    static constexpr int kCardsPerTurn = 6;
    // Cards deleted in one turn at most, when days or a closed screen go.
    static constexpr int kCardsDeletedPerTurn = 12;
    // Where the batch of days from `from` on ends: at most kBatch days, and no more
    // days once kCardsPerTurn cards are reached (at least one day).
    static qsizetype batchEnd(const CalendarDays::DayIndex& days, qsizetype from);
    static constexpr int kCardGap = 10;

    using CardFactory = std::function<QWidget*(const ScheduleEvent& event, QWidget* parent)>;
    using PillText = std::function<QString(const QDate& day)>;

    EventGroupList(CardFactory cards, QWidget* parent = nullptr);

    void setGroups(const QList<CalendarDays::DayGroup>& groups, PillText pillText, const QDate& today);
    // The days of a list held elsewhere: only the days built are copied out of it. A
    // list out of sight builds nothing until it is shown.
    void setDays(CalendarDays::DayIndex days, PillText pillText, const QDate& today);
    // Hands over the days, for a screen that closes: a list shared with a great
    // calendar is freed where its taker lets go of it, not here.
    CalendarDays::DayIndex takeDays();
    int groupCount() const { return int(days_.size()); }
    int builtCount() const { return built_; }
    // Builds the rest at once (the plan picture and tests look at all of it).
    void buildAll();

    // A day's pill and cards as one block, 8 px under the pill; `spaceAbove` before it.
    static QWidget* buildGroup(const CalendarDays::DayGroup& group, const QString& pillText, bool today,
        int spaceAbove, const CardFactory& cards, QWidget* parent);
    // Polishes `block` (built hidden) and fixes its height to what its days need: a
    // card's height does not depend on its width, and a list laid out again after a
    // block joins it leaves the blocks before it as they are.
    static void seal(QWidget* block);
    static QLabel* dayPill(const QString& text, bool today, QWidget* parent);
    // Takes the widgets of `column` out of it (other items stay): hidden at once, deleted a
    // few a turn later. Hiding leaves them where they are: taking a busy month's
    // hundreds of cards out of the window together holds it a tenth of a second, and a
    // tap on one of them may be what is being handled now.
    static void discardInTurns(QBoxLayout* column);
    // Whether `widget` lies in a part taken out by discardInTurns (below `root`).
    static bool discarded(const QWidget* widget, const QWidget* root);

protected:
    void showEvent(QShowEvent* event) override;

private:
    static void deleteInTurns(QList<QPointer<QWidget>> widgets);
    void buildMore();
    void buildWhileInView();

    CardFactory cards_;
    PillText pillText_;
    QDate today_;
    CalendarDays::DayIndex days_;
    int built_ = 0;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};
