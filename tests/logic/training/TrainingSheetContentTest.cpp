/*
 * Checks the picture made from a training sheet: its texts, the rectangles its parts get and the
 * pixels that come out. TrainingSheetContent works out texts and layout when it is built from a
 * sheet, an optional name and the localized texts, so these are checked without drawing.
 * ExportRendering::render then paints that content at a given scale, and the image is also saved
 * as a PNG for looking at. The file name comes from a static method that needs only the sheet and
 * the texts.
 */
#include "logic/training/TrainingSheetContent.h"

#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QDir>
#include <QImage>

namespace {

const AppLocalizations& texts(const char* code)
{
    return lookupAppLocalizations(QString::fromLatin1(code));
}

// Pairs an exercise that has nearly every field with one that has just a name, so that one sheet
// shows both a full row and a bare one.
TrainingSheet sheet()
{
    TrainingSheet s;
    s.id = QStringLiteral("s1");
    s.title = QStringLiteral("Leg day");
    s.type = SheetType::individual;
    s.date = DateTime::fromParts(2025, 10, 6);
    s.totalDurationMin = 60;
    s.objective = QStringLiteral("More jump height");
    SheetExercise squat;
    squat.name = QStringLiteral("Back squat");
    // Shown as "1m 30s" in the row's meta line, while the rest of 60 below stays "60s".
    squat.durationSec = 90;
    // Reps are left unset, which the meta line shows as a dash: "3×-".
    squat.sets = 3;
    squat.load = 20.0;
    squat.rest = 60;
    squat.rpe = 7;
    squat.material = QStringLiteral("Barbell");
    squat.description = QStringLiteral("Feet shoulder-wide, chest up, down to parallel and drive up through the heels.");
    squat.note = QStringLiteral("Knees out");
    squat.musclesPrimary = { QStringLiteral("quadriceps"), QStringLiteral("glutes") };
    // Only "calves" becomes a secondary chip: "glutes" is already primary, and "unknown" is not a
    // known muscle id.
    squat.musclesSecondary = { QStringLiteral("glutes"), QStringLiteral("calves"), QStringLiteral("unknown") };
    SheetExercise plank;
    plank.name = QStringLiteral("Plank");
    SheetBlock weights { QStringLiteral("Pesi"), { squat } };
    SheetBlock plain { std::nullopt, { plank } };
    s.blocks = { weights, SheetBlock {}, plain };
    return s;
}

class TrainingSheetContentTest : public VkTest {};

} // namespace

TEST_F(TrainingSheetContentTest, ThePictureShowsTheSheetWithChipsAndTheSignature)
{
    const AppLocalizations& t = texts("en");
    const TrainingSheetContent content(sheet(), QStringLiteral("Mario Rossi"), t, t);
    EXPECT_EQ(content.size().width(), 640);
    EXPECT_EQ(content.caps(), QStringLiteral("TRAINING SHEET"));
    EXPECT_EQ(content.title(), QStringLiteral("Leg day"));
    // The set parts are joined with middle dots, and the English date puts the month first, so 6
    // October 2025 reads 10/6/2025.
    EXPECT_EQ(content.sheetMeta(), QStringLiteral("Individual program  ·  Mario Rossi  ·  10/6/2025  ·  60 min"));
    // Japanese writes the minutes as its editor does.
    const AppLocalizations& ja = texts("ja");
    EXPECT_TRUE(TrainingSheetContent(sheet(), QStringLiteral("Mario Rossi"), ja, ja).sheetMeta().endsWith(QStringLiteral("60分")));
    EXPECT_EQ(content.objective(), QStringLiteral("Objective: More jump height"));

    // The empty block adds nothing; the block without phase has no label.
    ASSERT_EQ(content.blocks().size(), 2);
    // The stored phase "Pesi" is translated for display and put in capitals.
    EXPECT_EQ(content.blocks()[0].label, QStringLiteral("WEIGHTS"));
    EXPECT_TRUE(content.blocks()[1].label.isEmpty());
    const TrainingSheetContent::Row& squat = content.blocks()[0].rows[0];
    EXPECT_EQ(squat.meta, QStringLiteral("1m 30s  ·  3×-  ·  20 kg  ·  rest 60s  ·  RPE 7"));
    EXPECT_EQ(squat.material, QStringLiteral("\U0001F392 Barbell"));
    EXPECT_FALSE(squat.description.isEmpty());
    QStringList chips;
    for (const auto& chip : squat.chips)
        chips << chip.chip.id;
    // Primary first, then the secondary ones that are not primary; unknown ids left out.
    EXPECT_EQ(chips, (QStringList { "quadriceps", "glutes", "calves" }));
    // "glutes" stands in both lists of the sheet; the primary role wins.
    EXPECT_EQ(squat.chips[1].chip.role, MuscleSelection::Role::primary);
    EXPECT_EQ(squat.chips[2].chip.role, MuscleSelection::Role::secondary);
    // Everything lies inside its row, one below the other, and the rows inside the picture.
    EXPECT_LT(squat.nameRect.bottom(), squat.materialRect.top() + 1);
    EXPECT_LT(squat.materialRect.bottom(), squat.descriptionRect.top() + 1);
    EXPECT_LT(squat.descriptionRect.bottom(), squat.chips[0].rect.top());
    EXPECT_LT(squat.chips.last().rect.bottom(), squat.noteRect.top());
    EXPECT_TRUE(squat.rect.contains(squat.noteRect));
    EXPECT_TRUE(squat.metaRect.right() <= squat.rect.right());
    const TrainingSheetContent::Row& plank = content.blocks()[1].rows[0];
    // With none of the values set, the line is empty and no separators are left over.
    EXPECT_TRUE(plank.meta.isEmpty());
    // The two rows belong to different blocks, so this also checks that blocks are stacked in
    // order.
    EXPECT_GT(plank.rect.top(), squat.rect.bottom());
    EXPECT_GT(content.signatureRect().top(), plank.rect.bottom());
    EXPECT_LE(content.signatureRect().bottom(), content.size().height());

    // Scale 2 turns the layout width of 640 into 1280 pixels. Layout positions therefore have to
    // be doubled before a pixel is read.
    const QImage image = ExportRendering::render(content, 2);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1280);
    // The title block is dark, the rows light, the page around them white.
    const QPointF inBlock = content.titleBlockRect().topLeft() + QPointF(30, 6);
    EXPECT_EQ(image.pixelColor((inBlock * 2).toPoint()), QColor(0x26, 0x32, 0x38));
    EXPECT_EQ(image.pixelColor(((squat.rect.bottomRight() - QPointF(4, 4)) * 2).toPoint()), QColor(0xF5, 0xF6, 0xFA));
    // Already in image pixels, so not doubled: this is layout point (2, 2), in the margin.
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::white));
    image.save(QDir(uitest::screenshotDir()).filePath(QStringLiteral("training-sheet-image-en.png")));
}

TEST_F(TrainingSheetContentTest, AnUntitledSheetAndOtherLanguages)
{
    TrainingSheet s = sheet();
    s.title.clear();
    const struct {
        const char* language;
        const char* title;
    } cases[] = { { "it", "(senza titolo)" }, { "en", "(untitled)" } };
    for (const auto& c : cases) {
        const TrainingSheetContent content(s, std::nullopt, texts(c.language), texts(c.language));
        EXPECT_EQ(content.title(), QString::fromUtf8(c.title));
        // Without a title the file name is the prefix alone; the placeholder shown in the picture
        // does not go into it.
        EXPECT_EQ(TrainingSheetContent::fileName(s, texts(c.language)), texts(c.language).trainFileNamePrefix());
    }
    s.title = QStringLiteral("脚の日");
    const TrainingSheetContent ja(s, std::nullopt, texts("ja"), texts("ja"));
    // The title's Japanese characters are kept in the file name.
    EXPECT_EQ(TrainingSheetContent::fileName(s, texts("ja")), QStringLiteral("VolleyKELM_Sheet_脚の日"));
    // A scale that is not a whole number has to give an image too.
    const QImage image = ExportRendering::render(ja, 1.5);
    ASSERT_FALSE(image.isNull());
    image.save(QDir(uitest::screenshotDir()).filePath(QStringLiteral("training-sheet-image-ja.png")));
}
