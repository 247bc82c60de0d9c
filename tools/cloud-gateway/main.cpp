// Local stand-in for the hosted cloud service: starts the gateway on loopback over an existing
// database, or over a throwaway cluster loaded with the schema's migrations.
#include "Gateway.h"
#include "Throwaway.h"
#include "Token.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Read end first, write end second, both -1 until main opens the pipe. It sits at namespace scope
// because a signal handler receives nothing but the signal number.
int signalPipe[2] = {-1, -1};

constexpr qint64 kMegabyte = 1024 * 1024;

// Does no more than write one byte, because write() may be called inside a signal handler while
// QCoreApplication::quit() may not. The byte wakes the event loop through the notifier set up in
// main, and the quit happens there as ordinary code.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local cloud gateway"));
    parser.addHelpOption();
    // The settings' own defaults (the connection limits among them) are the command line's: each
    // default is written once, beside its setting.
    const gateway::GatewaySettings defaults;
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("libpq connection string of a database holding the schema."), QStringLiteral("conninfo"));
    const QCommandLineOption migrations(QStringLiteral("throwaway"), QStringLiteral("Start a throwaway cluster loaded with the migrations of this folder."), QStringLiteral("folder"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."), QStringLiteral("port"), QStringLiteral("54321"));
    const QCommandLineOption storage(QStringLiteral("storage"), QStringLiteral("Folder for stored objects."), QStringLiteral("folder"));
    const QCommandLineOption mail(QStringLiteral("mail"), QStringLiteral("Folder the outgoing mails are written to."), QStringLiteral("folder"));
    const QCommandLineOption site(QStringLiteral("site"), QStringLiteral("Address mail links lead back to."), QStringLiteral("url"), defaults.siteUrl);
    const QCommandLineOption confirm(QStringLiteral("confirm-email"), QStringLiteral("New accounts confirm their e-mail before signing in."));
    // The settings hold milliseconds and bytes while the options speak of seconds and megabytes,
    // so defaults are divided here and the parsed values multiplied back below. The division is in
    // whole numbers: a default of 1500 ms would be offered as 1 and come back as 1000 ms.
    const QCommandLineOption timeout(QStringLiteral("request-timeout"), QStringLiteral("Seconds a connection may take to send a whole request."), QStringLiteral("seconds"), QString::number(defaults.limits.requestTimeoutMs / 1000));
    const QCommandLineOption body(QStringLiteral("max-body"), QStringLiteral("Largest request body in megabytes."), QStringLiteral("megabytes"), QString::number(defaults.limits.maxBodyBytes / kMegabyte));
    const QCommandLineOption values(QStringLiteral("max-body-values"), QStringLiteral("Most values (members, elements, objects and arrays) in a JSON request body."), QStringLiteral("count"), QString::number(defaults.limits.maxBodyValues));
    const QCommandLineOption connections(QStringLiteral("max-connections"), QStringLiteral("Connections open at once."), QStringLiteral("count"), QString::number(defaults.limits.maxConnections));
    const QCommandLineOption perAddress(QStringLiteral("max-connections-per-address"), QStringLiteral("Connections open at once from one client address."), QStringLiteral("count"), QString::number(defaults.limits.maxConnectionsPerAddress));
    const QCommandLineOption headTimeout(QStringLiteral("head-timeout"), QStringLiteral("Seconds a new connection may take to send its first request head."), QStringLiteral("seconds"), QString::number(defaults.limits.headTimeoutMs / 1000));
    const QCommandLineOption budget(QStringLiteral("body-budget"), QStringLiteral("Megabytes of request bodies held at once by all requests together."), QStringLiteral("megabytes"), QString::number(defaults.limits.bodyBudgetBytes / kMegabyte));
    const QCommandLineOption heartbeat(QStringLiteral("heartbeat-timeout"), QStringLiteral("Seconds a realtime connection may stay silent before it is closed."), QStringLiteral("seconds"), QString::number(defaults.limits.heartbeatTimeoutMs / 1000));
    const QCommandLineOption signUps(QStringLiteral("sign-ups-per-address"), QStringLiteral("New accounts one client address may make per window (0: no limit; %1 when not given).").arg(defaults.signUpsPerAddress), QStringLiteral("count"), QString::number(defaults.signUpsPerAddress));
    const QCommandLineOption signUpWindow(QStringLiteral("sign-up-window"), QStringLiteral("Seconds of the sign-up window (%1 when not given).").arg(defaults.signUpWindowSecs), QStringLiteral("seconds"), QString::number(defaults.signUpWindowSecs));
    parser.addOptions({database, migrations, port, storage, mail, site, confirm, timeout, body, values, connections, perAddress, headTimeout, budget,
                       heartbeat, signUps, signUpWindow});
    // Prints and exits by itself for --help and for unknown options, so the code below runs only
    // with arguments that parsed.
    parser.process(app);

    // The two flags are equal when both or neither are given, so exactly one database source gets
    // past this point. Exit code 2 marks wrong usage, 1 a failed start.
    if (parser.isSet(database) == parser.isSet(migrations)) {
        std::fprintf(stderr, "give either --database or --throwaway\n");
        return 2;
    }
    // Declared before the server so that it is destroyed after it: the cluster object outlives the
    // gateway that connects through its conninfo.
    gateway::ThrowawayDatabase throwaway;
    gateway::GatewaySettings settings;
    QString error;
    if (parser.isSet(migrations)) {
        // Migrations run only if the cluster started, and error holds the message of whichever
        // step failed.
        if (!throwaway.start(&error) || !throwaway.migrate(parser.value(migrations), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        settings.conninfo = throwaway.conninfo();
    } else {
        settings.conninfo = parser.value(database).toUtf8();
    }
    // Secrets come from the environment; without them each run makes its own.
    settings.jwtSecret = qgetenv("VK_GATEWAY_JWT_SECRET");
    // An unset variable and one set to nothing both arrive as an empty array, so either leads to a
    // generated value.
    if (settings.jwtSecret.isEmpty())
        settings.jwtSecret = gateway::randomToken(48);
    settings.apiKey = qgetenv("VK_GATEWAY_API_KEY");
    // 24 random bytes encode to 32 characters, of which 31 are kept; with the 9 characters of the
    // prefix the key is 40 long.
    if (settings.apiKey.isEmpty())
        settings.apiKey = "vk_local_" + gateway::randomToken(24).left(31);
    // The fallback folder has a fixed name, so runs without --storage or --mail use the same
    // folders again.
    const QString base = QDir::tempPath() + QStringLiteral("/vk-cloud-gateway");
    settings.storageDir = parser.isSet(storage) ? parser.value(storage) : base + QStringLiteral("/storage");
    settings.mailDir = parser.isSet(mail) ? parser.value(mail) : base + QStringLiteral("/mail");
    settings.siteUrl = parser.value(site);
    settings.confirmEmail = parser.isSet(confirm);
    // Text that is not a number parses as 0, so the lower bound also catches typing errors: "abc",
    // 0 and -5 all become 1 second, stored as 1000. The limits below follow the same pattern.
    settings.limits.requestTimeoutMs = qMax(1, parser.value(timeout).toInt()) * 1000;
    settings.limits.maxBodyBytes = qMax<qint64>(1, parser.value(body).toLongLong()) * kMegabyte;
    settings.limits.maxBodyValues = qMax<qint64>(1, parser.value(values).toLongLong());
    settings.limits.maxConnections = qMax(1, parser.value(connections).toInt());
    settings.limits.maxConnectionsPerAddress = qMax(1, parser.value(perAddress).toInt());
    settings.limits.headTimeoutMs = qMax(1, parser.value(headTimeout).toInt()) * 1000;
    // A body at the size limit always fits the budget on its own.
    settings.limits.bodyBudgetBytes = qMax(qMax<qint64>(1, parser.value(budget).toLongLong()) * kMegabyte, settings.limits.maxBodyBytes + kMegabyte);
    settings.limits.heartbeatTimeoutMs = qMax(1, parser.value(heartbeat).toInt()) * 1000;
    // The lower bound is 0 here, not 1, because 0 is a real choice that means no limit.
    settings.signUpsPerAddress = qMax(0, parser.value(signUps).toInt());
    settings.signUpWindowSecs = qMax(1, parser.value(signUpWindow).toInt());

    gateway::Gateway server(settings);
    if (!server.start(QHostAddress::LocalHost, quint16(parser.value(port).toUInt()), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Printed only after a successful start, since with port 0 the address is not known earlier.
    // The first two lines have the form of shell assignments and the next two of shell comments.
    std::printf("VK_CLOUD_URL=%s\nVK_CLOUD_KEY=%s\n", qPrintable(server.baseUrl()), settings.apiKey.constData());
    std::printf("# mails: %s\n# objects: %s\n", qPrintable(settings.mailDir), qPrintable(settings.storageDir));
    // Output to a pipe or file is buffered in blocks, and exec() below does not return until
    // shutdown, so without the flush a program waiting for the address would not see it.
    std::fflush(stdout);

    // The handlers are installed only once the pipe exists, as they would otherwise write to
    // descriptor -1. If it cannot be opened, the default actions stay and a signal ends the
    // process directly.
    if (::pipe(signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    // A signal that comes before exec() is not lost: its byte waits in the pipe and the notifier
    // fires once the loop runs. The byte is never read, because the first activation already
    // quits.
    QSocketNotifier stopper(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}
