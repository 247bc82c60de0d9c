#pragma once

#include "models/Match.h"

#include <QProcessEnvironment>
#include <QString>
#include <optional>

class XScreen;

// Time from process start to the archive's first paint, on a real start: a child
// process (this benchmark binary with kChildFlag) boots the application the way
// main does, over a data folder the parent filled, and reports when the archive
// has been painted, when it lists every match, and how much memory it took. Given
// an X server, the child shows its window there and the parent reads the screen
// until the archive is shown: process start to the pixels.
//
// With VK_PROBE_TRACE naming a file, every start appends its phases there (the start-up
// steps, the shell and the archive built, the window's updates, the archive's first
// frame and the paint that lists every match, each screen change the parent saw), in
// milliseconds since the parent started the child, then the processor time the
// tracing thread has had by then (the parent's for the screen's changes): where a
// start spends its time, and what it costs whatever else the machine is doing.
class StartupProbe {
public:
    static constexpr const char* kChildFlag = "--vk-startup-probe-child";

    struct Result {
        double paintedSeconds = 0;   // from the parent starting the process to the archive's first paint
        double completeSeconds = 0;  // to the first paint that lists every match (the same when nothing was left to build)
        double pixelsSeconds = -1;   // to the screen's last change before the archive stood listing every match
                                     // (-1 without an X server)
        double maxRssMb = 0;         // the child's peak resident memory until then
        int rows = 0;                // matches the archive lists in the end
    };

    // A professionally scouted match of realistic weight (about 240 KB of text),
    // different for every index: roster, touches, ratings, trajectories, opponent,
    // date (a season of newest-first days, a few days with two matches).
    static Match scoutedMatch(int index);

    // Stores `matches` scouted matches for one active team under `home` (as XDG data
    // and config folders) the way an import stores them, the one-time migrations
    // marked done. `kbPerMatch` gets the mean size of their texts.
    static bool prepareHome(const QString& home, int matches, double* kbPerMatch = nullptr);
    // Turns every kept summary into one of an older rule, as the first start after
    // an update that summarises matches differently finds them.
    static bool ageKeptSummaries(const QString& home);
    // Leaves the one-time steps that wait for a team not done, as a fresh
    // installation without a team leaves them: the first start after a backup is
    // restored into it runs them over every restored match.
    static bool forgetTeamSteps(const QString& home);
    // One start of the child over `home`, on `screen` when given (in a 1024×700
    // window at its top left); nothing when it failed or took over three minutes.
    static std::optional<Result> run(const QString& home, QString* error = nullptr, XScreen* screen = nullptr);

    static int runChild(int argc, char* argv[]);
    // The environment of a child started over `home`: its data and settings there,
    // the run's shared caches, and `screen`'s display (none without).
    static QProcessEnvironment childEnvironment(const QString& home, const XScreen* screen = nullptr);
    // The window of a child on an X server: where the parent reads the screen.
    static constexpr int kWindowWidth = 1024;
    static constexpr int kWindowHeight = 700;
};
