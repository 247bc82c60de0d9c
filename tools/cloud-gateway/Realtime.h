#pragma once

#include "Http.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QThreadPool>
#include <memory>

class QSocketNotifier;
class QTimer;
class QWebSocket;

namespace gateway {

class Gateway;
class PgConnection;

// The realtime channel protocol on /realtime/v1/websocket, in both of its frame forms (objects for
// vsn 1.0.0, arrays for 2.0.0): joins with change subscriptions, heartbeats, leaves and token
// updates. Row changes arrive by LISTEN/NOTIFY; each one reaches a subscriber only after the
// database, asked as that subscriber, shows the row to him (for a deleted row: its read rules
// applied to the row as it was), and only while the subscriber's token holds.
class Realtime : public QObject {
    Q_OBJECT
public:
    explicit Realtime(Gateway* gateway);
    ~Realtime() override;

    bool start(QString* error);

private:
    struct Binding {
        int id = 0;
        QString event;  // INSERT, UPDATE, DELETE or *
        QString schema;
        QString table;
        QString filterColumn;
        QString filterOp;
        QStringList filterValues;
    };
    struct Channel {
        QString topic;
        QString joinRef;
        Caller caller;
        QList<Binding> bindings;
        bool expiryTold = false; // the subscriber heard that his token ran out
    };
    struct Client {
        QList<Channel> channels;
        QTimer* silence = nullptr; // runs out when the client has sent nothing for the heartbeat window
        bool arrays = false; // protocol 2.0.0: frames are [join_ref, ref, topic, event, payload]
    };
    // One frame, whichever form it came in.
    struct Frame {
        QJsonValue joinRef;
        QJsonValue ref;
        QString topic;
        QString event;
        QJsonObject payload;
    };

    void acceptConnections();
    void onMessage(QWebSocket* socket, const QString& text);
    // The client sent something: its heartbeat window starts again.
    void heard(QWebSocket* socket);
    // Closes a connection whose client went silent for longer than the heartbeat window.
    void dropSilent(QWebSocket* socket);
    void join(QWebSocket* socket, Client& client, const Frame& frame);
    void onNotify();
    void handleChange(const QJsonObject& change);
    void send(QWebSocket* socket, const QString& topic, const QString& event, const QJsonValue& payload,
              const QJsonValue& ref, const QJsonValue& joinRef = QJsonValue(QJsonValue::Null));
    void reply(QWebSocket* socket, const Frame& frame, const QString& status, const QJsonObject& response);
    // Whether `caller` could read `row` (the image of a row already deleted) under the table's rules.
    bool couldRead(const Caller& caller, const QString& table, const QJsonObject& row);

    Gateway* gateway_;
    std::unique_ptr<PgConnection> listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QHash<QWebSocket*, Client> clients_;
    QThreadPool checks_;
    int nextBindingId_ = 1;
};

} // namespace gateway
