#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>

class BackendClient;
class ClockTimer;
class QWebSocket;
class RealtimeClient;

// One row change delivered on a channel.
struct RealtimeChange {
    QString eventType; // INSERT, UPDATE or DELETE
    QString schema;
    QString table;
    QJsonObject newRecord; // empty for a deletion
    QJsonObject oldRecord; // the key of a deleted row
};

// Which changes a channel asks for: one table, one kind of event ("*" for all) and
// an optional equality filter on one column.
struct ChangeBinding {
    QString table;
    QString event = QStringLiteral("*");
    QString schema = QStringLiteral("public");
    QString filterColumn;
    QString filterValue;

    static ChangeBinding on(const QString& table, const QString& event = QStringLiteral("*"))
    {
        ChangeBinding b;
        b.table = table;
        b.event = event;
        return b;
    }
    ChangeBinding& whereEquals(const QString& column, const QString& value)
    {
        filterColumn = column;
        filterValue = value;
        return *this;
    }
};

// A named channel of the realtime connection. Bindings are added before joining;
// a joined channel is joined again by itself after the connection came back.
class RealtimeChannel : public QObject {
    Q_OBJECT
public:
    enum class State { closed, joining, joined, errored };
    Q_ENUM(State)

    const QString& name() const { return name_; }
    State state() const { return state_; }

    RealtimeChannel& onChange(const ChangeBinding& binding, std::function<void(const RealtimeChange&)> callback);
    void subscribe();
    // Leaves the channel; the client forgets it and deletes it later.
    void unsubscribe();

Q_SIGNALS:
    void stateChanged(RealtimeChannel::State state);

private:
    friend class RealtimeClient;
    RealtimeChannel(RealtimeClient* client, QString name);

    struct Binding {
        ChangeBinding wanted;
        std::function<void(const RealtimeChange&)> callback;
        int serverId = -1;
    };
    void setState(State state);
    void deliver(const QJsonObject& payload);

    RealtimeClient* client_;
    QString name_;
    QString topic_;
    QString joinRef_;
    QList<Binding> bindings_;
    State state_ = State::closed;
    bool wanted_ = false;
};

// The realtime connection of the backend client: one websocket speaking the
// service's channel protocol (join, heartbeat, row changes, leave, token updates).
// It connects when a channel joins, sends a heartbeat every kHeartbeat, and when the
// connection drops or a heartbeat goes unanswered it reconnects after a growing
// pause and joins its channels again.
class RealtimeClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHeartbeat{25000};
    // The pauses before the 1st, 2nd, 3rd... reconnection; the last one repeats.
    static const QList<std::chrono::milliseconds>& backoff();

    explicit RealtimeClient(BackendClient* backend);
    ~RealtimeClient() override;

    // The channel of that name, made when first asked for.
    RealtimeChannel* channel(const QString& name);
    bool isConnected() const { return connected_; }
    // A new access token for the joined channels (the backend client calls it).
    void setAccessToken(const QString& token);
    // Closes the connection and forgets every channel.
    void disconnectAll();

Q_SIGNALS:
    void connectedChanged(bool connected);

private:
    friend class RealtimeChannel;

    void ensureConnected();
    void openSocket();
    void onConnected();
    void onDisconnected();
    void onMessage(const QString& text);
    void sendHeartbeat();
    void scheduleReconnect();
    void join(RealtimeChannel* channel);
    void leave(RealtimeChannel* channel);
    void push(const QString& topic, const QString& event, const QJsonObject& payload, const QString& ref,
              const QString& joinRef = {});
    QString nextRef();
    void closeIfIdle();

    BackendClient* backend_;
    QWebSocket* socket_ = nullptr;
    QHash<QString, QPointer<RealtimeChannel>> channels_;
    ClockTimer* heartbeatTimer_;
    ClockTimer* reconnectTimer_;
    QString pendingHeartbeat_;
    int ref_ = 0;
    int attempts_ = 0;
    bool connected_ = false;
    bool connecting_ = false;
};
