/*
 * Runs a private PostgreSQL server that lives entirely in one temporary folder: data, socket and
 * log. start() finds the server programs, creates the folder, then has run() call initdb and
 * pg_ctl; migrate() connects through conninfo() and applies a folder of SQL files. The folder must
 * exist for run() and conninfo(), so both work only between its creation in start() and its
 * removal in stop().
 */
#include "Throwaway.h"

#include "Pg.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <pwd.h>
#include <unistd.h>

namespace gateway {

ThrowawayDatabase::ThrowawayDatabase() = default;

ThrowawayDatabase::~ThrowawayDatabase()
{
    stop();
}

// Waits for the program to end and puts its output into `error` on failure; `error` must not be
// null. pg_ctl passes this environment on to the server it starts, which is how the malloc
// settings reach the backends.
bool ThrowawayDatabase::run(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.setWorkingDirectory(dir_->path());
    // A backend otherwise hands freed heap back to the system at the end of nearly every statement
    // and takes it again with the next; each return flushes the address space's TLB entries on
    // other CPUs, which on a virtual machine costs more than the statement itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString tunables = QStringLiteral("glibc.malloc.trim_threshold=67108864:glibc.malloc.top_pad=16777216");
    const QString given = environment.value(QStringLiteral("GLIBC_TUNABLES"));
    // Settings are joined by colons, so a caller's own "a=1" becomes
    // "a=1:glibc.malloc.trim_threshold=..." and is kept.
    environment.insert(QStringLiteral("GLIBC_TUNABLES"), given.isEmpty() ? tunables : given + u':' + tunables);
    process.setProcessEnvironment(environment);
    if (asPostgres_)
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + arguments);
    else
        process.start(program, arguments);
    // Two minutes is longer than the 60 seconds pg_ctl is given below, so pg_ctl gets to report
    // its own timeout first.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2%3").arg(QFileInfo(program).fileName(),
                                                       QString::fromLocal8Bit(process.readAllStandardOutput()),
                                                       QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

bool ThrowawayDatabase::start(QString* error)
{
    // Reversed name order tries 17 before 16. A version folder may hold only client programs,
    // hence the look for initdb in each.
    QStringList candidates = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& version : candidates) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFile::exists(bin + QStringLiteral("/initdb"))) {
            bindir_ = bin;
            break;
        }
    }
    if (bindir_.isEmpty()) {
        const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        if (initdb.isEmpty()) {
            *error = QStringLiteral("initdb not found (install the Debian package \"postgresql\")");
            return false;
        }
        bindir_ = QFileInfo(initdb).absolutePath();
    }
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vk-gateway-pg-XXXXXX"));
    if (!dir_->isValid()) {
        *error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    // PostgreSQL refuses to run as root, so its programs run as postgres, which must own the
    // folder to write in it.
    if (geteuid() == 0) {
        const passwd* pw = getpwnam("postgres");
        if (!pw) {
            *error = QStringLiteral("running as root and there is no \"postgres\" user to run the server");
            return false;
        }
        asPostgres_ = true;
        if (chown(QFile::encodeName(dir_->path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            *error = QStringLiteral("cannot hand the temporary folder to postgres");
            return false;
        }
    }
    const QString data = dir_->filePath(QStringLiteral("data"));
    if (!run(bindir_ + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("--auth=trust"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             error))
        return false;
    // With no TCP address and the socket in its own folder, several servers can run side by side
    // on the same port number. Durability is switched off because the data never outlives the
    // folder.
    const QString options = QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off -c full_page_writes=off "
                                           "-c synchronous_commit=off -c max_connections=100").arg(dir_->path());
    if (!run(bindir_ + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-l"), dir_->filePath(QStringLiteral("server.log")),
              QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
             error))
        return false;
    running_ = true;
    return true;
}

bool ThrowawayDatabase::migrate(const QString& folder, QString* error)
{
    PgConnection db(conninfo());
    if (!db.isOpen()) {
        *error = db.lastError();
        return false;
    }
    db.exec("set client_min_messages = warning");
    const QDir dir(folder);
    // Name order is the order of application, compared as text: "0002" follows "0001", but "10"
    // would come before "2".
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // A missing folder also lists no files, so a wrong path fails here instead of leaving an empty
    // schema.
    if (files.isEmpty()) {
        *error = QStringLiteral("no migrations in %1").arg(folder);
        return false;
    }
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(name);
            return false;
        }
        const PgResult r = db.script(file.readAll());
        if (!r.ok) {
            *error = QStringLiteral("%1: %2").arg(name, r.error.message);
            return false;
        }
    }
    return true;
}

void ThrowawayDatabase::stop()
{
    if (running_) {
        QString ignored;
        // An immediate stop skips the final checkpoint, as the data is discarded anyway. Waiting
        // for it matters: the folder is deleted next.
        run(bindir_ + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")), QStringLiteral("-m"), QStringLiteral("immediate"),
             QStringLiteral("-w"), QStringLiteral("stop")},
            &ignored);
        running_ = false;
    }
    dir_.reset();
}

QByteArray ThrowawayDatabase::conninfo() const
{
    // libpq takes a host that starts with a slash as the folder of a Unix socket.
    return "host=" + QFile::encodeName(dir_->path()) + " dbname=postgres user=postgres";
}

} // namespace gateway
