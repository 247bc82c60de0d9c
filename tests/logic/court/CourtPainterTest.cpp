#include "logic/court/CourtPainter.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QRgb kBackground = qRgb(0xB8, 0xC0, 0xC7);
const QRgb kField = qRgb(0xE0, 0x8A, 0x3C);
const QRgb kWhite = qRgb(255, 255, 255);
const QColor kBlue(0x15, 0x65, 0xC0);

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage renderedCourt(int width, int height, const std::vector<TrajectoryShot>& shots = {}, double scale = 1.0)
{
    QImage image = blank(width, height);
    QPainter painter(&image);
    paintCourt(painter, QSizeF(width, height));
    if (!shots.empty())
        paintTrajectories(painter, QSizeF(width, height), shots, scale);
    return image;
}

QImage shotsOnly(int width, int height, const std::vector<TrajectoryShot>& shots, double scale = 1.0)
{
    QImage image = blank(width, height);
    QPainter painter(&image);
    paintTrajectories(painter, QSizeF(width, height), shots, scale);
    return image;
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

} // namespace

TEST(CourtGeometryTest, FieldIsFixedFractionsOfTheArea)
{
    EXPECT_EQ(CourtGeometry::courtRect(QSizeF(100, 200)), QRectF(QPointF(14, 12), QPointF(86, 188)));
    const QRectF wide = CourtGeometry::courtRect(QSizeF(900, 1600));
    EXPECT_DOUBLE_EQ(wide.left(), 126);
    EXPECT_DOUBLE_EQ(wide.top(), 96);
    EXPECT_DOUBLE_EQ(wide.right(), 774);
    EXPECT_DOUBLE_EQ(wide.bottom(), 1504);
    EXPECT_TRUE(CourtGeometry::courtRect(QSizeF(0, 0)).isNull());
}

TEST(CourtGeometryTest, PixelsOfAFractionPointAreAlwaysFinite)
{
    EXPECT_EQ(CourtGeometry::toPixels(QSizeF(100, 200), 0.5, 0.25), QPointF(50, 50));
    EXPECT_EQ(CourtGeometry::toPixels(QSizeF(100, 200), -0.5, 1.5), QPointF(-50, 300));
    const QPointF fromNaN = CourtGeometry::toPixels(QSizeF(100, 200), std::nan(""), INFINITY);
    EXPECT_EQ(fromNaN, QPointF(0, 0));
    const QPointF collapsed = CourtGeometry::toPixels(QSizeF(0, 0), INFINITY, 0.5);
    EXPECT_TRUE(std::isfinite(collapsed.x()) && std::isfinite(collapsed.y()));
}

TEST(PaintCourtTest, FieldNetAndAttackLinesAtTheirPixelsOn100By200)
{
    const QImage image = renderedCourt(100, 200);

    // Rounded background corner, margin, field.
    EXPECT_EQ(alphaAt(image, 0, 0), 0);
    EXPECT_EQ(image.pixel(50, 5), kBackground);
    EXPECT_EQ(image.pixel(5, 100), kBackground);
    EXPECT_EQ(image.pixel(30, 40), kField);

    // The boundary lies just inside the field's edges: 14..16, 84..86, 12..14, 186..188.
    EXPECT_EQ(image.pixel(13, 50), kBackground);
    EXPECT_EQ(image.pixel(14, 50), kWhite);
    EXPECT_EQ(image.pixel(15, 50), kWhite);
    EXPECT_EQ(image.pixel(17, 50), kField);
    EXPECT_EQ(image.pixel(85, 50), kWhite);
    EXPECT_EQ(image.pixel(86, 50), kBackground);
    EXPECT_EQ(image.pixel(40, 11), kBackground);
    EXPECT_EQ(image.pixel(40, 12), kWhite);
    EXPECT_EQ(image.pixel(40, 187), kWhite);
    EXPECT_EQ(image.pixel(40, 188), kBackground);

    // Net: 3 pixels wide centred on y = 100, across the field only.
    EXPECT_EQ(image.pixel(50, 99), kWhite);
    EXPECT_EQ(image.pixel(50, 100), kWhite);
    EXPECT_EQ(image.pixel(50, 97), kField);
    EXPECT_EQ(image.pixel(50, 102), kField);
    EXPECT_EQ(image.pixel(5, 100), kBackground);
    EXPECT_EQ(image.pixel(13, 100), kBackground);  // the net ends square at the field's edge
    EXPECT_EQ(image.pixel(86, 100), kBackground);

    // Attack lines: translucent white, 1 pixel, around y = 70.67 and y = 129.33.
    auto brightestRow = [&](int from, int to) {
        int best = from;
        for (int y = from; y <= to; ++y)
            if (qRed(image.pixel(50, y)) > qRed(image.pixel(50, best)))
                best = y;
        return best;
    };
    EXPECT_EQ(brightestRow(30, 90), 70);
    EXPECT_EQ(brightestRow(110, 170), 129);
    for (int y : {70, 129}) {
        const QRgb line = image.pixel(50, y);
        EXPECT_GT(qBlue(line), qBlue(kField) + 40) << y;  // clearly lighter than the field
        EXPECT_LT(qBlue(line), 200) << y;                 // but not opaque white
    }
    EXPECT_EQ(image.pixel(50, 68), kField);
    EXPECT_EQ(image.pixel(50, 73), kField);
    EXPECT_EQ(image.pixel(50, 127), kField);
    EXPECT_EQ(image.pixel(50, 132), kField);
}

TEST(PaintCourtTest, EmptyAreaDrawsNothing)
{
    QImage image = blank(10, 10);
    {
        QPainter painter(&image);
        paintCourt(painter, QSizeF(0, 0));
        paintCourt(painter, QSizeF(10, 0));
        paintTrajectories(painter, QSizeF(0, 0), {{Trajectory{0.1, 0.1, 0.9, 0.9}, Trajectory{0, 0, 1, 1}, kBlue}}, 1.0);
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(alphaAt(image, x, y), 0) << x << "," << y;
}

TEST(PaintTrajectoriesTest, EmptyListLeavesTheCourtAlone)
{
    const QImage plain = renderedCourt(90, 160);
    QImage again = renderedCourt(90, 160);
    {
        QPainter painter(&again);
        paintTrajectories(painter, QSizeF(90, 160), {}, 1.0);
    }
    EXPECT_EQ(plain, again);
}

TEST(PaintTrajectoriesTest, DashedSecondFlightOnTheCourtHasItsGapAndNoStartDot)
{
    // Second flight from (20, 50) to (40, 50): dashes 0-8 and 13-20 along it, each
    // with round ends of radius 1, so 19..29 and 32..41 are inked and 29..32 is not.
    TrajectoryShot shot{Trajectory{0.5, 0.6, 0.5, 0.8}, Trajectory{0.2, 0.25, 0.4, 0.25}, kBlue};
    const QImage image = renderedCourt(100, 200, {shot});
    const QImage plain = renderedCourt(100, 200);

    for (int x : {21, 24, 27, 34})
        EXPECT_NE(image.pixel(x, 50), plain.pixel(x, 50)) << "dash at " << x;
    for (int x : {29, 30, 31})
        EXPECT_EQ(image.pixel(x, 50), plain.pixel(x, 50)) << "gap at " << x;
    EXPECT_EQ(image.pixel(18, 50), plain.pixel(18, 50));
    // No start dot: a dot would reach 3 pixels off the line.
    EXPECT_EQ(image.pixel(20, 52), plain.pixel(20, 52));
    EXPECT_EQ(image.pixel(20, 47), plain.pixel(20, 47));
    // The main flight has its start dot (radius 3) at (50, 120).
    EXPECT_NE(image.pixel(52, 120), plain.pixel(52, 120));
}

TEST(PaintTrajectoriesTest, DashesAreEightPixelsEveryThirteen)
{
    // paintDashed on its own, black and 2 pixels wide, from (5, 5): the dashes cover
    // 4..14 and 17..26 including their round ends.
    struct Case {
        double length;
        std::vector<int> inked;
        std::vector<int> clear;
    };
    const std::vector<Case> cases = {
        {20, {5, 9, 12, 18, 21, 24}, {2, 15, 27}},
        {6, {5, 8, 10}, {12, 15}},        // shorter than a dash: one dash, start to end
        {30, {9, 21, 32, 34}, {15, 28, 37}},  // third dash cut at the end: 31..35, round ends 30..36
    };
    for (const auto& c : cases) {
        QImage image = blank(50, 10);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            court::paintDashed(painter, QPointF(5, 5), QPointF(5 + c.length, 5), Qt::black, 2);
        }
        for (int x : c.inked)
            EXPECT_EQ(alphaAt(image, x, 5), 255) << "length " << c.length << " x " << x;
        for (int x : c.clear)
            EXPECT_EQ(alphaAt(image, x, 5), 0) << "length " << c.length << " x " << x;
    }
    // A flight of length 0 draws no dash.
    QImage empty = blank(20, 20);
    {
        QPainter painter(&empty);
        court::paintDashed(painter, QPointF(10, 10), QPointF(10, 10), Qt::black, 4);
    }
    EXPECT_EQ(alphaAt(empty, 10, 10), 0);
}

TEST(PaintTrajectoriesTest, ZeroLengthFlightsStillShowDotAndRightPointingHead)
{
    // Main flight of length 0 at (50, 100): round line end, start dot and a head
    // pointing right, whose body lies to the left of the point.
    const QImage main = shotsOnly(100, 200, {{Trajectory{0.5, 0.5, 0.5, 0.5}, std::nullopt, kBlue}});
    EXPECT_EQ(main.pixelColor(50, 100), kBlue);
    EXPECT_GT(alphaAt(main, 44, 100), 0);
    EXPECT_EQ(alphaAt(main, 56, 100), 0);

    // Second flight of length 0 at (20, 20): no dash, but its head.
    const QImage second =
        shotsOnly(100, 200, {{Trajectory{0.8, 0.8, 0.8, 0.9}, Trajectory{0.2, 0.1, 0.2, 0.1}, kBlue}});
    EXPECT_GT(alphaAt(second, 15, 20), 0);
    EXPECT_EQ(alphaAt(second, 24, 20), 0);
}

TEST(PaintTrajectoriesTest, HeadPointsAlongTheFlight)
{
    // Flying upwards: the head's body lies below its tip.
    const QImage up = shotsOnly(100, 200, {{Trajectory{0.5, 0.9, 0.5, 0.5}, std::nullopt, kBlue}});
    EXPECT_GT(alphaAt(up, 52, 105), 0);   // the head's body, off the line
    EXPECT_EQ(alphaAt(up, 53, 94), 0);    // nothing beyond the tip
    EXPECT_EQ(alphaAt(up, 50, 96), 0);
}

TEST(PaintTrajectoriesTest, PointsOutsideTheAreaAreDrawnWhereTheyFall)
{
    const QImage image = shotsOnly(100, 200, {{Trajectory{-0.2, 0.5, 1.2, 0.5}, std::nullopt, kBlue}});
    EXPECT_GT(alphaAt(image, 1, 100), 0);
    EXPECT_GT(alphaAt(image, 98, 100), 0);
}

TEST(PaintTrajectoriesTest, ScaleMultipliesWidthsAndDot)
{
    const Trajectory flight{0.5, 0.2, 0.5, 0.8};
    const QImage normal = shotsOnly(100, 200, {{flight, std::nullopt, kBlue}}, 1.0);
    const QImage scaled = shotsOnly(100, 200, {{flight, std::nullopt, kBlue}}, 4.0);
    // Start dot at (50, 40): radius 3 at scale 1, 12 at scale 4.
    EXPECT_EQ(alphaAt(normal, 54, 40), 0);
    EXPECT_EQ(alphaAt(scaled, 54, 40), 255);
    // The line is 85 % opaque at any scale: 2.5 pixels wide, 10 at scale 4.
    EXPECT_EQ(alphaAt(normal, 53, 100), 0);
    EXPECT_NEAR(alphaAt(scaled, 53, 100), 217, 2);
}

TEST(PaintTrajectoriesTest, LaterShotsAreDrawnOverEarlierOnes)
{
    const QColor red(0xC6, 0x28, 0x28);
    const Trajectory flight{0.1, 0.5, 0.9, 0.5};
    const QImage image = renderedCourt(100, 200, {{flight, std::nullopt, kBlue}, {flight, std::nullopt, red}});
    const QRgb onLine = image.pixel(50, 100);
    EXPECT_GT(qRed(onLine), qBlue(onLine));
}
