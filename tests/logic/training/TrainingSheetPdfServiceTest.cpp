/*
 * Checks the PDF export of a training sheet, from its text helpers up to the save dialog. File
 * names and meta lines are compared with fixed strings. Whole documents go through the fixture's
 * write(), which generates the bytes and stores them in a temporary directory; the pdftools
 * helpers then read the file back, so the assertions see what a PDF reader would extract. The last
 * test installs a scripted FileDialogs instance for the whole application and removes it again.
 * The literal values in fullSheet() reappear in many expected strings, so the two must change
 * together.
 */
#include "logic/training/TrainingSheetPdfService.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "platform/FileDialogs.h"
#include "support/PdfTools.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QRegularExpression>

namespace {

const AppLocalizations& texts(const char* code)
{
    return lookupAppLocalizations(QString::fromLatin1(code));
}

// Leaves every field but the name at its default; the meta test relies on this to get an empty
// line.
SheetExercise exercise(const QString& name)
{
    SheetExercise e;
    e.name = name;
    return e;
}

// A session with every kind of content: numbers, equipment, a note, a custom block
// name, a block without phase and an empty block.
TrainingSheet fullSheet()
{
    TrainingSheet s;
    s.id = QStringLiteral("s1");
    s.title = QStringLiteral("Leg day");
    s.date = DateTime::fromParts(2025, 10, 6);
    s.totalDurationMin = 90;
    s.objective = QStringLiteral("More jump height");
    SheetExercise squat = exercise(QStringLiteral("Back squat"));
    // Sets without reps: the meta line must show a dash for the missing half, 3x-.
    squat.durationSec = 90;
    squat.sets = 3;
    squat.load = 20.0;
    squat.rest = 60;
    squat.rpe = 7;
    squat.material = QStringLiteral("Barbell");
    squat.note = QStringLiteral("Knees out");
    // Filled in only so that the document test can prove it is absent from the print.
    squat.description = QStringLiteral("Not printed in the document");
    SheetExercise lunge = exercise(QStringLiteral("Lunges"));
    // A fractional load keeps its decimal, 12.5 kg, while the 20.0 above is printed as 20 kg.
    lunge.load = 12.5;
    // Pesi is a known phase that the English document prints as WEIGHTS; the custom name below has
    // no translation and comes out as typed, in capitals.
    SheetBlock weights { QStringLiteral("Pesi"), { squat, lunge } };
    SheetBlock custom { QStringLiteral("Mobility"), { exercise(QStringLiteral("Hip circles")) } };
    SheetBlock plain { std::nullopt, { exercise(QStringLiteral("Free play")) } };
    // The document test expects this order in print. The weights block has to stay first, because
    // other tests reach it as blocks[0].
    s.blocks = { weights, SheetBlock {}, custom, plain };
    return s;
}

// Letter-spaced headings come out of pdftotext with blanks between the letters.
QString withoutBlanks(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.remove(blanks);
}

// Squeezes runs of blanks (pdftotext writes the footer's double spaces as one).
QString squeezed(QString text)
{
    // Line breaks are not in the class and survive, so an expected piece is found only when it
    // stands on one printed line.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return text.replace(blanks, QStringLiteral(" "));
}

// gtest builds a new fixture for each test, so the default file name cannot clash between tests; a
// test that writes several documents passes its own names.
class TrainingSheetPdfServiceTest : public VkTest {
protected:
    QString write(const TrainingSheet& sheet, const std::optional<QString>& player, const char* language,
        const QString& name = QStringLiteral("sheet.pdf"))
    {
        QString error;
        const auto bytes = TrainingSheetPdfService::generate(sheet, player, texts(language), &error);
        // A fatal ASSERT is not possible in a function that returns a value. The test therefore
        // goes on after a failure, and the next line returns an empty path instead of reading an
        // empty optional.
        EXPECT_TRUE(bytes.has_value()) << error.toStdString();
        return bytes ? pdftools::store(dir_, *bytes, name) : QString();
    }

    // Deleted with its contents together with the fixture, so a path from write() is good only
    // inside its test.
    QTemporaryDir dir_;
};

} // namespace

// In these rows each run of blanks, punctuation or non-ASCII letters counts as one underscore, and
// underscores at the ends fall away: "già: gambe" gives gi_gambe and "../../etc/x" gives etc_x,
// with no path parts left. A title with nothing left falls back to the word of the language.
TEST_F(TrainingSheetPdfServiceTest, FileNameIsThePrefixAndTheCleanedTitle)
{
    const struct {
        const char* language;
        const char* title;
        const char* file;
    } cases[] = {
        { "it", "", "VolleyKELM_Scheda_Scheda.pdf" },
        { "it", "?!…", "VolleyKELM_Scheda_Scheda.pdf" },
        { "en", "  Leg day  ", "VolleyKELM_Sheet_Leg_day.pdf" },
        { "it", "Forza è già: gambe", "VolleyKELM_Scheda_Forza_gi_gambe.pdf" },
        { "it", "Élan über", "VolleyKELM_Scheda_lan_ber.pdf" },
        { "ja", "脚の日", "VolleyKELM_Sheet_Sheet.pdf" },
        { "en", "../../etc/x", "VolleyKELM_Sheet_etc_x.pdf" },
    };
    for (const auto& c : cases) {
        TrainingSheet s;
        s.title = QString::fromUtf8(c.title);
        EXPECT_EQ(TrainingSheetPdfService::fileName(s, texts(c.language)), QString::fromUtf8(c.file)) << c.title;
    }
}

TEST_F(TrainingSheetPdfServiceTest, MetaLinesNameOnlyWhatIsSet)
{
    // Sets and reps share one entry with a dash for the missing half: 4x- here, -x10 for reps
    // alone. With neither set the entry is dropped together with its separator.
    SheetExercise setsOnly = exercise(QStringLiteral("x"));
    setsOnly.sets = 4;
    SheetExercise repsOnly = exercise(QStringLiteral("x"));
    repsOnly.reps = 10;
    // Under a minute there is no minutes part: 45 gives 45s, while the squat's 90 gives 1m 30s.
    repsOnly.durationSec = 45;
    const struct {
        const char* language;
        SheetExercise e;
        const char* meta;
    } cases[] = {
        { "it", fullSheet().blocks[0].exercises[0], "1m 30s  -  3x-  -  20 kg  -  rec 60s  -  RPE 7" },
        { "en", fullSheet().blocks[0].exercises[0], "1m 30s  -  3x-  -  20 kg  -  rest 60s  -  RPE 7" },
        { "en", fullSheet().blocks[0].exercises[1], "12.5 kg" },
        { "en", setsOnly, "4x-" },
        { "en", repsOnly, "45s  -  -x10" },
        { "en", exercise(QStringLiteral("x")), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrainingSheetPdfService::exerciseMeta(texts(c.language), c.e), QString::fromUtf8(c.meta));

    // Only an individual programme names the player; the first row below passes one with a team
    // session and expects no name.
    TrainingSheet programme = fullSheet();
    programme.type = SheetType::individual;
    TrainingSheet bare;
    bare.type = SheetType::individual;
    const struct {
        TrainingSheet sheet;
        std::optional<QString> player;
        const char* line;
    } headers[] = {
        { fullSheet(), QStringLiteral("Mario Rossi"), "Team session  -  10/6/2025  -  90 min" },
        { programme, QStringLiteral("Mario Rossi"), "Individual program  -  Mario Rossi  -  10/6/2025  -  90 min" },
        { programme, std::nullopt, "Individual program  -  10/6/2025  -  90 min" },
        { bare, std::nullopt, "Individual program" },
    };
    // The English date is month first without leading zeros, so 6 October 2025 reads 10/6/2025.
    for (const auto& h : headers)
        EXPECT_EQ(TrainingSheetPdfService::sheetMeta(texts("en"), h.sheet, h.player, QStringLiteral("  -  ")),
            QString::fromUtf8(h.line));
}

TEST_F(TrainingSheetPdfServiceTest, TheDocumentHasTitleBlockObjectivePhasesTilesAndFooter)
{
    // A player is passed although the sheet is a team session, so that the check further down can
    // show the name is left out.
    const QString path = write(fullSheet(), QStringLiteral("Mario Rossi"), "en");
    const auto info = pdftools::info(path);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->pages, 1);
    // The metadata title is the localized document heading, not the sheet's own title.
    EXPECT_EQ(info->title, QStringLiteral("Training Sheet"));
    EXPECT_EQ(info->author, QStringLiteral("Volley KELM"));
    ASSERT_EQ(info->pageSizes.size(), 1u);
    // A4 in points: 210 mm / 25.4 * 72 = 595.28, and 297 mm gives 841.89.
    EXPECT_NEAR(info->pageSizes[0].width(), 595.28, 0.5);
    EXPECT_NEAR(info->pageSizes[0].height(), 841.89, 0.5);

    const QString text = pdftools::text(path);
    // In reading order: header, title, meta, objective, blocks with their tiles, footer.
    const QStringList expected { "Leg day", "Team session - 10/6/2025 - 90 min", "Objective: More jump height",
        "WEIGHTS", "Back squat", "1m 30s - 3x- - 20 kg - rest 60s - RPE 7", "Equipment: Barbell", "Knees out",
        "Lunges", "12.5 kg", "MOBILITY", "Hip circles", "Free play", "Volley KELM · 1/1" };
    const QString flat = squeezed(text);
    // Index 0 means that the heading is the very first text of the document.
    qsizetype at = withoutBlanks(text).indexOf(QStringLiteral("TRAININGSHEET"));
    EXPECT_EQ(at, 0) << text.toStdString();
    qsizetype from = 0;
    for (const QString& piece : expected) {
        // Each search begins after the previous hit, so the pieces must come in this order. A miss
        // gives -1, fails the check and leaves the start where it was, so the later pieces are
        // still tested properly.
        const qsizetype found = flat.indexOf(piece, from);
        EXPECT_GE(found, from) << piece.toStdString() << "\n" << flat.toStdString();
        if (found >= 0)
            from = found + piece.size();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("Not printed")));
    EXPECT_FALSE(text.contains(QStringLiteral("Mario Rossi"))); // a session names no player

    // Unicode fonts, embedded: never the standard Helvetica.
    const QStringList fonts = pdftools::fonts(path);
    // With an empty list the loop below would pass without having checked a font.
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& font : fonts) {
        EXPECT_FALSE(font.contains(QStringLiteral("Helvetica"))) << font.toStdString();
        // The row ends as pdffonts prints it: embedded, subset, Unicode map, then the two numbers
        // of the object ID. The first two must be yes, the third may be either.
        EXPECT_TRUE(font.contains(QRegularExpression(QStringLiteral("\\byes\\s+yes\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"))))
            << font.toStdString();
    }
    const QString png = pdftools::pagePng(path, 1, dir_.filePath(QStringLiteral("page1")), 60);
    ASSERT_FALSE(png.isEmpty());
    // The picture is copied out of the temporary directory, which goes away with the fixture.
    QFile::copy(png, uitest::screenshotDir() + QStringLiteral("/training-sheet-pdf-en-page1.png"));
}

TEST_F(TrainingSheetPdfServiceTest, AnUntitledSheetPrintsTheFallbackAndEveryLanguageShowsAsTyped)
{
    TrainingSheet s = fullSheet();
    s.title.clear();
    EXPECT_TRUE(pdftools::text(write(s, std::nullopt, "it", QStringLiteral("it.pdf"))).contains(QStringLiteral("Scheda\n")));

    const struct {
        const char* language;
        const char* title;
        const char* phase;
    } cases[] = {
        { "ja", "脚の日 トレーニング", "Pesi" },
        { "pl", "Łydki i śródstopie", "Pesi" },
        { "tr", "Bacak günü: ısınma şınav", "Riscaldamento" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // A fresh copy per language, since the title and the first phase are overwritten.
        TrainingSheet typed = fullSheet();
        typed.title = QString::fromUtf8(c.title);
        typed.blocks[0].phase = QString::fromUtf8(c.phase);
        const AppLocalizations& t = texts(c.language);
        const QString path = write(typed, std::nullopt, c.language, QString::fromLatin1(c.language) + ".pdf");
        const QString text = pdftools::text(path);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << text.toStdString();
        // Blanks are removed on both sides: letter spacing adds them in print, and a translation
        // may contain its own.
        EXPECT_TRUE(withoutBlanks(text).contains(withoutBlanks(t.trainPdfHeader()))) << text.toStdString();
        // The expected line comes from the same localizations as the document, so this shows that
        // the characters survive printing and extraction, not that the translation is right.
        EXPECT_TRUE(text.contains(t.trainObjectiveLine(QStringLiteral("More jump height")))) << text.toStdString();
        EXPECT_TRUE(text.contains(t.trainRestShort(60))) << text.toStdString();
    }
}

TEST_F(TrainingSheetPdfServiceTest, ALongSheetFlowsOverPagesWithTheTitleBlockOnceAndAFooterOnEach)
{
    TrainingSheet s = fullSheet();
    for (int b = 0; b < 6; ++b) {
        SheetBlock block { QStringLiteral("Tecnico"), {} };
        for (int i = 0; i < 8; ++i) {
            // The full squat tile, with equipment and note, takes more room than a bare name; 6
            // blocks of 8 give 48 of them.
            SheetExercise e = fullSheet().blocks[0].exercises[0];
            e.name = QStringLiteral("Drill %1.%2").arg(b + 1).arg(i + 1);
            block.exercises << e;
        }
        s.blocks << block;
    }
    const QString path = write(s, std::nullopt, "en");
    const auto info = pdftools::info(path);
    ASSERT_TRUE(info.has_value());
    // At least three pages, so that the loop also meets one that is neither first nor last.
    ASSERT_GE(info->pages, 3);
    for (int page = 1; page <= info->pages; ++page) {
        const QString text = pdftools::pageText(path, page);
        EXPECT_TRUE(squeezed(text).contains(QStringLiteral("Volley KELM · %1/%2").arg(page).arg(info->pages))) << page;
        // One comparison for both directions: the heading must be on page 1 and must be missing on
        // the others.
        EXPECT_EQ(withoutBlanks(text).contains(QStringLiteral("TRAININGSHEET")), page == 1) << page;
    }
    // Every drill is printed once.
    const QString all = pdftools::text(path);
    // A drill lost at a page break would count 0, one repeated on the next page 2.
    for (int b = 1; b <= 6; ++b)
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(all.count(QStringLiteral("Drill %1.%2\n").arg(b).arg(i)), 1) << b << "." << i;
}

TEST_F(TrainingSheetPdfServiceTest, ExportSaysSavedOnlyWhenTheFileWasWritten)
{
    // exportAndShare() is given no language, so the English file name expected below depends on
    // this.
    AppLocale::adopt(QStringLiteral("en"));
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    // Ownership moves to FileDialogs on the next line; this pointer must not be used once the
    // instance is replaced at the end of the test.
    ScriptedFileDialogs* scripted = dialogs.get();
    FileDialogs::setInstance(std::move(dialogs));

    const struct {
        FileSaveOutcome::Status status;
    } cases[] = { { FileSaveOutcome::Status::saved }, { FileSaveOutcome::Status::dismissed },
        { FileSaveOutcome::Status::failed } };
    for (const auto& c : cases) {
        // Path and error text are filled in for each status, so only the status itself can decide
        // the outcome.
        scripted->nextSave = FileSaveOutcome { c.status, QStringLiteral("/x/y.pdf"), QStringLiteral("disk full") };
        const FileSaveOutcome outcome = TrainingSheetPdfService::exportAndShare(fullSheet(), std::nullopt);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(scripted->lastSuggestedName, QStringLiteral("VolleyKELM_Sheet_Leg_day.pdf"));
        EXPECT_TRUE(scripted->lastBytes.startsWith("%PDF-"));
    }

    // Without a dialog to write through nothing is said to be saved.
    FileDialogs::setInstance(nullptr);
    const FileSaveOutcome none = TrainingSheetPdfService::exportAndShare(fullSheet(), std::nullopt);
    EXPECT_EQ(none.status, FileSaveOutcome::Status::failed);
    EXPECT_FALSE(none.error.isEmpty());
}
