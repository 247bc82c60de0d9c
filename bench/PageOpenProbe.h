#pragma once

#include <QString>
#include <benchmark/benchmark.h>
#include <optional>

// Time from opening a page that counts every stored match ("My data", the player
// page, the team ranking, the season report) to its figures painted, on an archive of long matches.
// Each opening runs in a child process (this benchmark binary with kChildFlag), so
// its peak memory is its own; the child opens the page in a 1024×700 window of the
// application's look and reports when the page has been painted with its figures,
// the longest stretch its interface thread was held up meanwhile, and its peak
// memory.
class PageOpenProbe {
public:
    static constexpr const char* kChildFlag = "--vk-page-open-probe-child";

    enum class Page { myData, player, ranking, seasonReport };

    struct Result {
        double ms = 0;          // opening the page to its figures painted
        double blockedMs = 0;   // the interface thread's longest stretch without a turn of its event loop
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

    static std::optional<Result> run(const QString& home, Page page, QString* error = nullptr);
    static int runChild(int argc, char* argv[]);
};

// One benchmark round per child opening of `page` over `state.range(0)` matches,
// each followed by its baselines (the stored texts through a plain SQLite
// connection, the kept summaries, the kept bytes the page reads); medians, ratios, the interface's longest
// blocked stretch and the peak memory as counters. The season report's PDF is timed
// beside writing as many bytes to a file.
void timePageOpen(benchmark::State& state, PageOpenProbe::Page page);
// The sizes and rounds of those benchmarks: 300, 3,000 and 10,000 matches, five rounds each.
void pageOpenSizes(benchmark::internal::Benchmark* benchmark);
