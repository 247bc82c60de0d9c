#pragma once

#include <QList>
#include <QString>
#include <optional>

// The local-notification facility: notifications scheduled for an instant and shown
// by the desktop when it comes, or shown at once. Notifications are keyed by a
// number; scheduling a number again replaces what it held. Failures come back as a
// text for the console, never as an exception.
class NotificationFacility {
public:
    virtual ~NotificationFacility() = default;

    // Gets ready to show notifications; the reason when the desktop cannot show any.
    virtual std::optional<QString> initialise() = 0;
    // Schedules `number` for the instant given in microseconds since the epoch.
    virtual std::optional<QString> schedule(int number, const QString& title, const QString& body, qint64 atMicros) = 0;
    virtual std::optional<QString> show(int number, const QString& title, const QString& body) = 0;
    // The numbers scheduled and not shown yet, or nothing when they cannot be listed.
    virtual std::optional<QList<int>> pending() const = 0;
    virtual bool cancel(int number) = 0;
    virtual void cancelAll() = 0;
};
