// The backup export a user waits for: from the export's start on the interface's
// thread (the document's small parts gathered, the save dialog answering at once)
// through the writing on the worker, as the data hub's card runs it, to the complete
// file synced on disk, over a season of long matches. Baseline, in the same rounds:
// the same rows read through a plain sqlite3 connection and written to a file as
// large as the backup file, synced and closed. Target and baseline alternate which
// goes first.

#include "BenchSupport.h"
#include "PaintTiming.h"
#include "StartupProbe.h"
#include "logic/backup/BackupService.h"
#include "logic/persistence/DatabaseManager.h"
#include "platform/AppPaths.h"
#include "platform/FileDialogs.h"
#include "platform/PreferenceStore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The baseline: every row read through its own plain connection, in list order,
// its text written to `path` and its first part once more, so that the file grows
// by `factor` times the text as the backup file does by its indentation; the file
// synced and closed. Bytes read; -1 on failure.
qint64 copyRowsRaw(const QString& database, const QString& path, double factor)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, data FROM matches ORDER BY date DESC, id ASC", -1, &stmt, nullptr);
    const int fd = ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    qint64 bytes = stmt && fd >= 0 ? 0 : -1;
    while (bytes >= 0 && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
        const qint64 size = sqlite3_column_bytes(stmt, 1);
        const qint64 out = qint64(double(size) * factor);
        for (qint64 done = 0; done < out;) {
            const qint64 at = done % size;
            const ssize_t n = ::write(fd, text + at, size_t(std::min(size - at, out - done)));
            if (n <= 0) {
                bytes = -1;
                break;
            }
            done += n;
        }
        if (bytes >= 0)
            bytes += size;
    }
    if (fd >= 0 && (::fsync(fd) != 0 || ::close(fd) != 0))
        bytes = -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return bytes;
}

void BM_BackupExportToDisk(benchmark::State& state)
{
    const int matches = int(state.range(0));
    QTemporaryDir home;
    if (!StartupProbe::prepareHome(home.path(), matches)) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    HomeStores open(home.path());
    if (!open.opened()) {
        state.SkipWithError("the match file could not be opened");
        return;
    }
    const QString target = home.path() + QStringLiteral("/VolleyKELM_Backup.json");
    const QString baseline = home.path() + QStringLiteral("/rows.bin");
    FileDialogs::setInstance(std::make_unique<BenchSaveDialogs>(target));

    std::vector<double> exports, baselines;
    double peak = 0;
    qint64 fileBytes = 0;
    qint64 rowBytes = 0;
    qint64 written = 0;
    const double startRss = processMemoryMb("VmRSS:");
    int round = 0;
    std::string failure = "the export or the baseline did not complete";
    QElapsedTimer clock;
    const auto exportOnce = [&]() -> bool {
        QFile::remove(target);
        resetPeakMemory();
        clock.start();
        try {
            std::optional<BackupService::ExportJob> job = BackupService::prepareExport(std::nullopt);
            if (!job)
                return false;
            // The interface's thread waits in its event loop, as the application's does.
            QFutureWatcher<BackupExportResult> watcher;
            QEventLoop loop;
            QObject::connect(&watcher, &QFutureWatcher<BackupExportResult>::finished, &loop, &QEventLoop::quit);
            QFuture<BackupExportResult> writing
                = QtConcurrent::run([&job] { return BackupService::writeExport(*job); });
            watcher.setFuture(writing);
            if (!writing.isFinished())
                loop.exec();
            written = writing.result().preview->matchCount;
        } catch (const std::exception& error) {
            failure = error.what();
            return false;
        }
        const double ms = elapsedMs(clock);
        peak = std::max(peak, processMemoryMb("VmHWM:"));
        fileBytes = QFileInfo(target).size();
        exports.push_back(ms);
        state.SetIterationTime(ms / 1e3);
        return written == matches;
    };
    const auto baselineOnce = [&]() -> bool {
        QFile::remove(baseline);
        clock.start();
        rowBytes = copyRowsRaw(DatabaseManager::filePath(), baseline, double(fileBytes) / double(std::max<qint64>(rowBytes, 1)));
        baselines.push_back(elapsedMs(clock));
        return rowBytes > 0;
    };
    // Untimed: the rows' size, and the page cache warmed alike for both.
    rowBytes = copyRowsRaw(DatabaseManager::filePath(), baseline, 1.0);
    for (auto _ : state) {
        const bool targetFirst = round++ % 2 == 0;
        const bool ok = targetFirst ? exportOnce() && baselineOnce() : baselineOnce() && exportOnce();
        QFile::remove(target);
        QFile::remove(baseline);
        if (!ok) {
            state.SkipWithError(failure.c_str());
            break;
        }
    }
    const double exportMs = medianOf(exports);
    const double baselineMs = medianOf(baselines);
    state.counters["export_ms"] = exportMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["x_baseline"] = baselineMs > 0 ? exportMs / baselineMs : 0;
    state.counters["peak_rss_mb"] = peak;
    state.counters["rss_before_mb"] = startRss;
    state.counters["file_mb"] = double(fileBytes) / (1024.0 * 1024.0);
    state.counters["rows_mb"] = double(rowBytes) / (1024.0 * 1024.0);
    state.counters["match_kb"] = double(rowBytes) / 1024.0 / std::max(matches, 1);
    state.counters["matches"] = double(written);
    FileDialogs::setInstance(nullptr);
}
BENCHMARK(BM_BackupExportToDisk)
    ->Apply([](benchmark::internal::Benchmark* b) {
        // The quick pass only checks that the export runs, on the smallest size.
        b->Arg(benchSize(300, 2));
        if (!benchSmoke())
            b->Arg(3000)->Arg(10000);
    })
    ->UseManualTime()
    ->Iterations(benchSize(5, 1))
    ->Unit(benchmark::kMillisecond);

} // namespace
