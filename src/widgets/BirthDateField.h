#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QFrame>
#include <optional>

class QLabel;
class QToolButton;

// A tappable box with a cake icon that shows a birth date, or a lighter
// placeholder without one; a small cross clears the date. A tap opens a calendar
// from 1 January 1950 to today.
class BirthDateField : public QFrame {
    Q_OBJECT
public:
    explicit BirthDateField(const std::optional<DateTime>& date, QWidget* parent = nullptr);

    std::optional<DateTime> date() const { return date_; }
    void setDate(const std::optional<DateTime>& date);
    QToolButton* clearButton() const { return clear_; }

    static QDate firstDate() { return QDate(1950, 1, 1); }
    // The day the calendar opens on: the date, moved into the range when a stored
    // date lies outside it, or 1 January 2000 without one.
    static QDate initialDay(const std::optional<DateTime>& date, const QDate& today);

    // Opens the calendar (not blocking); a picked day becomes the date.
    void openPicker();

Q_SIGNALS:
    void changed(const std::optional<DateTime>& date);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    std::optional<DateTime> date_;
    QLabel* text_ = nullptr;
    QToolButton* clear_ = nullptr;
};
