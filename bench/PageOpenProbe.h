#pragma once

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

class XScreen;

// Time from the click that opens a page that counts every stored match ("My data",
// the player page, the team ranking, the season report) to its figures on the
// screen, on an archive of long matches. Each opening runs in a child process (this
// benchmark binary with kChildFlag) on an X server, so its peak memory is its own:
// the child shows a 1024×700 window of the application's look with the page's way
// in, a button; the parent clicks it through the server's test extension and reads
// the screen until the page stands with its figures. The child reports when it had
// painted them, the longest stretch its interface thread was held up meanwhile, and
// its peak memory.
class PageOpenProbe {
public:
    static constexpr const char* kChildFlag = "--vk-page-open-probe-child";

    // `restore`: "My data" over an empty store with a backup file previewed through its
    // backup card; the click is on the preview's "restore", the figures are the page
    // counting the restored matches (the file is the run's `arguments`).
    enum class Page { myData, player, ranking, seasonReport, restore };

    struct Result {
        double ms = 0;          // the click's release to the screen's last change before the figures stood
        double paintedMs = 0;   // the click's arrival in the child to its paint of the figures
        double blockedMs = 0;   // the interface thread's longest stretch without a turn of its event loop
        double blockedCpuMs = 0; // the most processor time it spent in one such stretch: its own work,
                                 // without the time a busy machine kept it waiting
        double completeMs = 0;  // opening to the last row of a long list painted once the page is
                                // dragged to its end (the player page's matches); -1 when it was
                                // not there a minute after the figures
        double dragBlockedMs = 0; // the longest of those stretches while the page was dragged to its end
        double pdfMs = -1;        // the season report's PDF action to its file written; -1 for other pages
        double pdfBlockedMs = 0;  // the interface thread's longest stretch without a turn meanwhile
        qint64 pdfBytes = 0;      // the size of that file
        double maxRssMb = 0;    // the child's peak resident memory
        int matches = 0;        // matches the page counted
    };

    // An archive of `matches` long matches (about `textBytes` of stored text each) of
    // one active team with a twelve-player roster, in a home of its own per size,
    // filled on the first call and kept for the whole run.
    static QString archive(int matches, int textBytes);
    // The text of a long match in those archives (a small one in a quick pass).
    static int longMatchBytes();
    // The seconds that archive took to fill (its rows stored, their summaries and
    // figures kept) when it was first asked for; -1 for one not filled in this run.
    static double archiveBuildSeconds(int matches, int textBytes);
    // The match file of such a home.
    static QString databaseFile(const QString& home);
    // Every column of every row `sql` selects, through a plain SQLite connection to
    // the match file of `home`: a baseline of the same bytes.
    static double plainReadMs(const QString& home, const char* sql);
    // The bytes of the stored texts (one team's or every row, as the page reads
    // them) through a plain SQLite connection, and the archive's kept summaries
    // through the match store: the baselines of the same data.
    static double readTextsMs(const QString& home, bool oneTeam);
    static double readSummariesMs(const QString& home, bool oneTeam);
    // The kept bytes the page reads (summaries, and the per-player figures and shots
    // where it counts them) through a plain SQLite connection, in its order.
    static double readKeptMs(const QString& home, Page page);
    // Every match decoded whole on the calling thread, as the pages read them before
    // they counted on a worker (what the interface waited for then).
    static double readWholeMs(const QString& home, bool oneTeam);

    static std::optional<Result> run(const QString& home, Page page, XScreen& screen, QString* error = nullptr,
        const QStringList& arguments = {});
    static int runChild(int argc, char* argv[]);
};

// One benchmark round per child opening of `page` over `state.range(0)` matches, on
// an X server (one the benchmark starts when none is given), each followed by its
// baselines (the stored texts through a plain SQLite
// connection, the kept summaries, the kept bytes the page reads); medians, ratios, the interface's longest
// blocked stretch and the peak memory as counters. The season report's PDF is timed
// beside writing as many bytes to a file.
void timePageOpen(benchmark::State& state, PageOpenProbe::Page page);
// An X server for the probes (DISPLAY's, or one started); the benchmark is skipped without one.
std::unique_ptr<XScreen> screenOrSkip(benchmark::State& state);
// The sizes and rounds of those benchmarks: 300, 3,000 and 10,000 matches, five rounds each.
void pageOpenSizes(benchmark::internal::Benchmark* benchmark);
