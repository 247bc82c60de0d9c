#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QDialog>
#include <QObject>
#include <QPointer>

class AppLocalizations;
class QCalendarWidget;
class QLabel;
class QLineEdit;
class QWidget;

// Picks the match's day and then its time, in two dialogs opened one after the
// other without blocking. Dismissing the day dialog changes nothing; dismissing
// the time dialog keeps the previous hour and minute. Days from 1 January 2000 on
// can be picked, future ones included, so a planned match can be moved or given
// its start time.
class SetupDatePicker : public QObject {
    Q_OBJECT
public:
    static QDate firstDay() { return QDate(2000, 1, 1); }
    static QDate lastDay() { return QDate(2100, 12, 31); }

    // Opens the day dialog over `parent`; the picker deletes itself when done.
    static SetupDatePicker* open(QWidget* parent, const DateTime& current, const AppLocalizations& texts);

    QDialog* dayDialog() const { return dayDialog_; }
    QCalendarWidget* calendar() const { return calendar_; }
    QDialog* timeDialog() const { return timeDialog_; }
    QLineEdit* timeEdit() const { return timeEdit_; }
    QLabel* timeMessage() const { return timeMessage_; }

Q_SIGNALS:
    // The picked day at the picked (or previous) hour and minute, seconds 0, local time.
    void picked(const DateTime& date);

private:
    SetupDatePicker(QWidget* parent, const DateTime& current, const AppLocalizations& texts);
    void dayChosen();
    void confirmTime();
    void finish(int hour, int minute);

    QPointer<QWidget> parent_;
    DateTime current_;
    QDate day_;
    QString title_;
    QString localeName_;
    QPointer<QDialog> dayDialog_;
    QCalendarWidget* calendar_ = nullptr;
    QPointer<QDialog> timeDialog_;
    QLineEdit* timeEdit_ = nullptr;
    QLabel* timeMessage_ = nullptr;
    QString timeInvalid_;
};
