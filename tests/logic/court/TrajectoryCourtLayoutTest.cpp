/*
 * Checks the arithmetic that places a court drawing inside a given space. The window width and the
 * shape of the space choose the orientation, which fixes the proportions of the centred box.
 * Points are then mapped between the space and an upright drawing, which is turned only in
 * landscape.
 */
#include "logic/court/TrajectoryCourtLayout.h"

#include <gtest/gtest.h>

TEST(TrajectoryCourtLayoutTest, LandscapeFromWindowWidthOrSpaceShape)
{
    EXPECT_FALSE(TrajectoryCourtLayout::isLandscape(QSizeF(400, 700), 400));
    // Both conditions just miss: 719 is one short of the width limit, and a square space is not
    // wider than it is high.
    EXPECT_FALSE(TrajectoryCourtLayout::isLandscape(QSizeF(400, 400), 719));
    EXPECT_TRUE(TrajectoryCourtLayout::isLandscape(QSizeF(400, 700), 720));
    EXPECT_TRUE(TrajectoryCourtLayout::isLandscape(QSizeF(401, 400), 500));
}

TEST(TrajectoryCourtLayoutTest, BoxIsTheLargestCentredBoxOfTheRightShape)
{
    // Portrait 9:16, limited by width or by height.
    EXPECT_EQ(TrajectoryCourtLayout::fitBox(QSizeF(360, 1000), false), QRectF(0, 180, 360, 640));
    // Height limits here: 320 * 9 / 16 = 180 wide, leaving (500 - 180) / 2 = 160 on the left.
    EXPECT_EQ(TrajectoryCourtLayout::fitBox(QSizeF(500, 320), false), QRectF(160, 0, 180, 320));
    // Landscape 16:9.
    EXPECT_EQ(TrajectoryCourtLayout::fitBox(QSizeF(800, 900), true), QRectF(0, 225, 800, 450));
    EXPECT_EQ(TrajectoryCourtLayout::fitBox(QSizeF(1000, 360), true), QRectF(180, 0, 640, 360));
    // Nothing to fit into.
    EXPECT_TRUE(TrajectoryCourtLayout::fitBox(QSizeF(0, 300), false).isEmpty());
    EXPECT_TRUE(TrajectoryCourtLayout::fitBox(QSizeF(-5, -5), true).isEmpty());
}

TEST(TrajectoryCourtLayoutTest, LandscapeTurnsTheUprightDrawingClockwise)
{
    // The box is 640 by 360 at x = 180, so its right edge is 820; the drawing swaps the two sides.
    const TrajectoryCourtLayout landscape = TrajectoryCourtLayout::fit(QSizeF(1000, 360), 1000);
    ASSERT_TRUE(landscape.landscape);
    EXPECT_EQ(landscape.drawingSize(), QSizeF(360, 640));
    // The drawing's top-left corner sits at the box's top-right, its top edge on the right.
    EXPECT_EQ(landscape.toSpace(QPointF(0, 0)), QPointF(820, 0));
    EXPECT_EQ(landscape.toSpace(QPointF(360, 0)), QPointF(820, 360));
    EXPECT_EQ(landscape.toSpace(QPointF(0, 640)), QPointF(180, 0));
    // Going back, x comes from the height, 100 - 0, and y from the distance to the right edge, 820
    // - 500 = 320.
    EXPECT_EQ(landscape.toDrawing(QPointF(500, 100)), QPointF(100, 320));

    const TrajectoryCourtLayout portrait = TrajectoryCourtLayout::fit(QSizeF(360, 1000), 360);
    ASSERT_FALSE(portrait.landscape);
    EXPECT_EQ(portrait.drawingSize(), QSizeF(360, 640));
    // Upright, only the box's offset is removed: 500 - 180 = 320.
    EXPECT_EQ(portrait.toDrawing(QPointF(100, 500)), QPointF(100, 320));
    EXPECT_EQ(portrait.toSpace(QPointF(100, 320)), QPointF(100, 500));
}
