/*
 * Carries database notifications to WebSocket subscribers. Socket traffic, joins and notifications
 * are handled on the object's own thread and share clients_; onNotify() hands each change to
 * handleChange(), which picks the matching channels there and copies what a delivery needs. A
 * single pool thread then asks the database, once per distinct set of claims, whether the row is
 * visible, and queues the deliveries back to the object's thread, where send() picks the frame
 * form. Nothing flows before start() has succeeded, and the destructor waits for running checks
 * before it takes the sockets down.
 */
#include "Realtime.h"

#include "Gateway.h"
#include "Pg.h"
#include "RestQuery.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <libpq-fe.h>

namespace gateway {

Realtime::Realtime(Gateway* gateway)
    : QObject(gateway), gateway_(gateway)
{
    // One worker keeps the events of a subscriber in the order the database committed them.
    checks_.setMaxThreadCount(1);
    // A negative timeout keeps the worker thread alive between changes instead of ending it after
    // an idle spell.
    checks_.setExpiryTimeout(-1);
}

Realtime::~Realtime()
{
    // The checks use `this` and gateway_, so none may still be running when the members start to
    // go. Deliveries they have already queued are dropped by Qt together with their receiver.
    checks_.waitForDone();
    // The event loop may already be gone, so the sockets go now rather than later.
    const auto sockets = clients_.keys();
    clients_.clear();
    for (QWebSocket* socket : sockets) {
        // With the signals cut, abort() cannot run the disconnected handler, which would ask for a
        // second deletion of the socket that is deleted here.
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

// Answers false with *error filled when the connection or the listen command fails. No signal has
// been connected by then, so neither clients nor changes are handled.
bool Realtime::start(QString* error)
{
    listener_ = std::make_unique<PgConnection>(gateway_->settings().conninfo);
    if (!listener_->isOpen()) {
        *error = listener_->lastError();
        return false;
    }
    const PgResult r = listener_->exec("listen realtime");
    if (!r.ok) {
        *error = r.error.message;
        return false;
    }
    // The connection's socket turns readable when the server sends something, so the event loop
    // wakes onNotify() without polling. notifier_ is declared after listener_ and is therefore
    // destroyed before the connection it watches.
    notifier_ = std::make_unique<QSocketNotifier>(PQsocket(listener_->raw()), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &Realtime::onNotify);
    connect(&gateway_->webSockets(), &QWebSocketServer::newConnection, this, &Realtime::acceptConnections);
    return true;
}

void Realtime::acceptConnections()
{
    // Several handshakes may be waiting by the time the signal is handled, so the queue is
    // emptied.
    while (gateway_->webSockets().hasPendingConnections()) {
        QWebSocket* socket = gateway_->webSockets().nextPendingConnection();
        // The server is the parent of the sockets it hands out. Without a parent the socket's life
        // is in this class's hands: deleteLater() once it disconnects, or delete in the
        // destructor.
        socket->setParent(nullptr);
        const QUrl url = socket->requestUrl();
        const QByteArray key = QUrlQuery(url).queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8();
        // The handshake is already done here, so a refusal is a close frame and not an HTTP
        // status. The refused socket never enters clients_ and gets no handlers.
        if (url.path() != QStringLiteral("/realtime/v1/websocket") || key != gateway_->settings().apiKey) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid API key"));
            socket->deleteLater();
            continue;
        }
        // A message is held whole before it is read, so it has the same limit as a request body.
        socket->setMaxAllowedIncomingMessageSize(quint64(gateway_->settings().limits.maxBodyBytes));
        socket->setMaxAllowedIncomingFrameSize(quint64(gateway_->settings().limits.maxBodyBytes));
        Client client;
        // Only the exact text 2.0.0 selects arrays. With another vsn or none the client starts
        // with objects, and onMessage() may still switch it over.
        client.arrays = QUrlQuery(url).queryItemValue(QStringLiteral("vsn")) == QStringLiteral("2.0.0");
        // A client that opens the channel and then stays silent would hold its place for good.
        client.silence = new QTimer(socket);
        client.silence->setSingleShot(true);
        client.silence->setInterval(gateway_->settings().limits.heartbeatTimeoutMs);
        connect(client.silence, &QTimer::timeout, this, [this, socket]() { dropSilent(socket); });
        client.silence->start();
        // clients_ holds a copy of `client`. The timer in it is a child of the socket and is
        // destroyed with it, so an entry must not outlive its socket.
        clients_.insert(socket, client);
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) { onMessage(socket, text); });
        // Any frame shows the client is there, as its heartbeats do.
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket]() { heard(socket); });
        connect(socket, &QWebSocket::pong, this, [this, socket]() { heard(socket); });
        // The entry goes at once, but the socket is still emitting this signal, so its deletion
        // waits for the event loop.
        connect(socket, &QWebSocket::disconnected, this, [this, socket]() {
            clients_.remove(socket);
            socket->deleteLater();
        });
    }
}

// Starting a running timer begins its interval anew. A socket without an entry is passed over;
// looking it up with constFind() avoids the empty entry that operator[] would add.
void Realtime::heard(QWebSocket* socket)
{
    const auto client = clients_.constFind(socket);
    if (client != clients_.constEnd() && client->silence)
        client->silence->start();
}

void Realtime::dropSilent(QWebSocket* socket)
{
    if (!clients_.contains(socket))
        return;
    // The entry goes first, so that no further change is matched for this client during the
    // closing handshake. Cutting the handlers to this object also cuts the one that deletes the
    // socket, which is why deletion is connected again below, on the socket itself.
    clients_.remove(socket);
    socket->disconnect(this);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("heartbeat timeout"));
    // A peer that does not answer the close frame is not waited for long.
    QTimer::singleShot(1000, socket, [socket]() {
        socket->abort();
        socket->deleteLater();
    });
}

// Writes the frame in the form this client speaks. A socket that has no entry in clients_ gets the
// object form.
void Realtime::send(QWebSocket* socket, const QString& topic, const QString& event, const QJsonValue& payload,
                    const QJsonValue& ref, const QJsonValue& joinRef)
{
    const auto client = clients_.constFind(socket);
    QByteArray text;
    if (client != clients_.constEnd() && client->arrays) {
        text = QJsonDocument(QJsonArray{joinRef, ref, topic, event, payload}).toJson(QJsonDocument::Compact);
    } else {
        text = QJsonDocument(QJsonObject{{QStringLiteral("topic"), topic}, {QStringLiteral("event"), event},
                                         {QStringLiteral("payload"), payload}, {QStringLiteral("ref"), ref},
                                         {QStringLiteral("join_ref"), joinRef}})
                   .toJson(QJsonDocument::Compact);
    }
    socket->sendTextMessage(QString::fromUtf8(text));
}

// Repeats the ref and join_ref of the frame it answers, by which the client pairs the answer with
// its request.
void Realtime::reply(QWebSocket* socket, const Frame& frame, const QString& status, const QJsonObject& response)
{
    send(socket, frame.topic, QStringLiteral("phx_reply"),
         QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("response"), response}}, frame.ref, frame.joinRef);
}

static QJsonObject systemMessage(const QString& extension, const QString& status, const QString& message)
{
    return QJsonObject{{QStringLiteral("extension"), extension}, {QStringLiteral("message"), message},
                       {QStringLiteral("status"), status}};
}

// Brings the text into a Frame and then tries the cases in order. Heartbeats and joins come before
// the channel check because they need no joined channel; leaves, token updates and unknown events
// come after it and may rely on `channel`.
void Realtime::onMessage(QWebSocket* socket, const QString& text)
{
    heard(socket);
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    Frame frame;
    Client& client = clients_[socket];
    if (doc.isArray() && doc.array().size() == 5) {
        const QJsonArray a = doc.array();
        frame = Frame{a.at(0), a.at(1), a.at(2).toString(), a.at(3).toString(), a.at(4).toObject()};
        // A client speaking arrays hears arrays, whatever its address said.
        client.arrays = true;
    } else {
        // Text that is no JSON, or an array of another length, gives an empty object here. Topic
        // and event are then empty, and unless a channel with an empty topic was joined the answer
        // is "unmatched topic".
        const QJsonObject o = doc.object();
        frame = Frame{o.value(QStringLiteral("join_ref")), o.value(QStringLiteral("ref")), o.value(QStringLiteral("topic")).toString(),
                      o.value(QStringLiteral("event")).toString(), o.value(QStringLiteral("payload")).toObject()};
    }
    // An absent field reads as undefined, which a JSON object leaves out. As null it stays present
    // in the answer, and join() tests for null when it looks for a substitute for join_ref.
    if (frame.joinRef.isUndefined())
        frame.joinRef = QJsonValue(QJsonValue::Null);
    if (frame.ref.isUndefined())
        frame.ref = QJsonValue(QJsonValue::Null);
    auto channel = std::find_if(client.channels.begin(), client.channels.end(), [&](const Channel& c) { return c.topic == frame.topic; });

    if (frame.topic == QStringLiteral("phoenix") && frame.event == QStringLiteral("heartbeat")) {
        reply(socket, frame, QStringLiteral("ok"), {});
        return;
    }
    if (frame.event == QStringLiteral("phx_join")) {
        join(socket, client, frame);
        return;
    }
    if (channel == client.channels.end()) {
        reply(socket, frame, QStringLiteral("error"), {{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
        return;
    }
    if (frame.event == QStringLiteral("phx_leave")) {
        // Copied out first, because erase() ends the channel and phx_close still needs its
        // join_ref.
        const QString joinRef = channel->joinRef;
        client.channels.erase(channel);
        reply(socket, frame, QStringLiteral("ok"), {});
        send(socket, frame.topic, QStringLiteral("phx_close"), QJsonObject{}, frame.ref, joinRef);
        return;
    }
    if (frame.event == QStringLiteral("access_token")) {
        Response refusal;
        // A good token replaces the caller for later changes, while checks already handed to the
        // pool keep the copy they were given. Resetting expiryTold lets the next expiry be told
        // again. A bad token leaves the former caller in place, and success is not answered.
        const auto caller = gateway_->callerFromToken(frame.payload.value(QStringLiteral("access_token")).toString().toUtf8(), &refusal);
        if (caller) {
            channel->caller = *caller;
            channel->expiryTold = false;
        } else {
            send(socket, frame.topic, QStringLiteral("system"), systemMessage(QStringLiteral("system"), QStringLiteral("error"), QStringLiteral("Invalid token")),
                 QJsonValue(QJsonValue::Null), channel->joinRef);
        }
        return;
    }
    reply(socket, frame, QStringLiteral("error"), {{QStringLiteral("reason"), QStringLiteral("unknown event")}});
}

// Builds the channel in a local and touches client.channels only at the end, so a refused token or
// filter leaves an earlier join of the same topic as it was. A join without postgres_changes is
// accepted too, but has no bindings and so hears of no change.
void Realtime::join(QWebSocket* socket, Client& client, const Frame& frame)
{
    Response refusal;
    const QByteArray token = frame.payload.value(QStringLiteral("access_token")).toString().toUtf8();
    const auto caller = gateway_->callerFromToken(token, &refusal);
    if (!caller) {
        reply(socket, frame, QStringLiteral("error"), {{QStringLiteral("reason"), QStringLiteral("Invalid token")}});
        return;
    }
    Channel joined;
    joined.topic = frame.topic;
    // Without a join_ref the join's own ref takes its place. Going through a variant, the number 7
    // and the string "7" both become the text 7.
    joined.joinRef = frame.joinRef.isNull() ? frame.ref.toVariant().toString() : frame.joinRef.toVariant().toString();
    joined.caller = *caller;
    QJsonArray accepted;
    const QJsonArray wanted = frame.payload.value(QStringLiteral("config")).toObject().value(QStringLiteral("postgres_changes")).toArray();
    for (const auto& value : wanted) {
        const QJsonObject w = value.toObject();
        Binding b;
        // Ids are counted across all clients. The client learns them from the answer to its join,
        // and the ids sent with a change tell it which of its subscriptions matched.
        b.id = nextBindingId_++;
        // Upper case, because handleChange() compares the event with the notification's type
        // exactly. An event left out means every kind of change.
        b.event = w.value(QStringLiteral("event")).toString(QStringLiteral("*")).toUpper();
        b.schema = w.value(QStringLiteral("schema")).toString(QStringLiteral("public"));
        b.table = w.value(QStringLiteral("table")).toString();
        const QString filter = w.value(QStringLiteral("filter")).toString();
        if (!filter.isEmpty()) {
            // column=op.value, op one of eq, neq, lt, lte, gt, gte, in
            const qsizetype eq = filter.indexOf(u'=');
            const qsizetype dot = filter.indexOf(u'.', eq);
            if (eq <= 0 || dot < 0) {
                reply(socket, frame, QStringLiteral("error"), {{QStringLiteral("reason"), QStringLiteral("Invalid filter: %1").arg(filter)}});
                return;
            }
            // For id=eq.5 the equals sign is at 2 and the dot at 5, which gives column id,
            // operator eq and value 5. Only the first dot after the equals sign divides, so
            // price=gt.1.5 keeps the value 1.5.
            b.filterColumn = filter.left(eq);
            b.filterOp = filter.mid(eq + 1, dot - eq - 1);
            QString value = filter.mid(dot + 1);
            if (b.filterOp == QStringLiteral("in")) {
                // Takes the parentheses off the list: (1,"a,b") becomes 1,"a,b" and then the two
                // values 1 and a,b, since a quoted comma does not divide.
                value = value.mid(1, value.size() - 2);
                for (const QString& v : RestQuery::splitTopLevel(value, u','))
                    b.filterValues.append(RestQuery::unquote(v.trimmed()));
            } else {
                b.filterValues.append(value);
            }
        }
        joined.bindings.append(b);
        // The client gets its subscription back as it wrote it, without the defaults filled in
        // above, and with the id added.
        QJsonObject echo = w;
        echo.insert(QStringLiteral("id"), b.id);
        accepted.append(echo);
    }
    auto channel = std::find_if(client.channels.begin(), client.channels.end(), [&](const Channel& c) { return c.topic == frame.topic; });
    // A second join of a topic replaces its bindings, caller and join_ref instead of standing
    // beside them, so one topic does not receive the same change twice.
    if (channel != client.channels.end())
        *channel = joined;
    else
        client.channels.append(joined);
    reply(socket, frame, QStringLiteral("ok"), {{QStringLiteral("postgres_changes"), accepted}});
    if (!accepted.isEmpty()) {
        QJsonObject subscribed = systemMessage(QStringLiteral("postgres_changes"), QStringLiteral("ok"), QStringLiteral("Subscribed to PostgreSQL"));
        // Names the part after the first colon, room1 for realtime:room1. Without a colon
        // indexOf() gives -1, and the whole topic is kept.
        subscribed.insert(QStringLiteral("channel"), frame.topic.mid(frame.topic.indexOf(u':') + 1));
        send(socket, frame.topic, QStringLiteral("system"), subscribed, QJsonValue(QJsonValue::Null), joined.joinRef);
    }
}

void Realtime::onNotify()
{
    // Reads what has arrived on the socket into libpq's buffers; PQnotifies() only hands out what
    // is already there. One wakeup may bring several notifications, so the loop runs until it
    // returns null.
    PQconsumeInput(listener_->raw());
    while (PGnotify* n = PQnotifies(listener_->raw())) {
        // Without subscribers nobody hears of the change: it is not even read.
        const QJsonObject change = clients_.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(QByteArray(n->extra)).object();
        // Each notification is ours to free, and its text has been parsed into `change` by now. A
        // payload that is no JSON object comes out empty and is passed over.
        PQfreemem(n);
        if (!change.isEmpty())
            handleChange(change);
    }
}

// Compares as numbers when both sides read as numbers, otherwise as text: 9 is less than 10 this
// way, though not by its characters. `in` compares text alone. An unknown operator passes nothing,
// so such a binding never matches.
static bool passes(const QString& op, const QString& actual, const QStringList& values)
{
    if (op == QStringLiteral("in"))
        return values.contains(actual);
    const QString& v = values.value(0);
    bool numeric = false;
    const double a = actual.toDouble(&numeric);
    bool numeric2 = false;
    const double b = v.toDouble(&numeric2);
    const int cmp = numeric && numeric2 ? (a < b ? -1 : a > b ? 1 : 0) : QString::compare(actual, v);
    if (op == QStringLiteral("eq"))
        return cmp == 0;
    if (op == QStringLiteral("neq"))
        return cmp != 0;
    if (op == QStringLiteral("lt"))
        return cmp < 0;
    if (op == QStringLiteral("lte"))
        return cmp <= 0;
    if (op == QStringLiteral("gt"))
        return cmp > 0;
    if (op == QStringLiteral("gte"))
        return cmp >= 0;
    return false;
}

static QString textOf(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // 17 significant digits are enough to tell any two doubles apart, and a whole number such as 5
    // is still written as 5.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    // A JSON document holds only an array or an object at its top, so null and nested values are
    // wrapped in an array and the brackets are cut off again: [null] becomes null.
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
}

void Realtime::handleChange(const QJsonObject& change)
{
    const QString schema = change.value(QStringLiteral("schema")).toString();
    const QString table = change.value(QStringLiteral("table")).toString();
    const QString type = change.value(QStringLiteral("type")).toString();
    const QJsonObject record = change.value(QStringLiteral("record")).toObject();
    const QJsonObject old = change.value(QStringLiteral("old_record")).toObject();
    const bool deleted = type == QStringLiteral("DELETE");
    // A deletion has no new row, so filters and read checks look at the old one.
    const QJsonObject row = deleted ? old : record;
    // The lookups below name the public schema in their SQL, so changes in other schemas end here.
    if (schema != QStringLiteral("public"))
        return;

    // What a delivery needs, copied out of clients_, because the pool thread must not read that
    // map while the object's thread changes it. The QPointer turns null when the socket is
    // destroyed before the delivery.
    struct Target {
        QPointer<QWebSocket> socket;
        QString topic;
        QString joinRef;
        Caller caller;
        QJsonArray ids;
    };
    QList<Target> targets;
    const qint64 now = gateway_->now();
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        for (Channel& channel : it.value().channels) {
            QJsonArray ids;
            for (const Binding& b : channel.bindings) {
                if (b.schema != schema || b.table != table || (b.event != QStringLiteral("*") && b.event != type))
                    continue;
                // Only a row the subscriber may read gets this far (checked below, before anything
                // is sent), so the filter learns nothing about rows he could not see.
                if (!b.filterColumn.isEmpty() && (!row.contains(b.filterColumn) || !passes(b.filterOp, textOf(row.value(b.filterColumn)), b.filterValues)))
                    continue;
                ids.append(b.id);
            }
            if (ids.isEmpty())
                continue;
            // An expired token hears nothing until the client sends a fresh one.
            if (channel.caller.expiresAt > 0 && channel.caller.expiresAt <= now) {
                // Told once per token, since only a fresh token or a new join clears the flag. The
                // expiry is noticed here, at the first matching change after it, and not at the
                // moment it falls.
                if (!channel.expiryTold) {
                    channel.expiryTold = true;
                    send(it.key(), channel.topic, QStringLiteral("system"),
                         systemMessage(QStringLiteral("system"), QStringLiteral("error"), QStringLiteral("Token has expired")),
                         QJsonValue(QJsonValue::Null), channel.joinRef);
                }
                continue;
            }
            targets.append(Target{it.key(), channel.topic, channel.joinRef, channel.caller, ids});
        }
    }
    if (targets.isEmpty())
        return;

    QPointer<Realtime> self(this);
    checks_.start([this, self, targets, schema, table, type, deleted, record, old, row]() {
        // The primary key identifies the row to look it up as each subscriber; a deletion and an
        // update carry the key alone as the old row, as the service sends them for tables with rules.
        // As on the service, only the tables of its realtime publication are heard of (every table
        // while a database has no such publication).
        static const QByteArray publishedSql =
            "select not exists (select 1 from pg_publication where pubname = 'supabase_realtime') "
            "or exists (select 1 from pg_publication_tables where pubname = 'supabase_realtime' and schemaname = 'public' and tablename = $1)";
        QStringList keys;
        QJsonArray columns;
        {
            auto db = gateway_->pool().acquire();
            // If one of these lookups fails, the change is dropped for all targets, as nothing can
            // be sent without the key and the column types. `db` leaves its scope before the
            // checks per caller, which are given their connection by runAsCaller().
            try {
                if (gateway_->catalog(*db, publishedSql, {table.toUtf8()}).value() != "t")
                    return;
                keys = gateway_->primaryKey(*db, table);
                columns = gateway_->columnTypes(*db, table);
            } catch (const PgError&) {
                return;
            }
        }
        // Without a primary key the row cannot be found again for a check, so changes of such a
        // table reach nobody.
        if (keys.isEmpty())
            return;
        const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        QJsonObject oldKeys;
        for (const QString& k : keys)
            oldKeys.insert(k, old.value(k));
        QJsonObject data{{QStringLiteral("schema"), schema}, {QStringLiteral("table"), table},
                         {QStringLiteral("commit_timestamp"), stamp}, {QStringLiteral("type"), type},
                         {QStringLiteral("columns"), columns}, {QStringLiteral("errors"), QJsonValue(QJsonValue::Null)}};
        if (!deleted)
            data.insert(QStringLiteral("record"), record);
        if (type != QStringLiteral("INSERT"))
            data.insert(QStringLiteral("old_record"), oldKeys);
        QHash<QByteArray, bool> verdicts; // one look per distinct caller
        for (const Target& target : targets) {
            bool visible = false;
            // Channels whose callers have the same claims share one check. The verdicts last for
            // this change only, as the next may concern another row or come after the rules have
            // changed.
            const auto known = verdicts.constFind(target.caller.claims);
            if (known != verdicts.constEnd()) {
                visible = *known;
            } else if (deleted) {
                visible = couldRead(target.caller, table, row);
            } else {
                Statement st;
                QList<QByteArray> where;
                // For a key of columns a and b this gives "a" = $1 and "b" = $2, with st.params
                // holding the values in the same order.
                for (const QString& k : keys)
                    where.append(RestQuery::quoteIdentifier(k) + " = " + st.bind(textOf(row.value(k)).toUtf8()));
                const Response r = gateway_->runAsCaller(target.caller, [&](PgConnection& db) {
                    // Looks at the row as it stands now, so if it has been deleted since, the
                    // count is 0 and the change is not sent.
                    const PgResult found = db.execAndCommit("select count(*) from public." + RestQuery::quoteIdentifier(table) + " where "
                                                   + where.join(" and "), st.params);
                    if (!found.ok)
                        throw found.error;
                    return Response::raw(200, found.value());
                });
                // Anything but a 200 with a count above 0 means not visible, so a failed check
                // withholds the change.
                visible = r.status == 200 && r.body.toInt() > 0;
            }
            verdicts.insert(target.caller.claims, visible);
            if (!visible)
                continue;
            const QJsonObject payload{{QStringLiteral("ids"), target.ids}, {QStringLiteral("data"), data}};
            // Sockets belong to the object's thread, so the sending is queued there. Socket and
            // object may be gone when the call runs, hence both tests. One worker and a queue
            // served in order keep the changes in sequence.
            QMetaObject::invokeMethod(this, [self, target, payload]() {
                if (self && target.socket)
                    self->send(target.socket, target.topic, QStringLiteral("postgres_changes"), payload,
                               QJsonValue(QJsonValue::Null), target.joinRef);
            }, Qt::QueuedConnection);
        }
    });
}

// A deleted row can no longer be selected, so its old image is turned back into a row of the
// table's type and the read rules are applied to it by an expression built here. Only a 200 with
// "t" counts as yes; a failure counts as no.
bool Realtime::couldRead(const Caller& caller, const QString& table, const QJsonObject& row)
{
    // The table's read rules that apply to the caller's role, as the database holds them: the
    // permissive ones joined by "or", the restrictive ones by "and".
    static const QByteArray rulesSql = R"sql(
select c.relrowsecurity,
  coalesce(string_agg('(' || pg_get_expr(p.polqual, p.polrelid) || ')', ' or ') filter (where p.polpermissive), ''),
  coalesce(string_agg('(' || pg_get_expr(p.polqual, p.polrelid) || ')', ' and ') filter (where not p.polpermissive), '')
from pg_class c join pg_namespace n on n.oid = c.relnamespace
left join pg_policy p on p.polrelid = c.oid and p.polcmd in ('r', '*') and p.polqual is not null
  and (0::oid = any (p.polroles) or exists (select 1 from unnest(p.polroles) r where pg_has_role($2, r, 'member')))
where n.nspname = 'public' and c.relname = $1
group by c.relrowsecurity)sql";
    const QByteArray name = "public." + RestQuery::quoteIdentifier(table);
    const QByteArray rowJson = QJsonDocument(row).toJson(QJsonDocument::Compact);
    const Response r = gateway_->runAsCaller(caller, [&](PgConnection& db) {
        const PgResult rules = gateway_->catalog(db, rulesSql, {table.toUtf8(), caller.role});
        // An unknown table answers as the query below would for a row that may not be seen.
        if (rules.rows.isEmpty())
            return Response::raw(200, "f");
        const bool guarded = rules.rows[0][0] == QByteArray("t");
        const QByteArray permissive = rules.rows[0][1].value_or(QByteArray());
        const QByteArray restrictive = rules.rows[0][2].value_or(QByteArray());
        // The rules' text comes from the catalog; the row image is a parameter. The row takes the
        // table's own name, so that rules naming the table's columns read the image's.
        QByteArray condition = "has_table_privilege($2, 'select')";
        // The table privilege is asked in every case and decides alone when row security is off.
        // With it on, having no permissive rule means no access, as in PostgreSQL itself. A
        // permissive (a) and a restrictive (b) give: privilege and ((a)) and ((b)).
        if (guarded) {
            condition += " and (" + (permissive.isEmpty() ? QByteArray("false") : permissive) + ')';
            if (!restrictive.isEmpty())
                condition += " and (" + restrictive + ')';
        }
        // $1 is the row image and $2 the qualified table name, which has_table_privilege() checks
        // for the role the query runs under.
        const PgResult found = db.execAndCommit("select exists (select 1 from jsonb_populate_record(null::" + name + ", $1::jsonb) as "
                                                    + RestQuery::quoteIdentifier(table) + " where " + condition + ")",
                                                {rowJson, name});
        if (!found.ok)
            throw found.error;
        return Response::raw(200, found.value());
    });
    return r.status == 200 && r.body == "t";
}

} // namespace gateway
