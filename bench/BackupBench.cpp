// A club's backup file restored from disk (previewed, then stored and committed)
// next to a baseline that reads and writes the same bytes without the application.
// Writing a backup is timed in BackupExportBench.

#include "BenchSupport.h"
#include "PageOpenProbe.h"
#include "XScreen.h"
#include "features/data_management/BackupCard.h"
#include "features/data_management/BackupRestoreDialog.h"
#include "logic/backup/BackupService.h"
#include "logic/backup/BackupUnreadable.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"

#include "models/MatchTextWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <benchmark/benchmark.h>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kActionsPerMatch = 600;

// ---- Restoring a club's backup from disk ----

// Touches per match in the restore's files: about a quarter of a megabyte of file
// per match, as a professionally scouted match writes.
constexpr int kRestoreActions = 510;

// A backup file of many matches as the application writes it, made without holding
// it: the application's own file of one match, that match repeated with a uid and an
// opponent of its own each time.
struct SeasonFile {
    QString path;
    qint64 bytes = 0;
    int matches = 0;
    QByteArray storedText; // one match's text as the store keeps it
};

std::optional<SeasonFile> writeSeasonFile(const QString& path, int matches)
{
    BenchStorage storage;
    const std::optional<TeamProfile> team = TeamsService::create(QStringLiteral("Volley KELM"));
    if (!team)
        return std::nullopt;
    Match match = longMatch(kRestoreActions);
    match.uid = QStringLiteral("00000000-0000-4000-8000-000000000000");
    match.opponentName = QStringLiteral("Opponents 000000");
    match.teamId = team->id;
    if (DatabaseManager::saveMatch(match) != WriteResult::saved)
        return std::nullopt;
    const QByteArray one = BackupService::buildFile(std::nullopt);
    const QByteArray opening = "\"matches\": [\n    ";
    const qsizetype start = one.indexOf(opening) + opening.size();
    const qsizetype end = one.indexOf("\n  ]", start);
    if (start < opening.size() || end < 0)
        return std::nullopt;
    const QByteArray entry = one.mid(start, end - start);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(one.left(start)) < 0)
        return std::nullopt;
    for (int i = 0; i < matches; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(6, '0');
        QByteArray copy = entry;
        copy.replace("8000-000000000000", "8000-000000" + n);
        copy.replace("Opponents 000000", "Opponents " + n);
        if ((i > 0 && file.write(",\n    ") < 0) || file.write(copy) != copy.size())
            return std::nullopt;
    }
    if (file.write(one.mid(end)) < 0 || !file.flush())
        return std::nullopt;
    SeasonFile season;
    season.path = path;
    season.bytes = file.size();
    season.matches = matches;
    season.storedText = MatchTextWriter::write(match);
    return season;
}

// The season file of `matches` matches in `dir`; the benchmark is skipped without it.
std::optional<SeasonFile> seasonFileOrSkip(benchmark::State& state, const QTemporaryDir& dir, int matches)
{
    std::optional<SeasonFile> season = writeSeasonFile(dir.filePath(QStringLiteral("season.json")), matches);
    if (!season)
        state.SkipWithError("the season file could not be written");
    return season;
}

// The file's bytes read as plainly as can be, in the blocks the application reads
// it in: a block that stays in the processor's cache reads a cached file fastest.
qint64 plainRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray block(256 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    unsigned char sum = 0;
    for (qint64 n; (n = file.read(block.data(), block.size())) > 0;) {
        total += n;
        sum ^= static_cast<unsigned char>(block[n - 1]);
    }
    benchmark::DoNotOptimize(sum);
    return total;
}

// The same texts written as the store's rows through a plain connection: one
// transaction on a fresh file in the store's journal mode, into the store's table
// with its date index.
bool plainInsert(const QString& databasePath, const SeasonFile& season)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(databasePath.toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "CREATE TABLE matches (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT, data TEXT)",
               nullptr, nullptr, nullptr)
            == SQLITE_OK
        && sqlite3_exec(db, "CREATE INDEX matches_by_date ON matches(date)", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok
        && sqlite3_prepare_v2(db, "INSERT INTO matches (date, data) VALUES (?, ?)", -1, &insert, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < season.matches; ++i) {
        ok = sqlite3_bind_text(insert, 1, "2025-11-14T20:30:00.000", -1, SQLITE_STATIC) == SQLITE_OK
            && sqlite3_bind_text(insert, 2, season.storedText.constData(), int(season.storedText.size()), SQLITE_STATIC)
                == SQLITE_OK
            && sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// 300, 3,000 and 10,000 matches and the rounds of each (a small file in a quick pass).
void restoreSizes(benchmark::internal::Benchmark* b)
{
    if (benchSmoke()) {
        b->Args({ 20, 1 });
        return;
    }
    b->Args({ 300, 7 })->Args({ 3000, 5 })->Args({ 10000, 5 });
}

// Rounds of the target and its baseline in turns (each going first every other
// round), all in one iteration whose time is the target's median.
struct Rounds {
    std::vector<double> target;
    std::vector<double> baseline;
    double peakMb = 0;
    double baselinePeakMb = 0;

    // Times `work` alone; false from it fails the benchmark.
    static void time(benchmark::State& state, std::vector<double>& times, double& peak,
        const std::function<bool()>& work, const char* failure)
    {
        resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        const bool ok = work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        peak = std::max(peak, processMemoryMb("VmHWM:"));
        if (!ok)
            state.SkipWithError(failure);
    }

    // `target` and `baseline` each run one round, timing themselves through time().
    void run(benchmark::State& state, const SeasonFile& season, const std::function<void()>& runTarget,
        const std::function<void()>& runBaseline)
    {
        for (auto _ : state) {
            for (int round = 0; round < state.range(1); ++round) {
                if (round % 2 == 0) {
                    runTarget();
                    runBaseline();
                } else {
                    runBaseline();
                    runTarget();
                }
            }
            state.SetIterationTime(median(target) / 1e3);
        }
        state.counters["target_ms"] = median(target);
        state.counters["baseline_ms"] = median(baseline);
        state.counters["ratio"] = median(baseline) > 0 ? median(target) / median(baseline) : 0;
        state.counters["peak_rss_mb"] = peakMb;
        state.counters["baseline_peak_rss_mb"] = baselinePeakMb;
        state.counters["file_mb"] = double(season.bytes) / (1024.0 * 1024.0);
        state.counters["match_kb"] = double(season.bytes) / season.matches / 1024.0;
    }
};

// A backup file picked on disk until its preview can be shown (the reading the
// worker does: the whole file walked, the matches counted, the rest parsed), next to
// plain reads of the same file from disk.
void BM_BackupPreview(benchmark::State& state)
{
    QTemporaryDir dir;
    const int matches = int(state.range(0));
    const std::optional<SeasonFile> season = seasonFileOrSkip(state, dir, matches);
    if (!season)
        return;
    Rounds rounds;
    rounds.run(
        state, *season,
        [&] {
            Rounds::time(
                state, rounds.target, rounds.peakMb,
                [&] {
                    const std::optional<BackupPreview> preview = BackupService::previewFile(season->path);
                    return preview && preview->matchCount == matches;
                },
                "the preview did not count every match");
        },
        [&] {
            Rounds::time(
                state, rounds.baseline, rounds.baselinePeakMb, [&] { return plainRead(season->path) == season->bytes; },
                "the file could not be read");
        });
}
BENCHMARK(BM_BackupPreview)
    ->Apply([](benchmark::internal::Benchmark* b) { restoreSizes(b); })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The restore of a previewed file into an empty store through the data hub's backup
// card, from the click on "restore" until every match is stored and committed with
// the rest and the card says so (the worker's reading, decoding, writing and commit),
// next to plain reads of the file and plain inserts of the same texts in one
// transaction. An event-loop heartbeat meanwhile gives the longest stretch the
// interface's thread could not answer the user.
void BM_BackupRestore(benchmark::State& state)
{
    QTemporaryDir dir;
    const int matches = int(state.range(0));
    const std::optional<SeasonFile> season = seasonFileOrSkip(state, dir, matches);
    if (!season)
        return;
    FileDialogs::setInstance(std::make_unique<BenchOpenDialogs>(season->path));
    const QString database = dir.filePath(QStringLiteral("plain.db"));
    Rounds rounds;
    std::vector<double> blocked;
    rounds.run(
        state, *season,
        [&] {
            BenchStorage empty;
            QWidget window;
            window.resize(1024, 700);
            bool imported = false;
            QEventLoop restoring;
            auto* card = new BackupCard([&] {
                imported = true;
                restoring.quit();
            }, &window);
            window.show();
            // The preview the user reads before choosing to restore is no part of the restore.
            card->importButton()->click();
            BackupRestoreDialog* dialog = nullptr;
            if (!processEventsUntil([&] { return (dialog = window.findChild<BackupRestoreDialog*>()) != nullptr; }, 600)) {
                state.SkipWithError("the season file could not be previewed");
                return;
            }
            // A beat every millisecond while the loop waits for events, as the
            // application's does, rather than spinning a core the restore works on.
            LoopHeartbeat heartbeat(1);
            QTimer::singleShot(std::chrono::minutes(10), &restoring, &QEventLoop::quit);
            Rounds::time(
                state, rounds.target, rounds.peakMb,
                [&] {
                    heartbeat.start();
                    dialog->restoreButton()->click();
                    restoring.exec();
                    return imported;
                },
                "the restore did not end");
            heartbeat.stop();
            if (int(DatabaseManager::getAllMatchSummaries().size()) != matches)
                state.SkipWithError("not every match was stored");
            blocked.push_back(double(heartbeat.longestNs()) / 1e6);
            // The log folded into the file on the worker before the store goes.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        },
        [&] {
            Rounds::time(
                state, rounds.baseline, rounds.baselinePeakMb,
                [&] { return plainRead(season->path) == season->bytes && plainInsert(database, *season); },
                "the plain baseline failed");
            for (const char* suffix : { "", "-wal", "-shm" })
                QFile::remove(database + QLatin1String(suffix));
        });
    FileDialogs::setInstance(nullptr);
    if (!blocked.empty()) {
        state.counters["ui_blocked_ms"] = median(blocked);
        state.counters["ui_blocked_max_ms"] = *std::max_element(blocked.begin(), blocked.end());
    }
}
BENCHMARK(BM_BackupRestore)
    ->Apply([](benchmark::internal::Benchmark* b) { restoreSizes(b); })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same restore as the user sees it: "My data" in a window of its own process on
// an X server, the file previewed through its backup card; the click on "restore"
// pressed through the server's test extension until the page, loaded again, stands on
// the screen counting the restored matches, with the longest stretch the window's
// thread could not answer meanwhile. Each round restores into an empty store of its own, beside plain
// reads of the file and plain inserts of the same texts in one transaction.
void BM_RestoreClickToPixels(benchmark::State& state)
{
    QTemporaryDir dir;
    const int matches = int(state.range(0));
    const std::optional<SeasonFile> season = seasonFileOrSkip(state, dir, matches);
    if (!season)
        return;
    const std::unique_ptr<XScreen> x = screenOrSkip(state);
    if (!x)
        return;
    const QString database = dir.filePath(QStringLiteral("plain.db"));
    std::vector<double> opens, painted, blocked, blockedCpu, baselines;
    double rss = 0;
    for (auto _ : state) {
        QTemporaryDir home;
        QString error;
        const auto result = PageOpenProbe::run(home.path(), PageOpenProbe::Page::restore, *x, &error, { season->path });
        if (!result) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        if (result->matches != matches) {
            state.SkipWithError("not every match was stored");
            return;
        }
        state.SetIterationTime(result->ms / 1e3);
        opens.push_back(result->ms);
        painted.push_back(result->paintedMs);
        blocked.push_back(result->blockedMs);
        blockedCpu.push_back(result->blockedCpuMs);
        rss = std::max(rss, result->maxRssMb);
        QElapsedTimer clock;
        clock.start();
        const bool plain = plainRead(season->path) == season->bytes && plainInsert(database, *season);
        baselines.push_back(msSince(clock));
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(database + QLatin1String(suffix));
        if (!plain) {
            state.SkipWithError("the plain baseline failed");
            return;
        }
    }
    const double open = median(opens);
    state.counters["open_ms"] = open;
    state.counters["open_worst_ms"] = opens.empty() ? 0 : *std::max_element(opens.begin(), opens.end());
    state.counters["painted_in_app_ms"] = median(painted);
    state.counters["ui_blocked_ms"] = median(blocked);
    state.counters["ui_blocked_worst_ms"] = blocked.empty() ? 0 : *std::max_element(blocked.begin(), blocked.end());
    state.counters["ui_blocked_cpu_worst_ms"]
        = blockedCpu.empty() ? 0 : *std::max_element(blockedCpu.begin(), blockedCpu.end());
    state.counters["baseline_ms"] = median(baselines);
    state.counters["x_baseline"] = median(baselines) > 0 ? open / median(baselines) : 0;
    state.counters["peak_rss_mb"] = rss;
    state.counters["file_mb"] = double(season->bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RestoreClickToPixels)
    ->Apply([](benchmark::internal::Benchmark* b) {
        b->Arg(benchSize(300, 20));
        if (!benchSmoke())
            b->Arg(3000)->Arg(10000);
    })
    ->Iterations(benchSize(5, 1))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- Hostile backup files ----

// The shapes of files from outside that once cost seconds and gigabytes, at the size
// they were met: 33 million empty lists under a key no reader looks at (94 MB), a
// 2 GB text under such a key, 2 GB of blanks, and 40 "matches" of 2 million values
// each (228 MB). Each is previewed (read or refused) as the data hub does, next to a
// plain read of the same file.
enum class HostileShape { emptyLists, longText, blanks, denseMatches };

// Writes `head`, `count` copies of `element` (with `separator` between) and `tail`
// without holding the file.
bool writeRepeated(const QString& path, const QByteArray& head, const QByteArray& element, const QByteArray& separator,
    qint64 count, const QByteArray& tail)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size())
        return false;
    QByteArray chunk;
    constexpr qint64 kPerChunk = 1 << 16;
    for (qint64 i = 0; i < std::min(count, kPerChunk); ++i)
        chunk += (i > 0 ? separator : QByteArray()) + element;
    for (qint64 written = 0; written < count; written += kPerChunk) {
        const qint64 n = std::min(kPerChunk, count - written);
        QByteArray part = n == kPerChunk ? chunk : chunk.left((element.size() + separator.size()) * n - separator.size());
        if (written > 0)
            part.prepend(separator);
        if (file.write(part) != part.size())
            return false;
    }
    return file.write(tail) == tail.size();
}

bool writeHostile(const QString& path, HostileShape shape, qint64 scale)
{
    switch (shape) {
    case HostileShape::emptyLists:
        return writeRepeated(path, "{\"version\":8,\"matches\":[],\"junk\":[", "[]", ",", 33'000'000 / scale, "]}");
    case HostileShape::longText:
        return writeRepeated(path, "{\"matches\":[],\"junk\":\"", QByteArray(1 << 20, 'a'), {}, 2048 / scale, "\"}");
    case HostileShape::blanks:
        return writeRepeated(path, {}, QByteArray(1 << 20, ' '), {}, 2048 / scale, {});
    case HostileShape::denseMatches: {
        // Past the cap on a match's values at any scale: the refusal is the point.
        const qint64 values = std::max<qint64>(2'000'000 / scale, BackupService::kMaxMatchValues + 1);
        QByteArray match = "{\"x\":[0";
        for (qint64 i = 1; i < values; ++i)
            match += ", 0";
        match += "]}";
        return writeRepeated(path, "{\"version\":8,\"matches\":[", match, ",", std::max<qint64>(40 / scale, 1), "]}");
    }
    }
    return false;
}

void BM_HostileBackupPreview(benchmark::State& state)
{
    const auto shape = HostileShape(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.json"));
    if (!writeHostile(path, shape, benchSmoke() ? 1000 : 1)) {
        state.SkipWithError("the hostile file could not be written");
        return;
    }
    const qint64 bytes = QFileInfo(path).size();
    SeasonFile file;
    file.path = path;
    file.bytes = bytes;
    file.matches = 1;
    // Read (an empty restore offered) or refused: which one is part of the shape. The
    // quick pass's long text is far under the cap it crosses at its real size.
    const bool read = shape == HostileShape::emptyLists || (benchSmoke() && shape == HostileShape::longText);
    Rounds rounds;
    rounds.run(
        state, file,
        [&] {
            Rounds::time(
                state, rounds.target, rounds.peakMb,
                [&] {
                    try {
                        const std::optional<BackupPreview> preview = BackupService::previewFile(path);
                        return read && preview && preview->matchCount == 0;
                    } catch (const BackupUnreadable&) {
                        return !read;
                    }
                },
                "the file was not answered as its shape asks");
        },
        [&] {
            Rounds::time(state, rounds.baseline, rounds.baselinePeakMb, [&] { return plainRead(path) == bytes; },
                "the file could not be read");
        });
    state.counters.erase("match_kb");
    state.counters["target_mb_per_s"] = median(rounds.target) > 0 ? double(bytes) / 1e3 / median(rounds.target) : 0;
}
BENCHMARK(BM_HostileBackupPreview)
    ->ArgNames({ "shape", "rounds" })
    ->Args({ int(HostileShape::emptyLists), 3 })
    ->Args({ int(HostileShape::longText), 3 })
    ->Args({ int(HostileShape::blanks), 3 })
    ->Args({ int(HostileShape::denseMatches), 3 })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
