// The kept summaries and figures rebuilt over a club's years of long matches, as the
// application rebuilds them on a worker after an update that counts differently or on
// an older version's file: MatchCardFill's whole pass, on the file of the page-open
// benchmarks with every card's figures of an older rule, and with no card at all.
// Beside it, in the same rounds, every text of the same rows read in row order
// through a plain SQLite connection, once before the pass (so that both find the
// file in memory alike) and timed after it: a pass that goes back over the rows it
// has read drifts away from that read as the archive grows.
//
// And the same pass as the application runs it after such an update, in its own
// process on an X server: the application started over that file with every card's
// figures of an older rule, timed from its pass's first commit (seen by another
// connection) to its log line that the summaries and figures are built, beside the
// same plain read.
#include "BenchSupport.h"
#include "PageOpenProbe.h"
#include "PaintTiming.h"
#include "StartupProbe.h"
#include "XScreen.h"
#include "logic/persistence/MatchCardFill.h"
#include "logic/persistence/OneTimeMigrations.h"
#include "logic/persistence/SqliteDatabase.h"
#include "platform/PreferenceStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().split(' ').value(0).toDouble() : -1;
}

// The pass's median and worst round (`name`_ms, `name`_worst_ms) beside the plain
// read's, their ratio, and the machine's load.
void besidePlainRead(benchmark::State& state, const std::string& name, const std::vector<double>& passes,
    const std::vector<double>& reads)
{
    const auto worst = [](const std::vector<double>& values) {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    };
    const double pass = medianOf(passes);
    const double read = medianOf(reads);
    state.counters[name + "_ms"] = pass;
    state.counters[name + "_worst_ms"] = worst(passes);
    state.counters["plain_read_ms"] = read;
    state.counters["plain_read_worst_ms"] = worst(reads);
    state.counters["x_plain_read"] = read > 0 ? pass / read : 0;
    state.counters["load_1min"] = loadAverage();
}

enum class Stale { figures, cards };

void timeFill(benchmark::State& state, Stale stale)
{
    const int matches = int(state.range(0));
    const QString home = PageOpenProbe::archive(matches, PageOpenProbe::longMatchBytes());
    if (home.isEmpty()) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    const QString file = PageOpenProbe::databaseFile(home);
    std::vector<double> fills, reads, firstReads;
    for (auto _ : state) {
        {
            SqliteDatabase db;
            if (!db.open(file)
                || !db.exec(stale == Stale::cards ? "DELETE FROM match_cards"
                                                  : "UPDATE match_cards SET figures_rule = figures_rule - 1")) {
                state.SkipWithError("the kept figures could not be made stale");
                return;
            }
        }
        // Both find the rows as the other left them: a file larger than what the
        // system keeps in memory beside the other programs is read from the disk
        // by whichever comes first.
        firstReads.push_back(PageOpenProbe::plainReadMs(home, "SELECT id, data FROM matches ORDER BY id"));
        QElapsedTimer clock;
        clock.start();
        QString error;
        int figures = 0;
        const int cards = MatchCardFill::fillFile(file, [] { return false; }, &error, {}, &figures);
        const double ms = elapsedMs(clock);
        if (cards < 0 || figures != matches || cards != (stale == Stale::cards ? matches : 0)) {
            state.SkipWithError(("the pass did not fill every row: " + error).toStdString().c_str());
            return;
        }
        state.SetIterationTime(ms / 1e3);
        fills.push_back(ms);
        reads.push_back(PageOpenProbe::plainReadMs(home, "SELECT id, data FROM matches ORDER BY id"));
    }
    besidePlainRead(state, "fill", fills, reads);
    state.counters["plain_read_before_ms"] = medianOf(firstReads);
    state.counters["archive_build_s"] = PageOpenProbe::archiveBuildSeconds(matches, PageOpenProbe::longMatchBytes());
}

bool makeFiguresStale(const QString& file)
{
    SqliteDatabase db;
    return db.open(file) && db.exec("UPDATE match_cards SET figures_rule = figures_rule - 1");
}

// The commits other connections made to a file, as one more connection sees them.
class CommitWatch {
public:
    explicit CommitWatch(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &version_, nullptr) != SQLITE_OK)
            version_ = nullptr;
    }
    ~CommitWatch()
    {
        sqlite3_finalize(version_);
        sqlite3_close(db_);
    }
    CommitWatch(const CommitWatch&) = delete;
    CommitWatch& operator=(const CommitWatch&) = delete;

    // Changes with every commit of another connection; -1 when it cannot be read.
    qint64 version()
    {
        if (!version_ || sqlite3_step(version_) != SQLITE_ROW) {
            sqlite3_reset(version_);
            return -1;
        }
        const qint64 value = sqlite3_column_int64(version_, 0);
        sqlite3_reset(version_);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* version_ = nullptr;
};

// One start of the application over `home` on `screen`, its pass timed from its first
// commit after the archive stood to its log line; -1 (with `error`) when it failed.
double applicationPassMs(const QString& home, const QString& file, XScreen& screen, QString* error)
{
    CommitWatch commits(file);
    QProcess child;
    QProcessEnvironment env = StartupProbe::childEnvironment(home, &screen);
    env.insert(QStringLiteral("VK_PROBE_START_NS"), QString::number(monotonicNs()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(StartupProbe::kChildFlag) });
    const auto fail = [&](const QString& why) {
        *error = why + QStringLiteral(": ") + QString::fromLocal8Bit(child.readAllStandardError().right(400));
        child.kill();
        child.waitForFinished();
        return -1.0;
    };
    if (!child.waitForStarted(10000))
        return fail(QStringLiteral("the application did not start"));
    // The pass starts a while after the window is up: every commit of the start
    // itself is in by the time the archive stands.
    if (readLineStartingWith(child, "archive-painted", 180000).isEmpty())
        return fail(QStringLiteral("the archive was not shown"));
    const qint64 before = commits.version();
    if (before < 0)
        return fail(QStringLiteral("the file's commits could not be watched"));
    child.setReadChannel(QProcess::StandardError);
    qint64 first = 0;
    qint64 built = 0;
    const QDeadlineTimer deadline(300000);
    while (!built && !deadline.hasExpired() && child.state() == QProcess::Running) {
        if (!first && commits.version() != before)
            first = monotonicNs();
        while (child.canReadLine()) {
            const QByteArray line = child.readLine();
            if (line.contains("summaries and") && line.contains("figures built"))
                built = monotonicNs();
            else if (line.contains("summaries not built"))
                return fail(QStringLiteral("the pass failed"));
        }
        if (!built)
            child.waitForReadyRead(1);
    }
    child.closeWriteChannel();
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
    }
    if (!built || !first)
        return fail(QStringLiteral("the pass did not end within five minutes"));
    return double(built - first) / 1e6;
}

void BM_FillInTheApplication(benchmark::State& state)
{
    const int matches = int(state.range(0));
    const QString home = PageOpenProbe::archive(matches, PageOpenProbe::longMatchBytes());
    if (home.isEmpty()) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    {
        // A start after the upgrade already happened: its one-time steps are done.
        HomeStores stores(home);
        bool ok = stores.opened();
        for (const char* flag : { TeamLinkMigration::kFlag, MatchSideMigration::kFlag, LiveAwayScoreMigration::kFlag,
                 MatchUidMigration::kFlag })
            ok = ok && Preferences::store().setBool(QString::fromLatin1(flag), true);
        if (!ok) {
            state.SkipWithError("the home could not be prepared");
            return;
        }
    }
    const std::unique_ptr<XScreen> x = screenOrSkip(state);
    if (!x)
        return;
    const QString file = PageOpenProbe::databaseFile(home);
    std::vector<double> passes, reads;
    for (auto _ : state) {
        if (!makeFiguresStale(file)) {
            state.SkipWithError("the kept figures could not be made stale");
            return;
        }
        // Both find the rows as the other left them (see timeFill).
        benchmark::DoNotOptimize(PageOpenProbe::plainReadMs(home, "SELECT id, data FROM matches ORDER BY id"));
        QString error;
        const double ms = applicationPassMs(home, file, *x, &error);
        if (ms < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        if (MatchCardFill::figuresMissing(file)) {
            state.SkipWithError("the application left figures unbuilt");
            return;
        }
        state.SetIterationTime(ms / 1e3);
        passes.push_back(ms);
        reads.push_back(PageOpenProbe::plainReadMs(home, "SELECT id, data FROM matches ORDER BY id"));
    }
    besidePlainRead(state, "app_pass", passes, reads);
}

void fillSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(benchSize(3000, 3));
    if (!benchSmoke())
        benchmark->Arg(10000);
    benchmark->UseManualTime()->Iterations(benchSize(3, 1))->Unit(benchmark::kMillisecond);
}

void BM_FillStaleFigures(benchmark::State& state) { timeFill(state, Stale::figures); }
BENCHMARK(BM_FillStaleFigures)->Apply(fillSizes);

void BM_FillMissingCards(benchmark::State& state) { timeFill(state, Stale::cards); }
BENCHMARK(BM_FillMissingCards)->Apply(fillSizes);

BENCHMARK(BM_FillInTheApplication)->Apply(fillSizes);

} // namespace
