#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QWidget>

class QToolButton;

// The week, Monday to Sunday, that holds the selected day, between two arrows. Each
// day shows its weekday initial, its number in a circle (white when selected, an
// amber ring for today) and a dot when it has events. The arrows ask for the week
// before or after; a tap on a day asks to select it.
class WeekStrip : public QWidget {
    Q_OBJECT
public:
    explicit WeekStrip(QWidget* parent = nullptr);

    void showWeek(const QDate& selected, const QDate& today, const QSet<QDate>& eventDays);

    QList<QDate> days() const;
    QDate selected() const { return selected_; }
    bool hasDot(const QDate& day) const { return eventDays_.contains(day); }
    QRect dayRect(int index) const; // in this widget's coordinates, 0 = Monday
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }

Q_SIGNALS:
    void previousWeek();
    void nextWeek();
    void dayTapped(const QDate& day);

private:
    friend class WeekDays;
    QDate monday_;
    QDate selected_;
    QDate today_;
    QSet<QDate> eventDays_;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QWidget* daysView_ = nullptr;
};
