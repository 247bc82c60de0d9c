/*
 * Drives the saving, loading, expiry and clearing of ticked checklist positions, checking both the
 * returned values and the JSON text kept in the preferences. All entries share one key,
 * training_checklist_v1, as an object from session id to names, checked positions and an update
 * time. Tests write that text directly where save() would not produce it, and move the fixture's
 * clock to age entries.
 */
#include "logic/persistence/ChecklistProgressService.h"

#include "StoreTestFixture.h"

namespace {

class ChecklistProgressServiceTest : public StoreTest {
protected:
    const QStringList names { "Run", "Stretch", "Serve" };
};

TEST_F(ChecklistProgressServiceTest, TicksRoundTripWhileTheNamesStayTheSame)
{
    EXPECT_FALSE(ChecklistProgressService::load("s1", names).has_value());
    // The set is given as 2, 0 but stored in ascending order, so the text does not depend on hash
    // order.
    EXPECT_EQ(ChecklistProgressService::save("s1", names, { 2, 0 }), WriteResult::saved);
    const Json stored = *json::parse(text("training_checklist_v1"));
    EXPECT_EQ(json::dump(stored["s1"]["names"]), R"(["Run","Stretch","Serve"])");
    EXPECT_EQ(json::dump(stored["s1"]["checked"]), "[0,2]");
    EXPECT_TRUE(stored["s1"]["updated"].is_string());
    EXPECT_EQ(ChecklistProgressService::load("s1", names), (QSet<int> { 0, 2 }));

    // Ticks are positions, so they hold only for the same names in the same order: a renamed,
    // shortened or reordered list loads nothing.
    EXPECT_FALSE(ChecklistProgressService::load("s1", { "Run", "Stretching", "Serve" }).has_value());
    EXPECT_FALSE(ChecklistProgressService::load("s1", { "Run", "Stretch" }).has_value());
    EXPECT_FALSE(ChecklistProgressService::load("s1", { "Serve", "Stretch", "Run" }).has_value());
}

TEST_F(ChecklistProgressServiceTest, OutOfRangePositionsAreIgnored)
{
    // Three names allow positions 0 to 2, so 5 and -1 drop out, as does the string "2". The
    // current time keeps the entry from expiring.
    prefs().setString("training_checklist_v1",
        QStringLiteral(R"({"s1":{"names":["Run","Stretch","Serve"],"checked":[5,-1,1,"2",1.0],"updated":"%1"}})")
            .arg(Clock::now().toIso()));
    EXPECT_EQ(ChecklistProgressService::load("s1", names), QSet<int> { 1 });
}

TEST_F(ChecklistProgressServiceTest, EntriesExpireAfterThirtyDays)
{
    EXPECT_EQ(ChecklistProgressService::save("old", names, { 1 }), WriteResult::saved);
    clock().advanceSeconds(ChecklistProgressService::kKeepSeconds - 1);
    EXPECT_TRUE(ChecklistProgressService::load("old", names).has_value());
    EXPECT_EQ(ChecklistProgressService::save("new", names, { 0 }), WriteResult::saved);
    // "old" is now kKeepSeconds + 1 seconds old, "new" only 2.
    clock().advanceSeconds(2);
    EXPECT_FALSE(ChecklistProgressService::load("old", names).has_value());
    EXPECT_TRUE(text("training_checklist_v1").contains("\"old\"")); // gone only with the next write
    EXPECT_EQ(ChecklistProgressService::clear("unrelated"), WriteResult::saved);
    EXPECT_TRUE(text("training_checklist_v1").contains("\"old\"")); // nothing to clear, nothing written
    EXPECT_EQ(ChecklistProgressService::save("new", names, { 0, 1 }), WriteResult::saved);
    EXPECT_FALSE(text("training_checklist_v1").contains("\"old\""));
}

TEST_F(ChecklistProgressServiceTest, UntickingTheLastExerciseRemovesTheEntryAndTheKey)
{
    EXPECT_EQ(ChecklistProgressService::save("s1", names, { 1 }), WriteResult::saved);
    // An empty set removes the entry, and with no entry left the key goes too.
    EXPECT_EQ(ChecklistProgressService::save("s1", names, {}), WriteResult::saved);
    EXPECT_FALSE(prefs().contains("training_checklist_v1"));
    EXPECT_EQ(ChecklistProgressService::save("s1", names, { 1 }), WriteResult::saved);
    EXPECT_EQ(ChecklistProgressService::save("s2", names, { 1 }), WriteResult::saved);
    EXPECT_EQ(ChecklistProgressService::clear("s1"), WriteResult::saved);
    EXPECT_FALSE(ChecklistProgressService::load("s1", names).has_value());
    EXPECT_TRUE(ChecklistProgressService::load("s2", names).has_value());
}

TEST_F(ChecklistProgressServiceTest, MalformedEntriesAndTextsReadAsNoProgress)
{
    // "a" is no object, "b" has no names or time, and the time of "c" is a number.
    prefs().setString("training_checklist_v1",
        R"({"a":5,"b":{"names":[],"checked":[]},"c":{"names":["Run"],"checked":[0],"updated":7}})");
    EXPECT_TRUE(ChecklistProgressService::loadRaw().empty());
    prefs().setString("training_checklist_v1", "not json");
    EXPECT_TRUE(ChecklistProgressService::loadRaw().empty());
    // Saving over text that does not parse first keeps that text under the _corrupt key.
    EXPECT_EQ(ChecklistProgressService::save("s1", names, { 0 }), WriteResult::saved);
    EXPECT_EQ(text("training_checklist_v1_corrupt"), "not json");
    EXPECT_EQ(ChecklistProgressService::writeRaw(Json::object()), WriteResult::saved);
    EXPECT_FALSE(prefs().contains("training_checklist_v1"));
}

} // namespace
