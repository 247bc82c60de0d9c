/*
 * Runs a throwaway database and puts gateways in front of it, inside the test process or as a
 * child process. start() has to succeed first: the gateways and sql() connect through db_, and it
 * sets port_, on which settings() and restartGateway() rely. In-process gateways come from
 * makeGateway() and share key, token secret, object storage and mail directory. gatewayProcess()
 * launches a binary with the same key, secret and mail directory, and reads its address from its
 * output.
 */
#include "support/LocalCloud.h"

#include "Gateway.h"
#include "Pg.h"
#include "Throwaway.h"

#include <QDir>
#include <QProcessEnvironment>
#include <csignal>
#include <sys/prctl.h>

namespace {
// Every gateway made here gets this same secret, so a token issued by one is accepted by another.
constexpr const char* kJwtSecret = "a-test-secret-of-enough-length-for-hs256-signing";
}

// Defined here and not in the header, where the gateway and database types are only declared: the
// unique_ptr members need the complete types.
LocalCloud::LocalCloud() = default;

LocalCloud::~LocalCloud()
{
    // The gateway goes before the database it works on.
    gateway_.reset();
    db_.reset();
}

bool LocalCloud::start(QString* error)
{
    db_ = std::make_unique<gateway::ThrowawayDatabase>();
    if (!db_->start(error))
        return false;
    // The migrations are found beside the test sources: with VK_TEST_SOURCE_DIR at /repo/tests,
    // they are read from /repo/tests/../server/migrations.
    const QString root = QDir(qEnvironmentVariable("VK_TEST_SOURCE_DIR")).absoluteFilePath(QStringLiteral(".."));
    if (!db_->migrate(root + QStringLiteral("/server/migrations"), error))
        return false;
    gateway_ = makeGateway(false, 0, error);
    if (!gateway_)
        return false;
    // Port 0 let the system choose; the choice is kept so that a restarted gateway can return to
    // the same address.
    port_ = gateway_->port();
    return true;
}

// Builds and starts one gateway over the shared database; port 0 means any free port. A failed
// start gives null, with the reason left in `error`.
std::unique_ptr<gateway::Gateway> LocalCloud::makeGateway(bool confirmEmail, quint16 port, QString* error,
                                                          std::function<qint64()> nowSecs)
{
    gateway::GatewaySettings s;
    s.conninfo = db_->conninfo();
    s.jwtSecret = kJwtSecret;
    s.apiKey = kApiKey;
    s.storageDir = dir_.filePath(QStringLiteral("objects"));
    s.mailDir = mailDir();
    s.siteUrl = QStringLiteral("https://app.example");
    s.confirmEmail = confirmEmail;
    s.workers = 4;
    // Test suites make many accounts from loopback; the limit has tests of its own.
    s.signUpsPerAddress = 0;
    s.nowSecs = std::move(nowSecs);
    auto g = std::make_unique<gateway::Gateway>(s);
    if (!g->start(QHostAddress::LocalHost, port, error))
        return nullptr;
    return g;
}

void LocalCloud::stopGateway()
{
    // port_ and the database stay, so settings() still names the address where nothing answers
    // now, and restartGateway() can bring it back.
    gateway_.reset();
}

bool LocalCloud::restartGateway(QString* error)
{
    // The old gateway must be gone before the new one is made. With the assignment below alone, it
    // would still hold the port while the new one tries to listen on it.
    gateway_.reset();
    gateway_ = makeGateway(false, port_, error);
    return gateway_ != nullptr;
}

std::unique_ptr<GatewayProcess> LocalCloud::gatewayProcess(QString* error)
{
    auto gateway = std::make_unique<GatewayProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VK_GATEWAY_JWT_SECRET"), QString::fromLatin1(kJwtSecret));
    environment.insert(QStringLiteral("VK_GATEWAY_API_KEY"), QString::fromLatin1(kApiKey));
    // Stopped by a signal, it has nothing to report.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    gateway->process_.setProcessEnvironment(environment);
    // Errors go straight to the test's own error output; standard output stays a pipe, because the
    // address is read from it.
    gateway->process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It goes with the test process, also one that ends without cleaning up (a held gateway
    // would otherwise stay stopped for good).
    gateway->process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Objects go to a directory of this process's own, while the mail directory is the shared one.
    const QString root = gateway->dir_.path();
    gateway->process_.start(QString::fromUtf8(VK_GATEWAY_BINARY),
                            {QStringLiteral("--database"), QString::fromUtf8(db_->conninfo()), QStringLiteral("--port"), QStringLiteral("0"),
                             QStringLiteral("--storage"), root + QStringLiteral("/objects"), QStringLiteral("--mail"), mailDir(),
                             QStringLiteral("--sign-ups-per-address"), QStringLiteral("0")});
    if (!gateway->process_.waitForStarted(20000)) {
        *error = gateway->process_.errorString();
        return nullptr;
    }
    // Its first line names its address once it listens.
    QByteArray said;
    // Output may come in pieces, so it is gathered up to the first newline. The loop also ends
    // when the process exits or says nothing for 20 seconds.
    while (!said.contains('\n') && gateway->process_.waitForReadyRead(20000))
        said += gateway->process_.readAllStandardOutput();
    const QByteArray first = said.left(said.indexOf('\n'));
    if (!first.startsWith("VK_CLOUD_URL=")) {
        *error = QStringLiteral("the gateway process said: ") + QString::fromUtf8(said);
        return nullptr;
    }
    gateway->url_ = QUrl(QString::fromUtf8(first.mid(int(qstrlen("VK_CLOUD_URL=")))));
    // Whatever it says later is read away, so that a full pipe never stops it.
    QProcess* process = &gateway->process_;
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process] { process->readAllStandardOutput(); });
    return gateway;
}

GatewayProcess::~GatewayProcess()
{
    // A stopped process does not act on the terminate signal until it is continued, so it is
    // released first. One that still has not ended after 10 seconds is killed.
    release();
    process_.terminate();
    if (!process_.waitForFinished(10000))
        process_.kill();
    process_.waitForFinished(10000);
}

CloudSettings GatewayProcess::settings() const
{
    CloudSettings s;
    s.url = url_;
    s.key = QString::fromLatin1(LocalCloud::kApiKey);
    return s;
}

void GatewayProcess::hold()
{
    // Without a running process the id is 0, and kill() with 0 would stop the whole process group,
    // the test included.
    if (!held_ && process_.processId() > 0)
        held_ = ::kill(pid_t(process_.processId()), SIGSTOP) == 0;
}

void GatewayProcess::release()
{
    // held_ is cleared only when the signal was delivered, so a failed release can be tried again.
    if (held_ && ::kill(pid_t(process_.processId()), SIGCONT) == 0)
        held_ = false;
}

std::unique_ptr<gateway::Gateway> LocalCloud::confirmingGateway(QString* error)
{
    // Port 0 lets this gateway run beside the main one. The caller owns it.
    return makeGateway(true, 0, error);
}

std::unique_ptr<gateway::Gateway> LocalCloud::gatewayWithClock(std::function<qint64()> nowSecs, QString* error)
{
    return makeGateway(false, 0, error, std::move(nowSecs));
}

CloudSettings LocalCloud::settingsOf(const gateway::Gateway& gateway)
{
    CloudSettings s;
    s.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(gateway.port()));
    s.key = QString::fromLatin1(kApiKey);
    return s;
}

CloudSettings LocalCloud::settings() const
{
    CloudSettings s;
    s.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_));
    s.key = QString::fromLatin1(kApiKey);
    return s;
}

// Opens a connection of its own for each call. A failed statement and one without rows both give
// an empty array, so callers cannot tell them apart by the result.
QByteArray LocalCloud::sql(const QByteArray& statement, const QList<QByteArray>& params)
{
    gateway::PgConnection db(db_->conninfo());
    gateway::PgParams bound;
    for (const QByteArray& p : params)
        bound.push_back(p);
    const gateway::PgResult r = db.exec(statement, bound);
    return r.ok && !r.rows.isEmpty() ? r.value() : QByteArray();
}
