// Load on the local cloud gateway over loopback: many keep-alive clients making REST calls at
// once, and one change fanned out to many realtime subscribers. Each run is bounded in count and
// in time; an error or an overrun fails the benchmark instead of stretching it.
#include "Gateway.h"
#include "Pg.h"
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
#include <memory>

using namespace gateway;

namespace {

const QByteArray kApiKey = "vk_local_bench0123456789abcdefghijklmnop";
const QByteArray kSecret = "bench-secret-of-enough-length-for-hs256-signing!";
constexpr qint64 kDeadlineMs = 120000;

bool smoke() { return !qEnvironmentVariableIsEmpty("VK_BENCH_SMOKE"); }

// The gateway on a thread of its own, so that the clients on the main thread measure it from outside.
class GatewayThread : public QThread {
public:
    explicit GatewayThread(GatewaySettings settings) : settings_(std::move(settings)) {}

    quint16 waitForPort()
    {
        ready_.acquire();
        return port_;
    }

protected:
    void run() override
    {
        {
            Gateway gateway(settings_);
            QString error;
            if (gateway.start(QHostAddress::LocalHost, 0, &error)) {
                port_ = gateway.port();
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
};

struct User {
    QString id;
    QByteArray token;
};

// A throwaway database, the gateway, and users with tokens minted by the same key.
class Environment {
public:
    bool start(QString* error)
    {
        if (!db_.start(error))
            return false;
        const QString migrations = QStringLiteral(VK_SOURCE_ROOT "/server/migrations");
        if (!db_.migrate(migrations, error))
            return false;
        GatewaySettings s;
        s.conninfo = db_.conninfo();
        s.jwtSecret = kSecret;
        s.apiKey = kApiKey;
        s.storageDir = dir_.filePath(QStringLiteral("objects"));
        s.mailDir = dir_.filePath(QStringLiteral("mail"));
        s.workers = qEnvironmentVariableIntValue("VK_GW_WORKERS") > 0 ? qEnvironmentVariableIntValue("VK_GW_WORKERS") : 8;
        if (qEnvironmentVariableIsSet("VK_GW_NET_THREADS"))
            s.networkThreads = qEnvironmentVariableIntValue("VK_GW_NET_THREADS");
        thread_ = std::make_unique<GatewayThread>(s);
        thread_->start();
        port_ = thread_->waitForPort();
        if (port_ == 0) {
            *error = QStringLiteral("the gateway did not start");
            return false;
        }
        return true;
    }

    ~Environment()
    {
        if (thread_) {
            thread_->quit();
            thread_->wait();
        }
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
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            const QJsonObject claims{{QStringLiteral("sub"), id}, {QStringLiteral("role"), QStringLiteral("authenticated")},
                                     {QStringLiteral("aud"), QStringLiteral("authenticated")}, {QStringLiteral("email"), QString::fromUtf8(email)},
                                     {QStringLiteral("is_anonymous"), false}, {QStringLiteral("iat"), now}, {QStringLiteral("exp"), now + 3600}};
            out.append(User{id, signer.sign(claims)});
        }
        return out;
    }

    quint16 port() const { return port_; }

private:
    QTemporaryDir dir_;
    ThrowawayDatabase db_;
    std::unique_ptr<GatewayThread> thread_;
    quint16 port_ = 0;
    int made_ = 0;
};

// Torn down by main while the application object still exists, so the gateway thread ends cleanly.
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

// One keep-alive HTTP client: sends its next call when the answer to the last one is complete.
class Client {
public:
    Client(quint16 port, User user, int calls, QList<double>* latencies, int* errors, int* done)
        : user_(std::move(user)), calls_(calls), latencies_(latencies), errors_(errors), done_(done)
    {
        QObject::connect(&socket_, &QTcpSocket::connected, [this]() {
            socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            next();
        });
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this]() { read(); });
        QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
            if (sent_ < calls_ || waiting_) {
                *errors_ += calls_ - sent_ + (waiting_ ? 1 : 0);
                sent_ = calls_;
                waiting_ = false;
                ++*done_;
            }
        });
        socket_.connectToHost(QHostAddress::LocalHost, port);
    }

private:
    void next()
    {
        if (sent_ == calls_) {
            ++*done_;
            return;
        }
        QByteArray request;
        // Reads and writes alternate: the own profile, then the own session row (an upsert).
        if (sent_ % 2 == 0) {
            request = "GET /rest/v1/profiles?select=id,first_name,role&id=eq." + user_.id.toUtf8() + "&limit=1 HTTP/1.1\r\n";
        } else {
            const QByteArray body = R"({"user_id":")" + user_.id.toUtf8() + R"(","device_id":"linux-)" + QByteArray::number(sent_) + R"("})";
            request = "POST /rest/v1/active_sessions HTTP/1.1\r\nPrefer: resolution=merge-duplicates\r\nContent-Type: application/json\r\n"
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
            request += "apikey: " + kApiKey + "\r\nAuthorization: Bearer " + user_.token + "\r\nHost: 127.0.0.1\r\n\r\n" + body;
        }
        if (sent_ % 2 == 0)
            request += "apikey: " + kApiKey + "\r\nAuthorization: Bearer " + user_.token + "\r\nHost: 127.0.0.1\r\n\r\n";
        ++sent_;
        waiting_ = true;
        timer_.start();
        socket_.write(request);
        socket_.flush();
    }

    void read()
    {
        buffer_ += socket_.readAll();
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer_.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) < 0 ? -1 : head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        if (buffer_.size() < end + 4 + length)
            return;
        const int status = head.mid(9, 3).toInt();
        buffer_.remove(0, end + 4 + length);
        latencies_->append(timer_.nsecsElapsed() / 1e6);
        if (status < 200 || status >= 300)
            ++*errors_;
        waiting_ = false;
        next();
    }

    QTcpSocket socket_;
    User user_;
    int calls_;
    int sent_ = 0;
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
    QByteArray answer;
    while (s.waitForReadyRead(10000)) {
        answer += s.readAll();
        const qsizetype end = answer.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        const QByteArray head = answer.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype stop = head.indexOf("\r\n", at);
        const qsizetype length = at < 0 ? 0 : head.mid(at + 15, stop < 0 ? -1 : stop - at - 15).trimmed().toLongLong();
        if (answer.size() >= end + 4 + length)
            return answer.mid(end + 4, length);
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

// A share of the clients on a thread of its own. The clients stand for separate machines: one
// thread serving all of them would add its own queueing (a few hundred sockets on one event loop)
// to every call it measures.
class ClientThread : public QThread {
public:
    ClientThread(quint16 port, QList<User> users, int calls) : port_(port), users_(std::move(users)), calls_(calls) {}

    QList<double> latencies;
    int errors = 0;
    bool finished = false;

protected:
    void run() override
    {
        int done = 0;
        {
            std::vector<std::unique_ptr<Client>> pool;
            for (const User& u : users_)
                pool.push_back(std::make_unique<Client>(port_, u, calls_, &latencies, &errors, &done));
            serveUntil([&] { return done >= int(users_.size()); }, kDeadlineMs);
        }
        finished = done >= int(users_.size());
    }

private:
    quint16 port_;
    QList<User> users_;
    int calls_;
};

struct Round {
    QList<double> latencies;
    int errors = 0;
    bool finished = true;
};

// One round: every client connects, makes its calls one after the other and hangs up.
Round runRound(quint16 port, const QList<User>& users, int calls)
{
    constexpr int kClientThreads = 4;
    std::vector<std::unique_ptr<ClientThread>> pool;
    for (int t = 0; t < kClientThreads; ++t) {
        QList<User> share;
        for (qsizetype i = t; i < users.size(); i += kClientThreads)
            share.append(users.at(i));
        pool.push_back(std::make_unique<ClientThread>(port, share, calls));
    }
    for (auto& thread : pool)
        thread->start();
    Round round;
    for (auto& thread : pool) {
        thread->wait();
        round.latencies += thread->latencies;
        round.errors += thread->errors;
        round.finished = round.finished && thread->finished;
    }
    return round;
}

void BM_GatewayConcurrentRestCalls(benchmark::State& state)
{
    Environment* env = environment(state);
    if (!env)
        return;
    const int clients = smoke() ? 10 : 200;
    const int calls = smoke() ? 4 : 50;
    const QList<User> users = env->users(clients);
    // Each database connection of a freshly started gateway loads the tables, their rules and the
    // functions those call into its own caches on its first statements, once in its life. The first
    // round pays for that and is reported apart (cold_p99_ms); the measured round, with new client
    // connections, meets the database connections as a gateway that has been running has them.
    const Round cold = runRound(env->port(), users, calls);
    for (auto _ : state) {
        const Round round = runRound(env->port(), users, calls);
        state.counters["calls"] = double(round.latencies.size());
        state.counters["errors"] = cold.errors + round.errors;
        state.counters["p50_ms"] = percentile(round.latencies, 0.50);
        state.counters["p99_ms"] = percentile(round.latencies, 0.99);
        state.counters["cold_p99_ms"] = percentile(cold.latencies, 0.99);
        if (!cold.finished || !round.finished)
            state.SkipWithError("the load did not finish in time");
        else if (cold.errors + round.errors > 0)
            state.SkipWithError("some calls failed");
    }
}
BENCHMARK(BM_GatewayConcurrentRestCalls)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GatewayRealtimeFanOut(benchmark::State& state)
{
    Environment* env = environment(state);
    if (!env)
        return;
    const int subscribers = smoke() ? 5 : 100;
    const int rounds = smoke() ? 2 : 10;
    const QList<User> users = env->users(subscribers + 1);
    const User& owner = users.first();

    // The owner shares a team and every subscriber follows it by its code, all over the wire.
    auto rpc = [&](const User& as, const QByteArray& name, const QJsonObject& args) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, env->port());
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
    for (int i = 1; i <= subscribers; ++i)
        rpc(users.at(i), "follow_team_by_code", {{QStringLiteral("p_code"), team.value(QStringLiteral("join_code"))}});

    std::vector<std::unique_ptr<QWebSocket>> sockets;
    std::vector<int> received(subscribers, 0);
    int joined = 0;
    for (int i = 0; i < subscribers; ++i) {
        auto ws = std::make_unique<QWebSocket>();
        QWebSocket* raw = ws.get();
        const QString token = QString::fromLatin1(users.at(i + 1).token);
        QObject::connect(raw, &QWebSocket::connected, [raw, token, i]() {
            const QJsonObject join{{QStringLiteral("topic"), QStringLiteral("realtime:shared_data_%1").arg(i)},
                                   {QStringLiteral("event"), QStringLiteral("phx_join")}, {QStringLiteral("ref"), QStringLiteral("1")},
                                   {QStringLiteral("payload"), QJsonObject{{QStringLiteral("access_token"), token},
                                                                           {QStringLiteral("config"), QJsonObject{{QStringLiteral("postgres_changes"), QJsonArray{QJsonObject{
                                                                               {QStringLiteral("event"), QStringLiteral("*")}, {QStringLiteral("schema"), QStringLiteral("public")},
                                                                               {QStringLiteral("table"), QStringLiteral("team_shared_data")}}}}}}}}};
            raw->sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
        });
        QObject::connect(raw, &QWebSocket::textMessageReceived, [&received, &joined, i](const QString& text) {
            const QString event = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("event")).toString();
            if (event == QStringLiteral("phx_reply"))
                ++joined;
            else if (event == QStringLiteral("postgres_changes"))
                ++received[i];
        });
        raw->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0").arg(env->port()).arg(QString::fromLatin1(kApiKey))));
        sockets.push_back(std::move(ws));
    }
    serveUntil([&] { return joined >= subscribers; }, kDeadlineMs);

    for (auto _ : state) {
        QList<double> fanOut;
        bool late = joined < subscribers;
        for (int round = 0; round < rounds && !late; ++round) {
            // The owner publishes through the REST path; the clock runs from the write to the last delivery.
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, env->port());
            s.waitForConnected(10000);
            const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("team_id"), teamId},
                                                              {QStringLiteral("data"), QJsonObject{{QStringLiteral("teams"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("t1")}}}}}},
                                                              {QStringLiteral("updated_at"), QStringLiteral("2026-03-01T10:00:%1.000Z").arg(round, 2, 10, QLatin1Char('0'))}})
                                        .toJson(QJsonDocument::Compact);
            const int target = round + 1;
            QElapsedTimer clock;
            clock.start();
            s.write("POST /rest/v1/team_shared_data HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nPrefer: resolution=merge-duplicates\r\napikey: "
                    + kApiKey + "\r\nAuthorization: Bearer " + owner.token + "\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            auto all = [&]() { return std::all_of(received.begin(), received.end(), [target](int n) { return n >= target; }); };
            serveUntil(all, 10000);
            late = !all();
            fanOut.append(clock.nsecsElapsed() / 1e6);
        }
        state.counters["subscribers"] = subscribers;
        state.counters["max_ms"] = fanOut.isEmpty() ? 0 : *std::max_element(fanOut.begin(), fanOut.end());
        state.counters["p50_ms"] = percentile(fanOut, 0.5);
        if (late)
            state.SkipWithError("not every subscriber heard of the change");
    }
    for (auto& ws : sockets)
        ws->abort();
}
BENCHMARK(BM_GatewayRealtimeFanOut)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
