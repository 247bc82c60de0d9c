/*
 * Shows desktop notifications over D-Bus and turns a click on one of them into the activated
 * signal. reachable() also does the setup: it starts the capability query and subscribes to
 * clicks, so until it has succeeded notify() can still send, but no click is heard. Each id the
 * server returns goes into shown_, which onActionInvoked() checks.
 */
#include "platform/FreedesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
const QString kAppName = QStringLiteral("Volley KELM");
}

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection))
{
}

bool FreedesktopNotifier::reachable()
{
    if (!connection_.isConnected())
        return false;
    QDBusConnectionInterface* bus = connection_.interface();
    if (!bus)
        return false;
    const QString service = QString::fromLatin1(kService);
    const QDBusReply<bool> registered = bus->isServiceRegistered(service);
    bool found = registered.isValid() && registered.value();
    if (!found) {
        const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
        found = activatable.isValid() && activatable.value().contains(service);
    }
    if (found) {
        askCapabilities();
        // Subscribed once, since a second connection would emit activated twice per click. A
        // failed connect leaves the flag false, so the next call tries again.
        if (!listening_) {
            listening_ = connection_.connect(service, QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                                             QStringLiteral("ActionInvoked"), this,
                                             SLOT(onActionInvoked(uint, QString)));
        }
    }
    return found;
}

void FreedesktopNotifier::askCapabilities()
{
    if (capabilitiesAsked_)
        return;
    // Set before the reply arrives, so repeated reachable() calls send one query. If it fails,
    // bodyMarkup_ keeps its initial true and bodies stay escaped.
    capabilitiesAsked_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isValid())
            bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
        w->deleteLater();
    });
}

// True means the call was handed to the bus, not that the notification was shown; an error reply
// is dropped.
bool FreedesktopNotifier::notify(const QString& title, const QString& body)
{
    if (!connection_.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    QStringList actions;
    // Actions go as pairs of key and label. With no label set the list stays empty and no default
    // action is offered.
    if (!openLabel_.isEmpty())
        actions << QStringLiteral("default") << openLabel_;
    // The casts fix the D-Bus argument types. Id 0 replaces no earlier notification, and -1 leaves
    // the expiry to the server. With markup, "Smith & Co" is sent as "Smith &amp; Co".
    call << kAppName << uint(0) << QString() << title << (bodyMarkup_ ? body.toHtmlEscaped() : body) << actions
         << QVariantMap() << int(-1);
    // The answer (the server's id for it) comes later; nothing waits for it.
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isValid()) {
            // Clicks are announced to every listener on the bus: only ours count.
            if (shown_.size() >= kRememberedIds)
                shown_.removeFirst();
            // The list is capped: the 513th id pushes out the oldest, whose click is then ignored.
            shown_.append(reply.value());
        }
        w->deleteLater();
    });
    return true;
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString& action)
{
    if (action == QStringLiteral("default") && shown_.contains(id))
        Q_EMIT activated();
}
