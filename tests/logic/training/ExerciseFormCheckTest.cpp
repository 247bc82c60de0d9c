/*
 * Fills in exercise forms by hand, passes them to ExerciseFormCheck::collect and checks that the
 * outcome holds either an error text or a built exercise, one of the two and not both. The
 * opposite way, from a stored exercise or a catalog item to form texts, goes through inputOf. The
 * last tests cover the catalog link that follows the edited name, and the search for a name
 * already in the catalog. Form cases start from their own input, so no state passes between them.
 */
#include "logic/training/ExerciseFormCheck.h"

#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

#include <functional>

namespace {

// The language is asked for by code instead of taken from the app's current one, because the
// expected messages are Italian and compared word for word.
class ExerciseFormCheckTest : public VkTest {
protected:
    const AppLocalizations& it() const { return lookupAppLocalizations(QStringLiteral("it")); }
};

// The other fields keep their defaults. A form with just a name passes the check, so a case can
// break one field and get that field's error.
ExerciseFormInput named(const QString& name)
{
    ExerciseFormInput in;
    in.name = name;
    return in;
}

} // namespace

TEST_F(ExerciseFormCheckTest, TheFirstProblemInCheckOrderIsReported)
{
    struct Case {
        const char* what;
        std::function<void(ExerciseFormInput&)> edit;
        std::optional<QString> error;
    };
    // Every rejected link gives this one text, whatever is wrong with it. The long link below has
    // 14 + 290 = 304 characters and is otherwise well formed, so its length alone makes it fail.
    const QString linkError = QStringLiteral("Il link del video non è valido: deve iniziare con http:// o https://.");
    // The rows with two faults fix the order of the checks: name before sets, sets before RPE,
    // rest before link. Changing that order in collect changes the message the user gets. The
    // comma in "500,5" is read as a decimal point, so 500.5 is out of range and not malformed,
    // while "1.2.3" is no number at all. Fourteen nines do not fit a 32-bit int, yet they must
    // still give the range message for repetitions.
    const Case cases[] = {
        { "valid", [](ExerciseFormInput&) {}, std::nullopt },
        { "no name", [](ExerciseFormInput& in) { in.name = QStringLiteral("   "); },
            QStringLiteral("Il nome dell'esercizio è obbligatorio.") },
        { "no name and a bad number",
            [](ExerciseFormInput& in) {
                // An empty name counts as missing just like one made of blanks. Sets 0 is wrong as
                // well but stays unreported, as one error is returned at a time.
                in.name.clear();
                in.sets = QStringLiteral("0");
            },
            QStringLiteral("Il nome dell'esercizio è obbligatorio.") },
        { "duration 0", [](ExerciseFormInput& in) { in.duration = QStringLiteral("0"); },
            QStringLiteral("Durata: valore ammesso da 1 a 86400") },
        { "duration 86401", [](ExerciseFormInput& in) { in.duration = QStringLiteral("86401"); },
            QStringLiteral("Durata: valore ammesso da 1 a 86400") },
        { "rest 0 and load 0",
            [](ExerciseFormInput& in) {
                // Zero is a legal value for rest (0 to 3600) and load (0 to 500), unlike duration,
                // which starts at 1.
                in.rest = QStringLiteral("0");
                in.load = QStringLiteral("0");
            },
            std::nullopt },
        { "rpe 11", [](ExerciseFormInput& in) { in.rpe = QStringLiteral("11"); },
            QStringLiteral("RPE: valore ammesso da 1 a 10") },
        { "bad sets and bad rpe",
            [](ExerciseFormInput& in) {
                // Both values lie one step outside their ranges: 100 above 1 to 99, and 0 below 1
                // to 10.
                in.sets = QStringLiteral("100");
                in.rpe = QStringLiteral("0");
            },
            QStringLiteral("Serie: valore ammesso da 1 a 99") },
        { "load 1.2.3", [](ExerciseFormInput& in) { in.load = QStringLiteral("1.2.3"); },
            QStringLiteral("Carico: inserisci un numero valido") },
        { "load 500,5", [](ExerciseFormInput& in) { in.load = QStringLiteral("500,5"); },
            QStringLiteral("Carico: valore ammesso da 0 a 500") },
        { "reps of many digits", [](ExerciseFormInput& in) { in.reps = QStringLiteral("99999999999999"); },
            QStringLiteral("Ripetizioni: valore ammesso da 1 a 999") },
        { "a bad number before a bad link",
            [](ExerciseFormInput& in) {
                in.rest = QStringLiteral("3601");
                in.videoUrl = QStringLiteral("ftp://x.org/a");
            },
            QStringLiteral("Recupero: valore ammesso da 0 a 3600") },
        { "link with a space", [](ExerciseFormInput& in) { in.videoUrl = QStringLiteral("https://youtu.be/a b"); }, linkError },
        { "link over 300 characters",
            [](ExerciseFormInput& in) { in.videoUrl = QStringLiteral("https://x.org/") + QString(290, u'a'); }, linkError },
        { "link without host", [](ExerciseFormInput& in) { in.videoUrl = QStringLiteral("https://"); }, linkError },
        { "link of another scheme", [](ExerciseFormInput& in) { in.videoUrl = QStringLiteral("file:///etc/passwd"); },
            linkError },
        { "link scheme in capitals", [](ExerciseFormInput& in) { in.videoUrl = QStringLiteral("HTTPS://youtu.be/abc"); },
            std::nullopt },
    };
    for (const Case& c : cases) {
        ExerciseFormInput in = named(QStringLiteral("Squat"));
        c.edit(in);
        const ExerciseFormOutcome outcome = ExerciseFormCheck::collect(in, it());
        EXPECT_EQ(outcome.error, c.error) << c.what;
        // An exercise must be there exactly when there is no error, so a caller may test either
        // field.
        EXPECT_EQ(outcome.exercise.has_value(), !c.error.has_value()) << c.what;
    }
}

TEST_F(ExerciseFormCheckTest, TheExerciseIsBuiltFromTrimmedTextsAndCommaDecimals)
{
    ExerciseFormInput in = named(QStringLiteral("  Squat bulgaro "));
    // The leading zero is dropped and the number read as decimal, giving 45.
    in.duration = QStringLiteral("045");
    in.sets = QStringLiteral("3");
    in.load = QStringLiteral("12,5");
    // Zero must arrive as a rest of 0, not as a missing value: the session engine treats the two
    // differently.
    in.rest = QStringLiteral("0");
    // An optional text made of blanks becomes no value, not an empty string.
    in.material = QStringLiteral("  ");
    in.description = QStringLiteral(" Schiena dritta\n");
    in.videoUrl = QStringLiteral(" https://youtu.be/abc ");
    in.musclesPrimary = { QStringLiteral("quadriceps") };
    in.musclesSecondary = { QStringLiteral("glutes") };
    in.catalogId = QStringLiteral("c1");
    const ExerciseFormOutcome outcome = ExerciseFormCheck::collect(in, it());
    // Stops the test here on failure, since the next line dereferences the optional.
    ASSERT_TRUE(outcome.exercise.has_value());
    const SheetExercise& e = *outcome.exercise;
    EXPECT_EQ(e.name, QStringLiteral("Squat bulgaro"));
    EXPECT_EQ(e.durationSec, 45);
    EXPECT_EQ(e.sets, 3);
    // Reps was left untouched above, so it must come out absent and not as 0.
    EXPECT_FALSE(e.reps.has_value());
    EXPECT_EQ(e.load, 12.5);
    EXPECT_EQ(e.rest, 0);
    EXPECT_FALSE(e.material.has_value());
    EXPECT_EQ(e.description, QStringLiteral("Schiena dritta"));
    EXPECT_EQ(e.videoUrl, QStringLiteral("https://youtu.be/abc"));
    EXPECT_EQ(e.musclesPrimary, QStringList { QStringLiteral("quadriceps") });
    EXPECT_EQ(e.musclesSecondary, QStringList { QStringLiteral("glutes") });
    EXPECT_EQ(e.catalogId, QStringLiteral("c1"));
}

// The two inputOf overloads write the same load differently. An exercise being edited keeps at
// least one decimal, so 20 becomes "20.0"; a catalog item drops a zero fraction and gives "20".
// Fractions that are not zero look the same both ways, as with 2.75.
TEST_F(ExerciseFormCheckTest, LoadsShowAFractionWhenEditedAndNoneWhenCopiedFromTheCatalog)
{
    const std::tuple<double, QString, QString> cases[] = {
        { 20.0, QStringLiteral("20.0"), QStringLiteral("20") },
        { 22.5, QStringLiteral("22.5"), QStringLiteral("22.5") },
        { 0.0, QStringLiteral("0.0"), QStringLiteral("0") },
        { 2.75, QStringLiteral("2.75"), QStringLiteral("2.75") },
    };
    for (const auto& [load, edited, copied] : cases) {
        SheetExercise e;
        e.name = QStringLiteral("Stacco");
        e.load = load;
        EXPECT_EQ(ExerciseFormCheck::inputOf(e).load, edited);
        ExerciseCatalogItem item;
        item.id = QStringLiteral("c9");
        item.name = QStringLiteral("Stacco");
        item.load = load;
        const ExerciseFormInput fromCatalog = ExerciseFormCheck::inputOf(item);
        EXPECT_EQ(fromCatalog.load, copied);
        // The catalog id travels with the copied texts, so the form still knows which item it came
        // from.
        EXPECT_EQ(fromCatalog.catalogId, QStringLiteral("c9"));
    }
}

TEST_F(ExerciseFormCheckTest, TheCatalogLinkLastsUntilTheNameChanges)
{
    // The fields are the catalog id, the name it belongs to and the added flag. A true result from
    // nameChanged does not mean that the link was dropped: the first call returns true and keeps
    // "c1", because "Plank " equals the linked name once trimmed.
    ExerciseCatalogLink link { QStringLiteral("c1"), QStringLiteral("Plank"), false };
    EXPECT_TRUE(link.nameChanged(QStringLiteral("Plank "), false));
    EXPECT_EQ(link.catalogId, QStringLiteral("c1")) << "the same name, trimmed";
    EXPECT_TRUE(link.nameChanged(QStringLiteral("Plank laterale"), false));
    EXPECT_FALSE(link.catalogId.has_value());

    // The flag and the id are cleared by different rules. Passing the unchanged name still resets
    // added, while the id goes only when the trimmed name differs.
    ExerciseCatalogLink added { QStringLiteral("c2"), QStringLiteral("Squat"), true };
    EXPECT_TRUE(added.nameChanged(QStringLiteral("Squat"), true));
    EXPECT_FALSE(added.added) << "any edit of the name allows adding again";
    EXPECT_EQ(added.catalogId, QStringLiteral("c2"));

    // Without an id or a notice there is nothing to update and the result is false. The second
    // argument alone, telling that a notice is showing, is enough to make it true.
    ExerciseCatalogLink none;
    EXPECT_FALSE(none.nameChanged(QStringLiteral("x"), false)) << "nothing to clear";
    EXPECT_TRUE(none.nameChanged(QStringLiteral("x"), true)) << "a notice goes with the edit";
}

TEST_F(ExerciseFormCheckTest, CatalogNamesCompareTrimmedAndIgnoringCase)
{
    ExerciseCatalogItem squat;
    squat.id = QStringLiteral("1");
    squat.name = QStringLiteral("Squat");
    const QList<ExerciseCatalogItem> catalog { squat };
    EXPECT_TRUE(ExerciseFormCheck::nameTaken(QStringLiteral("squat "), catalog));
    EXPECT_TRUE(ExerciseFormCheck::nameTaken(QStringLiteral("SQUAT"), catalog));
    // The whole name is compared, so a longer name that begins with a catalog name is still free.
    EXPECT_FALSE(ExerciseFormCheck::nameTaken(QStringLiteral("Squat jump"), catalog));
    EXPECT_FALSE(ExerciseFormCheck::nameTaken(QStringLiteral("Squat"), {}));
}
