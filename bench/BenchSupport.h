#pragma once

#include "models/Match.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

// Shared pieces of the benchmarks. main (BenchMain.cpp) owns the QApplication and
// points the XDG folders at a temporary folder for the whole run.

// A quick pass that only checks every benchmark still runs (VK_BENCH_SMOKE=1):
// the smallest sizes and no minimum time of our own.
bool benchSmoke();
// The minimum time of a benchmark, or a token one in a quick pass.
double benchMinTime(double seconds);
// `full`, or `quick` in a quick pass.
int benchSize(int full, int quick);

// A figure of this process's memory from /proc/self/status in KiB: "VmHWM:" the peak
// resident memory since the last resetPeakMemory, "VmRSS:" the resident memory now;
// -1 when not known. Not getrusage: its peak survives exec, so a child started by a
// parent holding a whole archive would report the parent's.
qint64 processMemoryKb(const QByteArray& field);
double processMemoryMb(const QByteArray& field);
// Gives back what the process freed and starts the peak (VmHWM) again from the resident
// memory then (Linux: /proc/self/clear_refs).
void resetPeakMemory();
// Write calls and bytes, and read calls, this process has handed to the kernel so far
// (/proc/self/io: syscw, wchar, syscr), so a benchmark can say how much a step wrote
// and read; zeros when not known.
struct ProcessWrites {
    qint64 calls = 0;
    qint64 bytes = 0;
    qint64 reads = 0;
};
ProcessWrites processWrites();
// A steady clock's nanoseconds, comparable across the processes of one machine.
qint64 monotonicNs();
// The processor time the calling thread has used, in nanoseconds.
qint64 threadCpuNs();
// The middle value (of an even count, the mean of the two middle ones); 0 for none.
double median(std::vector<double> values);
double mean(const std::vector<double>& values);

// A live-scouted match of four sets with `actions` actions in all: each rally two
// touches that decide nothing and one that decides it, a point event now and then,
// a lineup for every set. The touches are recorded in set 4, the one in play.
Match longMatch(int actions);

// A data folder and an in-memory preference store for one benchmark, the match
// database open; all of it removed at the end.
class BenchStorage {
public:
    BenchStorage();
    ~BenchStorage();
    BenchStorage(const BenchStorage&) = delete;
    BenchStorage& operator=(const BenchStorage&) = delete;

    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// The stores of a home that StartupProbe::prepareHome filled (XDG data and config
// folders under `home`), open in this process as the application opens them.
class HomeStores {
public:
    explicit HomeStores(const QString& home);
    ~HomeStores();
    HomeStores(const HomeStores&) = delete;
    HomeStores& operator=(const HomeStores&) = delete;

    bool opened() const { return opened_; }

private:
    bool opened_ = false;
};

class QWidget;

// Beats on every turn of the event loop (every `intervalMs` at most) from start()
// to stop(); the longest silence between beats is how long the interface's thread
// could not answer the user.
class LoopHeartbeat {
public:
    explicit LoopHeartbeat(int intervalMs = 0);
    // Starts counting from now, forgetting any earlier silence.
    void start();
    void stop() { beat_.stop(); }
    qint64 longestNs() const { return longest_; }
    // The most processor time the thread spent between two beats: the silence the
    // work itself made, without the time a busy machine let the thread wait.
    qint64 longestCpuNs() const { return longestCpu_; }

private:
    QTimer beat_;
    int intervalMs_ = 0;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 lastCpu_ = 0;
    qint64 longestCpu_ = 0;
};

// Counts the paints of the widgets it is installed on.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A key typed as a scout types it: press and release, to the focused widget (or `fallback`).
void typeKey(QWidget* fallback, const QString& text);

class QProcess;

// Reads `child`'s output until a line that starts with `tag` and returns it (trimmed);
// empty when the child ended or `timeoutMs` passed first. `meanwhile`, when given,
// runs between short waits (reading a screen while the child works).
QByteArray readLineStartingWith(QProcess& child, const QByteArray& tag, int timeoutMs,
    const std::function<void()>& meanwhile = {});

// Runs the event loop until `done` holds; false after `seconds` without, so that a touch
// that never shows fails its benchmark instead of hanging it.
bool processEventsUntil(const std::function<bool()>& done, double seconds = 30.0);

#include "platform/FileDialogs.h"

class QAbstractButton;

// Save dialogs answered as a user answers them at once: every save goes to `path`
// and is written as the desktop's dialogs write it, atomically; the time a person
// spends in the dialog is no part of a benchmark.
class BenchSaveDialogs : public FileDialogs {
public:
    explicit BenchSaveDialogs(QString path) : path_(std::move(path)) {}

    std::optional<QString> openFile(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    FileSaveOutcome saveFile(QWidget*, const QString&, const QString&, const QString&,
                             const QByteArray& bytes) override;
    std::optional<QString> pickSavePath(QWidget*, const QString&, const QString&, const QString&) override
    {
        return path_;
    }

    QString path() const { return path_; }
    qint64 lastBytes() const { return lastBytes_; }

    // Clicks the action that saves and returns the milliseconds until the file was
    // written (within the click, or once a document built on a worker is there);
    // -1 when nothing was written within five minutes.
    double clickUntilWritten(QAbstractButton* action);

private:
    QString path_;
    qint64 lastBytes_ = 0;
};

// Backup files picked as a user picks one at once: every open dialog answers `path`.
class BenchOpenDialogs : public BenchSaveDialogs {
public:
    using BenchSaveDialogs::BenchSaveDialogs;
    std::optional<QString> openFile(QWidget*, const QString&, const QString&) override { return path(); }
};
