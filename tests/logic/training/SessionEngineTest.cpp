/*
 * Plays whole training sessions on SessionEngine without waiting for real time. The engine unrolls
 * a sheet into steps, one per set, and goes from the countdown through exercises and rests to the
 * end. Each tick fired by hand counts as one second, and button calls such as skipExercise or
 * togglePause are made between ticks. The engine answers through hooks, which Session writes into
 * one log, so the order of cues, banners and views can be compared. Entries from the setup stay in
 * that log until take() empties it.
 */
#include "logic/training/SessionEngine.h"

#include "support/TestEnvironment.h"

#include <QStringList>

namespace {

// Missing values have meanings of their own in the engine: no sets gives one step, no duration
// gives a step that waits for its button, and no rest gives a rest of 30 seconds.
SheetExercise exercise(const QString& name, std::optional<int> sets, std::optional<int> duration, std::optional<int> rest,
    std::optional<int> reps = std::nullopt)
{
    SheetExercise e;
    e.name = name;
    e.sets = sets;
    e.durationSec = duration;
    e.rest = rest;
    e.reps = reps;
    return e;
}

SheetBlock block(std::optional<QString> phase, QList<SheetExercise> exercises)
{
    SheetBlock b;
    b.phase = std::move(phase);
    b.exercises = std::move(exercises);
    return b;
}

TrainingSheet sheetOf(QList<SheetBlock> blocks)
{
    TrainingSheet s;
    s.id = QStringLiteral("s1");
    s.title = QStringLiteral("Martedì");
    s.blocks = std::move(blocks);
    return s;
}

// These short names are what the log holds. There is no default label, so a compiler that warns
// about unhandled enumerators can point out a new cue.
QString cueName(SoundCue cue)
{
    switch (cue) {
    case SoundCue::tickSoft: return QStringLiteral("soft");
    case SoundCue::tickStrong: return QStringLiteral("strong");
    case SoundCue::start: return QStringLiteral("start");
    case SoundCue::rest: return QStringLiteral("rest");
    case SoundCue::done: return QStringLiteral("done");
    }
    return {};
}

// Gives the first part of a view entry, as in "rest#0 15". The end is logged as plain "done", the
// same text as its cue, so two "done" entries in a row mean cue and then view.
QString phaseName(SessionEngine::Phase phase)
{
    switch (phase) {
    case SessionEngine::Phase::countdown: return QStringLiteral("countdown");
    case SessionEngine::Phase::exercise: return QStringLiteral("exercise");
    case SessionEngine::Phase::rest: return QStringLiteral("rest");
    case SessionEngine::Phase::done: return QStringLiteral("done");
    }
    return {};
}

// Runs an engine on a hand-driven beat and writes down what a person would notice:
// every cue, every banner and every new view ("exercise#2 40": the view, the step and
// the seconds it starts with).
class Session {
public:
    // The hooks capture this, so a Session must stay at the address where it was built. open()
    // comes after engine is assigned because it already reports the first view, and noteView reads
    // that view through engine; opening any earlier would follow a null pointer.
    explicit Session(const TrainingSheet& sheet, int start = 0)
    {
        SessionEngine::Hooks hooks;
        hooks.cue = [this](SoundCue cue) { log << cueName(cue); };
        hooks.announce = [this](const QString& phase) { log << QStringLiteral("banner ") + phase; };
        hooks.changed = [this] { noteView(); };
        hooks.stepStarted = [this](int step) { started << step; };
        hooks.stepEnded = [this] { ++ended; };
        engine = std::make_unique<SessionEngine>(sheet, start, ticks, std::move(hooks));
        engine->open();
    }

    // n seconds pass; false when the beat stopped before.
    bool run(int seconds)
    {
        // fire() returns false once the engine has stopped the beat. Tests assert on run() to make
        // sure that all the seconds really passed.
        for (int i = 0; i < seconds; ++i)
            if (!ticks.fire())
                return false;
        return true;
    }

    // What was noted since the last look.
    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }

    // Declared before engine and therefore destroyed after it, as the engine is handed these ticks
    // when it is built.
    ManualSessionTicks ticks;
    std::unique_ptr<SessionEngine> engine;
    QStringList log;
    // Step indices in the order they started; a repeated step appears again.
    QList<int> started;
    int ended = 0;

private:
    // The changed hook may fire without a new view, for instance when just the seconds move. Phase
    // and index make up the key and the seconds are left out, so 40, 39, 38 on one step give a
    // single entry, with the value seen first. Restarting a step straight from itself therefore
    // adds no view to the log.
    void noteView()
    {
        const QString view = engine->phase() == SessionEngine::Phase::done
            ? QStringLiteral("done")
            : QStringLiteral("%1#%2 %3").arg(phaseName(engine->phase())).arg(engine->index()).arg(engine->remaining());
        const QString key = phaseName(engine->phase()) + QString::number(engine->index());
        if (key != lastView_)
            log << view;
        lastView_ = key;
    }
    // Empty at the start and unlike any key, so the first view is always logged.
    QString lastView_;
};

// The cues of the last ten seconds of a count that started above ten.
QStringList lastTen()
{
    // Soft ticks sound as the remaining time reaches 10 to 6, strong ones as it reaches 5 to 1.
    QStringList out;
    for (int i = 0; i < 5; ++i)
        out << QStringLiteral("soft");
    for (int i = 0; i < 5; ++i)
        out << QStringLiteral("strong");
    return out;
}

class SessionEngineTest : public VkTest { };

TEST_F(SessionEngineTest, ASheetOfSetsRestsAndARepetitionStepRunsFromCountdownToTheEnd)
{
    Session s(sheetOf({ block(QStringLiteral("Riscaldamento"), { exercise("Skip", 3, 40, 60) }),
        block(QStringLiteral("Tecnico"), { exercise("Bagher", std::nullopt, std::nullopt, std::nullopt, 12) }) }));
    // Three sets of the first exercise plus one step for the second, which gives no number of
    // sets.
    ASSERT_EQ(s.engine->stepCount(), 4);
    EXPECT_EQ(s.take(), (QStringList { "countdown#0 30" })); // no cue for the countdown

    // The thirtieth tick ends the countdown and starts the step at its full 40 seconds; the first
    // second comes off on the next tick.
    ASSERT_TRUE(s.run(30));
    // No banner for the first step: its phase was taken when the session opened.
    EXPECT_EQ(s.take(), (lastTen() + QStringList { "start", "exercise#0 40" }));
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE(set);
        EXPECT_EQ(s.engine->steps()[set].setNo, set + 1);
        EXPECT_EQ(s.engine->steps()[set].setCount, 3);
        ASSERT_TRUE(s.run(40));
        // After every set, the last one included, the exercise's own rest.
        EXPECT_EQ(s.take(), (lastTen() + QStringList { "rest", QStringLiteral("rest#%1 60").arg(set) }));
        ASSERT_TRUE(s.run(60));
        // The order within one tick is fixed: last strong tick, start cue, banner if the phase is
        // new, then the view.
        QStringList next = lastTen() << "start";
        if (set == 2)
            next << "banner Tecnico";
        // A step without a duration reports 0 seconds remaining.
        next << (set == 2 ? QStringLiteral("exercise#3 0") : QStringLiteral("exercise#%1 40").arg(set + 1));
        EXPECT_EQ(s.take(), next);
    }
    // A step without time waits for its button.
    EXPECT_FALSE(s.engine->isTimed(3));
    // With nothing to count the beat is stopped, so run() would return false here until the step
    // is finished.
    EXPECT_FALSE(s.ticks.isRunning());
    s.engine->finishStep();
    EXPECT_EQ(s.take(), (QStringList { "done", "done" })); // the cue, then the view
    // Every step started exactly once; rests do not count as steps.
    EXPECT_EQ(s.started, (QList<int> { 0, 1, 2, 3 }));
}

TEST_F(SessionEngineTest, TicksSoundOnlyInTheLastTenSecondsAndZeroIsNeverShown)
{
    struct Case {
        int seconds;
        QStringList cues;
    };
    // The starting value makes no sound, only the values reached by a tick. A count of 5 passes 4,
    // 3, 2, 1 and so gives four strong ticks. A count of 12 passes 11 in silence and then all ten.
    // A count of 1 ends on its first tick without any.
    const QList<Case> cases {
        { 5, { "strong", "strong", "strong", "strong" } },
        { 12, lastTen() },
        { 1, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Session s(sheetOf({ block(std::nullopt, { exercise("Plank", 1, c.seconds, 15), exercise("Wall", 1, 30, 0) }) }));
        // Skips the countdown, whose cues would otherwise mix with those of the short exercise.
        s.engine->startNow();
        s.take();
        QList<int> shown;
        // Stops one tick short of the end, so that the final tick can be checked by itself.
        for (int i = 1; i < c.seconds; ++i) {
            ASSERT_TRUE(s.run(1));
            shown << s.engine->remaining();
        }
        EXPECT_EQ(s.take(), c.cues);
        EXPECT_FALSE(shown.contains(0));
        // The step ends on the tick after "1".
        EXPECT_EQ(s.engine->phase(), SessionEngine::Phase::exercise);
        ASSERT_TRUE(s.run(1));
        EXPECT_EQ(s.take(), (QStringList { "rest", "rest#0 15" }));
    }
}

TEST_F(SessionEngineTest, RestsFollowTheExerciseAndARestOfZeroGoesStraightOn)
{
    struct Case {
        const char* what;
        std::optional<int> rest;
        bool bySkip;
        QStringList expected;
    };
    // When the time runs out, the rest cue sounds even if no rest follows; a skip into a rest of 0
    // leaves it out. A negative rest behaves like 0, and a positive one is kept after a skip too.
    const QList<Case> cases {
        { "no rest given", std::nullopt, false, { "rest", "rest#0 30" } },
        { "rest 0 after the time", 0, false, { "rest", "start", "exercise#1 20" } },
        { "rest 0 after a skip", 0, true, { "start", "exercise#1 20" } },
        { "a negative rest", -5, false, { "rest", "start", "exercise#1 20" } },
        { "rest 45 after a skip", 45, true, { "rest", "rest#0 45" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second exercise is needed: after the last step the session would end instead of
        // resting.
        Session s(sheetOf({ block(std::nullopt, { exercise("Squat", std::nullopt, 10, c.rest), exercise("Lunge", 1, 20, 10) }) }));
        s.engine->startNow();
        s.take();
        if (c.bySkip)
            s.engine->skipExercise();
        else
            ASSERT_TRUE(s.run(10));
        QStringList log = s.take();
        // Running out the 10 seconds adds nine ticks and skipping adds none. Removing them lets
        // both ways be compared by what follows.
        log.removeAll(QStringLiteral("soft"));
        log.removeAll(QStringLiteral("strong"));
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(SessionEngineTest, AddedTimeIsCappedOnAStepButNotOnARestAndDurationsAreClamped)
{
    Session s(sheetOf({ block(std::nullopt,
        { exercise("Long", 1, 86390, 86390), exercise("Zero", 1, 0, 10), exercise("Huge", 1, 100000, 10) }) }));
    s.engine->startNow();
    // addTime adds 20 seconds: 86390 + 20 = 86410, which a step cuts to 86400. The rest below
    // starts from the same 86390 and keeps the full 86410.
    s.engine->addTime();
    EXPECT_EQ(s.engine->remaining(), 86400);
    s.engine->addTime();
    EXPECT_EQ(s.engine->remaining(), 86400);
    s.engine->skipExercise();
    ASSERT_EQ(s.engine->phase(), SessionEngine::Phase::rest);
    s.engine->addTime();
    EXPECT_EQ(s.engine->remaining(), 86410);
    s.engine->skipRest();
    // A duration of 0 is raised to 1, so the step is still timed and ends on its first tick.
    EXPECT_EQ(s.engine->remaining(), 1);
    EXPECT_EQ(s.engine->secondsOf(2), 86400);
    EXPECT_EQ(SessionEngine::clockText(45), QStringLiteral("00:45"));
    EXPECT_EQ(SessionEngine::clockText(90), QStringLiteral("01:30"));
    // Minutes are not turned into hours: 86400 / 60 = 1440.
    EXPECT_EQ(SessionEngine::clockText(86400), QStringLiteral("1440:00"));
}

TEST_F(SessionEngineTest, TheStartIndexCountsExercisesAndFallsBackToTheFirst)
{
    const TrainingSheet sheet = sheetOf({ block(QStringLiteral("Riscaldamento"), { exercise("A", 3, 20, 10), exercise("B", 1, 20, 10) }),
        block(QStringLiteral("Tecnico"), { exercise("C", std::nullopt, 20, 10) }) });
    // An offset is the index of an exercise's first step. A has three sets and takes steps 0 to 2,
    // so B starts at 3 and C at 4, counted on across blocks.
    EXPECT_EQ(SessionEngine::exerciseStartOffsets(sheet), (QList<int> { 0, 3, 4 }));
    EXPECT_TRUE(SessionEngine::exerciseStartOffsets(sheetOf({})).isEmpty());
    // Pairs of starting exercise and expected step. There are three exercises, so 3 is already
    // past the end and falls back to step 0, as -1 does.
    const QList<std::pair<int, int>> cases { { 2, 4 }, { 1, 3 }, { 0, 0 }, { -1, 0 }, { 3, 0 }, { 99, 0 } };
    for (const auto& [start, step] : cases) {
        SCOPED_TRACE(start);
        Session s(sheet, start);
        EXPECT_EQ(s.engine->phase(), SessionEngine::Phase::countdown);
        EXPECT_EQ(s.engine->index(), step);
    }
    // Both the early start and the end of the countdown start that step, without a
    // banner for its phase.
    Session early(sheet, 2);
    early.engine->startNow();
    EXPECT_EQ(early.take(), (QStringList { "countdown#4 30", "start", "exercise#4 20" }));
    Session onTime(sheet, 2);
    ASSERT_TRUE(onTime.run(30));
    EXPECT_FALSE(onTime.take().contains(QStringLiteral("banner Tecnico")));
    EXPECT_EQ(onTime.engine->index(), 4);
}

TEST_F(SessionEngineTest, APauseHoldsTheTimeAndCarriesIntoARestReachedBySkipping)
{
    // A fills steps 0 and 1, and B is step 2.
    Session s(sheetOf({ block(std::nullopt, { exercise("A", 2, 20, 40), exercise("B", 1, 20, 10) }) }));
    s.engine->startNow();
    s.engine->togglePause();
    ASSERT_TRUE(s.run(5)); // the beat keeps running, the time does not move
    EXPECT_EQ(s.engine->remaining(), 20);
    s.engine->skipExercise(); // both sets of A
    EXPECT_EQ(s.engine->phase(), SessionEngine::Phase::rest);
    EXPECT_EQ(s.engine->index(), 1); // the rest before B
    EXPECT_TRUE(s.engine->paused());
    ASSERT_TRUE(s.run(3));
    // The rest is A's own 40 seconds, untouched by the three ticks because the pause came along
    // from the exercise.
    EXPECT_EQ(s.engine->remaining(), 40);
    s.engine->togglePause();
    ASSERT_TRUE(s.run(1));
    EXPECT_EQ(s.engine->remaining(), 39);
    // Only the start of a step clears the pause.
    s.engine->togglePause();
    // Leaving the rest starts step 2, and that is what lifts the pause.
    s.engine->skipRest();
    EXPECT_FALSE(s.engine->paused());
    EXPECT_EQ(s.engine->index(), 2);
    // A step without time has nothing to pause.
    Session untimed(sheetOf({ block(std::nullopt, { exercise("Reps", 1, std::nullopt, 10, 12) }) }));
    untimed.engine->startNow();
    untimed.engine->togglePause();
    EXPECT_FALSE(untimed.engine->paused());
}

TEST_F(SessionEngineTest, PhaseRunsGiveTheMenuAndANewPhaseIsAnnouncedButNotAfterAJump)
{
    // All rests are 0, so a skip lands directly in the next exercise.
    Session s(sheetOf({ block(QStringLiteral("Riscaldamento"), { exercise("A", 1, 20, 0) }), block(std::nullopt, { exercise("B", 1, 20, 0) }),
        block(QStringLiteral("Riscaldamento"), { exercise("C", 1, 20, 0) }), block(QStringLiteral("Tecnico"), { exercise("D", 1, 20, 0) }) }));
    // The menu and the banners judge a repeated phase differently. B has no phase and opens no
    // entry, and C continues the entry begun by A, so the list goes from step 0 to step 3. The
    // banner compares with the step just left, which is why entering C from B announces the phase
    // again.
    EXPECT_EQ(s.engine->phaseJumps(),
        (QList<SessionEngine::PhaseJump> { { 0, QStringLiteral("Riscaldamento") }, { 3, QStringLiteral("Tecnico") } }));
    s.engine->startNow();
    s.engine->skipExercise(); // into B, without phase
    s.engine->skipExercise(); // into C: the same phase as A, but after a step without one
    EXPECT_TRUE(s.take().contains(QStringLiteral("banner Riscaldamento")));
    // The record of the current step does nothing; a confirmed jump starts its step
    // unpaused and quietly.
    s.engine->togglePause();
    s.engine->jumpTo(2);
    EXPECT_TRUE(s.engine->paused());
    s.engine->jumpTo(3);
    EXPECT_EQ(s.take(), (QStringList { "start", "exercise#3 20" }));
    EXPECT_FALSE(s.engine->paused());
    // Going back across the boundary announces the phase gone back to.
    s.engine->previous();
    EXPECT_EQ(s.take(), (QStringList { "start", "banner Riscaldamento", "exercise#2 20" }));
    // One record only: no menu to offer.
    Session single(sheetOf({ block(QStringLiteral("Tecnico"), { exercise("A", 2, 20, 0) }) }));
    EXPECT_EQ(single.engine->phaseJumps().size(), 1);
}

TEST_F(SessionEngineTest, PreviousRepeatsTheStepJustDoneInARestAndSkipFromTheLastExerciseEnds)
{
    // A is timed and B is not, so B's two sets can only be left by a call.
    Session s(sheetOf({ block(std::nullopt, { exercise("A", 1, 5, 20), exercise("B", 2, std::nullopt, 20, 8) }) }));
    s.engine->startNow();
    s.engine->previous(); // nothing before step 0
    EXPECT_EQ(s.engine->index(), 0);
    ASSERT_TRUE(s.run(5));
    ASSERT_EQ(s.engine->phase(), SessionEngine::Phase::rest);
    // During a rest the index still names the step just done, so going back replays that step with
    // its full time instead of moving to the one before.
    s.engine->previous();
    EXPECT_EQ(s.engine->phase(), SessionEngine::Phase::exercise);
    EXPECT_EQ(s.engine->index(), 0);
    EXPECT_EQ(s.engine->remaining(), 5);
    ASSERT_TRUE(s.run(5));
    // Called in the rest after A, repeat leads back to A as well.
    s.engine->repeat();
    EXPECT_EQ(s.engine->index(), 0);
    ASSERT_TRUE(s.run(5));
    s.engine->skipRest();
    EXPECT_EQ(s.engine->index(), 1);
    s.take();
    // Remembered because earlier steps may already have raised the count; only the growth caused
    // by the skip matters.
    const int endedBefore = s.ended;
    // B has a rest of 20 seconds, but nothing follows it, so the session ends at once.
    s.engine->skipExercise(); // both sets of the last exercise
    EXPECT_EQ(s.take(), (QStringList { "done", "done" }));
    EXPECT_GT(s.ended, endedBefore);
    EXPECT_FALSE(s.ticks.isRunning());
}

TEST_F(SessionEngineTest, FinishingEarlyAndAnEmptySheetEndWithoutACue)
{
    Session s(sheetOf({ block(std::nullopt, { exercise("A", 1, 30, 20) }) }));
    s.take();
    s.engine->finishEarly();
    // One entry is the view alone. A session that runs to its end logs two, the cue and the view.
    EXPECT_EQ(s.take(), (QStringList { "done" }));
    EXPECT_FALSE(s.ticks.isRunning());

    // A block without exercises gives no steps, so opening goes directly to the end and the beat
    // is never started.
    Session empty(sheetOf({ block(QStringLiteral("Tecnico"), {}) }));
    EXPECT_EQ(empty.engine->phase(), SessionEngine::Phase::done);
    EXPECT_EQ(empty.take(), (QStringList { "done" }));
    EXPECT_EQ(empty.ticks.starts, 0);
    // Nothing the buttons or keys could ask changes the end.
    empty.engine->startNow();
    empty.engine->skipExercise();
    empty.engine->previous();
    empty.engine->addTime();
    EXPECT_TRUE(empty.take().isEmpty());
}

} // namespace
