#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

struct LiveRoutines;
struct Match;
class QWidget;
class ScoutingScreen;

// A long match (longMatch) of `actions` actions whose first three sets are over,
// stored; without an id when it could not be stored.
Match storedLiveMatch(int actions);
// The live-match page as the main flow builds it, with the match's owner, filling
// `window` (in English); the scouting screen on it.
ScoutingScreen* openLivePage(LiveRoutines& routines, QWidget& window);

// The live-match page of a long match in a window of its own process on an X server
// (this benchmark binary run with kChildFlag), driven by another client of the server
// that types the keys and reads the pixels; or, as the baseline, a trivial window
// whose one label counts the rating keys typed.
//
// The child speaks in lines: it answers "ready <window> <x> <y> <w> <h>" with the
// rectangle that changes (the left score, or the counting label) once its window is
// shown; "prep" with "prepped" (the previous touch taken back and stored, the
// set-end question answered "not yet", everything painted); "armed?" with "armed 1"
// once the shirt number and skill typed meanwhile have selected them; "report" with
// "report <key> <saved> <painted> <flushed> <updates>" once the touch is recorded:
// the steady clock's nanoseconds at which the rating key reached the application, the
// touch was stored, the score's label was painted, and the window's update holding
// that paint (painting and handing the pixels to the server) was over, and how many
// window updates ran from the key to that one. "burst <n>" starts watching the event
// loop and answers "burst-armed"; "burst-report" answers "burst-report <longest>
// <recorded>" once the n touches typed meanwhile are recorded (the label: once the
// keys were handled): the longest time in nanoseconds the window's thread did not
// turn its event loop, and how many touches were recorded; the page then takes them
// back and stores the match as before.
class LiveTouchProbe {
public:
    static constexpr const char* kChildFlag = "--vk-live-touch-probe-child";

    enum class Mode { livePage, label };

    struct Report {
        qint64 keyNs = 0;
        qint64 savedNs = 0;
        qint64 paintedNs = 0;
        qint64 flushedNs = 0;
        int updates = 0;
    };

    // Starts the child on `display` for a match of `actions` actions (ignored for the label).
    static std::unique_ptr<LiveTouchProbe> start(const QString& display, Mode mode, int actions, QString* error);
    ~LiveTouchProbe();

    quint64 window() const { return window_; }
    QRect changing() const { return changing_; }
    // Sends a command and waits for the answer that starts with `answer`; empty on failure.
    QByteArray ask(const QByteArray& command, const QByteArray& answer, int timeoutMs = 30000);
    static std::optional<Report> parseReport(const QByteArray& line);

    static int runChild(int argc, char* argv[]);

private:
    LiveTouchProbe() = default;
    QProcess child_;
    quint64 window_ = 0;
    QRect changing_;
};
