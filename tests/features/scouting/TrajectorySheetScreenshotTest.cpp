/*
 * Draws on a trajectory sheet with simulated mouse input, renders it to a PNG and checks single
 * pixels of the picture. Each test picks the language first, then builds a host whose shape
 * decides between portrait and landscape, and opens the sheet on it. Points are given as fractions
 * of the court drawing, and toCourt() turns them into widget positions for the mouse as well as
 * for the pixel checks, so both follow the same layout.
 */
#include "features/scouting/TrajectorySheet.h"

#include "l10n/AppLocale.h"
#include "logic/court/TrajectoryCourtLayout.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QImage>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <memory>

namespace {

// Renders the sheet in the middle of a drawing, as a scout sees it, for a look at
// layout and texts in languages with long words and with Japanese script.
class TrajectorySheetScreenshotTest : public VkTest {
protected:
    void TearDown() override
    {
        // The application holds only a plain pointer to the translator, so it is taken out while
        // the object still exists. If loading had failed it was never installed, and removing it
        // does nothing.
        if (translator_)
            QCoreApplication::removeTranslator(translator_.get());
        VkTest::TearDown();
    }

    // Call this before the sheet is built, so that its texts are made in the chosen language. The
    // qtbase catalog covers Qt's own texts and is installed only if it loads.
    void useLanguage(const QString& code)
    {
        AppLocale::adopt(code);
        translator_ = std::make_unique<QTranslator>();
        if (translator_->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator_.get());
    }

    std::unique_ptr<QTranslator> translator_;
};

// Maps fractions of the drawing, 0 to 1 on each axis, to a point in the court widget. The layout
// does any turning, so callers use the same axes in portrait and landscape. It is fitted from the
// current sizes, so the sheet must be laid out before this is called.
QPoint toCourt(QWidget* court, QWidget* sheet, double x, double y)
{
    const TrajectoryCourtLayout layout = TrajectoryCourtLayout::fit(QSizeF(court->size()), sheet->width());
    const QSizeF drawing = layout.drawingSize();
    return layout.toSpace(QPointF(x * drawing.width(), y * drawing.height())).toPoint();
}

void dragOn(QWidget* court, QWidget* sheet, QPointF from, QPointF to)
{
    const QPoint a = toCourt(court, sheet, from.x(), from.y());
    const QPoint b = toCourt(court, sheet, to.x(), to.y());
    QTest::mousePress(court, Qt::LeftButton, {}, a);
    QTest::mouseMove(court, (a + b) / 2);
    QTest::mouseMove(court, b);
    QTest::mouseRelease(court, Qt::LeftButton, {}, b);
}

} // namespace

TEST_F(TrajectorySheetScreenshotTest, ServeWithNetTouchInGermanPortrait)
{
    useLanguage(QStringLiteral("de"));
    QWidget host;
    host.resize(412, 892);
    host.show();
    // Declared after its parent, so it is destroyed first and the host does not try to delete an
    // object on the stack.
    TrajectorySheet sheet(QStringLiteral("12"), Skill::serve, Evaluation::plus, &host);
    sheet.open();
    uitest::processEvents();
    QWidget* court = sheet.findChild<QWidget*>(QStringLiteral("trajectory-court"));
    QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("trajectory-serve-type-jumpSpin")), Qt::LeftButton);
    QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("trajectory-touch-net")), Qt::LeftButton);
    uitest::processEvents();
    dragOn(court, &sheet, {0.3, 0.97}, {0.55, 0.5});
    QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("trajectory-segment-second")), Qt::LeftButton);
    // The second segment starts where the serve's first one ended, at (0.55, 0.5).
    dragOn(court, &sheet, {0.55, 0.5}, {0.75, 0.7});
    EXPECT_EQ(sheet.findChild<QPushButton*>(QStringLiteral("trajectory-confirm"))->text(), QStringLiteral("SPEICHERN"));

    const QString path = uitest::screenshotDir() + QStringLiteral("/trajectory-sheet-de-portrait.png");
    ASSERT_TRUE(uitest::renderToPng(&sheet, path));
    // The main arrow is drawn in the plus rating's colour halfway along it.
    const QImage image(path);
    // Halfway between (0.3, 0.97) and (0.55, 0.5) lies (0.425, 0.735). The image shows the whole
    // sheet, so the court point is moved into sheet coordinates before the pixel is read.
    const QPoint middle = court->mapTo(&sheet, toCourt(court, &sheet, 0.425, 0.735));
    EXPECT_EQ(image.pixelColor(middle), QColor(0x66, 0xBB, 0x6A));
}

TEST_F(TrajectorySheetScreenshotTest, AttackWithBlockAndLensInJapaneseLandscape)
{
    useLanguage(QStringLiteral("ja"));
    prefs().setBool(TrajectorySheet::kLensPreference, true);
    QWidget host;
    host.resize(1024, 700);
    host.show();
    TrajectorySheet sheet(QStringLiteral("4"), Skill::attack, Evaluation::perfect, &host);
    sheet.open();
    uitest::processEvents();
    QWidget* court = sheet.findChild<QWidget*>(QStringLiteral("trajectory-court"));
    // Presses and releases on one spot without moving, so two calls set the start and the end of
    // an arrow, in place of one drag.
    auto lift = [&](double x, double y) {
        const QPoint p = toCourt(court, &sheet, x, y);
        QTest::mousePress(court, Qt::LeftButton, {}, p);
        QTest::mouseRelease(court, Qt::LeftButton, {}, p);
    };
    lift(0.2, 0.55);
    lift(0.6, 0.45);
    QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("trajectory-touch-block")), Qt::LeftButton);
    QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("trajectory-segment-second")), Qt::LeftButton);
    uitest::processEvents();
    lift(0.6, 0.45);
    // Aim the end of the deflection with the magnifier open.
    QTest::mousePress(court, Qt::LeftButton, {}, toCourt(court, &sheet, 0.3, 0.1));
    // The button stays down until the end of the test, because the magnifier has to be open while
    // the sheet is rendered.
    ASSERT_TRUE(sheet.findChild<QWidget*>(QStringLiteral("trajectory-lens"))->isVisible());

    const QString path = uitest::screenshotDir() + QStringLiteral("/trajectory-sheet-ja-landscape.png");
    ASSERT_TRUE(uitest::renderToPng(&sheet, path));
    const QImage image(path);
    // Landscape: the main arrow runs across the turned court in the perfect rating's colour.
    const QPoint middle = court->mapTo(&sheet, toCourt(court, &sheet, 0.4, 0.5));
    EXPECT_EQ(image.pixelColor(middle), QColor(0x2E, 0x7D, 0x32));
    // The magnifier: the field enlarged inside, a dark rim, the cross hair in the arrow colour.
    QWidget* lens = sheet.findChild<QWidget*>(QStringLiteral("trajectory-lens"));
    const QPoint centre = lens->mapTo(&sheet, QPoint(42, 42));
    // The offsets from the centre pick the parts: (20, 20) is about 28 pixels out on the diagonal,
    // clear of the cross hair, and (40, 0) falls on the rim.
    EXPECT_EQ(image.pixelColor(centre + QPoint(20, 20)), QColor(0xE0, 0x8A, 0x3C));
    EXPECT_EQ(image.pixelColor(centre + QPoint(40, 0)), QColor(0x26, 0x32, 0x38));
    EXPECT_EQ(image.pixelColor(centre + QPoint(-10, 0)).rgb(), image.pixelColor(centre + QPoint(0, 10)).rgb());
    // Equal colours on the two arms would also hold for bare field, whose red, 0xE0, exceeds its
    // green, 0x8A. More green than red shows that the cross hair itself was hit.
    EXPECT_GT(image.pixelColor(centre + QPoint(-10, 0)).green(), image.pixelColor(centre + QPoint(-10, 0)).red());
    QTest::mouseRelease(court, Qt::LeftButton, {}, toCourt(court, &sheet, 0.3, 0.1));
}
