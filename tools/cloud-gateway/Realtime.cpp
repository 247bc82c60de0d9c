#include "Realtime.h"

#include "Gateway.h"
#include "Pg.h"
#include "RestQuery.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSocketNotifier>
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
    checks_.setExpiryTimeout(-1);
}

Realtime::~Realtime()
{
    checks_.waitForDone();
    // The event loop may already be gone, so the sockets go now rather than later.
    const auto sockets = clients_.keys();
    clients_.clear();
    for (QWebSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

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
    notifier_ = std::make_unique<QSocketNotifier>(PQsocket(listener_->raw()), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &Realtime::onNotify);
    connect(&gateway_->webSockets(), &QWebSocketServer::newConnection, this, &Realtime::acceptConnections);
    return true;
}

void Realtime::acceptConnections()
{
    while (gateway_->webSockets().hasPendingConnections()) {
        QWebSocket* socket = gateway_->webSockets().nextPendingConnection();
        socket->setParent(nullptr);
        const QUrl url = socket->requestUrl();
        const QByteArray key = QUrlQuery(url).queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8();
        if (url.path() != QStringLiteral("/realtime/v1/websocket") || key != gateway_->settings().apiKey) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid API key"));
            socket->deleteLater();
            continue;
        }
        clients_.insert(socket, Client{});
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) { onMessage(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket]() {
            clients_.remove(socket);
            socket->deleteLater();
        });
    }
}

void Realtime::send(QWebSocket* socket, const QString& topic, const QString& event, const QJsonValue& payload,
                    const QJsonValue& ref, const QJsonValue& joinRef)
{
    const QJsonObject message{{QStringLiteral("topic"), topic}, {QStringLiteral("event"), event},
                              {QStringLiteral("payload"), payload}, {QStringLiteral("ref"), ref},
                              {QStringLiteral("join_ref"), joinRef}};
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void Realtime::reply(QWebSocket* socket, const QJsonObject& message, const QString& status, const QJsonObject& response)
{
    send(socket, message.value(QStringLiteral("topic")).toString(), QStringLiteral("phx_reply"),
         QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("response"), response}},
         message.value(QStringLiteral("ref")), message.value(QStringLiteral("join_ref")));
}

void Realtime::onMessage(QWebSocket* socket, const QString& text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString topic = message.value(QStringLiteral("topic")).toString();
    const QString event = message.value(QStringLiteral("event")).toString();
    const QJsonObject payload = message.value(QStringLiteral("payload")).toObject();
    Client& client = clients_[socket];
    auto channel = std::find_if(client.channels.begin(), client.channels.end(), [&](const Channel& c) { return c.topic == topic; });

    if (topic == QStringLiteral("phoenix") && event == QStringLiteral("heartbeat")) {
        reply(socket, message, QStringLiteral("ok"), {});
        return;
    }
    if (event == QStringLiteral("phx_join")) {
        Response refusal;
        const QByteArray token = payload.value(QStringLiteral("access_token")).toString().toUtf8();
        const auto caller = gateway_->callerFromToken(token, &refusal);
        if (!caller) {
            reply(socket, message, QStringLiteral("error"), {{QStringLiteral("reason"), QStringLiteral("Invalid token")}});
            return;
        }
        Channel joined;
        joined.topic = topic;
        joined.joinRef = message.value(QStringLiteral("join_ref")).toString(message.value(QStringLiteral("ref")).toString());
        joined.caller = *caller;
        QJsonArray accepted;
        const QJsonArray wanted = payload.value(QStringLiteral("config")).toObject().value(QStringLiteral("postgres_changes")).toArray();
        for (const auto& value : wanted) {
            const QJsonObject w = value.toObject();
            Binding b;
            b.id = nextBindingId_++;
            b.event = w.value(QStringLiteral("event")).toString(QStringLiteral("*")).toUpper();
            b.schema = w.value(QStringLiteral("schema")).toString(QStringLiteral("public"));
            b.table = w.value(QStringLiteral("table")).toString();
            const QString filter = w.value(QStringLiteral("filter")).toString();
            if (!filter.isEmpty()) {
                // column=op.value, op one of eq, neq, lt, lte, gt, gte, in
                const qsizetype eq = filter.indexOf(u'=');
                const qsizetype dot = filter.indexOf(u'.', eq);
                if (eq <= 0 || dot < 0) {
                    reply(socket, message, QStringLiteral("error"), {{QStringLiteral("reason"), QStringLiteral("Invalid filter: %1").arg(filter)}});
                    return;
                }
                b.filterColumn = filter.left(eq);
                b.filterOp = filter.mid(eq + 1, dot - eq - 1);
                QString value = filter.mid(dot + 1);
                if (b.filterOp == QStringLiteral("in")) {
                    value = value.mid(1, value.size() - 2);
                    for (const QString& v : RestQuery::splitTopLevel(value, u','))
                        b.filterValues.append(RestQuery::unquote(v.trimmed()));
                } else {
                    b.filterValues.append(value);
                }
            }
            joined.bindings.append(b);
            QJsonObject echo = w;
            echo.insert(QStringLiteral("id"), b.id);
            accepted.append(echo);
        }
        if (channel != client.channels.end())
            *channel = joined;
        else
            client.channels.append(joined);
        reply(socket, message, QStringLiteral("ok"), {{QStringLiteral("postgres_changes"), accepted}});
        if (!accepted.isEmpty()) {
            send(socket, topic, QStringLiteral("system"),
                 QJsonObject{{QStringLiteral("channel"), topic.mid(topic.indexOf(u':') + 1)},
                             {QStringLiteral("extension"), QStringLiteral("postgres_changes")},
                             {QStringLiteral("message"), QStringLiteral("Subscribed to PostgreSQL")},
                             {QStringLiteral("status"), QStringLiteral("ok")}},
                 QJsonValue(QJsonValue::Null), joined.joinRef);
        }
        return;
    }
    if (channel == client.channels.end()) {
        reply(socket, message, QStringLiteral("error"), {{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
        return;
    }
    if (event == QStringLiteral("phx_leave")) {
        const QString joinRef = channel->joinRef;
        client.channels.erase(channel);
        reply(socket, message, QStringLiteral("ok"), {});
        send(socket, topic, QStringLiteral("phx_close"), QJsonObject{}, message.value(QStringLiteral("ref")), joinRef);
        return;
    }
    if (event == QStringLiteral("access_token")) {
        Response refusal;
        const auto caller = gateway_->callerFromToken(payload.value(QStringLiteral("access_token")).toString().toUtf8(), &refusal);
        if (caller)
            channel->caller = *caller;
        else
            send(socket, topic, QStringLiteral("system"),
                 QJsonObject{{QStringLiteral("extension"), QStringLiteral("system")},
                             {QStringLiteral("message"), QStringLiteral("Invalid token")},
                             {QStringLiteral("status"), QStringLiteral("error")}},
                 QJsonValue(QJsonValue::Null), channel->joinRef);
        return;
    }
    reply(socket, message, QStringLiteral("error"), {{QStringLiteral("reason"), QStringLiteral("unknown event")}});
}

void Realtime::onNotify()
{
    PQconsumeInput(listener_->raw());
    while (PGnotify* n = PQnotifies(listener_->raw())) {
        // Without subscribers nobody hears of the change: it is not even read.
        const QJsonObject change = clients_.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(QByteArray(n->extra)).object();
        PQfreemem(n);
        if (!change.isEmpty())
            handleChange(change);
    }
}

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
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
}

void Realtime::handleChange(const QJsonObject& change)
{
    const QString schema = change.value(QStringLiteral("schema")).toString();
    const QString table = change.value(QStringLiteral("table")).toString();
    const QString type = change.value(QStringLiteral("type")).toString();
    const QJsonObject record = change.value(QStringLiteral("record")).toObject();
    const QJsonObject old = change.value(QStringLiteral("old_record")).toObject();
    const QJsonObject row = type == QStringLiteral("DELETE") ? old : record;

    struct Target {
        QPointer<QWebSocket> socket;
        QString topic;
        QString joinRef;
        Caller caller;
        QJsonArray ids;
    };
    QList<Target> targets;
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        for (const Channel& channel : it.value().channels) {
            QJsonArray ids;
            for (const Binding& b : channel.bindings) {
                if (b.schema != schema || b.table != table || (b.event != QStringLiteral("*") && b.event != type))
                    continue;
                if (type == QStringLiteral("DELETE") && b.filterColumn.isEmpty())
                    continue;
                if (!b.filterColumn.isEmpty() && (!row.contains(b.filterColumn) || !passes(b.filterOp, textOf(row.value(b.filterColumn)), b.filterValues)))
                    continue;
                ids.append(b.id);
            }
            if (!ids.isEmpty())
                targets.append(Target{it.key(), channel.topic, channel.joinRef, channel.caller, ids});
        }
    }
    if (targets.isEmpty())
        return;

    QPointer<Realtime> self(this);
    checks_.start([this, self, targets, schema, table, type, record, old, row]() {
        // Primary key of the changed table: the columns that identify the row to look it up as each subscriber.
        if (schema != QStringLiteral("public"))
            return;
        QStringList keys;
        {
            auto db = gateway_->pool().acquire();
            try {
                keys = gateway_->primaryKey(*db, table);
            } catch (const PgError&) {
                return;
            }
        }
        if (keys.isEmpty())
            return;
        const QDateTime stamp = QDateTime::currentDateTimeUtc();
        QJsonObject oldKeys;
        for (const QString& k : keys)
            oldKeys.insert(k, old.value(k));
        QHash<QByteArray, bool> verdicts; // one look per distinct caller
        for (const Target& target : targets) {
            bool visible = false;
            const auto known = verdicts.constFind(target.caller.claims);
            if (known != verdicts.constEnd()) {
                visible = *known;
            } else if (type == QStringLiteral("DELETE")) {
                // The row is gone and cannot be read: the event carries its key alone, and only to a
                // subscriber whose filter already named that row.
                visible = target.caller.role == "authenticated";
            } else {
                Statement st;
                QList<QByteArray> where;
                for (const QString& k : keys)
                    where.append(RestQuery::quoteIdentifier(k) + " = " + st.bind(textOf(row.value(k)).toUtf8()));
                const Response r = gateway_->runAsCaller(target.caller, [&](PgConnection& db) {
                    const PgResult found = db.execAndCommit("select count(*) from public." + RestQuery::quoteIdentifier(table) + " where "
                                                   + where.join(" and "), st.params);
                    if (!found.ok)
                        throw found.error;
                    return Response::raw(200, found.value());
                });
                visible = r.status == 200 && r.body.toInt() > 0;
            }
            verdicts.insert(target.caller.claims, visible);
            if (!visible)
                continue;
            const QJsonObject data{
                {QStringLiteral("schema"), schema}, {QStringLiteral("table"), table},
                {QStringLiteral("commit_timestamp"), stamp.toString(Qt::ISODateWithMs)},
                {QStringLiteral("eventType"), type}, {QStringLiteral("type"), type},
                {QStringLiteral("new"), type == QStringLiteral("DELETE") ? QJsonObject{} : record},
                {QStringLiteral("old"), type == QStringLiteral("DELETE") ? oldKeys : QJsonObject{}},
                {QStringLiteral("errors"), QJsonValue(QJsonValue::Null)},
            };
            const QJsonObject payload{{QStringLiteral("ids"), target.ids}, {QStringLiteral("data"), data}};
            QMetaObject::invokeMethod(this, [self, target, payload]() {
                if (self && target.socket)
                    self->send(target.socket, target.topic, QStringLiteral("postgres_changes"), payload,
                               QJsonValue(QJsonValue::Null), target.joinRef);
            }, Qt::QueuedConnection);
        }
    });
}

} // namespace gateway
