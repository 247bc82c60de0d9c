#pragma once

#include <QString>

// Where a notification reaches the user: the desktop's notification service.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;

    // Whether the desktop's service can be reached now.
    virtual bool reachable() = 0;
    // Hands one notification over without waiting for the desktop's answer; false
    // when it could not even be sent.
    virtual bool notify(const QString& title, const QString& body) = 0;
};
