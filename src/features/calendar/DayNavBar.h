#pragma once

#include <QDate>
#include <QWidget>

class QPushButton;
class QToolButton;

// The selected day between two arrows. The arrows ask for the day before or after;
// a tap on the day opens a calendar to pick another one.
class DayNavBar : public QWidget {
    Q_OBJECT
public:
    static QDate firstPickable() { return QDate(2020, 1, 1); }
    static QDate lastPickable() { return QDate(2035, 1, 1); }

    explicit DayNavBar(QWidget* parent = nullptr);

    void showDay(const QDate& selected, const QDate& today);
    QString labelText() const;
    QPushButton* labelButton() const { return label_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }

    // Opens the day picker (not blocking); the picker opens on the selected day, or
    // on the nearest end of its range when the arrows went beyond it.
    void openPicker();

Q_SIGNALS:
    void previousDay();
    void nextDay();
    void dayPicked(const QDate& day);

private:
    QDate selected_;
    QPushButton* label_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
};
