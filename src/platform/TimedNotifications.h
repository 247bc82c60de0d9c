#pragma once

#include "platform/DesktopNotifier.h"
#include "platform/NotificationFacility.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>

// Scheduled notifications for a desktop that cannot schedule them itself: the
// application keeps them armed in memory and hands each to the desktop's notifier
// when its instant comes, so they fire only while the application runs. Instants are
// read on the application clock (Clock). One timer serves all of them; it looks at
// the clock again at least every `recheck`, so a changed system clock or a sleeping
// machine delays a notification by no more than that.
class TimedNotifications : public QObject, public NotificationFacility {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRecheck{30000};

    explicit TimedNotifications(std::shared_ptr<DesktopNotifier> notifier,
                                std::chrono::milliseconds recheck = kRecheck, QObject* parent = nullptr);

    std::optional<QString> initialise() override;
    std::optional<QString> schedule(int number, const QString& title, const QString& body, qint64 atMicros) override;
    std::optional<QString> show(int number, const QString& title, const QString& body) override;
    std::optional<QList<int>> pending() const override;
    bool cancel(int number) override;
    void cancelAll() override;

    // Hands over every armed notification whose instant has come, earliest first.
    void fireDue();

private:
    struct Armed {
        QString title;
        QString body;
        qint64 atMicros = 0;
    };

    void rearm();

    std::shared_ptr<DesktopNotifier> notifier_;
    std::chrono::milliseconds recheck_;
    std::map<int, Armed> armed_;
    QTimer timer_;
};
