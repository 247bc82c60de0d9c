#include "BenchSupport.h"

#include "logic/persistence/DatabaseManager.h"
#include "platform/AppPaths.h"
#include "platform/PreferenceStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QDeadlineTimer>
#include <QSaveFile>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <numeric>
#include <time.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool benchSmoke() { return !qEnvironmentVariableIsEmpty("VK_BENCH_SMOKE"); }

double benchMinTime(double seconds) { return benchSmoke() ? 0.001 : seconds; }

int benchSize(int full, int quick) { return benchSmoke() ? quick : full; }

Match longMatch(int actions)
{
    Match m;
    m.ourTeamName = QStringLiteral("Volley KELM");
    m.opponentName = QStringLiteral("Opponents");
    m.date = DateTime::fromParts(2025, 11, 14, 20, 30);
    m.liveScouting = true;
    m.myTeamIsHome = true;
    for (qint64 id = 1; id <= 12; ++id)
        m.players.emplace_back(id, QStringLiteral("Player %1").arg(id), int(id) + 1,
                               id == 3 || id == 6 ? QStringList{QStringLiteral("Centrale")} : QStringList{});
    for (int set = 1; set <= 5; ++set) {
        m.sets.push_back(MatchSet{set, 0, 0, std::nullopt});
        Lineup l;
        l.setId = set;
        l.start = {1, 2, 3, 4, 5, 6};
        l.firstServe = set % 2 == 1;
        l.liberos.push_back(LiberoSlot{12, {}});
        m.lineups.push_back(l);
    }
    DateTime t = m.date;
    // The actions are split into four equal runs, and the remainder stays in set 4. With 10
    // actions perSet is 2, so i = 8 gives 1 + 4 = 5, cut to 4. The lower bound of 1 keeps the
    // division below valid for fewer than four actions.
    const int perSet = std::max(1, actions / 4);
    for (int i = 0; i < actions; ++i) {
        const int set = std::min(4, 1 + i / perSet);
        t = t.addMicros(2000000);
        VolleyballAction a;
        a.timestamp = t;
        a.playerId = 1 + i % 6;
        a.setId = set;
        // Every third touch decides, and the deciding ones alternate: i = 2 is a perfect attack, i
        // = 5 a serve error, i = 8 an attack again.
        const bool decides = i % 3 == 2;
        a.skill = decides ? ((i / 3) % 2 == 0 ? Skill::attack : Skill::serve) : Skill::reception;
        a.evaluation = decides ? ((i / 3) % 2 == 0 ? Evaluation::perfect : Evaluation::error) : Evaluation::plus;
        a.zone = 1 + i % 6;
        a.rotationIndex = i % 6;
        m.addAction(a);
        // Half a second after the touch falls before the next one, two seconds on, so the times
        // keep rising.
        if (i % 20 == 0)
            m.genericEvents.push_back(GenericEvent{GenericKind::oppError, t.addMicros(500000), set, std::nullopt});
    }
    return m;
}

qint64 processMemoryKb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The field needs its colon, as the number is parsed from what follows it: "VmRSS:   2048 kB"
    // leaves "2048 kB", then 2048.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double processMemoryMb(const QByteArray& field)
{
    // An unknown figure becomes 0 here, not -1, so a caller cannot tell it from a true zero.
    const qint64 kb = processMemoryKb(field);
    return kb < 0 ? 0 : double(kb) / 1024.0;
}

void resetPeakMemory()
{
#if defined(__GLIBC__)
    // What earlier cases freed is given back first, so the peak is the step's over what
    // the process still holds, as for an application started on this case's data alone.
    (void)malloc_trim(0);
#endif
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // QFile buffers the write, which goes out when refs is closed on return. Where the file cannot
    // be opened, the peak still covers earlier work.
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

ProcessWrites processWrites()
{
    ProcessWrites out;
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("syscw:"))
            out.calls = line.mid(6).trimmed().toLongLong();
        else if (line.startsWith("wchar:"))
            out.bytes = line.mid(6).trimmed().toLongLong();
        else if (line.startsWith("syscr:"))
            out.reads = line.mid(6).trimmed().toLongLong();
    }
    return out;
}

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double median(std::vector<double> values)
{
    // The values come in as a copy, so sorting leaves the caller's order alone. For 4, 1, 3, 2 the
    // middle pair is 2 and 3, giving 2.5.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double mean(const std::vector<double>& values)
{
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

BenchStorage::BenchStorage()
{
    AppPaths::setDataDirOverride(dir_.path() + QStringLiteral("/data"));
    AppPaths::setConfigDirOverride(dir_.path() + QStringLiteral("/config"));
    Preferences::setStore(std::make_unique<MemoryPreferenceStore>());
    DatabaseManager::init();
}

BenchStorage::~BenchStorage()
{
    // The database is closed while its folder still exists: dir_ is a member, so it is removed
    // only after this body has run.
    DatabaseManager::close();
    Preferences::setStore(nullptr);
    AppPaths::setDataDirOverride({});
    AppPaths::setConfigDirOverride({});
}

HomeStores::HomeStores(const QString& home)
{
    // Both folders are set before the preference path is asked for and the database opened. The
    // home belongs to the caller and is left on disk.
    AppPaths::setDataDirOverride(home + QStringLiteral("/data/volley-kelm"));
    AppPaths::setConfigDirOverride(home + QStringLiteral("/config/volley-kelm"));
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(Preferences::defaultFilePath()));
    opened_ = DatabaseManager::init();
}

HomeStores::~HomeStores()
{
    DatabaseManager::close();
    Preferences::setStore(nullptr);
    AppPaths::setDataDirOverride({});
    AppPaths::setConfigDirOverride({});
}

bool PaintCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        ++paints;
    return QObject::eventFilter(watched, event);
}

void typeKey(QWidget* fallback, const QString& text)
{
    // The target is chosen once, so the release follows the press even if handling the press moves
    // the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

LoopHeartbeat::LoopHeartbeat(int intervalMs) : intervalMs_(intervalMs)
{
    beat_.setTimerType(Qt::PreciseTimer);
    // A silence counts only when the beat that ends it arrives; one still running at stop() is
    // missed. Beats at 0, 3 and 45 ms give 42 ms. Processor time is per thread, so start() must
    // run on the thread that gets the beats.
    QObject::connect(&beat_, &QTimer::timeout, [this] {
        const qint64 now = monotonicNs();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        const qint64 cpu = threadCpuNs();
        longestCpu_ = std::max(longestCpu_, cpu - lastCpu_);
        lastCpu_ = cpu;
    });
}

void LoopHeartbeat::start()
{
    last_ = monotonicNs();
    longest_ = 0;
    lastCpu_ = threadCpuNs();
    longestCpu_ = 0;
    beat_.start(intervalMs_);
}

bool processEventsUntil(const std::function<bool()>& done, double seconds)
{
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before the time limit, so a result from the last turn still counts.
    // One long event handler can overrun the limit, which is checked only between turns.
    while (!done()) {
        if (waited.elapsed() > qint64(seconds * 1000))
            return false;
        QApplication::processEvents();
    }
    return true;
}

double BenchSaveDialogs::clickUntilWritten(QAbstractButton* action)
{
    QFile::remove(path_);
    // Zero marks "not saved yet"; saveFile sets the size once the file is in place, perhaps
    // already inside the click.
    lastBytes_ = 0;
    QElapsedTimer clock;
    clock.start();
    action->click();
    // A document built on a worker is saved once it is there.
    if (!processEventsUntil([this] { return lastBytes_ > 0; }, 300.0))
        return -1;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    return QFile::exists(path_) ? ms : -1;
}

FileSaveOutcome BenchSaveDialogs::saveFile(QWidget*, const QString&, const QString&, const QString&,
                                           const QByteArray& bytes)
{
    QSaveFile file(path_);
    // The file appears under its name only on commit. A failed save leaves lastBytes_ as it was,
    // so a waiting click runs to its time limit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {FileSaveOutcome::Status::failed, path_, file.errorString()};
    lastBytes_ = bytes.size();
    return {FileSaveOutcome::Status::saved, path_};
}

QByteArray readLineStartingWith(QProcess& child, const QByteArray& tag, int timeoutMs,
    const std::function<void()>& meanwhile)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Complete lines are drained before the child's state is checked, so output from a child
        // that has just ended is still found. Lines without the tag are dropped, so tags must be
        // awaited in the order they are printed.
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith(tag))
                return line;
        }
        // A child still starting also counts as not running, so wait for its start before calling.
        if (child.state() != QProcess::Running)
            return {};
        if (meanwhile)
            meanwhile();
        // The minimum of 1 ms keeps a negative remaining time from turning into an endless wait.
        child.waitForReadyRead(meanwhile ? 1 : int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return {};
}
