#include "StartupProbe.h"

#include "BenchSupport.h"
#include "XScreen.h"
#include "models/MatchTextWriter.h"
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
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <iterator>
#include <random>
#include <unistd.h>
#include <QFile>

namespace {

constexpr const char* kStartVariable = "VK_PROBE_START_NS";
constexpr const char* kReportTag = "archive-painted";
// Set to a file's path, the child appends there one line per phase of its start:
// the phase's name and the milliseconds since the parent started it.
constexpr const char* kTraceVariable = "VK_PROBE_TRACE";

// The processor time the calling thread has had: on a busy machine the wall-clock
// phases stretch with the load, while what the start itself costs stays.
double threadCpuMs()
{
    return double(threadCpuNs()) / 1e6;
}

void tracePhase(const QString& phase, qint64 start = qgetenv(kStartVariable).toLongLong(), qint64 at = monotonicNs())
{
    static const QByteArray path = qgetenv(kTraceVariable);
    if (path.isEmpty())
        return;
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(QStringLiteral("%1 %2 %3\n")
                       .arg(phase)
                       .arg(double(at - start) / 1e6, 0, 'f', 1)
                       .arg(threadCpuMs(), 0, 'f', 1)
                       .toUtf8());
}

// Notes the archive's first paint (after its first paint event, when the rest of
// that frame, its rows, has been drawn too) and reports once a painted archive
// lists every match: at once, or when the matches left to summarise are in.
class ArchivePaintWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!reported_ && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)) {
            if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow())
                tracePhase(QString::fromLatin1(event->type() == QEvent::Expose ? "window-exposed" : "window-update"));
        }
        if (!reported_ && event->type() == QEvent::Paint) {
            // The archive itself or any part of it: its rows may cover it whole.
            MatchArchiveScreen* archive = nullptr;
            for (QObject* o = watched; o && !archive; o = o->parent())
                archive = qobject_cast<MatchArchiveScreen*>(o);
            if (archive) {
                if (painted_ == 0) {
                    painted_ = monotonicNs();
                    tracePhase(QStringLiteral("archive-paint-begin"));
                    // After the frame: its widgets drawn and handed to the display.
                    QTimer::singleShot(0, this, [] { tracePhase(QStringLiteral("archive-frame-end")); });
                }
                if (!archive->stillListing()) {
                    tracePhase(QStringLiteral("archive-whole-paint"));
                    reported_ = true;
                    const int rows = archive->matchCount();
                    QTimer::singleShot(0, this, [this, rows] { report(rows); });
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report(int rows) const
    {
        const qint64 start = qgetenv(kStartVariable).toLongLong();
        std::printf("%s %lld %lld %lld %d\n", kReportTag, static_cast<long long>(painted_ - start),
                    static_cast<long long>(monotonicNs() - start), static_cast<long long>(processMemoryKb("VmHWM:")), rows);
        std::fflush(stdout);
        // Shown until the parent has read the screen: it closes the child's input then.
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, const_cast<ArchivePaintWatch*>(this));
        QObject::connect(input, &QSocketNotifier::activated, input, [input] {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                input->setEnabled(false);
                QCoreApplication::exit(0);
            }
        });
    }

    qint64 painted_ = 0;
    bool reported_ = false;
};

} // namespace

Match StartupProbe::scoutedMatch(int index)
{
    static const char* const kOpponents[] = {"Pallavolo Nord", "Virtus Lago", "Sporting Colle", "Olimpia Mare",
                                             "Atletico Valle", "Gioventu Ponte", "Aurora Monti", "Libertas Riva",
                                             "Fortitudo Piana", "Stella Borgo", "Audax Rocca", "Robur Fiume"};
    static const char* const kNames[] = {"Rossi", "Bianchi", "Colombo", "Ricci", "Marino", "Greco", "Bruno",
                                         "Gallo", "Conti", "De Luca", "Costa", "Giordano", "Mancini", "Rizzo",
                                         "Lombardi", "Moretti", "Barbieri", "Fontana", "Santoro", "Mariani"};
    std::mt19937 random(quint32(index) * 2654435761u + 17u);
    const auto pick = [&random](int n) { return int(random() % quint32(n)); };

    Match m;
    m.ourTeamName = QStringLiteral("Volley KELM");
    m.opponentName = QString::fromLatin1(kOpponents[size_t(index) % std::size(kOpponents)]);
    // Newest first, one every other day; every ninth shares its day with the one before.
    const int daysBack = 2 * index - (index % 9 == 4 ? 2 : 0);
    m.date = DateTime::fromParts(2026, 11, 28, 17 + pick(4), 30 * pick(2)).addDays(-daysBack);
    m.liveScouting = index % 12 != 11;  // now and then one entered by hand
    m.myTeamIsHome = pick(2) == 0;
    m.isFriendly = index % 15 == 7;
    m.trackTrajectories = true;
    const int players = 12 + pick(3);
    for (qint64 id = 1; id <= players; ++id)
        m.players.emplace_back(id, QStringLiteral("%1 %2.").arg(QString::fromLatin1(kNames[size_t(pick(int(std::size(kNames))))]))
                                       .arg(QChar(u'A' + pick(26))),
                               int(id) + pick(3) * 10, id == 3 || id == 6 ? QStringList{QStringLiteral("Centrale")}
                                                       : id == players ? QStringList{QStringLiteral("Libero")}
                                                                       : QStringList{});
    const int sets = 3 + pick(3);
    for (int set = 1; set <= sets; ++set) {
        const bool won = pick(3) != 0;
        m.sets.push_back(MatchSet{set, won ? 25 : 15 + pick(9), won ? 15 + pick(9) : 25, std::nullopt});
        Lineup lineup;
        lineup.setId = set;
        lineup.start = {1, 2, 3, 4, 5, 6};
        lineup.firstServe = set % 2 == 1;
        lineup.liberos.push_back(LiberoSlot{qint64(players), {}});
        m.lineups.push_back(lineup);
    }
    // About 240 KB of text: some 670 touches with their arrows and video seconds.
    const int actions = 560 + pick(220);
    DateTime t = m.date;
    for (int i = 0; i < actions; ++i) {
        t = t.addMicros(1500000 + pick(4000000));
        VolleyballAction a;
        a.timestamp = t;
        a.playerId = 1 + pick(players);
        a.setId = std::min(sets, 1 + i * sets / actions);
        a.skill = static_cast<Skill>(pick(4));
        a.evaluation = static_cast<Evaluation>(pick(6));
        a.zone = 1 + pick(6);
        a.rotationIndex = pick(6);
        a.videoSeconds = int((t.toMicrosSinceEpoch() - m.date.toMicrosSinceEpoch()) / 1000000);
        if (a.skill == Skill::serve || a.skill == Skill::attack) {
            a.trajectory = Trajectory{pick(1000) / 1000.0, pick(1000) / 1000.0, pick(1000) / 1000.0, pick(1000) / 1000.0};
            if (pick(5) == 0)
                a.trajectory2 = Trajectory{pick(1000) / 1000.0, pick(1000) / 1000.0, pick(1000) / 1000.0, pick(1000) / 1000.0};
        }
        if (a.skill == Skill::serve)
            a.serveType = static_cast<ServeType>(pick(4));
        m.addAction(a);
        if (pick(25) == 0)
            m.genericEvents.push_back(GenericEvent{pick(2) ? GenericKind::oppError : GenericKind::ourError,
                                                   t.addMicros(500000), a.setId, std::nullopt});
    }
    return m;
}

bool StartupProbe::prepareHome(const QString& home, int matches, double* kbPerMatch)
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
    // As an import stores them, a chunk at a time (a season file, a restore).
    double bytes = 0;
    constexpr int kChunk = 100;
    for (int first = 0; ok && first < matches; first += kChunk) {
        std::vector<Match> chunk;
        for (int i = first; i < std::min(matches, first + kChunk); ++i) {
            chunk.push_back(scoutedMatch(i));
            chunk.back().teamId = team->id;
            bytes += double(MatchTextWriter::write(chunk.back()).size());
        }
        ok = DatabaseManager::insertMatches(chunk) == WriteResult::saved;
    }
    if (kbPerMatch)
        *kbPerMatch = matches > 0 ? bytes / matches / 1024.0 : 0;
    DatabaseManager::close();
    Preferences::setStore(nullptr);
    AppPaths::setDataDirOverride({});
    AppPaths::setConfigDirOverride({});
    return ok;
}

bool StartupProbe::ageKeptSummaries(const QString& home)
{
    AppPaths::setDataDirOverride(home + QStringLiteral("/data/volley-kelm"));
    AppPaths::setConfigDirOverride(home + QStringLiteral("/config/volley-kelm"));
    const bool ok = DatabaseManager::init() && DatabaseManager::execForTests("UPDATE match_cards SET rule = rule - 1");
    DatabaseManager::close();
    AppPaths::setDataDirOverride({});
    AppPaths::setConfigDirOverride({});
    return ok;
}

bool StartupProbe::forgetTeamSteps(const QString& home)
{
    AppPaths::setConfigDirOverride(home + QStringLiteral("/config/volley-kelm"));
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(Preferences::defaultFilePath()));
    bool ok = true;
    for (const char* flag : {TeamLinkMigration::kFlag, MatchSideMigration::kFlag})
        ok = Preferences::store().remove(QString::fromLatin1(flag)) && ok;
    Preferences::setStore(nullptr);
    AppPaths::setConfigDirOverride({});
    return ok;
}

QProcessEnvironment StartupProbe::childEnvironment(const QString& home, const XScreen* screen)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    // One cache folder for every start of the run (font and shader caches): a user's
    // first start after an import or an update finds them as the last start left them.
    static QTemporaryDir cache;
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    if (screen) {
        env.insert(QStringLiteral("DISPLAY"), screen->displayName());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    return env;
}

std::optional<StartupProbe::Result> StartupProbe::run(const QString& home, QString* error, XScreen* screen)
{
    const auto fail = [error](const QString& why) -> std::optional<Result> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The window's place on the screen, read from before the start: a server without
    // a window manager shows the new window there.
    std::optional<XScreen::Watch> watch;
    if (screen) {
        // The pointer rests outside the window, where the click that started the
        // program left it: over the window it would give whatever lies under it a
        // hover look of its own (a match card's border) a frame after the first.
        const QSize size = screen->size();
        if (size.width() > kWindowWidth || size.height() > kWindowHeight)
            screen->movePointer(QPoint(size.width() - 1, size.height() - 1));
        watch.emplace(*screen, QRect(0, 0, kWindowWidth, kWindowHeight));
    }
    QProcess child;
    QProcessEnvironment env = childEnvironment(home, screen);
    const qint64 started = monotonicNs();
    env.insert(QString::fromLatin1(kStartVariable), QString::number(started));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
    if (!child.waitForStarted(10000))
        return fail(QStringLiteral("the probe did not start"));

    // Every change of the screen, for the trace.
    std::vector<qint64> changes;
    const auto sample = [&watch, &changes] {
        const qint64 before = watch->lastChangeNs();
        watch->sample();
        if (watch->lastChangeNs() != before)
            changes.push_back(watch->lastChangeNs());
    };
    const QByteArray line = readLineStartingWith(child, kReportTag, 180000,
        watch ? std::function<void()>(sample) : std::function<void()>());
    // What the child handed the server before its report is on the screen by now.
    if (watch && line.startsWith(kReportTag)) {
        const qint64 settled = monotonicNs() + 200'000'000;
        while (monotonicNs() < settled) {
            sample();
            usleep(500);
        }
    }
    child.closeWriteChannel();
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
    }
    for (const qint64 change : changes)
        tracePhase(QStringLiteral("screen-changed"), started, change);
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 5 || parts[0] != kReportTag)
        return fail(QStringLiteral("the probe gave no report: ") + QString::fromLocal8Bit(child.readAllStandardError().right(400)));
    Result result;
    result.paintedSeconds = double(parts[1].toLongLong()) / 1e9;
    result.completeSeconds = double(parts[2].toLongLong()) / 1e9;
    result.maxRssMb = double(parts[3].toLongLong()) / 1024.0;
    result.rows = parts[4].toInt();
    if (watch) {
        if (watch->lastChangeNs() < 0)
            return fail(QStringLiteral("the archive never showed on the screen"));
        result.pixelsSeconds = double(watch->lastChangeNs() - started) / 1e9;
    }
    return result;
}

int StartupProbe::runChild(int argc, char* argv[])
{
    // As main starts the application, with a watch for the archive's first frame.
    tracePhase(QStringLiteral("main"));
    GuardedApplication::installMessageHandler();
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("volley-kelm"));
    const bool darkPlatform = AppLook::platformIsDark();
    AppLook::apply(app);
    tracePhase(QStringLiteral("application"));
    ArchivePaintWatch watch;
    app.installEventFilter(&watch);
    // Start-up is measured on this machine alone: the update check asks nobody.
    UpdateSettings::setCurrent(UpdateSettings());
    const auto steps = [] {
        std::vector<StartupStep> steps = InitServices::standard().steps();
        for (StartupStep& step : steps) {
            if (!step.run)
                continue;
            step.run = [name = step.name, run = step.run](StartupStep::Done done) {
                tracePhase(name + QStringLiteral("-begin"));
                run([name, done](StepResult result) {
                    tracePhase(name + QStringLiteral("-end"));
                    done(std::move(result));
                });
            };
        }
        return steps;
    };
    AppBoot boot(steps,
                 [](QWidget* parent) {
                     tracePhase(QStringLiteral("shell-begin"));
                     MainFlowScreens screens = MainFlowScreens::standard();
                     screens.archive = [archive = screens.archive](const ArchiveRoutines& routines, QWidget* area) {
                         tracePhase(QStringLiteral("archive-begin"));
                         QWidget* screen = archive(routines, area);
                         tracePhase(QStringLiteral("archive-end"));
                         return screen;
                     };
                     auto* shell = new VolleyKelmApp(MainFlowServices::standard(), std::move(screens), {}, parent);
                     tracePhase(QStringLiteral("shell-end"));
                     return shell;
                 },
                 darkPlatform);
    // Where the parent reads the screen when there is one.
    boot.setGeometry(0, 0, kWindowWidth, kWindowHeight);
    boot.show();
    tracePhase(QStringLiteral("shown"));
    return app.exec();
}
