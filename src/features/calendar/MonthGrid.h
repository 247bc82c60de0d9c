#pragma once

#include <QDate>
#include <QList>
#include <QRect>
#include <QSet>
#include <QWidget>

class QLabel;
class QToolButton;

// The shown month as a grid of days, Monday first, under a header with the month's
// name between two arrows. A dot marks each day with events; the selected day has a
// white fill and today an amber ring. The arrows only ask for another month; a tap
// on a day asks to select it.
class MonthGrid : public QWidget {
    Q_OBJECT
public:
    explicit MonthGrid(QWidget* parent = nullptr);

    // `eventDays` are the day numbers of the shown month that have events.
    void showMonth(int year, int month, const QDate& selected, const QDate& today, const QSet<int>& eventDays);

    int year() const { return year_; }
    int month() const { return month_; }
    int leadingBlankCells() const;
    int dayCellCount() const;
    int rowCount() const;
    // Where the day's cell is, in this widget's coordinates.
    QRect cellRect(int day) const;
    bool hasDot(int day) const { return eventDays_.contains(day); }
    bool isSelectedCell(int day) const;
    QString titleText() const;
    QStringList weekdayTexts() const;
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }

Q_SIGNALS:
    void previousMonth();
    void nextMonth();
    void dayTapped(const QDate& day);

private:
    friend class MonthCells;
    int year_ = 2000;
    int month_ = 1;
    QDate selected_;
    QDate today_;
    QSet<int> eventDays_;
    QLabel* title_ = nullptr;
    QList<QLabel*> weekdays_;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QWidget* cells_ = nullptr;
};
