#include "logic/tours/SpotlightLayout.h"

#include <gtest/gtest.h>


namespace {

using Mode = SpotlightLayout::CardMode;

const QSizeF kScreen(400, 900);

TEST(SpotlightLayoutTest, HolesGrowByThePaddingAndStayInsideTheOverlay)
{
    struct Case {
        const char* what;
        QRectF box;
        std::optional<QRectF> hole;
    };
    const Case cases[] = {
        { "inside", QRectF(100, 100, 50, 20), QRectF(94, 94, 62, 32) },
        { "2 px from the top edge", QRectF(100, 2, 50, 20), QRectF(94, 0, 62, 28) },
        { "past the right and bottom edges", QRectF(380, 890, 50, 50), QRectF(374, 884, 26, 16) },
        { "entirely outside", QRectF(500, 100, 20, 20), std::nullopt },
        { "no height", QRectF(100, -20, 50, 10), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SpotlightLayout::hole(c.box, kScreen, 6), c.hole);
    }
}

TEST(SpotlightLayoutTest, OnlyMovesBeyondHalfAPixelCount)
{
    const QList<QRectF> still { QRectF(10, 10, 100, 40) };
    EXPECT_FALSE(SpotlightLayout::differs(still, { QRectF(10.4, 10, 100, 40) }));
    EXPECT_FALSE(SpotlightLayout::differs(still, { QRectF(10, 10.5, 100, 40) }));
    EXPECT_TRUE(SpotlightLayout::differs(still, { QRectF(10, 10.6, 100, 40) }));
    EXPECT_TRUE(SpotlightLayout::differs(still, { QRectF(10, 10, 100.6, 40) })); // the right edge alone
    EXPECT_TRUE(SpotlightLayout::differs(still, {}));
    EXPECT_TRUE(SpotlightLayout::differs(still, { still.first(), still.first() }));
}

TEST(SpotlightLayoutTest, BlurBandsLeaveTheBoundAndTwelvePixelsAroundItSharp)
{
    EXPECT_EQ(SpotlightLayout::blurBands(kScreen, std::nullopt), QList<QRectF> { QRectF(0, 0, 400, 900) });

    const QList<QRectF> bands = SpotlightLayout::blurBands(kScreen, QRectF(100, 300, 100, 50));
    const QList<QRectF> expected { QRectF(0, 0, 400, 288), QRectF(0, 362, 400, 538), QRectF(0, 288, 88, 74),
        QRectF(212, 288, 188, 74) };
    EXPECT_EQ(bands, expected);

    // A bound at the top left corner leaves no band above it and none to its left.
    const QList<QRectF> corner = SpotlightLayout::blurBands(kScreen, QRectF(0, 0, 100, 50));
    EXPECT_EQ(corner, (QList<QRectF> { QRectF(0, 62, 400, 838), QRectF(112, 0, 288, 62) }));
}

TEST(SpotlightLayoutTest, CardPlacementCases)
{
    struct Case {
        const char* what;
        QList<QRectF> holes;
        Mode mode;
        qreal maxHeight;
    };
    const Case cases[] = {
        { "no targets: centred", {}, Mode::centered, 884 },
        { "two targets 200 apart: between them", { QRectF(0, 100, 400, 60), QRectF(0, 360, 400, 60) }, Mode::between,
            184 },
        // Sorted by their top edge whatever the order given.
        { "given bottom first", { QRectF(0, 360, 400, 60), QRectF(0, 100, 400, 60) }, Mode::between, 184 },
        // 169 between them: the card goes below the whole bound (room 900-429-24 = 447).
        { "gap of 169: below the bound", { QRectF(0, 100, 400, 60), QRectF(0, 329, 400, 100) }, Mode::below, 447 },
        { "170 above and 170 below: below", { QRectF(0, 194, 400, 512) }, Mode::below, 170 },
        { "more room above: above", { QRectF(0, 600, 400, 100) }, Mode::above, 576 },
        { "almost the whole screen: centred over it", { QRectF(0, 20, 400, 860) }, Mode::centered, 884 },
        { "169 above and 169 below: centred", { QRectF(0, 193, 400, 514) }, Mode::centered, 884 },
        { "overlapping targets count no gap", { QRectF(0, 100, 400, 300), QRectF(0, 200, 400, 100) }, Mode::below,
            476 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpotlightLayout::CardPlacement placement = SpotlightLayout::placeCard(kScreen, c.holes);
        EXPECT_EQ(placement.mode, c.mode);
        EXPECT_DOUBLE_EQ(placement.maxHeight, c.maxHeight);
    }
}

// On a laptop's window a card whose whole text needs more than the room below a
// large table still goes below it where 170 are free, its text scrolling there;
// it stands over the table only when neither side has that room. Its height gives
// way to the window's margin rather than the card moving over the targets.
TEST(SpotlightLayoutTest, ACardKeepsAboveOrBelowItsTargetsAndItsTextScrollsThere)
{
    const QSizeF laptop(1008, 652);
    struct Case {
        const char* what;
        QRectF hole;
        qreal cardHeight;
        Mode mode;
        QRectF card;
    };
    const Case cases[] = {
        // 36 free above, 188 below.
        { "fits below", QRectF(0, 60, 560, 380), 150, Mode::below, QRectF(274, 458, 460, 150) },
        { "too tall for below: below, 8 from the bottom", QRectF(0, 60, 560, 380), 300, Mode::below,
            QRectF(274, 458, 460, 186) },
        // 170 below and less above: below at the least room there is.
        { "170 below", QRectF(0, 40, 1008, 418), 300, Mode::below, QRectF(274, 476, 460, 168) },
        { "more room above: above", QRectF(0, 400, 560, 200), 300, Mode::above, QRectF(274, 82, 460, 300) },
        { "above, too tall: 8 from the top", QRectF(0, 210, 560, 400), 300, Mode::above, QRectF(274, 8, 460, 184) },
        // 166 above, 138 below: centred over the target.
        { "no side has 170: centred", QRectF(0, 190, 1008, 300), 300, Mode::centered, QRectF(274, 176, 460, 300) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto placement = SpotlightLayout::placeCard(laptop, { c.hole });
        EXPECT_EQ(placement.mode, c.mode);
        const QRectF card = SpotlightLayout::cardRect(placement, laptop, c.cardHeight);
        EXPECT_EQ(card, c.card);
        if (c.mode != Mode::centered)
            EXPECT_FALSE(card.intersects(c.hole));
    }

    // Two targets with 170 between them hold the card there, however tall its text.
    const QList<QRectF> pair { QRectF(0, 40, 1008, 200), QRectF(0, 410, 1008, 200) };
    const auto between = SpotlightLayout::placeCard(laptop, pair);
    EXPECT_EQ(between.mode, Mode::between);
    EXPECT_EQ(SpotlightLayout::cardRect(between, laptop, 300), QRectF(274, 248, 460, 154));
}

TEST(SpotlightLayoutTest, OfEqualGapsTheFirstHoldsTheCard)
{
    const QList<QRectF> holes { QRectF(0, 0, 400, 50), QRectF(0, 250, 400, 50), QRectF(0, 500, 400, 50) };
    const SpotlightLayout::CardPlacement placement = SpotlightLayout::placeCard(kScreen, holes);
    ASSERT_EQ(placement.mode, Mode::between);
    EXPECT_DOUBLE_EQ(placement.area.top(), 58);
    EXPECT_DOUBLE_EQ(placement.area.bottom(), 242);
}

TEST(SpotlightLayoutTest, TheCardRectFollowsItsPlacement)
{
    // Between two targets: centred in the area between them, at most gap - 16 high.
    const QList<QRectF> pair { QRectF(0, 100, 400, 60), QRectF(0, 360, 400, 60) };
    const auto between = SpotlightLayout::placeCard(kScreen, pair);
    EXPECT_EQ(SpotlightLayout::cardRect(between, kScreen, 100), QRectF(16, 210, 368, 100));
    EXPECT_EQ(SpotlightLayout::cardRect(between, kScreen, 500), QRectF(16, 168, 368, 184));

    // Below: 18 under the bound; above: its bottom 18 over the bound.
    const auto below = SpotlightLayout::placeCard(kScreen, { QRectF(0, 100, 400, 50) });
    EXPECT_EQ(SpotlightLayout::cardRect(below, kScreen, 120), QRectF(16, 168, 368, 120));
    const auto above = SpotlightLayout::placeCard(kScreen, { QRectF(0, 700, 400, 50) });
    EXPECT_EQ(SpotlightLayout::cardRect(above, kScreen, 120), QRectF(16, 562, 368, 120));

    // Centred, and never taller than the screen less 8 at the top and bottom.
    const auto centred = SpotlightLayout::placeCard(kScreen, {});
    EXPECT_EQ(SpotlightLayout::cardRect(centred, kScreen, 100), QRectF(16, 400, 368, 100));
    EXPECT_EQ(SpotlightLayout::cardRect(centred, kScreen, 5000), QRectF(16, 8, 368, 884));

    // Wide screens keep the card at 460.
    const QSizeF wide(1280, 800);
    EXPECT_EQ(SpotlightLayout::cardRect(SpotlightLayout::placeCard(wide, {}), wide, 100).width(), 460);
}

} // namespace
