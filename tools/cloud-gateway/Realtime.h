#pragma once

#include "Http.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QThreadPool>
#include <memory>

class QSocketNotifier;
class QWebSocket;

namespace gateway {

class Gateway;
class PgConnection;

// The realtime channel protocol on /realtime/v1/websocket: joins with change subscriptions,
// heartbeats, leaves and token updates. Row changes arrive by LISTEN/NOTIFY; each one reaches a
// subscriber only after the database, asked as that subscriber, shows the row to him.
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
    };
    struct Client {
        QList<Channel> channels;
    };

    void acceptConnections();
    void onMessage(QWebSocket* socket, const QString& text);
    void onNotify();
    void handleChange(const QJsonObject& change);
    void send(QWebSocket* socket, const QString& topic, const QString& event, const QJsonValue& payload,
              const QJsonValue& ref, const QJsonValue& joinRef = QJsonValue(QJsonValue::Null));
    void reply(QWebSocket* socket, const QJsonObject& message, const QString& status, const QJsonObject& response);

    Gateway* gateway_;
    std::unique_ptr<PgConnection> listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QHash<QWebSocket*, Client> clients_;
    QThreadPool checks_;
    int nextBindingId_ = 1;
};

} // namespace gateway
