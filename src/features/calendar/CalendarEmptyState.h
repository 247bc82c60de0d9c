#pragma once

#include <QWidget>

class QPushButton;

// What a view shows without events: a calendar picture, a line of text and a button
// to add an event (absent when events cannot be added here, disabled for a
// followed team's calendar).
class CalendarEmptyState : public QWidget {
    Q_OBJECT
public:
    enum class Size { compact, large };

    CalendarEmptyState(Size size, const QString& text, const QString& buttonText, bool withButton, bool enabled,
        QWidget* parent = nullptr);

    QString text() const { return text_; }
    QPushButton* addButton() const { return add_; }

Q_SIGNALS:
    void addClicked();

private:
    QString text_;
    QPushButton* add_ = nullptr;
};
