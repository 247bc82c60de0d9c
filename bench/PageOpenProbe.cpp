#include "PageOpenProbe.h"

#include "BenchSupport.h"
#include "PaintTiming.h"
#include "StartupProbe.h"
#include "XScreen.h"
#include "app/AppLook.h"
#include "features/data_management/BackupCard.h"
#include "features/data_management/BackupRestoreDialog.h"
#include "features/data_management/DataManagementScreen.h"
#include "features/data_management/HubStatTile.h"
#include "features/players/PlayerDetailScreen.h"
#include "features/players/PlayerSeasonLists.h"
#include "features/players/TeamStatsScreen.h"
#include "features/season/SeasonReportScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/MatchCardFill.h"
#include "logic/persistence/StoredMatchStream.h"
#include "logic/persistence/TeamsService.h"
#include "models/MatchTextWriter.h"
#include "platform/AppPaths.h"
#include "platform/FileDialogs.h"
#include "platform/PreferenceStore.h"
#include "widgets/LazyRowList.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

constexpr const char* kReportTag = "page-painted";

// Two long matches of the team (players #2 to #13, the first six scouted), each
// about `textBytes` long once stored.
std::vector<Match> archiveMatches(const QString& teamId, int textBytes)
{
    const int perAction = std::max<qsizetype>(1, MatchTextWriter::write(longMatch(400)).size() / 400);
    const int actions = std::max(8, textBytes / perAction);
    std::vector<Match> out;
    for (int variant = 0; variant < 2; ++variant) {
        Match m = longMatch(variant == 0 ? actions : actions * 9 / 10);
        m.teamId = teamId;
        m.uid = QStringLiteral("bench-%1").arg(variant);
        m.opponentName = variant == 0 ? QStringLiteral("Olimpia") : QStringLiteral("Robur");
        out.push_back(std::move(m));
    }
    return out;
}

// The team of each archive's home, whose rows the team pages read.
std::map<QString, QString>& archiveTeams()
{
    static std::map<QString, QString> teams;
    return teams;
}

QString archiveTeamId(const QString& home)
{
    const auto it = archiveTeams().find(home);
    return it == archiveTeams().end() ? QString() : it->second;
}

std::map<std::pair<int, int>, double>& archiveBuilds()
{
    static std::map<std::pair<int, int>, double> seconds;
    return seconds;
}

QString databaseOf(const QString& home)
{
    AppPaths::setDataDirOverride(home + QStringLiteral("/data/volley-kelm"));
    const QString path = DatabaseManager::filePath();
    AppPaths::setDataDirOverride({});
    return path;
}

// Reports once the page has been painted with its figures: the first paint of it
// after it has them, when the rest of that frame has been drawn too. A page that
// paints its figures first and builds the rest after them (`figures`: their
// widget's name) is whole once loaded after that paint: the parts it adds after
// the figures may add nothing in sight, and so no paint.
class FiguresPainted : public QObject {
public:
    FiguresPainted(QWidget* page, std::function<bool()> loaded, QString figures = {})
        : page_(page)
        , loaded_(std::move(loaded))
        , figures_(std::move(figures))
    {
        qApp->installEventFilter(this);
    }
    ~FiguresPainted() override { qApp->removeEventFilter(this); }

    bool painted = false;

    // Called at the end of each turn of the wait.
    void turnEnded()
    {
        if (!seen_ && figuresPainted_ && loaded_()) {
            seen_ = true;
            painted = true;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() && page_
            && (watched == page_ || page_->isAncestorOf(static_cast<QWidget*>(watched)))) {
            if (!figures_.isEmpty() && watched->objectName() == figures_)
                figuresPainted_ = true;
            if (loaded_()) {
                seen_ = true;
                QTimer::singleShot(0, this, [this] { painted = true; });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> page_;
    std::function<bool()> loaded_;
    QString figures_;
    bool figuresPainted_ = false;
    bool seen_ = false;
};

} // namespace

QString PageOpenProbe::archive(int matches, int textBytes)
{
    // One home per size, filled once and kept for the whole run: every page and
    // every round of that size opens the same archive, and a smaller size after a
    // larger one does not cost the larger one again.
    // With VK_BENCH_KEEP_HOMES naming a folder, the filled homes are kept there and
    // found again by the next run; a home is taken only once the file beside it
    // names its team (written when it was filled).
    static std::map<std::pair<int, int>, std::unique_ptr<QTemporaryDir>> homes;
    static std::map<std::pair<int, int>, QString> keptHomes;
    const auto key = std::make_pair(matches, textBytes);
    if (const auto it = homes.find(key); it != homes.end())
        return it->second->path();
    if (const auto it = keptHomes.find(key); it != keptHomes.end())
        return it->second;
    const QString keep = qEnvironmentVariable("VK_BENCH_KEEP_HOMES");
    std::unique_ptr<QTemporaryDir> home;
    QString path;
    if (keep.isEmpty()) {
        home = std::make_unique<QTemporaryDir>();
        if (!home->isValid())
            return {};
        path = home->path();
    } else {
        path = QDir(keep).filePath(QStringLiteral("page-open-%1-%2").arg(matches).arg(textBytes));
        QFile done(path + QStringLiteral(".done"));
        if (done.open(QIODevice::ReadOnly)) {
            archiveTeams()[path] = QString::fromUtf8(done.readAll().trimmed());
            return keptHomes.emplace(key, path).first->second;
        }
        QDir(path).removeRecursively();
        if (!QDir().mkpath(path))
            return {};
    }
    QElapsedTimer clock;
    clock.start();
    bool ok = false;
    {
        HomeStores stores(path);
        QList<TeamPlayer> roster;
        for (int number = 2; number <= 13; ++number) {
            TeamPlayer p;
            p.id = QStringLiteral("p%1").arg(number);
            p.firstName = QStringLiteral("Player");
            p.lastName = QString::number(number);
            p.number = number;
            roster.append(p);
        }
        std::optional<TeamProfile> team = stores.opened() ? TeamsService::create(QStringLiteral("Volley KELM")) : std::nullopt;
        ok = team && TeamsService::save(team->copyWith({ .players = roster })) == WriteResult::saved;
        std::vector<QByteArray> texts;
        QString matchDate;
        if (ok) {
            archiveTeams()[path] = team->id;
            for (const Match& m : archiveMatches(team->id, textBytes)) {
                texts.push_back(MatchTextWriter::write(m));
                matchDate = m.date.toIso();
            }
        }
        // The same texts a week apart, each row with its own date, in one transaction.
        const DateTime first = DateTime::fromParts(2025, 11, 14, 20, 30);
        ok = ok && DatabaseManager::execForTests("BEGIN");
        for (int i = 0; ok && i < matches; ++i) {
            const QString date = first.addDays(-i).toIso();
            QByteArray text = texts[size_t(i % 2)];
            text.replace(matchDate.toUtf8(), date.toUtf8());
            ok = DatabaseManager::insertRawRowForTests(date, text).has_value();
        }
        ok = DatabaseManager::execForTests(ok ? "COMMIT" : "ROLLBACK") && ok;
        // The store keeps the summaries of new rows on its first read of them, and
        // their figures are built on a worker as at a start.
        ok = ok && int(DatabaseManager::getAllMatchSummaries().size()) == matches;
        int figures = 0;
        ok = ok && MatchCardFill::fillFile(DatabaseManager::filePath(), [] { return false; }, nullptr, {}, &figures) >= 0
             && figures == matches;
    }
    if (!ok)
        return {};
    archiveBuilds()[key] = double(clock.nsecsElapsed()) / 1e9;
    if (!home) {
        QFile done(path + QStringLiteral(".done"));
        if (!done.open(QIODevice::WriteOnly) || done.write(archiveTeamId(path).toUtf8()) <= 0)
            return {};
        return keptHomes.emplace(key, path).first->second;
    }
    return homes.emplace(key, std::move(home)).first->second->path();
}

int PageOpenProbe::longMatchBytes() { return benchSize(240 * 1024, 16 * 1024); }

double PageOpenProbe::archiveBuildSeconds(int matches, int textBytes)
{
    const auto it = archiveBuilds().find(std::make_pair(matches, textBytes));
    return it == archiveBuilds().end() ? -1 : it->second;
}

QString PageOpenProbe::databaseFile(const QString& home) { return databaseOf(home); }

namespace {

// Every column of every row `sql` selects, through a plain SQLite connection to the
// file of `home`, with `bound` as its first value when given.
double timedPlainRead(const QString& home, const char* sql, const QByteArray& bound)
{
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databaseOf(home).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* stmt = nullptr;
    qint64 bytes = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK
        && (bound.isNull() || sqlite3_bind_text(stmt, 1, bound.constData(), int(bound.size()), SQLITE_STATIC) == SQLITE_OK)) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
                const auto* text = sqlite3_column_text(stmt, column);
                const int size = sqlite3_column_bytes(stmt, column);
                bytes += size + (size > 0 ? text[size - 1] : 0);
            }
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    benchmark::DoNotOptimize(bytes);
    return elapsedMs(clock);
}

} // namespace

double PageOpenProbe::plainReadMs(const QString& home, const char* sql) { return timedPlainRead(home, sql, QByteArray()); }

double PageOpenProbe::readTextsMs(const QString& home, bool oneTeam)
{
    return oneTeam ? timedPlainRead(home,
               "SELECT data FROM matches WHERE data LIKE ? ESCAPE '\\' ORDER BY date DESC, id ASC",
               StoredMatchStream::teamLikePattern(archiveTeamId(home)))
                   : timedPlainRead(home, "SELECT data FROM matches ORDER BY date DESC, id ASC", QByteArray());
}

double PageOpenProbe::readKeptMs(const QString& home, Page page)
{
    // The columns each page reads, in the same order and for the same rows.
    switch (page) {
    case Page::myData:
        return timedPlainRead(home,
            "SELECT c.card, c.figures FROM matches m LEFT JOIN match_cards c ON c.id = m.id "
            "ORDER BY m.date DESC, m.id ASC",
            QByteArray());
    case Page::player:
        return timedPlainRead(home,
            "SELECT c.card, c.figures, c.shots FROM matches m LEFT JOIN match_cards c ON c.id = m.id "
            "WHERE c.team_id = ?1 ORDER BY m.date DESC, m.id ASC",
            archiveTeamId(home).toUtf8());
    case Page::ranking:
        return timedPlainRead(home,
            "SELECT c.card, c.figures FROM matches m LEFT JOIN match_cards c ON c.id = m.id "
            "WHERE c.team_id = ?1 ORDER BY m.date DESC, m.id ASC",
            archiveTeamId(home).toUtf8());
    case Page::seasonReport:
    case Page::restore:
        break;
    }
    return timedPlainRead(home,
        "SELECT c.card FROM matches m LEFT JOIN match_cards c ON c.id = m.id "
        "WHERE c.team_id = ?1 ORDER BY m.date DESC, m.id ASC",
        archiveTeamId(home).toUtf8());
}

namespace {

// One read through the match store of `home`, timed without opening it.
double timedStoreRead(const QString& home, const std::function<size_t()>& read)
{
    HomeStores stores(home);
    QElapsedTimer clock;
    clock.start();
    const size_t rows = read();
    benchmark::DoNotOptimize(rows);
    return stores.opened() ? elapsedMs(clock) : -1;
}

} // namespace

double PageOpenProbe::readSummariesMs(const QString& home, bool oneTeam)
{
    return timedStoreRead(home, [oneTeam] {
        return oneTeam ? DatabaseManager::getMatchSummariesOfActiveTeam().size()
                       : DatabaseManager::getAllMatchSummaries().size();
    });
}

double PageOpenProbe::readWholeMs(const QString& home, bool oneTeam)
{
    return timedStoreRead(home, [oneTeam] {
        return oneTeam ? DatabaseManager::getPlayedMatchesOfActiveTeam().size() : DatabaseManager::getAllMatches().size();
    });
}

std::optional<PageOpenProbe::Result> PageOpenProbe::run(const QString& home, Page page, XScreen& screen, QString* error,
    const QStringList& arguments)
{
    const auto fail = [error](const QString& why) -> std::optional<Result> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QProcess child;
    child.setProcessEnvironment(StartupProbe::childEnvironment(home, &screen));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
        QStringList { QString::fromLatin1(kChildFlag), QString::number(int(page)) } + arguments);
    if (!child.waitForStarted(10000))
        return fail(QStringLiteral("the probe did not start"));
    const auto stop = [&child] {
        child.kill();
        child.waitForFinished();
    };
    // The window shows the way in to the page; the user clicks it.
    const QList<QByteArray> ready = readLineStartingWith(child, "ready", 60000).split(' ');
    if (ready.size() != 4) {
        stop();
        return fail(QStringLiteral("the probe showed no window: ")
            + QString::fromLocal8Bit(child.readAllStandardError().right(400)));
    }
    screen.focus(ready[1].toULongLong());
    const QPoint button(ready[2].toInt(), ready[3].toInt());
    XScreen::Watch watch(screen, QRect(0, 0, StartupProbe::kWindowWidth, StartupProbe::kWindowHeight));
    watch.settle(100);
    const qint64 before = watch.lastChangeNs();
    screen.pressButton(button);
    const qint64 clicked = monotonicNs();
    screen.releaseButton();
    // Away from the page, so that no part of it lights up under the pointer.
    screen.movePointer(QPoint(screen.size().width() - 1, screen.size().height() - 1));
    // Every size must finish: the largest archive gets minutes, not a hang.
    if (readLineStartingWith(child, "figures", 300000, [&watch] { watch.sample(); }).isEmpty()) {
        stop();
        return fail(QStringLiteral("the page showed no figures within five minutes: ")
            + QString::fromLocal8Bit(child.readAllStandardError().right(400)));
    }
    // What the child handed the server before it said so is on the screen by now.
    watch.settle(200);
    child.write("go\n");
    child.waitForBytesWritten(5000);
    const QByteArray line = readLineStartingWith(child, kReportTag, 300000);
    child.closeWriteChannel();
    if (!child.waitForFinished(30000))
        stop();
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 11 || parts[0] != kReportTag)
        return fail(QStringLiteral("the probe gave no report: ")
            + QString::fromLocal8Bit(child.readAllStandardError().right(400)));
    if (watch.lastChangeNs() <= before || watch.lastChangeNs() < clicked)
        return fail(QStringLiteral("the page never changed on the screen"));
    Result result;
    result.ms = double(watch.lastChangeNs() - clicked) / 1e6;
    result.paintedMs = double(parts[1].toLongLong()) / 1e6;
    result.blockedMs = double(parts[2].toLongLong()) / 1e6;
    result.maxRssMb = double(parts[3].toLongLong()) / 1024.0;
    result.matches = parts[4].toInt();
    result.completeMs = double(parts[5].toLongLong()) / 1e6;
    result.dragBlockedMs = double(parts[6].toLongLong()) / 1e6;
    result.pdfMs = double(parts[7].toLongLong()) / 1e6;
    result.pdfBlockedMs = double(parts[8].toLongLong()) / 1e6;
    result.pdfBytes = parts[9].toLongLong();
    result.blockedCpuMs = double(parts[10].toLongLong()) / 1e6;
    return result;
}

namespace {

// The beat of the child's heartbeat. The child idles as the application does, asleep
// until an event comes; a beat each millisecond wakes it to count the loop's silences.
// A beat of zero kept the thread spinning, a core taken from the page's own reading
// and painting that the application never takes.
constexpr int kBeatMs = 1;

// One turn of the event loop, waiting for an event (at the latest the next beat).
void turn() { QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); }

// Lets the window settle on the screen, then starts counting the loop's silences.
void settleThenBeat(LoopHeartbeat& heartbeat)
{
    const QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        QApplication::processEvents();
    heartbeat.start();
    QApplication::processEvents();
}

// Waits for the parent's line that lets the child go on (the screen stood), turning
// the event loop meanwhile.
void awaitParent(const QDeadlineTimer& deadline)
{
    for (QByteArray given; !given.contains('\n') && !deadline.hasExpired();) {
        turn();
        pollfd input{STDIN_FILENO, POLLIN, 0};
        char buffer[16];
        const ssize_t got = ::poll(&input, 1, 0) > 0 ? ::read(STDIN_FILENO, buffer, sizeof buffer) : 0;
        if (got < 0 || (got == 0 && (input.revents & POLLHUP)))
            break;
        given.append(buffer, qsizetype(got));
    }
}

// The restore's child: "My data" over an empty store, the file picked in its backup
// card and previewed as the user reads it before choosing; the parent clicks
// "restore", and the figures are the page counting the restored matches, painted.
int runRestoreChild(QWidget& window, QVBoxLayout* column, const QString& file)
{
    FileDialogs::setInstance(std::make_unique<BenchOpenDialogs>(file));
    auto* hub = new DataManagementScreen(&window);
    column->addWidget(hub);
    window.setGeometry(0, 0, StartupProbe::kWindowWidth, StartupProbe::kWindowHeight);
    window.show();
    window.activateWindow();
    const auto counted = [hub] {
        const auto tiles = hub->summarySection() ? hub->summarySection()->findChildren<HubStatTile*>()
                                                 : QList<HubStatTile*>();
        return tiles.isEmpty() ? -1 : tiles.first()->value().toInt();
    };
    const QDeadlineTimer deadline(600000);
    const auto until = [&deadline](const std::function<bool()>& done) {
        while (!done() && !deadline.hasExpired())
            turn();
        return done();
    };
    BackupCard* card = nullptr;
    BackupRestoreDialog* dialog = nullptr;
    if (!until([&] {
            return hub->view() == DataManagementScreen::View::loaded && (card = hub->findChild<BackupCard*>()) != nullptr;
        })) {
        std::fprintf(stderr, "the page showed no backup card\n");
        return 3;
    }
    card->importButton()->click();
    if (!until([&] { return (dialog = window.findChild<BackupRestoreDialog*>()) != nullptr; })) {
        std::fprintf(stderr, "the backup file was not previewed\n");
        return 3;
    }
    LoopHeartbeat heartbeat(kBeatMs);
    settleThenBeat(heartbeat);
    qint64 opened = 0;
    QObject::connect(dialog->restoreButton(), &QPushButton::pressed, &window, [&opened] { opened = monotonicNs(); });
    const FiguresPainted watch(hub, [&] {
        return opened != 0 && hub->view() == DataManagementScreen::View::loaded && counted() > 0;
    });
    const QPoint at = dialog->restoreButton()->mapToGlobal(dialog->restoreButton()->rect().center());
    std::printf("ready %llu %d %d\n", static_cast<unsigned long long>(dialog->winId()), at.x(), at.y());
    std::fflush(stdout);
    if (!until([&watch] { return watch.painted; })) {
        std::fprintf(stderr, "the restored matches were not painted\n");
        return 3;
    }
    const qint64 painted = monotonicNs();
    std::printf("figures\n");
    std::fflush(stdout);
    awaitParent(deadline);
    heartbeat.stop();
    std::printf("%s %lld %lld %lld %d 0 0 -1 0 0 %lld\n", kReportTag, static_cast<long long>(painted - opened),
        static_cast<long long>(heartbeat.longestNs()), static_cast<long long>(processMemoryKb("VmHWM:")), counted(),
        static_cast<long long>(heartbeat.longestCpuNs()));
    std::fflush(stdout);
    FileDialogs::setInstance(nullptr);
    return 0;
}

} // namespace

namespace {

// With VK_PAGE_OPEN_TRACE naming a file, the child writes there every delivery on
// the interface thread that took 3 ms or more (nested ones indented), with its
// start after the process began, its length and the thread's processor time in
// it: what a long stretch without a turn was spent on. Off, the child is a plain
// QApplication.
class TracingApplication : public QApplication {
public:
    TracingApplication(int& argc, char** argv, FILE* out) : QApplication(argc, argv), out_(out) {}
    ~TracingApplication() override { std::fclose(out_); }

    // A line in the trace that says what the child does from now on (the figures
    // painted, the drag to the page's end begun and ended).
    static void mark(const char* what)
    {
        if (auto* tracing = dynamic_cast<TracingApplication*>(QCoreApplication::instance())) {
            std::fprintf(tracing->out_, "== %.1f %s\n", double(monotonicNs() - tracing->began_) / 1e6, what);
            std::fflush(tracing->out_);
        }
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const qint64 start = monotonicNs();
        const qint64 cpu = threadCpuNs();
        const int type = event->type();
        // The heartbeat's timer: a gap between two of its events is a stretch without a turn.
        if (depth_ == 0 && type == QEvent::Timer) {
            if (lastTimer_ != 0 && start - lastTimer_ >= 10'000'000)
                std::fprintf(out_, "-- no timer from %.1f for %.1f ms (cpu %.1f)\n", double(lastTimer_ - began_) / 1e6,
                    double(start - lastTimer_) / 1e6, double(cpu - lastTimerCpu_) / 1e6);
            lastTimer_ = start;
            lastTimerCpu_ = cpu;
        }
        const char* kind = receiver->metaObject()->className();
        const QByteArray name = receiver->objectName().toUtf8();
        ++depth_;
        const bool answered = QApplication::notify(receiver, event);
        --depth_;
        const qint64 took = monotonicNs() - start;
        if (took >= 3'000'000)
            std::fprintf(out_, "%*s%.1f +%.1f ms (cpu %.1f) %s '%s' event %d\n", depth_ * 2, "",
                double(start - began_) / 1e6, double(took) / 1e6, double(threadCpuNs() - cpu) / 1e6, kind,
                name.constData(), type);
        if (depth_ == 0)
            std::fflush(out_);
        return answered;
    }

private:
    FILE* out_;
    qint64 began_ = monotonicNs();
    qint64 lastTimer_ = 0;
    qint64 lastTimerCpu_ = 0;
    int depth_ = 0;
};

std::unique_ptr<QApplication> childApplication(int& argc, char** argv)
{
    const QByteArray trace = qgetenv("VK_PAGE_OPEN_TRACE");
    if (FILE* out = trace.isEmpty() ? nullptr : std::fopen(trace.constData(), "a"))
        return std::make_unique<TracingApplication>(argc, argv, out);
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int PageOpenProbe::runChild(int argc, char* argv[])
{
    const std::unique_ptr<QApplication> application = childApplication(argc, argv);
    QApplication& app = *application;
    QApplication::setApplicationName(QStringLiteral("volley-kelm"));
    AppLook::apply(app);
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(Preferences::defaultFilePath()));
    AppLocale::adopt(QStringLiteral("en"));
    if (argc >= 4 && Page(std::atoi(argv[2])) == Page::restore) {
        if (!DatabaseManager::init()) {
            std::fprintf(stderr, "no store to restore into\n");
            return 2;
        }
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        return runRestoreChild(window, column, QString::fromLocal8Bit(argv[3]));
    }
    const std::optional<TeamProfile> team = TeamsService::loadActive();
    if (argc < 3 || !DatabaseManager::init() || !team || team->players.isEmpty()) {
        std::fprintf(stderr, "no archive to open\n");
        return 2;
    }
    const Page page = Page(std::atoi(argv[2]));

    // The page's way in: one button where the page then stands, as a menu's entry.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* way = new QPushButton(QStringLiteral("Open"), &window);
    way->setMinimumHeight(64);
    column->addWidget(way, 0, Qt::AlignTop);
    window.setGeometry(0, 0, StartupProbe::kWindowWidth, StartupProbe::kWindowHeight);
    window.show();
    window.activateWindow();
    LoopHeartbeat heartbeat(kBeatMs);
    settleThenBeat(heartbeat);

    qint64 opened = 0;
    QWidget* screen = nullptr;
    std::function<bool()> loaded;
    std::function<int()> counted;
    std::unique_ptr<FiguresPainted> watch;
    QObject::connect(way, &QPushButton::clicked, &window, [&] {
        if (screen)
            return;
        opened = monotonicNs();
        switch (page) {
        case Page::myData: {
            auto* hub = new DataManagementScreen(&window);
            loaded = [hub] { return hub->view() == DataManagementScreen::View::loaded; };
            counted = [hub] {
                const auto tiles = hub->summarySection()->findChildren<HubStatTile*>();
                return tiles.isEmpty() ? -1 : tiles.first()->value().toInt();
            };
            screen = hub;
            break;
        }
        case Page::player: {
            auto* player = new PlayerDetailScreen(team->players.first(), false, {}, &window);
            loaded = [player] { return player->state() != PlayerDetailScreen::State::loading; };
            counted = [player] { return player->data() ? player->data()->matchCount : -1; };
            screen = player;
            break;
        }
        case Page::ranking: {
            auto* ranking = new TeamStatsScreen(*team, &window);
            loaded = [ranking] { return ranking->state() != TeamStatsScreen::State::loading; };
            counted = [ranking] { return ranking->aggregates().empty() ? -1 : ranking->aggregates().front().matches; };
            screen = ranking;
            break;
        }
        case Page::seasonReport: {
            auto* report = new SeasonReportScreen(&window);
            loaded = [report] { return report->view() == SeasonReportScreen::View::loaded; };
            counted = [report] { return report->report() ? int(report->report()->matches().size()) : -1; };
            screen = report;
            break;
        }
        case Page::restore:
            return;
        }
        watch = std::make_unique<FiguresPainted>(
            screen, loaded, page == Page::player ? QStringLiteral("playerQuickStats") : QString());
        // The page takes the way in's place.
        way->hide();
        column->addWidget(screen);
        screen->show();
    });
    std::printf("ready %llu %d %d\n", static_cast<unsigned long long>(window.winId()),
        way->mapToGlobal(way->rect().center()).x(), way->mapToGlobal(way->rect().center()).y());
    std::fflush(stdout);
    const QDeadlineTimer deadline(240000);
    while (!(watch && watch->painted) && !deadline.hasExpired()) {
        turn();
        if (watch)
            watch->turnEnded();
    }
    const qint64 painted = monotonicNs();
    if (!watch || !watch->painted) {
        std::fprintf(stderr, "the figures were not painted\n");
        return 3;
    }
    // The parent reads the screen until it stands, then lets the user go on.
    TracingApplication::mark("figures painted");
    std::printf("figures\n");
    std::fflush(stdout);
    awaitParent(deadline);
    TracingApplication::mark("the screen stood");
    // The user then drags the page to its end: the list is whole once the row of the
    // oldest match is there and painted. A minute at most; a list still short of it
    // then reports -1.
    qint64 complete = painted;
    LoopHeartbeat drag;
    const auto dragToEnd = [&](QScrollBar* bar, const std::function<bool()>& shown) {
        const QDeadlineTimer fill(60000);
        TracingApplication::mark("drag to the end");
        drag.start();
        while (!shown() && !fill.hasExpired()) {
            bar->setValue(bar->maximum());
            TracingApplication::mark("scrolled");
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            TracingApplication::mark("turned");
        }
        QApplication::processEvents();
        drag.stop();
        TracingApplication::mark("dragged to the end");
        return shown() ? monotonicNs() : opened - 1000000;
    };
    if (auto* player = qobject_cast<PlayerDetailScreen*>(screen); player && player->matchHistory()) {
        PlayerMatchHistory* history = player->matchHistory();
        QScrollBar* bar = player->findChild<QScrollArea*>(QStringLiteral("playerDetailScroll"))->verticalScrollBar();
        const int last = history->rowCount() - 1;
        const auto shown = [&] {
            PlayerMatchRow* row = history->rowAt(last);
            return history->rowCount() == counted() && row && !row->visibleRegion().isEmpty();
        };
        complete = dragToEnd(bar, shown);
    } else if (auto* report = qobject_cast<SeasonReportScreen*>(screen); report && report->matchList()) {
        LazyRowList* list = report->matchList();
        QScrollBar* bar = report->findChild<QScrollArea*>()->verticalScrollBar();
        const int last = list->count() - 1;
        const auto shown = [&] {
            QWidget* row = list->rowAt(last);
            return row && !row->visibleRegion().isEmpty();
        };
        complete = dragToEnd(bar, shown);
    }
    heartbeat.stop();
    // The season report's document, to its file written, the window answering meanwhile.
    qint64 pdf = -1;
    qint64 pdfBytes = 0;
    LoopHeartbeat pdfBeat;
    if (auto* report = qobject_cast<SeasonReportScreen*>(screen)) {
        QTemporaryDir out;
        auto owned = std::make_unique<BenchSaveDialogs>(out.filePath(QStringLiteral("report.pdf")));
        BenchSaveDialogs* dialogs = owned.get();
        FileDialogs::setInstance(std::move(owned));
        pdfBeat.start();
        const double ms = dialogs->clickUntilWritten(report->pdfButton());
        pdfBeat.stop();
        pdf = ms < 0 ? -1 : qint64(ms * 1e6);
        pdfBytes = dialogs->lastBytes();
        FileDialogs::setInstance(nullptr);
    }
    std::printf("%s %lld %lld %lld %d %lld %lld %lld %lld %lld %lld\n", kReportTag, static_cast<long long>(painted - opened),
        static_cast<long long>(heartbeat.longestNs()), static_cast<long long>(processMemoryKb("VmHWM:")), counted(),
        static_cast<long long>(complete - opened), static_cast<long long>(drag.longestNs()), static_cast<long long>(pdf),
        static_cast<long long>(pdfBeat.longestNs()), static_cast<long long>(pdfBytes),
        static_cast<long long>(heartbeat.longestCpuNs()));
    std::fflush(stdout);
    return 0;
}

void pageOpenSizes(benchmark::internal::Benchmark* benchmark)
{
    // The quick pass only checks that the page opens, on the smallest size.
    benchmark->Arg(benchSize(300, 3));
    if (!benchSmoke())
        benchmark->Arg(3000)->Arg(10000);
    benchmark->UseManualTime()
        ->Iterations(benchSize(5, 1))
        ->Unit(benchmark::kMillisecond);
}

std::unique_ptr<XScreen> screenOrSkip(benchmark::State& state)
{
    QString why;
    std::unique_ptr<XScreen> x = XScreen::open(&why);
    if (!x)
        state.SkipWithError(why.toStdString().c_str());
    return x;
}

void timePageOpen(benchmark::State& state, PageOpenProbe::Page page)
{
    const int matches = int(state.range(0));
    const int textBytes = PageOpenProbe::longMatchBytes();
    const QString home = PageOpenProbe::archive(matches, textBytes);
    if (home.isEmpty()) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    const std::unique_ptr<XScreen> x = screenOrSkip(state);
    if (!x)
        return;
    const bool oneTeam = page != PageOpenProbe::Page::myData;
    std::vector<double> painted, opens, blocked, blockedCpu, texts, summaries, kept, wholes, completes, drags, pdfs, pdfBlocked, pdfBaselines;
    const bool report = page == PageOpenProbe::Page::seasonReport;
    QTemporaryDir written;
    // The old whole read holds every match at once: about 3 GB at 10,000.
    const bool whole = matches <= 3000;
    double rss = 0;
    int counted = 0;
    for (auto _ : state) {
        QString error;
        const auto result = PageOpenProbe::run(home, page, *x, &error);
        if (!result) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(result->ms / 1e3);
        opens.push_back(result->ms);
        painted.push_back(result->paintedMs);
        blocked.push_back(result->blockedMs);
        blockedCpu.push_back(result->blockedCpuMs);
        completes.push_back(result->completeMs);
        drags.push_back(result->dragBlockedMs);
        rss = std::max(rss, result->maxRssMb);
        counted = result->matches;
        // The baselines of the same round, right after it.
        texts.push_back(PageOpenProbe::readTextsMs(home, oneTeam));
        summaries.push_back(PageOpenProbe::readSummariesMs(home, oneTeam));
        kept.push_back(PageOpenProbe::readKeptMs(home, page));
        if (whole)
            wholes.push_back(PageOpenProbe::readWholeMs(home, oneTeam));
        if (report) {
            if (result->pdfMs < 0) {
                state.SkipWithError("the report's PDF was not written");
                return;
            }
            pdfs.push_back(result->pdfMs);
            pdfBlocked.push_back(result->pdfBlockedMs);
            // Its baseline: as many bytes written to a file the same way.
            QElapsedTimer clock;
            clock.start();
            QSaveFile file(written.filePath(QStringLiteral("baseline.bin")));
            const QByteArray bytes(result->pdfBytes, 'x');
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
                state.SkipWithError("the baseline could not write");
                return;
            }
            pdfBaselines.push_back(elapsedMs(clock));
        }
    }
    if (counted != matches)
        state.SkipWithError("the page did not count every stored match");
    const double open = medianOf(opens);
    state.counters["open_ms"] = open;
    state.counters["open_worst_ms"] = opens.empty() ? 0 : *std::max_element(opens.begin(), opens.end());
    state.counters["painted_in_app_ms"] = medianOf(painted);
    state.counters["ui_blocked_ms"] = medianOf(blocked);
    if (report) {
        state.counters["all_rows_ms"] = medianOf(completes);
        state.counters["ui_blocked_drag_ms"] = medianOf(drags);
        state.counters["pdf_ms"] = medianOf(pdfs);
        state.counters["ui_blocked_pdf_ms"] = medianOf(pdfBlocked);
        state.counters["pdf_write_baseline_ms"] = medianOf(pdfBaselines);
        state.counters["pdf_x_baseline"] = medianOf(pdfBaselines) > 0 ? medianOf(pdfs) / medianOf(pdfBaselines) : 0;
    }
    if (page == PageOpenProbe::Page::player) {
        state.counters["all_rows_ms"] = medianOf(completes);
        state.counters["ui_blocked_drag_ms"] = medianOf(drags);
    }
    state.counters["ui_blocked_worst_ms"] = blocked.empty() ? 0 : *std::max_element(blocked.begin(), blocked.end());
    state.counters["ui_blocked_cpu_ms"] = medianOf(blockedCpu);
    state.counters["ui_blocked_cpu_worst_ms"]
        = blockedCpu.empty() ? 0 : *std::max_element(blockedCpu.begin(), blockedCpu.end());
    state.counters["texts_ms"] = medianOf(texts);
    state.counters["summaries_ms"] = medianOf(summaries);
    state.counters["x_texts"] = medianOf(texts) > 0 ? open / medianOf(texts) : 0;
    state.counters["x_summaries"] = medianOf(summaries) > 0 ? open / medianOf(summaries) : 0;
    state.counters["kept_bytes_ms"] = medianOf(kept);
    state.counters["x_kept_bytes"] = medianOf(kept) > 0 ? open / medianOf(kept) : 0;
    if (whole)
        state.counters["whole_read_ms"] = medianOf(wholes);
    state.counters["peak_rss_mb"] = rss;
    state.counters["matches"] = counted;
    state.counters["archive_build_s"] = PageOpenProbe::archiveBuildSeconds(matches, textBytes);
    // What else the machine was doing meanwhile.
    QFile load(QStringLiteral("/proc/loadavg"));
    state.counters["load_1min"] = load.open(QIODevice::ReadOnly) ? load.readLine().split(' ').value(0).toDouble() : -1;
}
