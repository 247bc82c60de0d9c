#pragma once

#include <QString>
#include <optional>

// Time from process start to the archive's first paint, on a real start: a child
// process (this benchmark binary with kChildFlag) boots the application the way
// main does, over a data folder the parent filled, and reports when the archive
// has been painted and how much memory it took to get there.
class StartupProbe {
public:
    static constexpr const char* kChildFlag = "--vk-startup-probe-child";

    struct Result {
        double seconds = 0;   // from the parent starting the process to the painted archive
        double maxRssMb = 0;  // the child's peak resident memory until then
        int rows = 0;         // matches the archive shows
    };

    // Stores `matches` matches of `actions` actions each for one active team under
    // `home` (as XDG data and config folders), the one-time migrations marked done.
    static bool prepareHome(const QString& home, int matches, int actions);
    // Drops the match summaries the file keeps, as on the first start of a version
    // that keeps them: the next start reads them from the match texts again.
    static bool forgetKeptSummaries(const QString& home);
    // One start of the child over `home`; nothing when it failed or took over a minute.
    static std::optional<Result> run(const QString& home, QString* error = nullptr);

    static int runChild(int argc, char* argv[]);
};
