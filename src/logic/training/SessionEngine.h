#pragma once

#include "logic/settings/SoundCues.h"
#include "logic/training/SessionTicks.h"
#include "models/TrainingSheet.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// One step of a guided session: one set of one exercise.
struct SessionStep {
    int exercise = 0; // the exercise's position over all blocks of the sheet
    std::optional<QString> phase; // the phase word of the exercise's block
    int setNo = 1;
    int setCount = 1;
};

// The course of a guided training session, without its screen: a countdown, then
// every set of every exercise in block order, each followed by its exercise's rest,
// then the end. It keeps the time with a beat it is given (once a second), marks
// every moment with a cue and tells its screen what changed. It writes nothing.
class SessionEngine {
public:
    enum class Phase { countdown, exercise, rest, done };

    static constexpr int kCountdownSeconds = 30;
    static constexpr int kDefaultRestSeconds = 30;
    static constexpr int kMaxSeconds = 86400;
    static constexpr int kAddedSeconds = 20;

    struct Hooks {
        std::function<void(SoundCue)> cue;
        // After every change of what the screen shows.
        std::function<void()> changed;
        // A step of a new phase started: its banner is due.
        std::function<void(const QString& phase)> announce;
        // A step started (its photos are due) ...
        std::function<void(int step)> stepStarted;
        // ... or its time ended, it was skipped or the session was finished early.
        std::function<void()> stepEnded;
    };

    // A run of steps of one phase, as the phase menu offers it.
    struct PhaseJump {
        int step = 0;
        QString phase;
        bool operator==(const PhaseJump&) const = default;
    };

    // `startExercise` counts exercises over all blocks; one outside the sheet starts at
    // the first. Nothing runs before `open`.
    SessionEngine(TrainingSheet sheet, int startExercise, SessionTicks& ticks, Hooks hooks);
    ~SessionEngine();
    SessionEngine(const SessionEngine&) = delete;
    SessionEngine& operator=(const SessionEngine&) = delete;

    // For each exercise in block order, how many steps come before it.
    static QList<int> exerciseStartOffsets(const TrainingSheet& sheet);
    // "00:45", "01:30", "1440:00".
    static QString clockText(int seconds);

    // Starts the countdown, or ends at once on a sheet without exercises.
    void open();

    Phase phase() const { return phase_; }
    int index() const { return index_; } // during a rest, the step just finished
    int remaining() const { return remaining_; }
    bool paused() const { return paused_; }
    int stepCount() const { return int(steps_.size()); }
    const QList<SessionStep>& steps() const { return steps_; }
    const SheetExercise& exerciseOf(int step) const;
    // The exercises of the session, and which of them (from 1) a step belongs to: the
    // sets of one exercise are steps of their own but one exercise.
    int exerciseCount() const;
    int exerciseNumberOf(int step) const;
    // Whether the step counts down by itself, and for how long (1..86,400 seconds).
    bool isTimed(int step) const;
    int secondsOf(int step) const;
    QList<PhaseJump> phaseJumps() const;

    // The countdown's early start.
    void startNow();
    // The done button of a step without time.
    void finishStep();
    // Leaves the current exercise, its remaining sets included.
    void skipExercise();
    // In a rest the step just finished again, otherwise the step before.
    void previous();
    // The end of a rest by hand, or its repetition of the step just finished.
    void skipRest();
    void repeat();
    void togglePause();
    // The dialogs hold the time while they are open and put back what they found.
    void setPaused(bool paused);
    // +20 s: up to 86,400 s on a step, without a cap on a rest.
    void addTime();
    // A phase of the menu, confirmed: its first step starts without a banner.
    void jumpTo(int step);
    // The exit dialog's finish: the end without a cue.
    void finishEarly();
    // The screen is leaving: nothing ticks any more.
    void stop();

private:
    void startCountdown();
    void runBeat();
    void tick();
    void startExercise(int step, bool announcePhase = true);
    void afterExercise();
    void end(bool withCue);
    void updatePhaseBanner(const std::optional<QString>& phase, bool announce);
    int restOf(int step) const;
    void cue(SoundCue cue) const;
    void changed() const;
    void stepEnded() const;

    TrainingSheet sheet_;
    QList<SheetExercise> exercises_;
    QList<SessionStep> steps_;
    QList<int> offsets_;
    int startExercise_;
    SessionTicks& ticks_;
    Hooks hooks_;
    Phase phase_ = Phase::countdown;
    int index_ = 0;
    int remaining_ = 0;
    bool paused_ = false;
    std::optional<QString> lastPhase_;
};
