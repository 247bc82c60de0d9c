#pragma once

#include "models/ScheduleEvent.h"

#include <QFrame>
#include <QStringList>

class ElidedLabel;
class QToolButton;

// One event as every list of the calendar shows it: a white card with a strip in
// the type's colour, the type and time on top, the details below and a menu button
// at the right. A tap asks to open the event unless the card is read-only.
class EventCard : public QFrame {
    Q_OBJECT
public:
    EventCard(const ScheduleEvent& event, bool tappable, QWidget* parent = nullptr);

    const ScheduleEvent& event() const { return event_; }
    QToolButton* menuButton() const { return menu_; }
    QString labelText() const;
    QString timeText() const;
    QStringList detailTexts() const;
    bool isTappable() const { return tappable_; }

Q_SIGNALS:
    void clicked();
    void menuRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ScheduleEvent event_;
    bool tappable_;
    ElidedLabel* label_ = nullptr;
    QString time_;
    QList<ElidedLabel*> details_;
    QToolButton* menu_ = nullptr;
};
