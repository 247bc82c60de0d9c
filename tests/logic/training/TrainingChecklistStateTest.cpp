/*
 * Checks how ticks on a sheet's exercises are counted, stored under one preference key and brought
 * back. A state is built from a sheet, restore() reads that sheet's entry once, and after that a
 * toggle writes names, ticked indices and time at once. Ticks made before restore() wait in memory
 * and are merged with the stored ones when it runs. The tests build several states for the same
 * sheet, which pass progress on through the preference store, and look at the raw JSON with
 * stored().
 */
#include "logic/training/TrainingChecklistState.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "logic/persistence/ChecklistProgressService.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

namespace {

// The value under this key is one JSON object with a member for each sheet id, such as "s1".
const QString kKey = QStringLiteral("training_checklist_v1");

// Two blocks of 3 and 2 exercises: flat indices 0 to 4.
TrainingSheet sheet(const QString& id = QStringLiteral("s1"))
{
    TrainingSheet s;
    s.id = id;
    s.title = QStringLiteral("Ricezione");
    SheetBlock warm;
    warm.phase = QStringLiteral("Riscaldamento");
    warm.exercises = { { QStringLiteral("Corsa") }, { QStringLiteral("Skip") }, { QStringLiteral("Mobilità") } };
    SheetBlock plain;
    plain.exercises = { { QStringLiteral("Bagher") }, { QStringLiteral("Palleggio") } };
    s.blocks = { warm, SheetBlock {}, plain };
    return s;
}

// Makes count flags and sets the listed positions; each position has to be below count, because
// out[i] does not grow the list.
QList<bool> ticks(int count, std::initializer_list<int> ticked)
{
    QList<bool> out(count, false);
    for (int i : ticked)
        out[i] = true;
    return out;
}

class TrainingChecklistStateTest : public VkTest {
protected:
    // Reads the store directly, past the class under test. A missing key gives a null Json, which
    // the tests use to see that no sheet's progress is left.
    Json stored() const
    {
        const auto text = Preferences::store().getString(kKey);
        return text ? Json::parse(text->toStdString()) : Json();
    }
};

} // namespace

TEST_F(TrainingChecklistStateTest, ExercisesAreNumberedAcrossBlocks)
{
    const TrainingChecklistState state(sheet());
    EXPECT_EQ(state.names(), (QStringList { "Corsa", "Skip", "Mobilità", "Bagher", "Palleggio" }));
    // The first block holds indices 0 to 2, so the empty block starts at 3, and as it takes no
    // index the block after it starts at 3 too.
    EXPECT_EQ(state.blockStarts(), (QList<int> { 0, 3, 3 }));
    EXPECT_EQ(state.count(), 5);
    EXPECT_EQ(state.doneCount(), 0);
    EXPECT_FALSE(state.allDone());
}

TEST_F(TrainingChecklistStateTest, TicksAreStoredAsNamesAscendingIndicesAndTimeAndComeBack)
{
    TrainingChecklistState first(sheet());
    // Nothing is stored yet, so there is no result, but the call is still needed: toggles reach
    // the store only after a restore.
    EXPECT_FALSE(first.restore().has_value());
    first.toggle(3, true);
    first.toggle(0, true);
    first.toggle(9, true); // outside the list: nothing
    const Json entry = stored().at("s1");
    EXPECT_EQ(entry.at("names"), Json::parse(R"(["Corsa","Skip","Mobilità","Bagher","Palleggio"])"));
    EXPECT_EQ(entry.at("checked"), Json::parse("[0,3]"));
    // An exact match is possible because the test clock does not move on by itself.
    EXPECT_EQ(QString::fromStdString(entry.at("updated").get<std::string>()), Clock::now().toIso());

    TrainingChecklistState again(sheet());
    EXPECT_EQ(again.restore(), 2);
    EXPECT_EQ(again.checkedSet(), (QSet<int> { 0, 3 }));
    // A restore runs once.
    EXPECT_FALSE(again.restore().has_value());

    // Unticking everything removes the sheet's entry.
    again.toggle(0, false);
    again.toggle(3, false);
    EXPECT_TRUE(stored().is_null());
}

TEST_F(TrainingChecklistStateTest, ProgressOfOtherNamesOrOlderThanThirtyDaysStartsUnticked)
{
    const struct {
        const char* what;
        // Edits the sheet after its progress was saved. The saved tick is on index 1, yet adding
        // or removing an exercise at the end also discards it: the list of names is compared as a
        // whole, order included.
        std::function<void(TrainingSheet&)> change;
        qint64 laterSeconds;
        bool restored;
    } cases[] = {
        { "unchanged, a day later", [](TrainingSheet&) {}, 24 * 3600, true },
        { "unchanged, a minute short of 30 days", [](TrainingSheet&) {}, ChecklistProgressService::kKeepSeconds - 60,
            true },
        { "unchanged, 30 days and a second later", [](TrainingSheet&) {}, ChecklistProgressService::kKeepSeconds + 1,
            false },
        { "renamed", [](TrainingSheet& s) { s.blocks[0].exercises[1].name = QStringLiteral("Skip alto"); }, 0, false },
        { "added", [](TrainingSheet& s) { s.blocks[2].exercises.append({ QStringLiteral("Muro") }); }, 0, false },
        { "removed", [](TrainingSheet& s) { s.blocks[2].exercises.removeLast(); }, 0, false },
        { "moved", [](TrainingSheet& s) { s.blocks[0].exercises.move(0, 2); }, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, first.restore() would pick up what the case before left in the store.
        Preferences::store().remove(kKey);
        TrainingChecklistState first(sheet());
        (void)first.restore();
        first.toggle(1, true);
        // The clock runs on from case to case, but each case saves its entry just before this
        // step, so only its own laterSeconds count towards the age.
        clock().advanceSeconds(c.laterSeconds);
        TrainingSheet changed = sheet();
        c.change(changed);
        TrainingChecklistState again(changed);
        EXPECT_EQ(again.restore().has_value(), c.restored);
        EXPECT_EQ(again.doneCount(), c.restored ? 1 : 0);
        // The next tick replaces whatever was stored.
        again.toggle(0, true);
        // With index 1 restored, ticking 0 stores [0,1]; with the old progress refused, it stores
        // [0], so the refused tick does not slip back in.
        EXPECT_EQ(stored().at("s1").at("checked"), c.restored ? Json::parse("[0,1]") : Json::parse("[0]"));
    }
}

TEST_F(TrainingChecklistStateTest, UnreadableProgressStartsUntickedAndIsReplacedByTheNextTick)
{
    // Text that does not parse counts as no progress, so restore() returns nothing instead of
    // failing.
    ASSERT_TRUE(Preferences::store().setString(kKey, QStringLiteral("{not json")));
    TrainingChecklistState state(sheet());
    EXPECT_FALSE(state.restore().has_value());
    EXPECT_EQ(state.doneCount(), 0);
    state.toggle(4, true);
    EXPECT_EQ(stored().at("s1").at("checked"), Json::parse("[4]"));
}

TEST_F(TrainingChecklistStateTest, ATickBeforeTheRestoreJoinsTheStoredTicksInsteadOfReplacingThem)
{
    TrainingChecklistState first(sheet());
    (void)first.restore();
    first.toggle(0, true);
    first.toggle(3, true);

    TrainingChecklistState early(sheet());
    early.toggle(1, true); // tapped while the stored ticks are on their way
    // The early tick is held in memory only, so the store still shows what the first state wrote.
    EXPECT_EQ(stored().at("s1").at("checked"), Json::parse("[0,3]"));
    // The result counts the merged ticks, not just the stored ones: 0 and 3 from the store plus
    // the early 1 make 3.
    EXPECT_EQ(early.restore(), 3);
    EXPECT_EQ(early.checkedSet(), (QSet<int> { 0, 1, 3 }));
    // The restore itself writes the merged ticks back, without waiting for another toggle.
    EXPECT_EQ(stored().at("s1").at("checked"), Json::parse("[0,1,3]"));

    // Early ticks on a sheet without progress are stored when the restore comes.
    TrainingChecklistState other(sheet(QStringLiteral("s2")));
    other.toggle(2, true);
    EXPECT_FALSE(stored().contains("s2"));
    EXPECT_FALSE(other.restore().has_value());
    EXPECT_EQ(stored().at("s2").at("checked"), Json::parse("[2]"));
}

TEST_F(TrainingChecklistStateTest, ResetClearsTicksAndStoredProgressAndAPendingRestoreBringsNothingBack)
{
    TrainingChecklistState first(sheet());
    (void)first.restore();
    first.toggle(2, true);
    first.reset();
    EXPECT_EQ(first.doneCount(), 0);
    EXPECT_TRUE(stored().is_null());

    TrainingChecklistState second(sheet());
    (void)second.restore();
    // Puts an entry back into the store, so that the reset below has something to clear.
    second.toggle(2, true);
    TrainingChecklistState third(sheet());
    // This reset comes before any restore of the same state; the restore after it must still find
    // nothing, although an entry was stored a moment ago.
    third.reset();
    EXPECT_FALSE(third.restore().has_value());
    EXPECT_EQ(third.doneCount(), 0);
}

// The resume index is the last ticked index plus one, and gaps before it are passed over: ticks 0
// and 2 of 4 give 3, although 1 is open. With no tick, or with the last exercise ticked, there is
// no index to resume at.
TEST_F(TrainingChecklistStateTest, ResumeIsAfterTheLastTickUnlessThatIsTheLastExercise)
{
    const struct {
        QList<bool> ticks;
        std::optional<int> resume;
    } cases[] = {
        { {}, std::nullopt },
        { ticks(4, {}), std::nullopt },
        { ticks(4, { 0, 2 }), 3 },
        { ticks(5, { 0, 3 }), 4 },
        { ticks(3, { 1 }), 2 },
        { ticks(4, { 3 }), std::nullopt },
        { ticks(3, { 0, 1, 2 }), std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrainingChecklistState::resumeExerciseIndex(c.ticks), c.resume) << c.ticks.size();
    }
}
