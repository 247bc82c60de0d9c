#pragma once

#include "core/RecordEnums.h"
#include "models/TeamPlayer.h"

#include <QFrame>
#include <QHash>
#include <QList>

class EventAttendance;
class QAbstractButton;
class QLabel;
class QPushButton;

// The roster of the active team inside the event editor: for a training or a weights
// session each player's attendance (present, absent, injured, sick), for a match who
// is called up. It changes the editor's marks only; the editor saves them.
class EventAttendanceCard : public QFrame {
    Q_OBJECT
public:
    enum class Mode { attendance, callUp };

    EventAttendanceCard(EventAttendance& marks, Mode mode, const QList<TeamPlayer>& roster, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    // The players' ids in the order of the rows (by shirt number).
    QStringList rowIds() const;
    QPushButton* statusButton(const QString& playerId, AttendanceStatus status) const;
    QAbstractButton* callUpRow(const QString& playerId) const;
    // The call-up card's count ("3 players called up"); nullptr on the attendance card.
    QLabel* countLabel() const { return count_; }

    static QColor statusColor(AttendanceStatus status);

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* attendanceRow(const TeamPlayer& player);
    QWidget* callUpRowWidget(const TeamPlayer& player);
    void refresh();

    EventAttendance& marks_;
    Mode mode_;
    QList<TeamPlayer> rows_;
    QLabel* count_ = nullptr;
    QHash<QString, QList<QPushButton*>> statusButtons_;
    QHash<QString, QAbstractButton*> callUpRows_;
};
