// The touch a scout waits for on a long match: on the application's live-match page
// (as the main flow builds it, with its owner), from the rating key as typed until the
// match is saved, and from there until the score on screen is painted with the new
// point. Next to each touch, its baseline: the same change of the stored text, from
// the bytes before the touch to the bytes after it, made by a prepared UPDATE through
// a connection of its own on a twin row of the same file. A touch makes the text
// longer, and SQLite writes a value of another length anew while it only writes the
// pages that differ of one the same length; so the baseline must change the same
// bytes, not store what is already there (that figure is kept as `same_bytes_ms`).
//
// Both are timed as they come: nothing folds the log in before them. The store's
// worker folds it in whenever commits have filled it, so a touch or a baseline may
// meet a checkpoint running beside it; the baseline's connection leaves the log to
// that worker too, as the application's does, and every other round the baseline goes
// first (with the previous touch's text, as long), so neither always follows the
// other's commit.

#include "BenchSupport.h"
#include "LiveTouchProbe.h"
#include "XScreen.h"
#include "app/MainFlowScreens.h"
#include "features/scouting/ScoutingScreen.h"
#include "logic/persistence/ChangeSignal.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/SqliteDatabase.h"
#include "core/Clock.h"
#include "logic/scouting/ActionBuilder.h"
#include "logic/scouting/OpenMatch.h"
#include "models/MatchTextWriter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

// The stored text of one row, read back from the file.
QByteArray storedText(SqliteDatabase& db, qint64 id)
{
    SqliteStatement read = db.prepare("SELECT data FROM matches WHERE id = ?");
    return read.bind(1, id) && read.step() ? read.columnText(0) : QByteArray();
}

// A row of its own holding `text`; 0 when it could not be stored.
qint64 twinRow(SqliteDatabase& db, const QString& date, const QByteArray& text)
{
    SqliteStatement insert = db.prepare("INSERT INTO matches (date, data) VALUES (?, ?)");
    return insert.bind(1, date) && insert.bind(2, text) && (insert.step(), insert.done()) ? db.lastInsertRowId() : 0;
}

// Moves what the log holds into the file, not timed (for the breakdowns below, which
// time their writes from an emptied log).
void checkpoint(SqliteDatabase& db) { db.exec("PRAGMA wal_checkpoint(PASSIVE)"); }

// What this thread has written (the store's worker writes on its own thread).
qint64 threadWriteCalls()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return 0;
}

// One timed UPDATE of a row's text on `update` (prepared as in writeRow); -1 when it failed.
double timedUpdate(SqliteStatement& update, const QString& date, const QByteArray& text, qint64 id)
{
    QElapsedTimer clock;
    clock.start();
    update.reset();
    const bool ok = update.bind(1, date) && update.bind(2, text) && update.bind(3, id) && (update.step(), update.done());
    update.reset();
    return ok ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

void BM_TouchKeyOnLivePage(benchmark::State& state)
{
    BenchStorage storage;
    LiveRoutines routines;
    routines.match = std::make_shared<Match>(storedLiveMatch(int(state.range(0))));
    const std::shared_ptr<Match>& match = routines.match;
    if (!match->id) {
        state.SkipWithError("the match could not be stored");
        return;
    }
    SqliteDatabase raw;
    if (!raw.open(DatabaseManager::filePath())) {
        state.SkipWithError("the file could not be opened a second time");
        return;
    }
    // As the application's connection: its commits leave the log to the store's worker.
    raw.exec("PRAGMA wal_autocheckpoint=0");
    const QString date = match->date.toIso();
    // The baselines' twin rows: the same text in rows of their own.
    const qint64 twin = twinRow(raw, date, storedText(raw, *match->id));
    const qint64 fastTwin = twinRow(raw, date, storedText(raw, *match->id));
    if (twin == 0 || fastTwin == 0) {
        state.SkipWithError("the twin rows could not be stored");
        return;
    }
    SqliteStatement update = raw.prepare("UPDATE matches SET date = ?, data = ? WHERE id = ?");

    QWidget window;
    ScoutingScreen* screen = openLivePage(routines, window);
    window.resize(1280, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    if (!screen || screen->currentSet() != 4) {
        state.SkipWithError("the live page did not open on the set in play");
        return;
    }
    PaintCounter painted;
    screen->findChild<QWidget*>(QStringLiteral("scoreValueLeft"))->installEventFilter(&painted);

    // The store raises this right after the transaction of a save has committed.
    QElapsedTimer clock;
    qint64 savedNs = -1;
    qint64 writesAtSaved = 0;
    ChangeSignal::setHook([&] {
        if (savedNs < 0) {
            savedNs = clock.nsecsElapsed();
            writesAtSaved = threadWriteCalls();
        }
    });
    std::vector<double> savedMs, paintedMs, zeroedMs, unzeroedMs, sameBytesMs, touchWrites, rawWrites, sameBytesWrites;
    QByteArray previousText;  // what the previous touch stored: as long as this one's
    // The two baselines over the twin rows (which hold the text before the touch), each
    // timed; false when one failed.
    const auto baselines = [&](const QByteArray& text) {
        const qint64 mark = threadWriteCalls();
        const double plain = timedUpdate(update, date, text, twin);
        const qint64 afterPlain = threadWriteCalls();
        // With the old text's pages left unzeroed, as the application writes a match
        // over its previous version (this SQLite zeroes freed pages by default): the
        // same pages as the touch.
        raw.exec("PRAGMA secure_delete=FAST");
        const double fast = timedUpdate(update, date, text, fastTwin);
        raw.exec("PRAGMA secure_delete=ON");
        if (plain < 0 || fast < 0)
            return false;
        zeroedMs.push_back(plain);
        unzeroedMs.push_back(fast);
        rawWrites.push_back(double(afterPlain - mark));
        return true;
    };
    int round = 0;
    for (auto _ : state) {
        // Not timed: back to the same number of actions by a stored undo (so the touch
        // makes the text longer, as every touch of a match does); the twin rows given the
        // same text; the set-end question answered "not yet"; the shirt number and the
        // skill typed.
        match->removeAction(match->allActions.back());
        if (!routines.owner->commit()) {
            state.SkipWithError("the undo was not stored");
            break;
        }
        const QByteArray textBefore = storedText(raw, *match->id);
        if (timedUpdate(update, date, textBefore, twin) < 0 || timedUpdate(update, date, textBefore, fastTwin) < 0) {
            state.SkipWithError("the twin rows could not be written");
            break;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            for (QAbstractButton* notYet : modal->findChildren<QAbstractButton*>(QStringLiteral("setDoneNo")))
                notYet->click();
        }
        QApplication::processEvents();
        typeKey(screen, QStringLiteral("3"));
        typeKey(screen, QStringLiteral("a"));
        QApplication::processEvents();
        if (screen->selectedSkill() != Skill::attack) {
            state.SkipWithError("the keys did not reach the screen");
            break;
        }
        const int paintsBefore = painted.paints;
        const size_t actionsBefore = match->allActions.size();

        const bool baselineFirst = round++ % 2 == 1 && previousText.size() > textBefore.size();
        if (baselineFirst && !baselines(previousText)) {
            state.SkipWithError("the raw update failed");
            break;
        }
        const qint64 before = threadWriteCalls();
        savedNs = -1;
        clock.start();
        typeKey(screen, QStringLiteral("#"));
        if (!processEventsUntil([&] { return !screen->recording() && savedNs >= 0 && painted.paints != paintsBefore; })) {
            state.SkipWithError("the touch was never shown");
            break;
        }
        const double shown = double(clock.nsecsElapsed()) / 1e6;
        if (match->allActions.size() != actionsBefore + 1) {
            state.SkipWithError("the key recorded nothing");
            break;
        }
        const QByteArray text = storedText(raw, *match->id);
        if (!baselineFirst && !baselines(text)) {
            state.SkipWithError("the raw update failed");
            break;
        }
        previousText = text;
        // The touch's own text once more over itself: what an update of unchanged bytes costs.
        const qint64 beforeSame = threadWriteCalls();
        const double same = timedUpdate(update, date, text, *match->id);
        const qint64 afterSame = threadWriteCalls();
        if (same < 0) {
            state.SkipWithError("the raw update failed");
            break;
        }
        savedMs.push_back(double(savedNs) / 1e6);
        paintedMs.push_back(shown - double(savedNs) / 1e6);
        sameBytesMs.push_back(same);
        touchWrites.push_back(double(writesAtSaved - before));
        sameBytesWrites.push_back(double(afterSame - beforeSame));
        state.SetIterationTime(savedMs.back() / 1000.0);
    }
    ChangeSignal::setHook(nullptr);
    state.counters["actions"] = double(match->allActions.size());
    state.counters["bytes"] = double(storedText(raw, *match->id).size());
    state.counters["key_to_saved_ms"] = median(savedMs);
    state.counters["key_to_saved_mean_ms"] = mean(savedMs);
    state.counters["saved_to_painted_ms"] = median(paintedMs);
    // The baseline that writes the pages the touch writes.
    state.counters["raw_unzeroed_ms"] = median(unzeroedMs);
    state.counters["raw_unzeroed_mean_ms"] = mean(unzeroedMs);
    state.counters["ratio"] = median(unzeroedMs) > 0 ? median(savedMs) / median(unzeroedMs) : 0;
    state.counters["raw_zeroed_ms"] = median(zeroedMs);
    state.counters["ratio_zeroed"] = median(zeroedMs) > 0 ? median(savedMs) / median(zeroedMs) : 0;
    state.counters["same_bytes_ms"] = median(sameBytesMs);
    state.counters["touch_writes"] = median(touchWrites);
    state.counters["raw_writes"] = median(rawWrites);
    state.counters["same_bytes_writes"] = median(sameBytesWrites);
    state.counters["wal_mb"] = double(QFileInfo(DatabaseManager::filePath() + QStringLiteral("-wal")).size()) / 1e6;
}
// The smallest size whose first three sets are over, so that the page opens on the fourth.
BENCHMARK(BM_TouchKeyOnLivePage)
    ->ArgsProduct({benchSmoke() ? std::vector<int64_t>{500} : std::vector<int64_t>{500, 2000, 5000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchSize(31, 3));

// Where the stored part of a touch goes: the application's save of the match (encoding,
// summary and its own UPDATE on its long-lived connection), a full encoding, the
// encoding with every action's text kept from the save, the summary alone, and the baseline: the same change of the text by a raw UPDATE on a
// twin row through a connection of its own, interleaved per iteration.
void BM_TouchSaveAgainstRawUpdate(benchmark::State& state)
{
    BenchStorage storage;
    Match match = longMatch(int(state.range(0)));
    if (DatabaseManager::saveMatch(match) != WriteResult::saved) {
        state.SkipWithError("the match could not be stored");
        return;
    }
    SqliteDatabase raw;
    if (!raw.open(DatabaseManager::filePath())) {
        state.SkipWithError("the file could not be opened a second time");
        return;
    }
    const QString date = match.date.toIso();
    const qint64 twin = twinRow(raw, date, storedText(raw, *match.id));
    if (twin == 0) {
        state.SkipWithError("the twin row could not be stored");
        return;
    }
    SqliteStatement update = raw.prepare("UPDATE matches SET date = ?, data = ? WHERE id = ?");
    std::vector<double> saveMs, encodeMs, cachedEncodeMs, summaryMs, rawMs;
    MatchTextCache texts;
    DatabaseManager::SaveOptions options;
    options.texts = &texts;
    QElapsedTimer clock;
    for (auto _ : state) {
        // Not timed: the newest action taken back and stored, on both rows.
        match.removeAction(match.allActions.back());
        if (DatabaseManager::saveMatch(match, options) != WriteResult::saved
            || timedUpdate(update, date, storedText(raw, *match.id), twin) < 0) {
            state.SkipWithError("the undo was not stored");
            break;
        }
        match.addAction(ActionBuilder::build(match, 4, 2, Skill::attack, Evaluation::plus, Clock::now()));

        checkpoint(raw);
        clock.start();
        if (DatabaseManager::saveMatch(match, options) != WriteResult::saved) {
            state.SkipWithError("save failed");
            break;
        }
        saveMs.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.start();
        benchmark::DoNotOptimize(MatchTextWriter::write(match));
        encodeMs.push_back(double(clock.nsecsElapsed()) / 1e6);

        // The save's own encoding: every action's text kept from the save just made.
        clock.start();
        benchmark::DoNotOptimize(MatchTextWriter::write(match, texts));
        cachedEncodeMs.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.start();
        benchmark::DoNotOptimize(MatchSummary::of(match));
        summaryMs.push_back(double(clock.nsecsElapsed()) / 1e6);

        const QByteArray text = storedText(raw, *match.id);
        checkpoint(raw);
        const double plain = timedUpdate(update, date, text, twin);
        if (plain < 0) {
            state.SkipWithError("the raw update failed");
            break;
        }
        rawMs.push_back(plain);
        state.SetIterationTime(saveMs.back() / 1000.0);
    }
    state.counters["save_ms"] = median(saveMs);
    state.counters["full_encode_ms"] = median(encodeMs);
    state.counters["kept_encode_ms"] = median(cachedEncodeMs);
    state.counters["summary_ms"] = median(summaryMs);
    state.counters["raw_update_ms"] = median(rawMs);
    state.counters["ratio"] = median(rawMs) > 0 ? median(saveMs) / median(rawMs) : 0;
}
BENCHMARK(BM_TouchSaveAgainstRawUpdate)
    ->ArgsProduct({benchSmoke() ? std::vector<int64_t>{200} : std::vector<int64_t>{500, 2000, 5000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchSize(31, 3));


// A touch's save on the application's connection with no other connection writing to
// the file, as in the application, with the store's worker folding the log in beside
// some of the saves. Reports what a save reads and writes (the worker's writes too).
void BM_TouchSaveAlone(benchmark::State& state)
{
    BenchStorage storage;
    Match match = longMatch(int(state.range(0)));
    MatchTextCache texts;
    DatabaseManager::SaveOptions options;
    options.texts = &texts;
    if (DatabaseManager::saveMatch(match, options) != WriteResult::saved) {
        state.SkipWithError("the match could not be stored");
        return;
    }
    std::vector<double> saveMs, reads, writes, writtenKb;
    QElapsedTimer clock;
    for (auto _ : state) {
        match.removeAction(match.allActions.back());
        if (DatabaseManager::saveMatch(match, options) != WriteResult::saved) {
            state.SkipWithError("the undo was not stored");
            break;
        }
        match.addAction(ActionBuilder::build(match, 4, 2, Skill::attack, Evaluation::plus, Clock::now()));
        const ProcessWrites before = processWrites();
        clock.start();
        if (DatabaseManager::saveMatch(match, options) != WriteResult::saved) {
            state.SkipWithError("save failed");
            break;
        }
        saveMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        const ProcessWrites after = processWrites();
        reads.push_back(double(after.reads - before.reads));
        writes.push_back(double(after.calls - before.calls));
        writtenKb.push_back(double(after.bytes - before.bytes) / 1024.0);
        state.SetIterationTime(saveMs.back() / 1000.0);
    }
    state.counters["save_ms"] = median(saveMs);
    // With the checkpoints beside some of the saves, spread over all.
    state.counters["save_mean_ms"] = mean(saveMs);
    state.counters["reads"] = median(reads);
    state.counters["writes"] = median(writes);
    state.counters["written_kb"] = median(writtenKb);
}
BENCHMARK(BM_TouchSaveAlone)
    ->ArgsProduct({benchSmoke() ? std::vector<int64_t>{200} : std::vector<int64_t>{500, 2000, 5000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchSize(31, 3));

// The X server and the two windows a touch is typed into: the live page of a match of
// `state.range(0)` actions and the baseline's counting label, each in a process of
// its own; nothing, with the benchmark skipped and why, when one cannot be had.
struct TypedWindows {
    std::unique_ptr<XScreen> x;
    std::unique_ptr<LiveTouchProbe> live;
    std::unique_ptr<LiveTouchProbe> label;
};

std::optional<TypedWindows> openTypedWindows(benchmark::State& state)
{
    QString why;
    TypedWindows windows;
    windows.x = XScreen::open(&why);
    if (windows.x)
        windows.live = LiveTouchProbe::start(windows.x->displayName(), LiveTouchProbe::Mode::livePage,
                                             int(state.range(0)), &why);
    if (windows.live)
        windows.label = LiveTouchProbe::start(windows.x->displayName(), LiveTouchProbe::Mode::label, 0, &why);
    if (!windows.label) {
        state.SkipWithError(why.toStdString().c_str());
        return std::nullopt;
    }
    return windows;
}

// The touch as the scout sees it: from the rating key pressed on a keyboard of the X
// server to the new score readable from the server by another client, with the live
// page in a process of its own (LiveTouchProbe). The baseline, in the same run and
// round by round: the same key to a window of its own process whose one label counts
// the keys. The child's own clock splits the touch: the key's way to the application,
// the painting of the score (the save beside it), the rest of that window update, and the way of
// the pixels to the screen. Skipped where no X server can be reached or started.
void BM_TouchKeyToPixels(benchmark::State& state)
{
    const std::optional<TypedWindows> windows = openTypedWindows(state);
    if (!windows)
        return;
    // One key to the pixels: the time, and the child's report of the same touch.
    const auto touch = [&](LiveTouchProbe& probe, bool typeTouch) -> std::optional<std::pair<qint64, LiveTouchProbe::Report>> {
        windows->x->focus(probe.window());
        if (probe.ask("prep", "prepped").isEmpty())
            return std::nullopt;
        if (typeTouch) {
            windows->x->type(u'3');
            windows->x->type(u'a');
        }
        if (probe.ask("armed?", "armed") != "armed 1")
            return std::nullopt;
        const QByteArray before = windows->x->grab(probe.changing());
        const qint64 pressed = monotonicNs();
        if (before.isEmpty() || !windows->x->press(u'#'))
            return std::nullopt;
        const qint64 shown = windows->x->waitChanged(probe.changing(), before, 5000);
        windows->x->release(u'#');
        const auto report = LiveTouchProbe::parseReport(probe.ask("report", "report"));
        if (shown < 0 || !report || report->keyNs == 0 || report->flushedNs == 0)
            return std::nullopt;
        LiveTouchProbe::Report relative = *report;
        relative.keyNs -= pressed;
        relative.savedNs -= pressed;
        relative.paintedNs -= pressed;
        relative.flushedNs -= pressed;
        return std::make_pair(shown - pressed, relative);
    };
    std::vector<double> pixels, baseline, toKey, toSaved, toPainted, toFlushed, updates, baseToFlushed;
    const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
    int round = 0;
    for (auto _ : state) {
        // Every other round the baseline goes first, so neither always follows the other.
        const bool baselineFirst = round++ % 2 == 1;
        std::optional<std::pair<qint64, LiveTouchProbe::Report>> base;
        if (baselineFirst)
            base = touch(*windows->label, false);
        const auto scored = touch(*windows->live, true);
        if (!baselineFirst)
            base = touch(*windows->label, false);
        if (!scored || !base) {
            state.SkipWithError(scored ? "the baseline's label never changed on screen"
                                       : "the new score never showed on screen");
            break;
        }
        const LiveTouchProbe::Report& r = scored->second;
        pixels.push_back(ms(scored->first));
        baseline.push_back(ms(base->first));
        toKey.push_back(ms(r.keyNs));
        toSaved.push_back(ms(r.savedNs - r.keyNs));
        toPainted.push_back(ms(r.paintedNs - r.keyNs));
        toFlushed.push_back(ms(r.flushedNs - r.paintedNs));
        updates.push_back(r.updates);
        baseToFlushed.push_back(ms(base->second.flushedNs));
        state.SetIterationTime(pixels.back() / 1000.0);
    }
    state.counters["key_to_pixels_ms"] = median(pixels);
    state.counters["key_to_pixels_worst_ms"] = pixels.empty() ? 0 : *std::max_element(pixels.begin(), pixels.end());
    state.counters["baseline_ms"] = median(baseline);
    state.counters["x_baseline"] = median(baseline) > 0 ? median(pixels) / median(baseline) : 0;
    // Where the touch's time goes: the key's way to the application, then from the
    // key in the application to the score painted and, beside it, to the touch stored
    // (the save runs beside the painting, not before it), then the rest of the update.
    state.counters["x_to_app_ms"] = median(toKey);
    state.counters["app_to_saved_ms"] = median(toSaved);
    state.counters["app_to_score_painted_ms"] = median(toPainted);
    state.counters["painted_to_update_done_ms"] = median(toFlushed);
    state.counters["window_updates"] = median(updates);
    state.counters["baseline_key_to_update_done_ms"] = median(baseToFlushed);
    // The slowest round's own split, so that a slow round says where it waited.
    if (!pixels.empty()) {
        const size_t w = size_t(std::max_element(pixels.begin(), pixels.end()) - pixels.begin());
        state.counters["worst_x_to_app_ms"] = toKey[w];
        state.counters["worst_app_to_saved_ms"] = toSaved[w];
        state.counters["worst_app_to_score_painted_ms"] = toPainted[w];
        state.counters["worst_painted_to_update_done_ms"] = toFlushed[w];
        state.counters["worst_update_done_to_pixels_ms"] = pixels[w] - toKey[w] - toPainted[w] - toFlushed[w];
    }
}
BENCHMARK(BM_TouchKeyToPixels)
    ->ArgsProduct({benchSmoke() ? std::vector<int64_t>{500} : std::vector<int64_t>{500, 2000, 5000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchSize(21, 2));

// Touches typed as fast as the keyboard goes (shirt number, skill and rating, again
// and again) on the live page of a long match: the longest time the window did not
// answer, from the first key until the last touch is recorded and painted. The
// baseline: the same keys typed into the counting window of its own process.
void BM_TouchBurstHold(benchmark::State& state)
{
    constexpr int kTouches = 20;
    const std::optional<TypedWindows> windows = openTypedWindows(state);
    if (!windows)
        return;
    // The longest hold in ms, the touches recorded and the most processor time the
    // window's thread spent between two beats; nothing when the child did not answer.
    struct Burst {
        double holdMs = 0;
        int touches = 0;
        double cpuMs = 0;
    };
    const auto burst = [&](LiveTouchProbe& probe) -> std::optional<Burst> {
        windows->x->focus(probe.window());
        if (probe.ask("prep", "prepped").isEmpty()
            || probe.ask("burst " + QByteArray::number(kTouches), "burst-armed").isEmpty())
            return std::nullopt;
        // An attack rated "+": no point, so no set ends on the way. The server stamps
        // its events in milliseconds, and the page takes a key pressed within the
        // millisecond of its own last release for a held key's repeat (as X sends
        // those) and drops it: each touch's keys start in a millisecond of their own,
        // still hundreds of times faster than a hand.
        for (int i = 0; i < kTouches; ++i) {
            if (i > 0)
                QThread::usleep(1100);
            windows->x->type(u'3');
            windows->x->type(u'a');
            windows->x->type(u'+');
        }
        const QList<QByteArray> report = probe.ask("burst-report", "burst-report").split(' ');
        if (report.size() != 4)
            return std::nullopt;
        return Burst{ report[1].toDouble() / 1e6, report[2].toInt(), report[3].toDouble() / 1e6 };
    };
    std::vector<double> holds, holdsCpu, baselines;
    int round = 0;
    for (auto _ : state) {
        const bool baselineFirst = round++ % 2 == 1;
        std::optional<Burst> base;
        if (baselineFirst)
            base = burst(*windows->label);
        const auto page = burst(*windows->live);
        if (!baselineFirst)
            base = burst(*windows->label);
        if (!page || !base) {
            state.SkipWithError("a window did not answer");
            break;
        }
        if (page->touches != kTouches) {
            const std::string why = "not every touch typed was recorded (" + std::to_string(page->touches) + " of "
                                    + std::to_string(kTouches) + ")";
            state.SkipWithError(why.c_str());
            break;
        }
        holds.push_back(page->holdMs);
        holdsCpu.push_back(page->cpuMs);
        baselines.push_back(base->holdMs);
        state.SetIterationTime(page->holdMs / 1000.0);
    }
    state.counters["hold_ms"] = median(holds);
    state.counters["hold_worst_ms"] = holds.empty() ? 0 : *std::max_element(holds.begin(), holds.end());
    // The work itself: a hold far longer than this waited on something else (the
    // display server, other threads, a busy machine).
    state.counters["hold_cpu_worst_ms"] = holdsCpu.empty() ? 0 : *std::max_element(holdsCpu.begin(), holdsCpu.end());
    state.counters["baseline_hold_ms"] = median(baselines);
    state.counters["baseline_hold_worst_ms"]
        = baselines.empty() ? 0 : *std::max_element(baselines.begin(), baselines.end());
}
BENCHMARK(BM_TouchBurstHold)
    ->ArgsProduct({benchSmoke() ? std::vector<int64_t>{500} : std::vector<int64_t>{500, 2000, 5000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchSize(11, 1));

} // namespace
