/*
 * Keeps named channels of row changes running over a single websocket. subscribe marks a channel
 * as wanted and passes it to join, which opens the socket if there is none; onConnected then sends
 * the joins. Incoming text goes through onMessage, which pairs replies with their requests by ref
 * and hands row changes to the channel's callbacks. A lost connection marks wanted channels
 * errored and starts a pause, after which the same path joins them again. wanted_ decides both
 * which channels are joined again and whether the socket stays open. Bindings go to the server
 * only inside a join, so they belong before subscribe.
 */
#include "platform/cloud/RealtimeClient.h"

#include "core/ClockTimer.h"
#include "platform/ConsoleLog.h"
#include "platform/cloud/BackendClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebSocket>

using namespace std::chrono_literals;

// --- RealtimeChannel ---------------------------------------------------------------------

RealtimeChannel::RealtimeChannel(RealtimeClient* client, QString name)
    : QObject(client), client_(client), name_(std::move(name)), topic_(QStringLiteral("realtime:") + name_)
{
}

RealtimeChannel& RealtimeChannel::onChange(const ChangeBinding& binding, std::function<void(const RealtimeChange&)> callback)
{
    // Nothing is sent here. The -1 means that the server has not numbered this binding, so deliver
    // matches it by its shape until a join reply gives it an id.
    bindings_.append(Binding{binding, std::move(callback), -1});
    return *this;
}

void RealtimeChannel::subscribe()
{
    // Set before the early return and before join: without a connection, join only marks the
    // channel, and onConnected later picks up the channels with this flag.
    wanted_ = true;
    if (state_ == State::joining || state_ == State::joined)
        return;
    client_->join(this);
}

// The client drops the channel from its table and deletes it from the event loop, so a pointer to
// it must not be kept after this call. Asking the client for the same name then makes a new
// channel without bindings.
void RealtimeChannel::unsubscribe()
{
    wanted_ = false;
    client_->leave(this);
}

void RealtimeChannel::setState(State state)
{
    if (state_ == state)
        return;
    // Stored before the signal, so a slot that reads state() sees the new value.
    state_ = state;
    Q_EMIT stateChanged(state);
}

void RealtimeChannel::deliver(const QJsonObject& payload)
{
    // The service's change: "record" is the row after an insert or update, "old_record" the key of
    // the row before an update or a deletion.
    const QJsonObject data = payload.value(QStringLiteral("data")).toObject();
    RealtimeChange change;
    // Upper case, because the comparison by shape below raises the wanted event to upper case too.
    // Fields absent from the payload come out as empty strings or objects.
    change.eventType = data.value(QStringLiteral("type")).toString().toUpper();
    change.schema = data.value(QStringLiteral("schema")).toString();
    change.table = data.value(QStringLiteral("table")).toString();
    change.newRecord = data.value(QStringLiteral("record")).toObject();
    change.oldRecord = data.value(QStringLiteral("old_record")).toObject();
    // The server's numbers of the bindings this change answers.
    QList<int> ids;
    for (const auto& v : payload.value(QStringLiteral("ids")).toArray())
        ids << v.toInt();
    // Callbacks may unsubscribe this very channel: they run over a copy.
    const auto bindings = bindings_;
    // A callback may also delete the channel outright. The pointer then turns null and the loop
    // ends before it touches a member again.
    QPointer<RealtimeChannel> self(this);
    for (const Binding& b : bindings) {
        // A numbered binding is matched by its id alone: with ids [7, 9], serverId 7 is called and
        // serverId 8 is not, even for the same table. Only an unnumbered one is compared by table,
        // schema and event.
        const bool byId = b.serverId >= 0 && ids.contains(b.serverId);
        const bool byShape = b.serverId < 0 && b.wanted.table == change.table && b.wanted.schema == change.schema
            && (b.wanted.event == QStringLiteral("*") || b.wanted.event.toUpper() == change.eventType);
        if ((byId || byShape) && b.callback)
            b.callback(change);
        if (!self)
            return;
    }
}

// --- RealtimeClient ----------------------------------------------------------------------

const QList<std::chrono::milliseconds>& RealtimeClient::backoff()
{
    static const QList<std::chrono::milliseconds> pauses{1000ms, 2000ms, 5000ms, 10000ms};
    return pauses;
}

RealtimeClient::RealtimeClient(BackendClient* backend)
    : QObject(nullptr), backend_(backend), heartbeatTimer_(new ClockTimer(this)), reconnectTimer_(new ClockTimer(this))
{
    connect(heartbeatTimer_, &ClockTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    connect(reconnectTimer_, &ClockTimer::timeout, this, &RealtimeClient::openSocket);
}

RealtimeClient::~RealtimeClient()
{
    // Disconnected first, so that the abort does not run onDisconnected on a client being
    // destroyed.
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        delete socket_;
    }
}

// The channel is a child of the client and is destroyed with it at the latest. The table holds
// guarded pointers, so an entry whose channel was deleted reads as null and is replaced by a new
// one.
RealtimeChannel* RealtimeClient::channel(const QString& name)
{
    auto found = channels_.value(name);
    if (found)
        return found;
    auto* created = new RealtimeChannel(this, name);
    channels_.insert(name, created);
    return created;
}

QString RealtimeClient::nextRef()
{
    // The count goes on across reconnections, so a late reply to an earlier join cannot carry the
    // ref of the current one. The first ref is "1".
    return QString::number(++ref_);
}

void RealtimeClient::push(const QString& topic, const QString& event, const QJsonObject& payload, const QString& ref,
                          const QString& joinRef)
{
    // Without a connection the message is dropped, not queued. Joins survive this because
    // onConnected sends them anew.
    if (!socket_ || !connected_)
        return;
    const QJsonObject message{{QStringLiteral("topic"), topic},
                              {QStringLiteral("event"), event},
                              {QStringLiteral("payload"), payload},
                              {QStringLiteral("ref"), ref},
                              {QStringLiteral("join_ref"), joinRef.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(joinRef)}};
    socket_->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void RealtimeClient::ensureConnected()
{
    // A running pause counts as being on the way: a channel subscribed meanwhile waits for the
    // timer instead of cutting the pause short.
    if (connected_ || connecting_ || reconnectTimer_->isActive())
        return;
    openSocket();
}

void RealtimeClient::openSocket()
{
    // No retry is scheduled here. The errored state lets a later subscribe pass its early return
    // and try again.
    if (!backend_->isInitialized()) {
        for (const auto& ch : std::as_const(channels_)) {
            if (ch)
                ch->setState(RealtimeChannel::State::errored);
        }
        return;
    }
    // The old socket is cut off from this object before the abort, or its disconnection would be
    // taken for that of the new socket.
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
    }
    // Set before open, since the error handler below counts an error as a failed attempt only
    // while this is true.
    connecting_ = true;
    socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(socket_, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(socket_, &QWebSocket::disconnected, this, &RealtimeClient::onDisconnected);
    connect(socket_, &QWebSocket::textMessageReceived, this, &RealtimeClient::onMessage);
    // A connection that never came up ends in an error without a disconnection.
    connect(socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
        if (connecting_)
            onDisconnected();
    });
    QUrl url(backend_->settings().base() + QStringLiteral("/realtime/v1/websocket"));
    url.setScheme(url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? QStringLiteral("wss")
                                                                                          : QStringLiteral("ws"));
    QUrlQuery query;
    // Encoded by hand because QUrlQuery leaves a "+" as it stands, which many servers read as a
    // space; encoded, it travels as "%2B".
    query.addQueryItem(QStringLiteral("apikey"), QString::fromLatin1(QUrl::toPercentEncoding(backend_->settings().key)));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    socket_->open(url);
}

void RealtimeClient::onConnected()
{
    connecting_ = false;
    connected_ = true;
    // The next drop starts again from the shortest pause.
    attempts_ = 0;
    // A ref left from an earlier connection would make the first heartbeat on this one look
    // unanswered.
    pendingHeartbeat_.clear();
    heartbeatTimer_->start(kHeartbeat);
    Q_EMIT connectedChanged(true);
    // First joins and joins after a drop both come through here. connected_ is already true, so
    // join sends its message instead of putting it off again.
    for (const auto& ch : std::as_const(channels_)) {
        if (ch && ch->wanted_)
            join(ch);
    }
}

void RealtimeClient::onDisconnected()
{
    // Kept because a failed attempt also ends here, and connectedChanged(false) is only for a
    // connection that had been up.
    const bool was = connected_;
    connected_ = false;
    connecting_ = false;
    heartbeatTimer_->stop();
    pendingHeartbeat_.clear();
    bool wanted = false;
    for (const auto& ch : std::as_const(channels_)) {
        if (!ch)
            continue;
        ch->setState(ch->wanted_ ? RealtimeChannel::State::errored : RealtimeChannel::State::closed);
        wanted = wanted || ch->wanted_;
    }
    if (was)
        Q_EMIT connectedChanged(false);
    // One failure may arrive both as an error and as a disconnection. The second finds the timer
    // running and does not use up another step of the pauses.
    if (wanted && !reconnectTimer_->isActive())
        scheduleReconnect();
}

void RealtimeClient::scheduleReconnect()
{
    const auto& pauses = backoff();
    // attempts_ 0, 1 and 2 give 1, 2 and 5 seconds; from 3 on the index stays at the last entry,
    // 10 seconds.
    const auto pause = pauses.at(std::min<qsizetype>(attempts_, pauses.size() - 1));
    ++attempts_;
    reconnectTimer_->start(pause);
}

void RealtimeClient::sendHeartbeat()
{
    if (!connected_)
        return;
    if (!pendingHeartbeat_.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if the socket
        // has not noticed.
        ConsoleLog::write(QStringLiteral("Cloud: canale in tempo reale senza risposta, si riconnette"));
        // The abort skips the closing handshake, which a dead peer would not answer. The socket's
        // disconnected signal then leads to onDisconnected and the reconnection.
        socket_->abort();
        return;
    }
    // onMessage clears this when the reply with the same ref arrives. If it is still set one
    // period later, the connection is given up: a heartbeat lost at 25 seconds is noticed at 50.
    pendingHeartbeat_ = nextRef();
    push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {}, pendingHeartbeat_);
    heartbeatTimer_->start(kHeartbeat);
}

void RealtimeClient::join(RealtimeChannel* channel)
{
    // The join is only put off: onConnected calls this method again once the socket is up,
    // provided the channel is still wanted.
    if (!connected_) {
        channel->setState(RealtimeChannel::State::joining);
        ensureConnected();
        return;
    }
    QJsonArray changes;
    // The order must stay that of bindings_, because onMessage assigns the server's ids by
    // position.
    for (const auto& b : std::as_const(channel->bindings_)) {
        QJsonObject wanted{{QStringLiteral("event"), b.wanted.event},
                           {QStringLiteral("schema"), b.wanted.schema},
                           {QStringLiteral("table"), b.wanted.table}};
        // Column "room" with value "5" becomes "room=eq.5".
        if (!b.wanted.filterColumn.isEmpty())
            wanted.insert(QStringLiteral("filter"), b.wanted.filterColumn + QStringLiteral("=eq.") + b.wanted.filterValue);
        changes.append(wanted);
    }
    const QJsonObject config{{QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("self"), false}}},
                             {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), QString()}}},
                             {QStringLiteral("postgres_changes"), changes}};
    QJsonObject payload{{QStringLiteral("config"), config}};
    // Read at each join, so a channel joined again after a drop carries the token of that moment.
    const QString token = backend_->accessToken();
    if (!token.isEmpty())
        payload.insert(QStringLiteral("access_token"), token);
    // Stored before the message goes out, because onMessage accepts only a reply with this ref.
    // Later messages of the channel repeat it as their join_ref.
    channel->joinRef_ = nextRef();
    channel->setState(RealtimeChannel::State::joining);
    push(channel->topic_, QStringLiteral("phx_join"), payload, channel->joinRef_, channel->joinRef_);
}

void RealtimeClient::leave(RealtimeChannel* channel)
{
    // Tested before the state turns to closed below. A channel the server does not know needs no
    // leave message.
    if (connected_ && (channel->state_ == RealtimeChannel::State::joined || channel->state_ == RealtimeChannel::State::joining))
        push(channel->topic_, QStringLiteral("phx_leave"), {}, nextRef(), channel->joinRef_);
    channel->setState(RealtimeChannel::State::closed);
    // Removed at once although the deletion waits, so that the name is free for a new channel. The
    // deletion has to wait because this may run inside one of the channel's own callbacks.
    channels_.remove(channel->name_);
    channel->deleteLater();
    // Queued: a channel left and joined again at once keeps the connection.
    QMetaObject::invokeMethod(this, &RealtimeClient::closeIfIdle, Qt::QueuedConnection);
}

void RealtimeClient::closeIfIdle()
{
    for (const auto& ch : std::as_const(channels_)) {
        if (ch && ch->wanted_)
            return;
    }
    // A pause still running would otherwise open a socket that no channel wants.
    reconnectTimer_->stop();
    heartbeatTimer_->stop();
    if (socket_) {
        // With the signals cut, onDisconnected does not run for this closing, so the flags and the
        // signal are handled below by hand.
        socket_->disconnect(this);
        socket_->close();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    const bool was = connected_;
    connected_ = false;
    connecting_ = false;
    attempts_ = 0;
    if (was)
        Q_EMIT connectedChanged(false);
}

void RealtimeClient::disconnectAll()
{
    // A copy, because unsubscribe removes the channel from channels_ during the loop.
    const auto all = channels_;
    for (const auto& ch : all) {
        if (ch)
            ch->unsubscribe();
    }
    // Closes now instead of waiting for the queued calls from leave, which then find nothing left
    // to close.
    closeIfIdle();
}

void RealtimeClient::setAccessToken(const QString& token)
{
    for (const auto& ch : std::as_const(channels_)) {
        // Channels that are not joined are passed over, since join reads the token from the
        // backend itself.
        if (ch && ch->state_ == RealtimeChannel::State::joined)
            push(ch->topic_, QStringLiteral("access_token"), QJsonObject{{QStringLiteral("access_token"), token}}, nextRef(),
                 ch->joinRef_);
    }
}

void RealtimeClient::onMessage(const QString& text)
{
    // Text that is not a JSON object gives an empty topic. Topics of channels start with
    // "realtime:", so such a message matches none and is ignored.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString topic = message.value(QStringLiteral("topic")).toString();
    const QString event = message.value(QStringLiteral("event")).toString();
    const QString ref = message.value(QStringLiteral("ref")).toString();
    const QJsonObject payload = message.value(QStringLiteral("payload")).toObject();
    if (topic == QStringLiteral("phoenix")) {
        if (event == QStringLiteral("phx_reply") && ref == pendingHeartbeat_)
            pendingHeartbeat_.clear();
        return;
    }
    RealtimeChannel* channel = nullptr;
    for (const auto& ch : std::as_const(channels_)) {
        if (ch && ch->topic_ == topic)
            channel = ch;
    }
    if (!channel)
        return;
    // Replies to leaves and token updates carry other refs and fall through without effect, as
    // does a late reply to an earlier join.
    if (event == QStringLiteral("phx_reply") && ref == channel->joinRef_ && channel->state_ == RealtimeChannel::State::joining) {
        if (payload.value(QStringLiteral("status")).toString() == QStringLiteral("ok")) {
            // The server numbers the bindings in the order they were asked for.
            const QJsonArray accepted = payload.value(QStringLiteral("response")).toObject().value(QStringLiteral("postgres_changes")).toArray();
            // With two bindings and accepted ids 11 and 12, the first gets 11 and the second 12. A
            // binding without an entry goes back to -1 and is matched by shape.
            for (qsizetype i = 0; i < channel->bindings_.size(); ++i)
                channel->bindings_[i].serverId = i < accepted.size() ? accepted.at(i).toObject().value(QStringLiteral("id")).toInt(-1) : -1;
            channel->setState(RealtimeChannel::State::joined);
        } else {
            ConsoleLog::write(QStringLiteral("Cloud: canale ") + channel->name_ + QStringLiteral(" rifiutato: ")
                              + payload.value(QStringLiteral("response")).toObject().value(QStringLiteral("reason")).toString());
            // A refused channel is not retried on this connection by itself. It stays wanted, so
            // the next onConnected joins it again.
            channel->setState(RealtimeChannel::State::errored);
        }
        return;
    }
    if (event == QStringLiteral("postgres_changes")) {
        channel->deliver(payload);
        return;
    }
    // The server found the channel's token expired although this device's clock says it is
    // not: the session is renewed, and the new token reaches the channels as any renewal does.
    if (event == QStringLiteral("system") && payload.value(QStringLiteral("status")).toString() == QStringLiteral("error")
        && payload.value(QStringLiteral("message")).toString().contains(QLatin1String("expired"), Qt::CaseInsensitive)) {
        backend_->renewRefused(backend_->accessToken(), [](CloudResult<QString>) {});
        return;
    }
    if (event == QStringLiteral("phx_error") || event == QStringLiteral("phx_close")) {
        // The connection itself is still up, so the channel is joined again over it with a new
        // ref. Passing through errored lets listeners see the interruption.
        if (channel->wanted_ && event == QStringLiteral("phx_error")) {
            channel->setState(RealtimeChannel::State::errored);
            join(channel);
        }
    }
}
