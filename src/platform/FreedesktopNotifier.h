#pragma once

#include "platform/DesktopNotifier.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

// Notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on a D-Bus connection, the session bus unless
// another is given. Calls never block on the notification server: a busy or hung
// server cannot freeze the application.
class FreedesktopNotifier : public QObject, public DesktopNotifier {
    Q_OBJECT

public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";

    explicit FreedesktopNotifier(QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Registered on the bus now, or started by the bus on the first call.
    bool reachable() override;
    bool notify(const QString& title, const QString& body) override;

    // The label of the default action ("Open"), in the language in effect when set.
    void setOpenLabel(const QString& label) { openLabel_ = label; }

Q_SIGNALS:
    // The user clicked one of our notifications.
    void activated();

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);

private:
    void askCapabilities();

    QDBusConnection connection_;
    QString openLabel_;
    bool capabilitiesAsked_ = false;
    // Servers that read markup in the body would take a name like "Smith & Co" or
    // "<U18>" as markup; the text is escaped for them. Until the server says, it is
    // taken to read markup, as nearly every server does.
    bool bodyMarkup_ = true;
    bool listening_ = false;
    static constexpr qsizetype kRememberedIds = 512;
    QList<uint> shown_;
};
