// Load on the local cloud gateway over loopback: many keep-alive clients signing in and making REST
// calls at once, and one change fanned out to many realtime subscribers, each beside the same SQL
// run straight on the database in the same run. Each run is bounded in count and in time; an error
// or an overrun fails the benchmark instead of stretching it.
//
// The REST benchmark starts a fresh gateway for every repetition and times its first round (the
// gateway's first connections, statements and sign-ins) apart from a later one, both counted. Next to
// each round it runs the same SQL on direct connections to the same database (the same statements,
// roles and row rules, on as many connections as the gateway has workers), so that the ratio says
// what the gateway itself adds.
#include "Gateway.h"
#include "Pg.h"
#include "RestQuery.h"
#include "Throwaway.h"
#include "Token.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <deque>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <thread>

using namespace gateway;

namespace {

const QByteArray kApiKey = "vk_local_bench0123456789abcdefghijklmnop";
const QByteArray kSecret = "bench-secret-of-enough-length-for-hs256-signing!";
const QByteArray kPassword = "bench-password-of-every-user";
constexpr qint64 kDeadlineMs = 120000;

bool smoke() { return !qEnvironmentVariableIsEmpty("VK_BENCH_SMOKE"); }

int workers() { return qEnvironmentVariableIntValue("VK_GW_WORKERS") > 0 ? qEnvironmentVariableIntValue("VK_GW_WORKERS") : 8; }

// The gateway on a thread of its own, so that the clients on the main thread measure it from outside.
class GatewayThread : public QThread {
public:
    explicit GatewayThread(GatewaySettings settings) : settings_(std::move(settings)) {}
    ~GatewayThread() override
    {
        quit();
        wait();
    }

    // The port once the gateway says it is ready, 0 when it did not start; `startMs` how long that took.
    quint16 waitForPort(double* startMs = nullptr)
    {
        ready_.acquire();
        if (startMs)
            *startMs = startMs_;
        return port_;
    }

protected:
    void run() override
    {
        QElapsedTimer clock;
        clock.start();
        {
            Gateway gateway(settings_);
            QString error;
            if (gateway.start(QHostAddress::LocalHost, 0, &error)) {
                port_ = gateway.port();
                startMs_ = clock.nsecsElapsed() / 1e6;
                ready_.release();
                exec();
                // Sockets whose peers hung up at the end asked to be deleted later; later is now.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                qWarning("gateway did not start: %s", qPrintable(error));
                ready_.release();
            }
        }
    }

private:
    GatewaySettings settings_;
    QSemaphore ready_;
    quint16 port_ = 0;
    double startMs_ = 0;
};

struct User {
    QString id;
    QByteArray email;
    QByteArray token; // minted with the gateway's key, for the calls that need no sign-in of their own
};

// A throwaway database with the cloud schema and the gateway's own tables, and users who can sign in.
class Environment {
public:
    bool start(QString* error)
    {
        if (!db_.start(error))
            return false;
        if (!db_.migrate(QStringLiteral(VK_SOURCE_ROOT "/server/migrations"), error))
            return false;
        // A gateway lays out its account tables when it starts; the measured ones start afresh later.
        GatewayThread first(settings());
        first.start();
        if (first.waitForPort() == 0) {
            *error = QStringLiteral("the gateway did not start");
            return false;
        }
        PgConnection db(db_.conninfo());
        // Every user has the same password; its hash costs as much to check as any other.
        const PgResult hash = db.exec("select extensions.crypt($1, extensions.gen_salt('bf', 10))", {kPassword});
        if (!hash.ok) {
            *error = hash.error.message;
            return false;
        }
        passwordHash_ = hash.value();
        return true;
    }

    GatewaySettings settings() const
    {
        GatewaySettings s;
        s.conninfo = db_.conninfo();
        s.jwtSecret = kSecret;
        s.apiKey = kApiKey;
        s.storageDir = dir_.filePath(QStringLiteral("objects"));
        s.mailDir = dir_.filePath(QStringLiteral("mail"));
        s.workers = workers();
        if (qEnvironmentVariableIsSet("VK_GW_NET_THREADS"))
            s.networkThreads = qEnvironmentVariableIntValue("VK_GW_NET_THREADS");
        return s;
    }

    QList<User> users(int count)
    {
        PgConnection db(db_.conninfo());
        const TokenSigner signer(kSecret);
        QList<User> out;
        for (int i = 0; i < count; ++i) {
            const QByteArray email = "user" + QByteArray::number(made_++) + "@example.org";
            const PgResult r = db.exec("insert into auth.users (email, raw_user_meta_data) values ($1, '{\"role\":\"coach\"}') returning id::text", {email});
            const QString id = QString::fromUtf8(r.value());
            db.exec("insert into gateway.credentials (user_id, password_hash, confirmed_at) values ($1::uuid, $2, now())", {id.toUtf8(), passwordHash_});
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            const QJsonObject claims{{QStringLiteral("sub"), id}, {QStringLiteral("role"), QStringLiteral("authenticated")},
                                     {QStringLiteral("aud"), QStringLiteral("authenticated")}, {QStringLiteral("email"), QString::fromUtf8(email)},
                                     {QStringLiteral("is_anonymous"), false}, {QStringLiteral("iat"), now}, {QStringLiteral("exp"), now + 3600}};
            out.append(User{id, email, signer.sign(claims)});
        }
        return out;
    }

    QByteArray conninfo() const { return db_.conninfo(); }

private:
    QTemporaryDir dir_;
    ThrowawayDatabase db_;
    QByteArray passwordHash_;
    int made_ = 0;
};

// Torn down by main while the application object still exists, so that every gateway thread ends cleanly.
std::unique_ptr<Environment> env;

Environment* environment(benchmark::State& state)
{
    static QString failure;
    if (!env && failure.isEmpty()) {
        env = std::make_unique<Environment>();
        if (!env->start(&failure))
            env.reset();
    }
    if (!env)
        state.SkipWithError(qPrintable(QStringLiteral("PostgreSQL or the gateway could not be started: ") + failure));
    return env.get();
}

// The head and body of one HTTP answer once it arrived whole; nullopt while it is incomplete.
struct Answer {
    int status = 0;
    QByteArray body;
};

std::optional<Answer> takeAnswer(QByteArray& buffer)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    const QByteArray head = buffer.left(end).toLower();
    const qsizetype at = head.indexOf("content-length:");
    const qsizetype stop = head.indexOf("\r\n", at);
    const qsizetype length = at < 0 ? 0 : head.mid(at + 15, stop < 0 ? -1 : stop - at - 15).trimmed().toLongLong();
    if (buffer.size() < end + 4 + length)
        return std::nullopt;
    Answer answer{head.mid(9, 3).toInt(), buffer.mid(end + 4, length)};
    buffer.remove(0, end + 4 + length);
    return answer;
}

// One keep-alive HTTP client: sends its next request when the answer to the last one is complete.
// The first request's time runs from the moment it starts connecting, as a user's first call does.
class Client {
public:
    Client(quint16 port, QList<QByteArray> requests, QList<double>* latencies, int* errors, int* done)
        : requests_(std::move(requests)), latencies_(latencies), errors_(errors), done_(done)
    {
        QObject::connect(&socket_, &QTcpSocket::connected, [this]() {
            socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            next();
        });
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this]() { read(); });
        QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
            if (sent_ < requests_.size() || waiting_) {
                *errors_ += int(requests_.size() - sent_) + (waiting_ ? 1 : 0);
                sent_ = requests_.size();
                waiting_ = false;
                ++*done_;
            }
        });
        timer_.start();
        socket_.connectToHost(QHostAddress::LocalHost, port);
    }

    // The body of the last answer (a sign-in's session).
    QByteArray lastBody;

private:
    void next()
    {
        if (sent_ == requests_.size()) {
            ++*done_;
            return;
        }
        if (sent_ > 0)
            timer_.start();
        waiting_ = true;
        socket_.write(requests_.at(sent_++));
        socket_.flush();
    }

    void read()
    {
        buffer_ += socket_.readAll();
        const std::optional<Answer> answer = takeAnswer(buffer_);
        if (!answer)
            return;
        latencies_->append(timer_.nsecsElapsed() / 1e6);
        if (answer->status < 200 || answer->status >= 300)
            ++*errors_;
        lastBody = answer->body;
        waiting_ = false;
        next();
    }

    QTcpSocket socket_;
    QList<QByteArray> requests_;
    qsizetype sent_ = 0;
    bool waiting_ = false;
    QByteArray buffer_;
    QElapsedTimer timer_;
    QList<double>* latencies_;
    int* errors_;
    int* done_;
};

// The body of one HTTP answer, read until its announced length arrived.
QByteArray readAnswer(QTcpSocket& s)
{
    QByteArray buffer;
    while (s.waitForReadyRead(10000)) {
        buffer += s.readAll();
        if (const std::optional<Answer> answer = takeAnswer(buffer))
            return answer->body;
    }
    return {};
}

// Serves the thread's events until `done` holds or `ms` have passed. The timed form of
// processEvents never sleeps (it drops WaitForMoreEvents), so a loop on it would spin a core
// the gateway needs; a waking timer lets the wait block instead.
template <class Done>
void serveUntil(Done done, qint64 ms)
{
    QTimer wake;
    wake.start(5);
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size())));
}

double median(QList<double> values) { return percentile(std::move(values), 0.5); }

struct Round {
    QList<double> latencies;
    int errors = 0;
    bool finished = true;
    QList<QByteArray> lastBodies; // per client, in the order the clients were given

    double p50() const { return percentile(latencies, 0.50); }
    double p99() const { return percentile(latencies, 0.99); }
};

// A share of the clients on a thread of its own. The clients stand for separate machines: one
// thread serving all of them would add its own queueing (a few hundred sockets on one event loop)
// to every call it measures.
class ClientThread : public QThread {
public:
    ClientThread(quint16 port, QList<QList<QByteArray>> requests) : port_(port), requests_(std::move(requests)) {}

    Round round;

protected:
    void run() override
    {
        int done = 0;
        std::vector<std::unique_ptr<Client>> pool;
        for (const QList<QByteArray>& requests : requests_)
            pool.push_back(std::make_unique<Client>(port_, requests, &round.latencies, &round.errors, &done));
        serveUntil([&] { return done >= int(requests_.size()); }, kDeadlineMs);
        round.finished = done >= int(requests_.size());
        for (const auto& client : pool)
            round.lastBodies.append(client->lastBody);
    }

private:
    quint16 port_;
    QList<QList<QByteArray>> requests_;
};

// One round over HTTP: every client connects, sends its requests one after the other and hangs up.
Round overHttp(quint16 port, const QList<QList<QByteArray>>& requests)
{
    constexpr int kClientThreads = 4;
    std::vector<std::unique_ptr<ClientThread>> pool;
    for (int t = 0; t < kClientThreads; ++t) {
        QList<QList<QByteArray>> share;
        for (qsizetype i = t; i < requests.size(); i += kClientThreads)
            share.append(requests.at(i));
        pool.push_back(std::make_unique<ClientThread>(port, share));
    }
    for (auto& thread : pool)
        thread->start();
    Round round;
    round.lastBodies.resize(requests.size());
    for (int t = 0; t < kClientThreads; ++t) {
        ClientThread& thread = *pool[t];
        thread.wait();
        round.latencies += thread.round.latencies;
        round.errors += thread.round.errors;
        round.finished = round.finished && thread.round.finished;
        for (qsizetype i = 0; i < thread.round.lastBodies.size(); ++i)
            round.lastBodies[t + i * kClientThreads] = thread.round.lastBodies.at(i);
    }
    return round;
}

// One call of the baseline: the SQL of one request on a connection of its own; false when it failed.
using DirectCall = std::function<bool(PgConnection&)>;

// The baseline's database side: fresh direct connections, one per gateway worker, each serving the
// clients' calls in the order they were made, as the gateway's workers take its requests. A
// client's next call is made when its last one is answered; its time runs from that moment.
class DirectConnections {
public:
    DirectConnections(const QByteArray& conninfo, int count)
    {
        std::vector<std::thread> opening;
        connections_.resize(count);
        for (int i = 0; i < count; ++i)
            opening.emplace_back([&, i]() { connections_[i] = std::make_unique<PgConnection>(conninfo); });
        for (std::thread& t : opening)
            t.join();
    }

    bool isOpen() const
    {
        return std::all_of(connections_.begin(), connections_.end(), [](const auto& c) { return c->isOpen(); });
    }

    Round run(const QList<QList<DirectCall>>& calls)
    {
        struct Pending {
            qsizetype client;
            qsizetype call;
            std::chrono::steady_clock::time_point since;
        };
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Pending> queue;
        qsizetype left = 0;
        for (qsizetype c = 0; c < calls.size(); ++c) {
            left += calls.at(c).size();
            if (!calls.at(c).isEmpty())
                queue.push_back({c, 0, std::chrono::steady_clock::now()});
        }
        Round round;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
        std::vector<std::thread> threads;
        for (auto& connection : connections_) {
            threads.emplace_back([&, db = connection.get()]() {
                std::unique_lock lock(mutex);
                for (;;) {
                    wake.wait_until(lock, deadline, [&] { return !queue.empty() || left == 0; });
                    if (queue.empty())
                        return;
                    const Pending p = queue.front();
                    queue.pop_front();
                    lock.unlock();
                    const bool ok = calls.at(p.client).at(p.call)(*db);
                    const auto now = std::chrono::steady_clock::now();
                    lock.lock();
                    round.latencies.append(std::chrono::duration<double, std::milli>(now - p.since).count());
                    round.errors += ok ? 0 : 1;
                    --left;
                    if (p.call + 1 < calls.at(p.client).size())
                        queue.push_back({p.client, p.call + 1, now});
                    wake.notify_all();
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        round.finished = left == 0;
        return round;
    }

private:
    std::vector<std::unique_ptr<PgConnection>> connections_;
};

// Ends a failed transaction the way the gateway does, so that the connection can go on.
void abandon(PgConnection& db)
{
    db.dropDeferred();
    if (db.inTransaction())
        db.exec("rollback");
}

// The SQL of a password sign-in as the gateway runs it with its own rights; `sessionId` gets the
// session the token would name.
DirectCall directSignIn(const User& user, QByteArray* sessionId)
{
    return [email = user.email, sessionId](PgConnection& db) {
        db.deferUntilNextExec({{"begin", {}}});
        const PgResult check = db.exec(kPasswordCheckSql, {email, kPassword});
        if (!check.ok || check.rows.isEmpty() || check.rows[0][2] != QByteArray("t")) {
            abandon(db);
            return false;
        }
        const QByteArray userId = check.value();
        const PgResult session = db.exec(kNewSessionSql, {userId, sha256Hex(randomToken(32))});
        const PgResult record = session.ok ? db.exec(kUserRecordSql, {userId}) : session;
        if (!record.ok || !db.exec("commit").ok) {
            abandon(db);
            return false;
        }
        *sessionId = session.value();
        return true;
    };
}

// The SQL of one REST request as the gateway runs it as the caller: the preamble travels with the
// statement, and so does the commit.
DirectCall directRest(const Caller& caller, const Statement& statement, bool readOnly)
{
    return [caller, statement, readOnly](PgConnection& db) {
        db.deferUntilNextExec(callerPreamble(caller, readOnly));
        if (!db.execAndCommit(statement.sql, statement.params).ok) {
            abandon(db);
            return false;
        }
        return true;
    };
}

// The REST calls a signed-in client makes: reads and writes alternate, the own profile, then the own
// session row (an upsert).
Request restCall(const User& user, int index)
{
    Request r;
    r.headers.insert("apikey", kApiKey);
    r.headers.insert("host", "127.0.0.1");
    if (index % 2 == 0) {
        r.method = "GET";
        r.path = QStringLiteral("/rest/v1/profiles");
        r.query = {{QStringLiteral("select"), QStringLiteral("id,first_name,role")}, {QStringLiteral("id"), QStringLiteral("eq.") + user.id},
                   {QStringLiteral("limit"), QStringLiteral("1")}};
    } else {
        r.method = "POST";
        r.path = QStringLiteral("/rest/v1/active_sessions");
        r.headers.insert("prefer", "resolution=merge-duplicates");
        r.headers.insert("content-type", "application/json");
        r.body = R"({"user_id":")" + user.id.toUtf8() + R"(","device_id":"linux-)" + QByteArray::number(index) + R"("})";
    }
    return r;
}

// A request as it goes over the wire.
QByteArray wire(const Request& r, const QByteArray& token)
{
    QByteArray target = r.path.toUtf8();
    for (qsizetype i = 0; i < r.query.size(); ++i)
        target += (i == 0 ? '?' : '&') + QUrl::toPercentEncoding(r.query[i].first) + '=' + QUrl::toPercentEncoding(r.query[i].second, ",.");
    QByteArray out = r.method + ' ' + target + " HTTP/1.1\r\n";
    for (auto it = r.headers.cbegin(); it != r.headers.cend(); ++it)
        out += it.key() + ": " + it.value() + "\r\n";
    out += "authorization: Bearer " + token + "\r\n";
    if (!r.body.isEmpty())
        out += "content-length: " + QByteArray::number(r.body.size()) + "\r\n";
    return out + "\r\n" + r.body;
}

QByteArray signInRequest(const User& user)
{
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), QString::fromUtf8(user.email)},
                                                      {QStringLiteral("password"), QString::fromUtf8(kPassword)}})
                                .toJson(QJsonDocument::Compact);
    return "POST /auth/v1/token?grant_type=password HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kApiKey
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The caller a signed-in user's token stands for, with the claims the gateway sets for its session.
Caller callerOf(const User& user, const QByteArray& sessionId)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject claims{{QStringLiteral("aud"), QStringLiteral("authenticated")}, {QStringLiteral("sub"), user.id},
                             {QStringLiteral("role"), QStringLiteral("authenticated")}, {QStringLiteral("email"), QString::fromUtf8(user.email)},
                             {QStringLiteral("is_anonymous"), false}, {QStringLiteral("session_id"), QString::fromUtf8(sessionId)},
                             {QStringLiteral("iat"), now}, {QStringLiteral("exp"), now + 3600},
                             {QStringLiteral("user_metadata"), QJsonObject{{QStringLiteral("role"), QStringLiteral("coach")}}}};
    Caller caller;
    caller.role = "authenticated";
    caller.claims = QJsonDocument(claims).toJson(QJsonDocument::Compact);
    caller.userId = user.id;
    caller.sessionId = QString::fromUtf8(sessionId);
    return caller;
}

// What one side (gateway or baseline) measured in one round: every client signs in, then makes its calls.
struct Phase {
    Round signIn;
    Round rest;

    bool finished() const { return signIn.finished && rest.finished; }
    int errors() const { return signIn.errors + rest.errors; }
};

Phase gatewayRound(quint16 port, const QList<User>& users, int calls)
{
    QList<QList<QByteArray>> signIns;
    for (const User& u : users)
        signIns.append({signInRequest(u)});
    Phase phase;
    phase.signIn = overHttp(port, signIns);
    QList<QList<QByteArray>> requests;
    for (qsizetype i = 0; i < users.size(); ++i) {
        const QByteArray token = QJsonDocument::fromJson(phase.signIn.lastBodies.value(i)).object().value(QStringLiteral("access_token")).toString().toLatin1();
        QList<QByteArray> own;
        for (int c = 0; c < calls; ++c)
            own.append(wire(restCall(users.at(i), c), token));
        requests.append(own);
    }
    phase.rest = overHttp(port, requests);
    return phase;
}

// The statements the gateway builds for the calls, with the same builder; nothing of that is timed.
Statement statementFor(PgConnection& catalog, const Request& request)
{
    const QString table = request.path.section(u'/', -1);
    static QHash<QString, QStringList> known;
    RestQuery query(table, [](const QString&, const QString&) { return QList<Relation>(); }, [&catalog](const QString& t) {
        if (const auto it = known.constFind(t); it != known.constEnd())
            return *it;
        const PgResult r = catalog.exec("select a.attname::text from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
                                        "and a.attnum = any(i.indkey) where i.indrelid = ('public.' || quote_ident($1))::regclass "
                                        "and i.indisprimary order by array_position(i.indkey, a.attnum)",
                                        {t.toUtf8()});
        QStringList keys;
        for (const auto& row : r.rows)
            keys.append(QString::fromUtf8(row[0].value_or(QByteArray())));
        known.insert(t, keys);
        return keys;
    });
    return request.method == "GET" ? query.select(request) : query.insert(request);
}

Phase directRound(DirectConnections& db, PgConnection& catalog, const QList<User>& users, int calls)
{
    QList<QByteArray> sessions(users.size());
    QList<QList<DirectCall>> signIns;
    for (qsizetype i = 0; i < users.size(); ++i)
        signIns.append({directSignIn(users.at(i), &sessions[i])});
    Phase phase;
    phase.signIn = db.run(signIns);
    QList<QList<DirectCall>> requests;
    for (qsizetype i = 0; i < users.size(); ++i) {
        const Caller caller = callerOf(users.at(i), sessions.at(i));
        QList<DirectCall> own;
        for (int c = 0; c < calls; ++c) {
            const Request request = restCall(users.at(i), c);
            own.append(directRest(caller, statementFor(catalog, request), request.method == "GET"));
        }
        requests.append(own);
    }
    phase.rest = db.run(requests);
    return phase;
}

// The figures of one repetition: a freshly started gateway's first round and a later one, each
// beside the baseline's round on fresh connections and a later one.
struct Repetition {
    double startMs = 0;
    Phase gatewayCold, gatewayWarm, directCold, directWarm;
};

void BM_GatewayConcurrentRestCalls(benchmark::State& state)
{
    Environment* env = environment(state);
    if (!env)
        return;
    const int clients = smoke() ? std::min<int>(int(state.range(0)), 10) : int(state.range(0));
    const int calls = smoke() ? 4 : 50;
    const int repetitions = smoke() ? 2 : 5;
    const QList<User> users = env->users(clients);
    PgConnection catalog(env->conninfo());
    for (auto _ : state) {
        QList<Repetition> reps;
        bool failed = false;
        for (int r = 0; r < repetitions && !failed; ++r) {
            Repetition rep;
            GatewayThread gateway(env->settings());
            gateway.start();
            const quint16 port = gateway.waitForPort(&rep.startMs);
            DirectConnections direct(env->conninfo(), workers());
            if (port == 0 || !direct.isOpen()) {
                state.SkipWithError("the gateway did not start or the database refused a connection");
                return;
            }
            // The sides take turns at going first, so that neither always meets the other's leftovers
            // (the database's shared buffers, the machine's caches) first.
            const bool gatewayFirst = r % 2 == 0;
            auto gatewaySide = [&](Phase* out) { *out = gatewayRound(port, users, calls); };
            auto directSide = [&](Phase* out) { *out = directRound(direct, catalog, users, calls); };
            for (bool cold : {true, false}) {
                Phase* g = cold ? &rep.gatewayCold : &rep.gatewayWarm;
                Phase* d = cold ? &rep.directCold : &rep.directWarm;
                if (gatewayFirst) {
                    gatewaySide(g);
                    directSide(d);
                } else {
                    directSide(d);
                    gatewaySide(g);
                }
            }
            for (const Phase* p : {&rep.gatewayCold, &rep.gatewayWarm, &rep.directCold, &rep.directWarm})
                failed = failed || !p->finished() || p->errors() > 0;
            // Each repetition on its own line, so that a first round far off the medians shows.
            fprintf(stderr, "repetition %d (%s first): start %.1f ms | REST p50/p99 ms: cold %.1f/%.1f (db %.1f/%.1f), warm %.1f/%.1f (db %.1f/%.1f)"
                            " | sign-in p99 ms: cold %.0f (db %.0f), warm %.0f (db %.0f)\n",
                    r, gatewayFirst ? "gateway" : "database", rep.startMs, rep.gatewayCold.rest.p50(), rep.gatewayCold.rest.p99(),
                    rep.directCold.rest.p50(), rep.directCold.rest.p99(), rep.gatewayWarm.rest.p50(), rep.gatewayWarm.rest.p99(),
                    rep.directWarm.rest.p50(), rep.directWarm.rest.p99(), rep.gatewayCold.signIn.p99(), rep.directCold.signIn.p99(),
                    rep.gatewayWarm.signIn.p99(), rep.directWarm.signIn.p99());
            reps.append(rep);
        }
        // Medians over the repetitions; every round is counted, the first ones among the cold.
        auto figure = [&reps](auto pick) {
            QList<double> values;
            for (const Repetition& rep : reps)
                values.append(pick(rep));
            return median(values);
        };
        QList<double> allRest;
        int errors = 0;
        double worstColdP99 = 0;
        for (const Repetition& rep : reps) {
            allRest += rep.gatewayCold.rest.latencies + rep.gatewayWarm.rest.latencies;
            for (const Phase* p : {&rep.gatewayCold, &rep.gatewayWarm, &rep.directCold, &rep.directWarm})
                errors += p->errors();
            worstColdP99 = std::max(worstColdP99, rep.gatewayCold.rest.p99());
        }
        auto& c = state.counters;
        c["repetitions"] = double(reps.size());
        c["calls"] = double(allRest.size());
        c["errors"] = errors;
        c["start_ms"] = figure([](const Repetition& r) { return r.startMs; });
        // The headline: every REST call through the gateway, first rounds included.
        c["p50_ms"] = percentile(allRest, 0.50);
        c["p99_ms"] = percentile(allRest, 0.99);
        struct Series {
            const char* name;
            Round Phase::*round;
        };
        for (const Series& s : {Series{"", &Phase::rest}, Series{"signin_", &Phase::signIn}}) {
            const std::string n = s.name;
            for (const char* q : {"p50", "p99"}) {
                const bool p99 = q[1] == '9';
                auto of = [&](Phase Repetition::*side) {
                    return figure([&](const Repetition& r) { return p99 ? ((r.*side).*s.round).p99() : ((r.*side).*s.round).p50(); });
                };
                const double cold = of(&Repetition::gatewayCold), warm = of(&Repetition::gatewayWarm);
                const double dbCold = of(&Repetition::directCold), dbWarm = of(&Repetition::directWarm);
                c[n + "cold_" + q + "_ms"] = cold;
                c[n + "warm_" + q + "_ms"] = warm;
                c[n + "db_cold_" + q + "_ms"] = dbCold;
                c[n + "db_warm_" + q + "_ms"] = dbWarm;
                c[n + "cold_" + q + "_x"] = dbCold > 0 ? cold / dbCold : 0;
                c[n + "warm_" + q + "_x"] = dbWarm > 0 ? warm / dbWarm : 0;
            }
        }
        c["cold_worst_p99_ms"] = worstColdP99;
        if (failed && errors == 0)
            state.SkipWithError("the load did not finish in time");
        else if (errors > 0)
            state.SkipWithError("some calls failed");
    }
}
// As many clients as the gateway has workers (each call finds a free one, so a first statement's
// cost shows), and a crowd that queues for them.
BENCHMARK(BM_GatewayConcurrentRestCalls)->ArgName("clients")->Arg(8)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The caller a minted token stands for, as the gateway takes it from the verified token.
Caller callerOfToken(const User& user)
{
    const QJsonObject claims = *TokenSigner(kSecret).verify(user.token, QDateTime::currentSecsSinceEpoch());
    Caller caller;
    caller.role = "authenticated";
    caller.claims = QJsonDocument(claims).toJson(QJsonDocument::Compact);
    caller.userId = user.id;
    caller.expiresAt = claims.value(QStringLiteral("exp")).toInteger(0);
    return caller;
}

// The owner's publication of the team's data, as the client sends it.
Request publishRequest(const QString& teamId, int round)
{
    Request r;
    r.method = "POST";
    r.path = QStringLiteral("/rest/v1/team_shared_data");
    r.headers.insert("apikey", kApiKey);
    r.headers.insert("host", "127.0.0.1");
    r.headers.insert("prefer", "resolution=merge-duplicates");
    r.headers.insert("content-type", "application/json");
    r.body = QJsonDocument(QJsonObject{{QStringLiteral("team_id"), teamId},
                                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("teams"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("t1")}}}}}},
                                       {QStringLiteral("updated_at"), QStringLiteral("2026-03-01T10:%1:%2.000Z").arg(round / 60, 2, 10, QLatin1Char('0')).arg(round % 60, 2, 10, QLatin1Char('0'))}})
                 .toJson(QJsonDocument::Compact);
    return r;
}

// The database's share of one fan-out, on direct connections: the owner's write as the gateway runs
// it, the change heard on the channel the gateway listens to, and for every subscriber the look at
// the row as that subscriber that the gateway makes before it tells him (one after the other, as the
// gateway's single checking thread does). What the gateway adds is parsing, the web sockets and
// its own queues.
class DirectFanOut {
public:
    explicit DirectFanOut(const QByteArray& conninfo) : writer_(conninfo), listener_(conninfo), checker_(conninfo) {}

    bool start() { return writer_.isOpen() && listener_.isOpen() && checker_.isOpen() && listener_.exec("listen realtime").ok; }

    // Milliseconds from the write until the last subscriber's look; -1 when a step failed or a
    // subscriber could not see the row.
    double round(const Caller& owner, const Statement& write, const QString& teamId, const QList<Caller>& subscribers)
    {
        QElapsedTimer clock;
        clock.start();
        writer_.deferUntilNextExec(callerPreamble(owner, false));
        if (!writer_.execAndCommit(write.sql, write.params).ok) {
            abandon(writer_);
            return -1;
        }
        if (!heardChange(10000))
            return -1;
        const QByteArray lookup = "select count(*) from public.team_shared_data where team_id = $1";
        for (const Caller& subscriber : subscribers) {
            checker_.deferUntilNextExec(callerPreamble(subscriber, true));
            const PgResult seen = checker_.execAndCommit(lookup, {teamId.toUtf8()});
            if (!seen.ok) {
                abandon(checker_);
                return -1;
            }
            if (seen.value().toInt() < 1)
                return -1;
        }
        return clock.nsecsElapsed() / 1e6;
    }

private:
    bool heardChange(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            PQconsumeInput(listener_.raw());
            bool heard = false;
            while (PGnotify* n = PQnotifies(listener_.raw())) {
                heard = true;
                PQfreemem(n);
            }
            if (heard)
                return true;
            const qint64 left = ms - clock.elapsed();
            if (left <= 0)
                return false;
            pollfd fd{PQsocket(listener_.raw()), POLLIN, 0};
            ::poll(&fd, 1, int(left));
        }
    }

    PgConnection writer_, listener_, checker_;
};

// One web socket per follower, joined to the channel the application opens for shared data.
class Subscribers {
public:
    Subscribers(quint16 port, const QList<User>& users) : received_(users.size(), 0)
    {
        for (qsizetype i = 0; i < users.size(); ++i) {
            auto ws = std::make_unique<QWebSocket>();
            QWebSocket* raw = ws.get();
            const QString token = QString::fromLatin1(users.at(i).token);
            QObject::connect(raw, &QWebSocket::connected, [raw, token, i]() {
                const QJsonObject join{{QStringLiteral("topic"), QStringLiteral("realtime:shared_data_%1").arg(i)},
                                       {QStringLiteral("event"), QStringLiteral("phx_join")}, {QStringLiteral("ref"), QStringLiteral("1")},
                                       {QStringLiteral("payload"), QJsonObject{{QStringLiteral("access_token"), token},
                                                                               {QStringLiteral("config"), QJsonObject{{QStringLiteral("postgres_changes"), QJsonArray{QJsonObject{
                                                                                   {QStringLiteral("event"), QStringLiteral("*")}, {QStringLiteral("schema"), QStringLiteral("public")},
                                                                                   {QStringLiteral("table"), QStringLiteral("team_shared_data")}}}}}}}}};
                raw->sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
            });
            QObject::connect(raw, &QWebSocket::textMessageReceived, [this, i](const QString& text) {
                const QString event = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("event")).toString();
                if (event == QStringLiteral("phx_reply"))
                    ++joined_;
                else if (event == QStringLiteral("postgres_changes"))
                    ++received_[i];
            });
            QObject::connect(raw, &QWebSocket::disconnected, [this]() { ++closed_; });
            raw->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0").arg(port).arg(QString::fromLatin1(kApiKey))));
            sockets_.push_back(std::move(ws));
        }
        serveUntil([&] { return joined_ >= qsizetype(sockets_.size()); }, kDeadlineMs);
    }

    // Closes every socket and waits until the gateway has seen them go, so that it does no work for
    // the changes made while nobody listens.
    ~Subscribers()
    {
        for (auto& ws : sockets_)
            ws->close();
        serveUntil([&] { return closed_ >= qsizetype(sockets_.size()); }, 10000);
        serveUntil([] { return false; }, 50);
    }

    bool joined() const { return joined_ >= qsizetype(sockets_.size()); }
    bool allHeard(int changes) const
    {
        return std::all_of(received_.begin(), received_.end(), [changes](int n) { return n >= changes; });
    }

private:
    std::vector<std::unique_ptr<QWebSocket>> sockets_;
    std::vector<int> received_;
    qsizetype joined_ = 0;
    qsizetype closed_ = 0;
};

// One change fanned out to every follower of a team: from the owner's write through the REST path to
// the last follower told. Beside it, in the same run, the database's share of the same fan-out on
// direct connections. The followers are connected only during the gateway's rounds (so that the
// baseline's writes cost the gateway nothing while the baseline is timed); the sides alternate
// going first.
void BM_GatewayRealtimeFanOut(benchmark::State& state)
{
    Environment* env = environment(state);
    if (!env)
        return;
    GatewayThread gateway(env->settings());
    gateway.start();
    const quint16 port = gateway.waitForPort();
    if (port == 0) {
        state.SkipWithError("the gateway did not start");
        return;
    }
    const int subscribers = smoke() ? 5 : 100;
    const int rounds = smoke() ? 2 : 10;
    const int repetitions = smoke() ? 2 : 5;
    const QList<User> users = env->users(subscribers + 1);
    const User& owner = users.first();
    const QList<User> followers = users.mid(1);

    // The owner shares a team and every subscriber follows it by its code, all over the wire.
    auto rpc = [&](const User& as, const QByteArray& name, const QJsonObject& args) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (!s.waitForConnected(10000))
            return QJsonObject();
        const QByteArray body = QJsonDocument(args).toJson(QJsonDocument::Compact);
        s.write("POST /rest/v1/rpc/" + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\napikey: " + kApiKey
                + "\r\nAuthorization: Bearer " + as.token + "\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        return QJsonDocument::fromJson(readAnswer(s)).object();
    };
    const QJsonObject team = rpc(owner, "share_team", {{QStringLiteral("p_name"), QStringLiteral("Bench")}, {QStringLiteral("p_local_ref"), QStringLiteral("t1")}});
    const QString teamId = team.value(QStringLiteral("id")).toString();
    for (const User& follower : followers)
        rpc(follower, "follow_team_by_code", {{QStringLiteral("p_code"), team.value(QStringLiteral("join_code"))}});

    PgConnection catalog(env->conninfo());
    DirectFanOut direct(env->conninfo());
    if (teamId.isEmpty() || !direct.start()) {
        state.SkipWithError("the team could not be shared or the database refused a connection");
        return;
    }
    const Caller ownerCaller = callerOfToken(owner);
    QList<Caller> followerCallers;
    for (const User& follower : followers)
        followerCallers.append(callerOfToken(follower));

    int written = 0; // every publication gets a time of its own
    int heard = 0;   // changes the followers were connected for
    for (auto _ : state) {
        QList<double> fanOut, database;
        bool failed = false;
        for (int rep = 0; rep < repetitions && !failed; ++rep) {
            auto gatewaySide = [&]() {
                Subscribers listening(port, followers);
                if (!listening.joined()) {
                    failed = true;
                    return;
                }
                heard = 0;
                for (int round = 0; round < rounds && !failed; ++round) {
                    // The owner publishes through the REST path; the clock runs from the write to the last delivery.
                    QTcpSocket s;
                    s.connectToHost(QHostAddress::LocalHost, port);
                    s.waitForConnected(10000);
                    const QByteArray request = wire(publishRequest(teamId, written++), owner.token);
                    const int target = ++heard;
                    QElapsedTimer clock;
                    clock.start();
                    s.write(request);
                    serveUntil([&] { return listening.allHeard(target); }, 10000);
                    failed = !listening.allHeard(target);
                    fanOut.append(clock.nsecsElapsed() / 1e6);
                }
            };
            auto directSide = [&]() {
                for (int round = 0; round < rounds && !failed; ++round) {
                    const Statement write = statementFor(catalog, publishRequest(teamId, written++));
                    const double ms = direct.round(ownerCaller, write, teamId, followerCallers);
                    failed = ms < 0;
                    database.append(ms);
                }
            };
            if (rep % 2 == 0) {
                gatewaySide();
                directSide();
            } else {
                directSide();
                gatewaySide();
            }
        }
        const double p50 = percentile(fanOut, 0.5), dbP50 = percentile(database, 0.5);
        state.counters["subscribers"] = subscribers;
        state.counters["changes"] = double(fanOut.size());
        state.counters["max_ms"] = fanOut.isEmpty() ? 0 : *std::max_element(fanOut.begin(), fanOut.end());
        state.counters["p50_ms"] = p50;
        state.counters["db_max_ms"] = database.isEmpty() ? 0 : *std::max_element(database.begin(), database.end());
        state.counters["db_p50_ms"] = dbP50;
        state.counters["p50_x"] = dbP50 > 0 ? p50 / dbP50 : 0;
        if (failed)
            state.SkipWithError("not every subscriber heard of the change, or the database's side failed");
    }
}
BENCHMARK(BM_GatewayRealtimeFanOut)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();


// One HTTP request on a blocking socket bound to `source` (a loopback address of its own, as a
// separate machine's would be); the answer's status, or 0 when none came within the deadline.
int blockingCall(QTcpSocket& socket, const QByteArray& request, QByteArray& buffer)
{
    socket.write(request);
    socket.flush();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (const std::optional<Answer> answer = takeAnswer(buffer))
            return answer->status;
        if (!socket.waitForReadyRead(int(10000 - clock.elapsed())))
            return 0;
        buffer += socket.readAll();
    }
    return 0;
}

bool connectFrom(QTcpSocket& socket, const char* source, quint16 port)
{
    if (!socket.bind(QHostAddress(QString::fromLatin1(source)), 0))
        return false;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(5000);
}

QByteArray readRequest(const User& user)
{
    return "GET /rest/v1/profiles?select=id,first_name&id=eq." + user.id.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kApiKey
        + "\r\nAuthorization: Bearer " + user.token + "\r\n\r\n";
}

// What another account waits for one read of its own profile while one client keeps 24 connections
// busy with writes, beside the same reads on a quiet gateway in the same run. The reader and the
// busy client come from different loopback addresses, as two machines would.
void BM_GatewayReadBesideABusyClient(benchmark::State& state)
{
    Environment* env = environment(state);
    if (!env)
        return;
    const int reads = smoke() ? 10 : 200;
    const int busyConnections = 24;
    const QList<User> users = env->users(2);
    // The busy client writes one trash item of 100 kB again and again from every connection: the
    // writes of one account take their turns in the database, so most of them wait there while
    // holding a worker, as the requests of a client that floods the gateway do.
    const QByteArray item = R"({"p_item":{"local_id":"busy","kind":"match","deleted_at":1765000000000,"expires_at":4102444800000,)"
                            R"("payload":{"notes":")" + QByteArray(100 * 1000, 'n') + R"("}}})";
    const QByteArray busyRequest = "POST /rest/v1/rpc/trash_push HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kApiKey
        + "\r\nAuthorization: Bearer " + users.at(1).token + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(item.size()) + "\r\n\r\n" + item;
    for (auto _ : state) {
        GatewayThread gateway(env->settings());
        gateway.start();
        const quint16 port = gateway.waitForPort();
        if (port == 0) {
            state.SkipWithError("the gateway did not start");
            return;
        }
        auto readerRound = [&](QList<double>* latencies) {
            QTcpSocket reader;
            if (!connectFrom(reader, "127.0.0.3", port))
                return false;
            QByteArray buffer;
            const QByteArray request = readRequest(users.at(0));
            for (int i = 0; i < reads; ++i) {
                QElapsedTimer clock;
                clock.start();
                if (blockingCall(reader, request, buffer) != 200)
                    return false;
                latencies->append(clock.nsecsElapsed() / 1e6);
            }
            return true;
        };
        QList<double> quiet;
        QList<double> beside;
        bool ok = readerRound(&quiet);
        std::atomic<bool> stop{false};
        std::atomic<int> busyCalls{0};
        std::atomic<int> busyErrors{0};
        std::vector<std::thread> busy;
        for (int c = 0; c < busyConnections; ++c) {
            busy.emplace_back([&]() {
                QTcpSocket socket;
                if (!connectFrom(socket, "127.0.0.2", port)) {
                    ++busyErrors;
                    return;
                }
                QByteArray buffer;
                QElapsedTimer clock;
                clock.start();
                while (!stop && clock.elapsed() < kDeadlineMs) {
                    if (blockingCall(socket, busyRequest, buffer) != 204) {
                        ++busyErrors;
                        return;
                    }
                    ++busyCalls;
                }
            });
        }
        // The busy client is at full speed before the reader starts.
        QElapsedTimer warm;
        warm.start();
        while (busyCalls < 4 * busyConnections && warm.elapsed() < 10000)
            QThread::msleep(5);
        ok = ok && readerRound(&beside);
        stop = true;
        for (std::thread& t : busy)
            t.join();
        if (!ok || busyErrors > 0) {
            state.SkipWithError("a read failed or the busy client met errors");
            return;
        }
        state.counters["quiet_p50_ms"] = median(quiet);
        state.counters["quiet_max_ms"] = *std::max_element(quiet.begin(), quiet.end());
        state.counters["beside_busy_p50_ms"] = median(beside);
        state.counters["beside_busy_p99_ms"] = percentile(beside, 0.99);
        state.counters["beside_busy_max_ms"] = *std::max_element(beside.begin(), beside.end());
        state.counters["busy_calls"] = busyCalls.load();
    }
}
BENCHMARK(BM_GatewayReadBesideABusyClient)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    env.reset();
    return 0;
}
