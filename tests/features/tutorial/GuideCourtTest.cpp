/*
 * Paints the guide's court into images and compares single pixels with colours worked out by hand.
 * Each test starts from a spec that holds just a colour, adds one feature, and probes a point
 * inside it and often one just outside, which bounds its size and position. Positions in a spec
 * are fractions of the width and height, so the tests multiply them by the image size; translucent
 * features are checked against a blend computed over the floor colour. Features that need a
 * partner are compared with the bare court as whole images.
 */
#include "features/tutorial/GuideCourt.h"

#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>

namespace {

const QColor kFloor(0xFF, 0xE0, 0xB2);
const QColor kNet(0x45, 0x5A, 0x64);
const QColor kGuide(0x6A, 0x1B, 0x9A);
// 405 x 300 has the widget's own proportion, and it makes the cell sizes come out as whole
// numbers.
constexpr int kW = 405;
constexpr int kH = 300;

// The court drawn into an image of kW x kH, moved down by `top` so that what
// reaches above the drawing can be seen too.
QImage draw(const GuideCourt::Spec& spec, int top = 0)
{
    QImage image(kW, kH + top, QImage::Format_ARGB32);
    // Starting from transparent lets a test tell unpainted pixels, such as the rounded corners,
    // from painted ones.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(0, top);
    GuideCourt::paint(painter, QSizeF(kW, kH), spec);
    return image;
}

// The other fields keep their defaults, so draw(bare()) serves as the reference for specs that
// should add nothing.
GuideCourt::Spec bare()
{
    GuideCourt::Spec spec;
    spec.colour = kGuide;
    return spec;
}

// Ordinary blending over an opaque colour, channel by channel. White at 0.75 over kFloor gives
// blue 0.75 * 255 + 0.25 * 178, about 236; the result is opaque.
QColor over(const QColor& top, qreal opacity, const QColor& below)
{
    return QColor::fromRgbF(top.redF() * opacity + below.redF() * (1 - opacity),
        top.greenF() * opacity + below.greenF() * (1 - opacity), top.blueF() * opacity + below.blueF() * (1 - opacity));
}

::testing::AssertionResult near(const QColor& seen, const QColor& wanted, int tolerance = 4)
{
    // The largest difference of any channel decides, alpha included, so an unpainted pixel cannot
    // pass for an opaque colour.
    const int d = std::max({std::abs(seen.red() - wanted.red()), std::abs(seen.green() - wanted.green()),
        std::abs(seen.blue() - wanted.blue()), std::abs(seen.alpha() - wanted.alpha())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << seen.name(QColor::HexArgb).toStdString() << " instead of "
                                         << wanted.name(QColor::HexArgb).toStdString();
}

// Truncation picks the pixel that contains the point: x 89.1 reads column 89. The coordinates must
// lie inside the image.
QColor at(const QImage& image, qreal x, qreal y)
{
    return image.pixelColor(int(x), int(y));
}

using GuideCourtTest = VkTest;

TEST_F(GuideCourtTest, TheBareCourtShowsFloorOutlineNetAndTheTwoAttackLines)
{
    const QImage image = draw(bare());
    struct Probe {
        const char* what;
        qreal x, y;
        QColor colour;
    };
    // The upper attack line is centred at 0.28 * 300 = 84 and spans 83.25 to 84.75, so pixel row
    // 84 is covered by 0.75 of white.
    const Probe probes[] = {
        {"floor", 30, 40, kFloor},
        {"floor outside the outline", 2, kH * 0.4, kFloor},
        {"left outline", 6, kH * 0.4, Qt::white},
        {"top outline", kW * 0.4, 6, Qt::white},
        {"right outline", kW - 6, kH * 0.6, Qt::white},
        {"net", kW * 0.3, kH / 2.0, kNet},
        // Lines 1.5 wide centred on a pixel edge cover three quarters of the pixel.
        {"upper attack line", kW * 0.3, 0.28 * kH, over(Qt::white, 0.75, kFloor)},
        {"lower attack line", kW * 0.7, 0.72 * kH, over(Qt::white, 0.75, kFloor)},
        {"between the lines", kW * 0.7, 0.6 * kH, kFloor},
    };
    for (const Probe& probe : probes)
        EXPECT_TRUE(near(at(image, probe.x, probe.y), probe.colour)) << probe.what;
    // The corners are rounded off.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST_F(GuideCourtTest, HighlightedCellsTileTheUpperHalfInsideTheOutline)
{
    // Inside the 6 px inset a cell is (405 - 12) / 3 = 131 wide and (150 - 6) / 2 = 72 high. Cells
    // count row by row from the top left: 0 to 2 above, 3 to 5 below them.
    const qreal cellW = (kW - 12) / 3.0;
    const qreal cellH = (kH / 2.0 - 6) / 2.0;
    const QColor tinted = over(kGuide, 0.35, kFloor);
    struct Case {
        int cell;
        QPointF inside;
        QPointF outside;
    };
    // The second row begins at y 78 and the attack line crosses it at 84, so the probe at 6 + 72 *
    // 1.3 = 99.6 stays clear of the line. The outside points are a neighbour in the row, the cell
    // above, and the lower half of the court.
    const Case cases[] = {
        {0, {6 + cellW * 0.5, 6 + cellH * 0.3}, {6 + cellW * 1.5, 6 + cellH * 0.3}},
        {5, {6 + cellW * 2.5, 6 + cellH * 1.3}, {6 + cellW * 2.5, 6 + cellH * 0.3}},
        {3, {6 + cellW * 0.5, 6 + cellH * 1.3}, {6 + cellW * 0.5, kH * 0.6}},
    };
    for (const Case& c : cases) {
        GuideCourt::Spec spec = bare();
        spec.cell = c.cell;
        const QImage image = draw(spec);
        EXPECT_TRUE(near(at(image, c.inside.x(), c.inside.y()), tinted)) << c.cell;
        EXPECT_TRUE(near(at(image, c.outside.x(), c.outside.y()), kFloor)) << c.cell;
    }

    // A label alone draws nothing; with its cell it is centred on the cell in the colour.
    GuideCourt::Spec labelOnly = bare();
    labelOnly.cellLabel = QStringLiteral("50%");
    EXPECT_EQ(draw(labelOnly), draw(bare()));
    GuideCourt::Spec cellOnly = bare();
    cellOnly.cell = 0;
    GuideCourt::Spec labelled = cellOnly;
    labelled.cellLabel = QStringLiteral("50%");
    const QImage plain = draw(cellOnly);
    const QImage text = draw(labelled);
    // Grows to the bounding box of the pixels that the label changes. Its centre should be near
    // (71.5, 42), the middle of cell 0; the margins allow for the uneven shape of glyphs.
    QRect changed;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (plain.pixel(x, y) != text.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_NEAR(changed.center().x(), 6 + cellW / 2, 3);
    EXPECT_NEAR(changed.center().y(), 6 + cellH / 2, 4);
}

TEST_F(GuideCourtTest, BallArrowsSpotsAndTheMagnifierLieWhereTheirFractionsSay)
{
    // In pixels the touch is at (89.1, 264) and the landing at (283.5, 66).
    const QPointF touch(0.22 * kW, 0.88 * kH);
    const QPointF landing(0.7 * kW, 0.22 * kH);

    // A target without a ball draws nothing; a ball without a target only its disc.
    GuideCourt::Spec targetOnly = bare();
    targetOnly.target = QPointF(0.7, 0.22);
    EXPECT_EQ(draw(targetOnly), draw(bare()));
    GuideCourt::Spec ballOnly = bare();
    ballOnly.ball = QPointF(0.22, 0.88);
    const QImage ball = draw(ballOnly);
    EXPECT_TRUE(near(at(ball, touch.x(), touch.y()), kGuide));
    EXPECT_TRUE(near(at(ball, touch.x() + 5, touch.y()), kGuide));
    // Painted at 5 px from the centre and floor at 10 px, so the disc's radius is held between the
    // two.
    EXPECT_TRUE(near(at(ball, touch.x() + 10, touch.y()), kFloor));
    EXPECT_TRUE(near(at(ball, landing.x() - 4, landing.y() + 4), kFloor));

    // With a target: the shaft halfway and the head's tip at the landing point.
    GuideCourt::Spec shot = ballOnly;
    shot.target = QPointF(0.7, 0.22);
    const QImage arrow = draw(shot);
    const QPointF middle = (touch + landing) / 2;
    EXPECT_TRUE(near(at(arrow, middle.x(), middle.y()), kGuide));
    // Unit vector along the shot, from touch to landing.
    const QPointF u = (landing - touch) / std::hypot(landing.x() - touch.x(), landing.y() - touch.y());
    // 8 px back from the tip and 2.5 px to the side, using the perpendicular of u: a point that
    // belongs to the head and lies off the centre line of the shaft.
    const QPointF inHead = landing - 8 * u + QPointF(-u.y(), u.x()) * 2.5;
    EXPECT_TRUE(near(at(arrow, inHead.x(), inHead.y()), kGuide));
    // 6 px past the landing must be floor again, so the tip ends at the target and does not
    // overshoot it.
    const QPointF beyond = landing + 6 * u;
    EXPECT_TRUE(near(at(arrow, beyond.x(), beyond.y()), kFloor));

    // Spots at 80% of the colour over the floor.
    GuideCourt::Spec spots = bare();
    spots.spots = {QPointF(0.5, 0.15), QPointF(0.8, 0.3)};
    const QImage dotted = draw(spots);
    EXPECT_TRUE(near(at(dotted, 0.5 * kW, 0.15 * kH), over(kGuide, 0.8, kFloor)));
    // 3 px from the centre is still spot and 8 px is floor, which bounds the radius.
    EXPECT_TRUE(near(at(dotted, 0.8 * kW + 3, 0.3 * kH), over(kGuide, 0.8, kFloor)));
    EXPECT_TRUE(near(at(dotted, 0.8 * kW + 8, 0.3 * kH), kFloor));

    // Further arrows keep their own colours.
    GuideCourt::Spec arrows = bare();
    arrows.arrows = {{QPointF(0.15, 0.9), QPointF(0.2, 0.2), QColor(0x43, 0xA0, 0x47)}};
    const QImage green = draw(arrows);
    // The midpoint of the arrow: (0.15 + 0.2) / 2 = 0.175 across and (0.9 + 0.2) / 2 = 0.55 down.
    // The spec's own colour is purple, so green can only come from the arrow.
    EXPECT_TRUE(near(at(green, 0.175 * kW, 0.55 * kH), QColor(0x43, 0xA0, 0x47)));

    // The magnifier stands 52 above the finger, which stays visible below it; near the
    // top edge it reaches above the drawing and is not moved.
    for (const qreal y : {0.88, 0.1}) {
        SCOPED_TRACE(y);
        GuideCourt::Spec lens = bare();
        lens.lens = QPointF(0.22, y);
        const int top = 100;
        const QImage image = draw(lens, top);
        // For y 0.1 the centre lies at 30 - 52 = -22, above the drawing; the 100 px of extra room
        // bring it to row 78 of the image.
        const QPointF c(0.22 * kW, y * kH - 52 + top);
        EXPECT_TRUE(near(at(image, c.x(), c.y()), kGuide)) << "centre";
        EXPECT_TRUE(near(at(image, c.x() + 24, c.y() + 8), Qt::white)) << "lens";
        EXPECT_TRUE(near(at(image, c.x() + 10, c.y()), over(kGuide, 0.75, Qt::white), 16)) << "cross";
        EXPECT_TRUE(near(at(image, c.x(), c.y() + 34), kGuide)) << "rim";
        EXPECT_TRUE(near(at(image, c.x(), c.y() + 45), kFloor)) << "below the rim";
    }
}

TEST_F(GuideCourtTest, AnArrowOfNoLengthIsADotWithoutAHead)
{
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    GuideCourt::arrow(painter, QPointF(30, 30), QPointF(30, 30), Qt::red, 6);
    // Ends painting before the pixels are read, while the painter is still in scope.
    painter.end();
    EXPECT_TRUE(near(image.pixelColor(30, 30), Qt::red));
    // Four probes 10 px away along the axes and one 6 px off both ways: paint there would mean a
    // head was drawn in some direction although the arrow has none.
    for (const QPoint probe : {QPoint(20, 30), QPoint(40, 30), QPoint(30, 20), QPoint(30, 40), QPoint(24, 36)})
        EXPECT_TRUE(near(image.pixelColor(probe), Qt::white)) << probe.x() << "," << probe.y();
}

TEST_F(GuideCourtTest, TheWidgetKeepsItsProportion)
{
    GuideCourt court(bare());
    EXPECT_TRUE(court.hasHeightForWidth());
    // 405 * 300 / 405 = 300 and 270 * 300 / 405 = 200, so the height is the width divided by 1.35.
    EXPECT_EQ(court.heightForWidth(405), 300);
    EXPECT_EQ(court.heightForWidth(270), 200);
}

} // namespace
