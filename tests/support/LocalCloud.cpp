#include "support/LocalCloud.h"

#include "Gateway.h"
#include "Pg.h"
#include "Throwaway.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

LocalCloud::LocalCloud() = default;

LocalCloud::~LocalCloud()
{
    gateway_.reset();
    db_.reset();
}

bool LocalCloud::start(QString* error)
{
    db_ = std::make_unique<gateway::ThrowawayDatabase>();
    if (!db_->start(error))
        return false;
    const QString root = QDir(qEnvironmentVariable("VK_TEST_SOURCE_DIR")).absoluteFilePath(QStringLiteral(".."));
    if (!db_->migrate(root + QStringLiteral("/server/migrations"), error))
        return false;
    gateway_ = makeGateway(false, 0, error);
    if (!gateway_)
        return false;
    port_ = gateway_->port();
    return true;
}

std::unique_ptr<gateway::Gateway> LocalCloud::makeGateway(bool confirmEmail, quint16 port, QString* error)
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
    auto g = std::make_unique<gateway::Gateway>(s);
    if (!g->start(QHostAddress::LocalHost, port, error))
        return nullptr;
    return g;
}

void LocalCloud::stopGateway()
{
    gateway_.reset();
}

bool LocalCloud::restartGateway(QString* error)
{
    gateway_.reset();
    gateway_ = makeGateway(false, port_, error);
    return gateway_ != nullptr;
}

std::unique_ptr<gateway::Gateway> LocalCloud::confirmingGateway(QString* error)
{
    return makeGateway(true, 0, error);
}

std::unique_ptr<QProcess> LocalCloud::gatewayProcess(CloudSettings* settings, QString* error)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The same secret and key as the gateway in this process: a sign-in made through one is
    // good at the other.
    env.insert(QStringLiteral("VK_GATEWAY_JWT_SECRET"), QString::fromLatin1(kJwtSecret));
    env.insert(QStringLiteral("VK_GATEWAY_API_KEY"), QString::fromLatin1(kApiKey));
    // What the program keeps at its exit is the gateway's own tests' matter, not this test's.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(VK_GATEWAY_PROGRAM),
                   {QStringLiteral("--database"), QString::fromUtf8(db_->conninfo()), QStringLiteral("--port"), QStringLiteral("0"),
                    QStringLiteral("--storage"), dir_.filePath(QStringLiteral("objects")), QStringLiteral("--mail"), mailDir(),
                    QStringLiteral("--site"), QStringLiteral("https://app.example"), QStringLiteral("--sign-ups-per-address"),
                    QStringLiteral("0")});
    // The program names its address once it listens.
    static const QRegularExpression address(QStringLiteral("^VK_CLOUD_URL=(\\S+)$"), QRegularExpression::MultilineOption);
    QByteArray said;
    while (process->waitForReadyRead(30000)) {
        said += process->readAllStandardOutput();
        if (const QRegularExpressionMatch m = address.match(QString::fromUtf8(said)); m.hasMatch()) {
            *settings = this->settings();
            settings->url = QUrl(m.captured(1));
            return process;
        }
    }
    *error = QStringLiteral("the gateway program did not start: ") + process->errorString() + u' ' + QString::fromUtf8(said);
    process->kill();
    process->waitForFinished(5000);
    return nullptr;
}

CloudSettings LocalCloud::settings() const
{
    CloudSettings s;
    s.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_));
    s.key = QString::fromLatin1(kApiKey);
    return s;
}

QByteArray LocalCloud::sql(const QByteArray& statement, const QList<QByteArray>& params)
{
    gateway::PgConnection db(db_->conninfo());
    gateway::PgParams bound;
    for (const QByteArray& p : params)
        bound.push_back(p);
    const gateway::PgResult r = db.exec(statement, bound);
    return r.ok && !r.rows.isEmpty() ? r.value() : QByteArray();
}
