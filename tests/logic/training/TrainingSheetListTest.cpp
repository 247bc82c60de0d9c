/*
 * Checks the ordering, moving and copying of training sheets as plain list work, without a screen
 * or a store. SheetSortMode turns a stored text into a sort and a direction and back, and
 * TrainingSheetList::section uses it to pick out and order the sheets of one type. A manual move
 * goes the other way: moved changes the order of the ids on show, and reordered applies such ids
 * to the full stored list, which also holds the other type and perhaps sheets the screen does not
 * know. Copies take their content from a sheet and an id that is not in a given set.
 */
#include "logic/training/SheetSortMode.h"
#include "logic/training/TrainingSheetList.h"

#include "core/Clock.h"
#include "support/TestEnvironment.h"

#include <QSet>

namespace {

TrainingSheet sheet(const char* id, const char* title, std::optional<DateTime> date = std::nullopt, int exercises = 0,
    SheetType type = SheetType::session)
{
    TrainingSheet s;
    s.id = QString::fromLatin1(id);
    s.title = QString::fromUtf8(title);
    s.date = date;
    s.type = type;
    if (exercises > 0) {
        SheetBlock block;
        for (int i = 0; i < exercises; ++i)
            block.exercises.append(SheetExercise { QStringLiteral("e%1").arg(i) });
        // The empty second block must not add to the count, so a sheet made with 5 counts 5. With
        // 0 the sheet has no blocks at all.
        s.blocks = { block, SheetBlock {} };
    }
    return s;
}

// Sort and direction are read separately. An unknown sort falls back to date but keeps its
// direction, so "colore_asc" becomes "data_asc"; a missing direction reads as descending, so
// "esercizi" becomes "esercizi_desc". A text with a part too many, "nome_asc_desc", is dropped
// whole and gives "data_desc".
TEST(SheetSortModeTest, StoredTextsRoundTripAndUnknownTextsFallBackToNewestFirst)
{
    struct Case {
        // No value stands for a mode that was never stored.
        std::optional<QString> stored;
        SheetSort sort;
        bool ascending;
        QString written; // what the mode stores back
    };
    const Case cases[] = {
        { std::nullopt, SheetSort::date, false, "data_desc" },
        { "personalizzato", SheetSort::custom, false, "personalizzato" },
        { "data_asc", SheetSort::date, true, "data_asc" },
        { "data_desc", SheetSort::date, false, "data_desc" },
        { "nome_asc", SheetSort::name, true, "nome_asc" },
        { "nome_desc", SheetSort::name, false, "nome_desc" },
        { "esercizi_asc", SheetSort::exercises, true, "esercizi_asc" },
        { "esercizi_desc", SheetSort::exercises, false, "esercizi_desc" },
        { "esercizi", SheetSort::exercises, false, "esercizi_desc" },
        { "colore_asc", SheetSort::date, true, "data_asc" },
        { "", SheetSort::date, false, "data_desc" },
        { "nome_asc_desc", SheetSort::date, false, "data_desc" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        const SheetSortMode mode = SheetSortMode::fromStored(c.stored);
        EXPECT_EQ(mode.sort, c.sort);
        EXPECT_EQ(mode.ascending, c.ascending);
        EXPECT_EQ(mode.storedText(), c.written);
        // The written text must read back to itself, so a text outside the known forms is put
        // right in one pass and stays stable.
        EXPECT_EQ(SheetSortMode::fromStored(mode.storedText()).storedText(), c.written);
    }
}

// Picking the current sort flips its direction, while picking another starts it afresh: names
// ascending, dates and exercise counts descending. Custom order has no direction, so picking it
// twice changes nothing. The last row shows that a direction is not remembered: date was left
// ascending and comes back as "data_desc".
TEST(SheetSortModeTest, TheMenuTurnsTheCurrentSortRoundAndStartsOthersInTheirUsualDirection)
{
    SheetSortMode mode; // no stored mode: date, newest first
    // The picks act one after another on the same mode, so each row depends on the ones above it
    // and their order matters.
    const std::pair<SheetSort, QString> picks[] = {
        { SheetSort::name, "nome_asc" },
        { SheetSort::name, "nome_desc" },
        { SheetSort::date, "data_desc" },
        { SheetSort::date, "data_asc" },
        { SheetSort::exercises, "esercizi_desc" },
        { SheetSort::custom, "personalizzato" },
        { SheetSort::custom, "personalizzato" },
        { SheetSort::date, "data_desc" },
    };
    for (const auto& [sort, stored] : picks) {
        mode = mode.picked(sort);
        EXPECT_EQ(mode.storedText(), stored);
    }
}

TEST(TrainingSheetListTest, DateSortKeepsUndatedSheetsLastInBothDirections)
{
    const QList<TrainingSheet> sheets = {
        sheet("u1", "Undated one"),
        sheet("old", "Old", DateTime::fromParts(2025, 1, 10)),
        sheet("ind", "Programme", DateTime::fromParts(2025, 6, 1), 0, SheetType::individual),
        sheet("new", "New", DateTime::fromParts(2025, 3, 5)),
        sheet("u2", "Undated two"),
        sheet("mid", "Mid", DateTime::fromParts(2025, 2, 1)),
    };
    // Asks for sessions only, so "ind" is missing from these results although it has the latest
    // date.
    auto ids = [&sheets](SheetSortMode mode) {
        return TrainingSheetList::idsOf(TrainingSheetList::section(sheets, SheetType::session, mode));
    };
    // Two undated sheets are equal: they keep their stored order.
    EXPECT_EQ(ids({ SheetSort::date, false }), (QStringList { "new", "mid", "old", "u1", "u2" }));
    // Only the dated sheets turn round. Reversing the finished descending list instead would put
    // u2 and u1 at the front.
    EXPECT_EQ(ids({ SheetSort::date, true }), (QStringList { "old", "mid", "new", "u1", "u2" }));
    // Custom order is the stored order itself, with the other type filtered out.
    EXPECT_EQ(ids({ SheetSort::custom, false }), (QStringList { "u1", "old", "new", "u2", "mid" }));
    EXPECT_EQ(TrainingSheetList::idsOf(
                  TrainingSheetList::section(sheets, SheetType::individual, { SheetSort::date, false })),
        QStringList { "ind" });
}

TEST(TrainingSheetListTest, NameAndExerciseSortsCompareCaseFreeTitlesAndCounts)
{
    const QList<TrainingSheet> sheets = {
        sheet("b", "beta", std::nullopt, 2),
        sheet("a", "Alpha", std::nullopt, 5),
        sheet("z", "zeta", std::nullopt, 2),
        sheet("c", "Gamma", std::nullopt, 0),
    };
    auto ids = [&sheets](SheetSortMode mode) {
        return TrainingSheetList::idsOf(TrainingSheetList::section(sheets, SheetType::session, mode));
    };
    // A comparison by character code would put the capitals first and give Alpha, Gamma, beta,
    // zeta.
    EXPECT_EQ(ids({ SheetSort::name, true }), (QStringList { "a", "b", "c", "z" }));
    EXPECT_EQ(ids({ SheetSort::name, false }), (QStringList { "z", "c", "b", "a" }));
    // Equal counts keep the stored order in both directions.
    EXPECT_EQ(ids({ SheetSort::exercises, false }), (QStringList { "a", "b", "z", "c" }));
    // "b" and "z" tie at 2 exercises, so this is not the descending list reversed, which would put
    // "z" before "b".
    EXPECT_EQ(ids({ SheetSort::exercises, true }), (QStringList { "c", "b", "z", "a" }));
    EXPECT_EQ(TrainingSheetList::exerciseCount(sheets[1]), 5);
}

TEST(TrainingSheetListTest, AMoveIsClampedToTheSection)
{
    const QStringList ids { "a", "b", "c" };
    struct Case {
        int from, to;
        QStringList result;
    };
    // The target is the place the item has in the result, so moving 0 to 2 puts "a" last. A target
    // outside the list is pulled to the nearest end: 9 acts as 2 and -4 as 0. A start outside it,
    // such as 3 or -1, names no item, and the list comes back unchanged.
    const Case cases[] = {
        { 0, 2, { "b", "c", "a" } },
        { 2, 0, { "c", "a", "b" } },
        { 0, 9, { "b", "c", "a" } },
        { 1, -4, { "b", "a", "c" } },
        { 3, 0, { "a", "b", "c" } },
        { -1, 0, { "a", "b", "c" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrainingSheetList::moved(ids, c.from, c.to), c.result) << c.from << "->" << c.to;
}

TEST(TrainingSheetListTest, AReorderPutsSessionsFirstKeepsSheetsStoredSinceAndDropsDeletedOnes)
{
    TrainingSheet s2 = sheet("s2", "Session two");
    const QList<TrainingSheet> stored = {
        sheet("i1", "Programme one", std::nullopt, 0, SheetType::individual),
        sheet("s1", "Session one"),
        s2,
        sheet("late", "Arrived after the screen loaded"),
        sheet("i2", "Programme two", std::nullopt, 0, SheetType::individual),
    };
    // The screen moved s1 below s2 and still lists "gone", deleted meanwhile.
    const QList<TrainingSheet> result
        = TrainingSheetList::reordered(stored, SheetType::session, { "s2", "gone", "s1" });
    // The listed sessions come first in the order given. "gone" matches no stored sheet and is
    // skipped, while "late", which the screen did not list, follows them instead of being lost.
    // The programmes keep their stored order behind the sessions, although i1 was stored first of
    // all.
    EXPECT_EQ(TrainingSheetList::idsOf(result), (QStringList { "s2", "s1", "late", "i1", "i2" }));

    // Moving the individual section keeps the sessions in their stored order, first.
    const QList<TrainingSheet> individual
        = TrainingSheetList::reordered(stored, SheetType::individual, { "i2", "i1" });
    EXPECT_EQ(TrainingSheetList::idsOf(individual), (QStringList { "s1", "s2", "late", "i2", "i1" }));

    // Each record is taken as the store holds it, not as the screen last saw it.
    s2.title = QStringLiteral("Renamed elsewhere");
    // The list took its own copy of s2 earlier, so the renamed sheet has to be put back in at its
    // index, 2.
    QList<TrainingSheet> renamed = stored;
    renamed[2] = s2;
    EXPECT_EQ(TrainingSheetList::reordered(renamed, SheetType::session, { "s2", "s1" }).first().title,
        QStringLiteral("Renamed elsewhere"));
}

// Uses the test environment because the test reads the clock, which must not move between taking
// the time and making the copies.
class TrainingSheetCopyTest : public VkTest { };

TEST_F(TrainingSheetCopyTest, ACopyTakesTheContentUnderAnIdNoOtherSheetHas)
{
    TrainingSheet original = sheet("1", "Legs", DateTime::fromParts(2025, 4, 2), 3, SheetType::individual);
    // The team is set to show that a copy drops it, the player to show that a copy keeps it.
    original.teamId = QStringLiteral("t1");
    original.playerId = QStringLiteral("p7");
    original.objective = QStringLiteral("Power");
    original.totalDurationMin = 45;
    original.blocks[0].phase = QStringLiteral("Pesi");

    // The clock stands still, as for a double tap within one millisecond.
    const QString now = QString::number(Clock::nowMillis());
    // The current time in milliseconds counts as taken from the start, so the first copy already
    // has to find a different id.
    QSet<QString> taken { now };
    const TrainingSheet first = TrainingSheetList::copyOf(original, QStringLiteral("Legs (copia)"), taken);
    // Added by hand, so that the second copy, made at the same clock time, has two ids to avoid.
    taken.insert(first.id);
    const TrainingSheet second = TrainingSheetList::copyOf(original, QStringLiteral("Legs (copia)"), taken);
    EXPECT_NE(first.id, now);
    EXPECT_NE(second.id, first.id);
    EXPECT_FALSE(taken.contains(second.id));

    EXPECT_EQ(first.title, QStringLiteral("Legs (copia)"));
    EXPECT_EQ(first.type, SheetType::individual);
    EXPECT_EQ(first.date, original.date);
    EXPECT_EQ(first.totalDurationMin, 45);
    EXPECT_EQ(first.objective, original.objective);
    EXPECT_EQ(first.playerId, original.playerId);
    // Compares by content: the three exercises and the phase set above have to come along.
    EXPECT_EQ(first.blocks, original.blocks);
    EXPECT_FALSE(first.teamId.has_value()); // the store gives it the active team
}

} // namespace
