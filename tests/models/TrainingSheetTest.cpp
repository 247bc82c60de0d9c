/*
 * Checks training sheets made of blocks, which in turn hold exercises. Text goes through parsed()
 * into TrainingSheet::fromJson(), which brings older or untidy input into the current form, and
 * toJson() writes that form back. Unknown words and unreadable date text are tolerated, but a
 * wrong JSON type anywhere in the sheet throws. The last tests cover the display labels for
 * duration and load, and moving a sheet to another team.
 */
#include "models/TrainingSheet.h"

#include "support/TestEnvironment.h"

namespace {

class TrainingSheetTest : public VkTest { };

// The text must parse, because the result is dereferenced straight away.
Json parsed(const char* text)
{
    return *json::parse(QByteArray(text));
}

TEST_F(TrainingSheetTest, MinimalLegacySheetReadsWithDefaultsAndWritesTheCurrentForm)
{
    // The older durationMin key is converted on reading: 2 minutes become 120 seconds.
    const TrainingSheet s
        = TrainingSheet::fromJson(parsed(R"({"id":"17","blocks":[{"exercises":[{"name":"Run","durationMin":2}]}]})"));
    EXPECT_EQ(s.type, SheetType::session);
    EXPECT_EQ(s.title, QString());
    ASSERT_EQ(s.blocks.size(), 1);
    EXPECT_FALSE(s.blocks[0].phase.has_value());
    EXPECT_EQ(s.blocks[0].exercises[0].durationSec, 120);
    // Only durationSec is written, so the old key disappears after one read and write. Type and
    // title are written even when defaulted, while the missing phase and date stay out.
    EXPECT_EQ(json::dump(s.toJson()),
        R"({"id":"17","type":"session","title":"","blocks":[{"exercises":[{"name":"Run","durationSec":120}]}]})");
}

TEST_F(TrainingSheetTest, FullSheetRoundTrips)
{
    // Holds the optional fields in the order they are written; load must come back as 60.0, not
    // 60.
    const char* text = R"({"id":"17","type":"individual","title":"Pesi","date":"2026-07-27T00:00:00.000",)"
                       R"("totalDurationMin":60,"objective":"forza","playerId":"p2","teamId":"t1","blocks":[)"
                       R"({"phase":"Pesi","exercises":[{"name":"Squat","durationSec":30,"sets":4,"reps":6,"load":60.0,)"
                       R"("rest":120,"rpe":8,"material":"bar","description":"d","note":"n",)"
                       R"("videoUrl":"https://example.org/v","catalogId":"c1","musclesPrimary":["quadriceps"],)"
                       R"("musclesSecondary":["glutes","lowerBack"]}]}]})";
    const TrainingSheet s = TrainingSheet::fromJson(parsed(text));
    EXPECT_EQ(json::dump(s.toJson()), QString::fromUtf8(text));
    EXPECT_EQ(s.type, SheetType::individual);
}

TEST_F(TrainingSheetTest, LenientAndStrictFields)
{
    // Text that is no date leaves the date empty, whereas the number 5 below makes the sheet
    // unreadable.
    EXPECT_FALSE(TrainingSheet::fromJson(parsed(R"({"id":"1","date":"someday"})")).date.has_value());
    EXPECT_EQ(TrainingSheet::fromJson(parsed(R"({"id":"1","type":"team"})")).type, SheetType::session);
    // Whole-number fields accept JSON integers only: 3.0 and "3" are refused for sets, as are
    // fractions for either minutes field.
    const char* unreadable[] = {
        R"({"id":"1","date":5})",
        R"({"id":"1","blocks":[{"exercises":[{"name":"x","sets":3.0}]}]})",
        R"({"id":"1","blocks":[{"exercises":[{"name":"x","sets":"3"}]}]})",
        R"({"id":"1","blocks":[{"exercises":[{"name":"x","durationMin":1.5}]}]})",
        R"({"id":"1","blocks":[1]})",
        R"({"id":"1","blocks":{}})",
        R"({"id":1})",
        R"({"id":"1","totalDurationMin":90.5})",
    };
    for (const char* c : unreadable)
        EXPECT_THROW(TrainingSheet::fromJson(parsed(c)), JsonFormatError) << c;
}

TEST_F(TrainingSheetTest, PhaseAndExerciseNormalisation)
{
    // Combines several repairs in one sheet: a phase to translate, an integer load, an untidy
    // muscle list, a string where a list belongs, and a link with outer spaces.
    const TrainingSheet s = TrainingSheet::fromJson(
        parsed(R"({"id":"1","blocks":[{"phase":"Stretching","exercises":[]},{"phase":"Circuito A","exercises":[)"
               R"({"name":"x","load":60,"musclesPrimary":[" chest","chest",7,"","abs"],"musclesSecondary":"back",)"
               R"("videoUrl":"  https://example.org/a  "}]}]})"));
    EXPECT_EQ(s.blocks[0].phase, QStringLiteral("Allungamento"));
    // Phase names are free text, so an unknown one is kept rather than dropped or refused.
    EXPECT_EQ(s.blocks[1].phase, QStringLiteral("Circuito A"));
    const SheetExercise& e = s.blocks[1].exercises[0];
    EXPECT_EQ(e.load, 60.0);
    EXPECT_EQ(e.loadLabel(), QStringLiteral("60 kg"));
    // Trimmed, without the duplicate, the number and the empty string, in the original order.
    EXPECT_EQ(e.musclesPrimary, (QStringList { "chest", "abs" }));
    EXPECT_TRUE(e.musclesSecondary.isEmpty());
    EXPECT_EQ(e.videoUrl, QStringLiteral("https://example.org/a"));
    const Json written = s.toJson();
    // A block without exercises keeps its empty array, so it is not lost on writing.
    EXPECT_EQ(json::dump(written["blocks"][0]), R"({"phase":"Allungamento","exercises":[]})");
    // The string given for the secondary muscles was read as an empty list, and an empty list is
    // not written.
    EXPECT_FALSE(written["blocks"][1]["exercises"][0].contains("musclesSecondary"));
}

TEST_F(TrainingSheetTest, DurationAndLoadLabels)
{
    // Minutes do not roll over into hours: 3725 = 62 * 60 + 5 gives "62m 5s". A zero part is left
    // out, as in "10m", except that zero seconds in total gives "0s".
    struct Case {
        int seconds;
        const char* label;
    } durations[] = { { 0, "0s" }, { 45, "45s" }, { 59, "59s" }, { 60, "1m" }, { 61, "1m 1s" }, { 90, "1m 30s" },
        { 600, "10m" }, { 3725, "62m 5s" } };
    for (const Case& c : durations) {
        SheetExercise e;
        e.durationSec = c.seconds;
        EXPECT_EQ(e.durationLabel(), QString::fromUtf8(c.label)) << c.seconds;
    }
    // An unset duration has no label, unlike a duration of zero.
    EXPECT_FALSE(SheetExercise().durationLabel().has_value());

    // The label uses only the decimals needed: 60.0 shows as "60 kg", 2.25 keeps both digits, and
    // 0.1 shows no rounding noise.
    struct LoadCase {
        double kg;
        const char* label;
    } loads[] = { { 60.0, "60 kg" }, { 62.5, "62.5 kg" }, { 0.1, "0.1 kg" }, { 2.25, "2.25 kg" }, { 0.0, "0 kg" } };
    for (const LoadCase& c : loads) {
        SheetExercise e;
        e.load = c.kg;
        EXPECT_EQ(e.loadLabel(), QString::fromUtf8(c.label)) << c.kg;
    }
    // An unset load likewise gives no label, while a load of 0.0 shows as "0 kg".
    EXPECT_FALSE(SheetExercise().loadLabel().has_value());
}

TEST_F(TrainingSheetTest, WithTeamChangesOnlyTheTeam)
{
    const TrainingSheet s = TrainingSheet::fromJson(parsed(R"({"id":"1","title":"A","teamId":"t1"})"));
    const TrainingSheet moved = s.withTeam(QStringLiteral("t2"));
    EXPECT_EQ(moved.teamId, QStringLiteral("t2"));
    EXPECT_EQ(moved.title, s.title);
    // Going back to the first team must restore an equal sheet, which compares the other fields as
    // well as the title.
    EXPECT_EQ(moved.withTeam(QStringLiteral("t1")), s);
}

} // namespace
