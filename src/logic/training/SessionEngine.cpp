/*
 * Runs a guided session as a small state machine over a flat list of steps, one per set. The
 * constructor builds that list, open() starts the countdown, and from then on tick() or the user's
 * buttons move between exercise and rest until end(). Nearly every transition goes through
 * startExercise() or afterExercise(), which stop the beat before changing the phase and restart it
 * if the new phase is timed. The screen learns of changes through the hooks, which may be empty.
 */
#include "logic/training/SessionEngine.h"

#include <algorithm>

namespace {

// An exercise without sets, or with 0 or 1, is done once.
int stepsOf(const SheetExercise& exercise)
{
    return exercise.sets && *exercise.sets > 1 ? *exercise.sets : 1;
}

// An empty phase word counts as no phase, for the banner and the phase menu alike.
bool hasPhase(const std::optional<QString>& phase) { return phase && !phase->isEmpty(); }

} // namespace

SessionEngine::SessionEngine(TrainingSheet sheet, int startExercise, SessionTicks& ticks, Hooks hooks)
    : sheet_(std::move(sheet))
    , startExercise_(startExercise)
    , ticks_(ticks)
    , hooks_(std::move(hooks))
{
    for (const SheetBlock& block : sheet_.blocks) {
        for (const SheetExercise& exercise : block.exercises) {
            // The position runs on across blocks, so it matches both exercises_ and offsets_.
            const int position = int(exercises_.size());
            exercises_.append(exercise);
            const int count = stepsOf(exercise);
            for (int set = 1; set <= count; ++set)
                steps_.append(SessionStep { position, block.phase, set, count });
        }
    }
    offsets_ = exerciseStartOffsets(sheet_);
}

// The beat's callback captures this, so it must not outlive the engine. ticks_ is a reference and
// has to be still alive here.
SessionEngine::~SessionEngine() { ticks_.stop(); }

// Exercises with 3 sets, no sets and 2 sets give the offsets 0, 3, 4. It has to count with
// stepsOf() just as the constructor does, or open() would start at the wrong step.
QList<int> SessionEngine::exerciseStartOffsets(const TrainingSheet& sheet)
{
    QList<int> offsets;
    int before = 0;
    for (const SheetBlock& block : sheet.blocks) {
        for (const SheetExercise& exercise : block.exercises) {
            offsets.append(before);
            before += stepsOf(exercise);
        }
    }
    return offsets;
}

QString SessionEngine::clockText(int seconds)
{
    // Minutes are not carried into hours: 3725 becomes "62:05". A negative value shows as "00:00".
    const int s = std::max(0, seconds);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

int SessionEngine::exerciseCount() const
{
    return steps_.isEmpty() ? 0 : exerciseNumberOf(stepCount() - 1);
}

int SessionEngine::exerciseNumberOf(int step) const
{
    if (steps_.isEmpty())
        return 0;
    const int last = std::clamp(step, 0, stepCount() - 1);
    int number = 0;
    // A new number starts where the exercise position changes, so with sets 3 and 2 the steps 0 to
    // 4 give 1, 1, 1, 2, 2.
    for (int i = 0; i <= last; ++i)
        if (i == 0 || steps_[i].exercise != steps_[i - 1].exercise)
            ++number;
    return number;
}

const SheetExercise& SessionEngine::exerciseOf(int step) const
{
    // Gives callers a valid reference on a sheet without steps; static, so it outlives the call.
    static const SheetExercise none;
    if (steps_.isEmpty())
        return none;
    return exercises_[steps_[std::clamp(step, 0, stepCount() - 1)].exercise];
}

bool SessionEngine::isTimed(int step) const { return exerciseOf(step).durationSec.has_value(); }

int SessionEngine::secondsOf(int step) const
{
    // A stored duration of 0 runs for 1 second. A step without a duration yields 1 as well, so
    // isTimed() has to be asked first.
    return std::clamp(exerciseOf(step).durationSec.value_or(0), 1, kMaxSeconds);
}

int SessionEngine::restOf(int step) const { return exerciseOf(step).rest.value_or(kDefaultRestSeconds); }

QList<SessionEngine::PhaseJump> SessionEngine::phaseJumps() const
{
    QList<PhaseJump> jumps;
    for (int i = 0; i < stepCount(); ++i) {
        const std::optional<QString>& phase = steps_[i].phase;
        if (!hasPhase(phase))
            continue;
        // Steps without a phase are skipped above and do not break a run: Fisico, none, Fisico is
        // one entry, while Fisico, Gioco, Fisico gives three.
        if (jumps.isEmpty() || jumps.last().phase != *phase)
            jumps.append(PhaseJump { i, *phase });
    }
    return jumps;
}

void SessionEngine::open()
{
    if (steps_.isEmpty()) {
        phase_ = Phase::done;
        changed();
        return;
    }
    const bool inside = startExercise_ > 0 && startExercise_ < int(exercises_.size());
    index_ = inside ? offsets_[startExercise_] : 0;
    // Set in advance so that the first step does not announce its own phase as new.
    lastPhase_ = steps_[index_].phase;
    startCountdown();
}

void SessionEngine::startCountdown()
{
    ticks_.stop();
    phase_ = Phase::countdown;
    remaining_ = kCountdownSeconds;
    runBeat();
    changed();
}

void SessionEngine::runBeat()
{
    ticks_.start([this] { tick(); });
}

void SessionEngine::tick()
{
    // A paused session keeps its beat and lets the seconds pass by.
    if (paused_)
        return;
    // A step of 3 seconds shows 3, 2, 1 and ends on the third beat. The soft cue sounds on
    // reaching 10 to 6, the strong one on 5 to 1.
    if (remaining_ > 1) {
        const int left = remaining_ - 1;
        if (left <= 10)
            cue(left > 5 ? SoundCue::tickSoft : SoundCue::tickStrong);
        remaining_ = left;
        changed();
        return;
    }
    // The second after "1": zero is never shown.
    switch (phase_) {
    case Phase::countdown: startExercise(index_); break;
    case Phase::exercise: afterExercise(); break;
    case Phase::rest: startExercise(index_ + 1); break;
    case Phase::done: ticks_.stop(); break;
    }
}

void SessionEngine::startExercise(int step, bool announcePhase)
{
    ticks_.stop();
    paused_ = false;
    if (step >= stepCount()) {
        stepEnded();
        end(true);
        return;
    }
    step = std::max(0, step);
    cue(SoundCue::start);
    // Must come after the bounds checks, as it reads steps_[step]. The cue and the announcement
    // run while index_ and phase_ still describe the previous state; stepStarted runs after both
    // are updated.
    updatePhaseBanner(steps_[step].phase, announcePhase);
    index_ = step;
    phase_ = Phase::exercise;
    const bool timed = isTimed(step);
    // A step without time shows 0 and gets no beat, so it waits for finishStep() or another
    // button.
    remaining_ = timed ? secondsOf(step) : 0;
    if (hooks_.stepStarted)
        hooks_.stepStarted(step);
    if (timed)
        runBeat();
    changed();
}

void SessionEngine::afterExercise()
{
    ticks_.stop();
    stepEnded();
    if (index_ >= stepCount() - 1) {
        end(true);
        return;
    }
    // The rest cue comes before the rest is looked at: a rest of 0 still marks the
    // end of the step, followed at once by the next start.
    cue(SoundCue::rest);
    const int rest = restOf(index_);
    if (rest > 0) {
        phase_ = Phase::rest;
        remaining_ = rest;
        runBeat();
        changed();
    } else {
        startExercise(index_ + 1);
    }
}

void SessionEngine::end(bool withCue)
{
    ticks_.stop();
    if (withCue)
        cue(SoundCue::done);
    phase_ = Phase::done;
    remaining_ = 0;
    changed();
}

void SessionEngine::updatePhaseBanner(const std::optional<QString>& phase, bool announce)
{
    const bool differs = hasPhase(phase) && phase != lastPhase_;
    // Remembered even when nothing is announced, so a jump does not cause a late banner on the
    // following step. A step without a phase clears it: Fisico, none, Fisico announces Fisico
    // again.
    lastPhase_ = phase;
    if (differs && announce && hooks_.announce)
        hooks_.announce(*phase);
}

void SessionEngine::startNow()
{
    if (phase_ == Phase::countdown)
        startExercise(index_);
}

void SessionEngine::finishStep()
{
    if (phase_ == Phase::exercise && !isTimed(index_))
        afterExercise();
}

void SessionEngine::skipExercise()
{
    if (phase_ != Phase::exercise)
        return;
    const int current = steps_[index_].exercise;
    // Finds the first step of the next exercise: skipping at step 0 of an exercise with 3 sets
    // gives 3.
    int next = index_ + 1;
    while (next < stepCount() && steps_[next].exercise == current)
        ++next;
    ticks_.stop();
    stepEnded();
    if (next >= stepCount()) {
        end(true);
        return;
    }
    const int rest = restOf(index_);
    if (rest > 0) {
        // The pause stays as it was: skipping while paused leads into a paused rest.
        cue(SoundCue::rest);
        // Moves to the last set of the skipped exercise, because the end of the rest starts index_
        // + 1. It also means that previous() and repeat() in this rest replay that last set.
        index_ = next - 1;
        phase_ = Phase::rest;
        remaining_ = rest;
        runBeat();
        changed();
    } else {
        startExercise(next);
    }
}

void SessionEngine::previous()
{
    if (phase_ == Phase::rest)
        startExercise(index_);
    else if (phase_ == Phase::exercise && index_ > 0)
        startExercise(index_ - 1);
}

void SessionEngine::skipRest()
{
    if (phase_ == Phase::rest)
        startExercise(index_ + 1);
}

void SessionEngine::repeat()
{
    if (phase_ == Phase::rest)
        startExercise(index_);
}

void SessionEngine::togglePause()
{
    if (phase_ == Phase::rest || (phase_ == Phase::exercise && isTimed(index_)))
        setPaused(!paused_);
}

// Unlike togglePause(), this works in any phase, so a dialog can hold the countdown too. The beat
// keeps running and tick() ignores it.
void SessionEngine::setPaused(bool paused)
{
    if (paused_ == paused)
        return;
    paused_ = paused;
    changed();
}

void SessionEngine::addTime()
{
    if (phase_ == Phase::exercise && isTimed(index_))
        remaining_ = std::clamp(remaining_ + kAddedSeconds, 1, kMaxSeconds);
    else if (phase_ == Phase::rest)
        remaining_ += kAddedSeconds;
    else
        return;
    changed();
}

void SessionEngine::jumpTo(int step)
{
    // During a rest index_ is still the finished step, so a jump to that one is ignored; repeat()
    // does that.
    if (phase_ == Phase::done || step == index_ || step < 0 || step >= stepCount())
        return;
    startExercise(step, false);
}

void SessionEngine::finishEarly()
{
    if (phase_ == Phase::done)
        return;
    ticks_.stop();
    // Called in any phase but done, so during a rest the hook runs a second time for the same
    // step, and during the countdown without a step having started.
    stepEnded();
    end(false);
}

// Just the beat ends: phase and remaining time stay, and no hook is called.
void SessionEngine::stop() { ticks_.stop(); }

void SessionEngine::cue(SoundCue cue) const
{
    if (hooks_.cue)
        hooks_.cue(cue);
}

void SessionEngine::changed() const
{
    if (hooks_.changed)
        hooks_.changed();
}

void SessionEngine::stepEnded() const
{
    if (hooks_.stepEnded)
        hooks_.stepEnded();
}
