#include "StartupProbe.h"

#include "BenchSupport.h"
#include "app/AppBoot.h"
#include "app/AppLook.h"
#include "app/ErrorHooks.h"
#include "app/InitServices.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "features/archive/MatchArchiveScreen.h"
#include "app/VolleyKelmApp.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/OneTimeMigrations.h"
#include "logic/persistence/TeamsService.h"
#include "logic/settings/UpdateSettings.h"
#include "platform/AppPaths.h"
#include "platform/PreferenceStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr const char* kStartVariable = "VK_PROBE_START_NS";
constexpr const char* kReportTag = "archive-painted";

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reports once the archive has been painted: after its first paint event, when
// the rest of that frame (its rows) has been drawn too.
class ArchivePaintWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!reported_ && event->type() == QEvent::Paint) {
            // The archive itself or any part of it: its rows may cover it whole.
            MatchArchiveScreen* archive = nullptr;
            for (QObject* o = watched; o && !archive; o = o->parent())
                archive = qobject_cast<MatchArchiveScreen*>(o);
            if (archive) {
                reported_ = true;
                const int rows = archive->matchCount();
                QTimer::singleShot(0, this, [rows] { report(rows); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void report(int rows)
    {
        const qint64 start = qgetenv(kStartVariable).toLongLong();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s %lld %ld %d\n", kReportTag, static_cast<long long>(monotonicNs() - start), usage.ru_maxrss,
                    rows);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    bool reported_ = false;
};

} // namespace

bool StartupProbe::prepareHome(const QString& home, int matches, int actions)
{
    AppPaths::setDataDirOverride(home + QStringLiteral("/data/volley-kelm"));
    AppPaths::setConfigDirOverride(home + QStringLiteral("/config/volley-kelm"));
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(Preferences::defaultFilePath()));
    bool ok = DatabaseManager::init();
    const std::optional<TeamProfile> team = ok ? TeamsService::create(QStringLiteral("Volley KELM")) : std::nullopt;
    ok = ok && team.has_value();
    // A start after the upgrade already happened: the one-time steps are done.
    for (const char* flag : {TeamLinkMigration::kFlag, MatchSideMigration::kFlag, LiveAwayScoreMigration::kFlag,
                             MatchUidMigration::kFlag})
        ok = ok && Preferences::store().setBool(QString::fromLatin1(flag), true);
    if (ok) {
        Match match = longMatch(actions);
        match.teamId = team->id;
        const DateTime first = match.date;
        ok = DatabaseManager::execForTests("BEGIN");
        for (int i = 0; ok && i < matches; ++i) {
            match.id.reset();
            match.uid.reset();
            match.date = first.addDays(-i);
            ok = DatabaseManager::saveMatch(match) == WriteResult::saved;
        }
        ok = DatabaseManager::execForTests(ok ? "COMMIT" : "ROLLBACK") && ok;
    }
    DatabaseManager::close();
    Preferences::setStore(nullptr);
    AppPaths::setDataDirOverride({});
    AppPaths::setConfigDirOverride({});
    return ok;
}

bool StartupProbe::forgetKeptSummaries(const QString& home)
{
    AppPaths::setDataDirOverride(home + QStringLiteral("/data/volley-kelm"));
    AppPaths::setConfigDirOverride(home + QStringLiteral("/config/volley-kelm"));
    const bool ok = DatabaseManager::init() && DatabaseManager::execForTests("DELETE FROM match_cards");
    DatabaseManager::close();
    AppPaths::setDataDirOverride({});
    AppPaths::setConfigDirOverride({});
    return ok;
}

std::optional<StartupProbe::Result> StartupProbe::run(const QString& home, QString* error)
{
    const auto fail = [error](const QString& why) -> std::optional<Result> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QString::fromLatin1(kStartVariable), QString::number(monotonicNs()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
    if (!child.waitForStarted(10000))
        return fail(QStringLiteral("the probe did not start"));

    QByteArray line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!line.startsWith(kReportTag) && std::chrono::steady_clock::now() < deadline) {
        if (!child.canReadLine() && !child.waitForReadyRead(1000) && child.state() == QProcess::NotRunning)
            break;
        while (child.canReadLine() && !line.startsWith(kReportTag))
            line = child.readLine().trimmed();
    }
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
    }
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 4 || parts[0] != kReportTag)
        return fail(QStringLiteral("the probe gave no report: ") + QString::fromLocal8Bit(child.readAllStandardError().right(400)));
    Result result;
    result.seconds = double(parts[1].toLongLong()) / 1e9;
    result.maxRssMb = double(parts[2].toLongLong()) / 1024.0;
    result.rows = parts[3].toInt();
    return result;
}

int StartupProbe::runChild(int argc, char* argv[])
{
    // As main starts the application, with a watch for the archive's first frame.
    GuardedApplication::installMessageHandler();
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("volley-kelm"));
    const bool darkPlatform = AppLook::platformIsDark();
    AppLook::apply(app);
    ArchivePaintWatch watch;
    app.installEventFilter(&watch);
    // Start-up is measured on this machine alone: the update check asks nobody.
    UpdateSettings::setCurrent(UpdateSettings());
    AppBoot boot([] { return InitServices::standard().steps(); },
                 [](QWidget* parent) {
                     return new VolleyKelmApp(MainFlowServices::standard(), MainFlowScreens::standard(), {}, parent);
                 },
                 darkPlatform);
    boot.resize(1280, 800);
    boot.show();
    return app.exec();
}
