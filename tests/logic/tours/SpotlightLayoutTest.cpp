#include "logic/tours/SpotlightLayout.h"

#include <gtest/gtest.h>

#include <functional>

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

// A card whose whole text needs more than the room above or below a large target
// goes beside it when a column is free, and only else keeps to the least room.
TEST(SpotlightLayoutTest, ACardThatDoesNotFitAboveOrBelowGoesBesideTheTargets)
{
    const QSizeF laptop(1024, 700);
    const QRectF table(0, 60, 560, 400); // 36 free above, 216 below
    struct Case {
        const char* what;
        QRectF hole;
        qreal cardHeight;
        Mode mode;
        qreal shownHeight;
    };
    const Case cases[] = {
        { "fits below", table, 150, Mode::below, 150 },
        { "too tall for below: beside", table, 300, Mode::beside, 300 },
        // 216 below: the whole card reaches 84 over the table's lower edge.
        { "no column free: below, over the edge", QRectF(0, 60, 1024, 400), 300, Mode::below, 300 },
        // 104 short, more than a third of the smaller target: the text scrolls instead.
        { "no column free, smaller target: below, scrolling", QRectF(0, 210, 1024, 270), 300, Mode::below, 196 },
        { "no room anywhere: centred", QRectF(0, 60, 1024, 600), 300, Mode::centered, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto placement = SpotlightLayout::placeCard(laptop, { c.hole }, {}, c.cardHeight);
        EXPECT_EQ(placement.mode, c.mode);
        const QRectF card = SpotlightLayout::cardRect(placement, laptop, c.cardHeight);
        EXPECT_EQ(card.height(), c.shownHeight);
        if (c.mode == Mode::below || c.mode == Mode::beside)
            EXPECT_LE(card.intersected(c.hole).height(), c.hole.height() / 3);
        if (c.mode == Mode::beside) {
            // The whole card, right of the table, centred on it vertically.
            EXPECT_EQ(card, QRectF(578, 110, 430, 300));
        }
    }
}

// A card too tall for the room below at its usual width is widened to fit there
// before it goes beside its targets; beside them only when no width fits above or
// below, and never over them while a column is free.
TEST(SpotlightLayoutTest, AWiderCardKeepsBelowItsTargetsBeforeGoingBeside)
{
    const QSizeF laptop(1024, 700);
    const QRectF table(0, 60, 560, 400); // 36 free above, 216 below
    struct Case {
        const char* what;
        std::function<qreal(qreal)> heightAt;
        Mode mode;
        QRectF card;
    };
    const Case cases[] = {
        { "fits at 460: below, 460 wide", [](qreal) { return 150.0; }, Mode::below, QRectF(282, 478, 460, 150) },
        { "fits only widened: below, 720 wide", [](qreal w) { return w > 460 ? 200.0 : 260.0; }, Mode::below,
            QRectF(152, 478, 720, 200) },
        { "fits at no width: beside, centred on the table", [](qreal) { return 260.0; }, Mode::beside,
            QRectF(578, 130, 430, 260) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto placement = SpotlightLayout::placeCard(laptop, { table }, {}, c.heightAt);
        EXPECT_EQ(placement.mode, c.mode);
        const QRectF card = SpotlightLayout::cardRect(placement, laptop, c.heightAt(placement.width));
        EXPECT_EQ(card, c.card);
        EXPECT_FALSE(card.intersects(table));
    }

    // A table from 159 to the bottom leaves 135 above it: the whole widened card
    // reaches 39 over its upper edge rather than scroll; over a target filling the
    // screen it is centred.
    const auto overEdge = SpotlightLayout::placeCard(
        laptop, { QRectF(0, 159, 1024, 541) }, {}, [](qreal w) { return w > 460 ? 190.0 : 240.0; });
    EXPECT_EQ(overEdge.mode, Mode::above);
    EXPECT_EQ(SpotlightLayout::cardRect(overEdge, laptop, 190), QRectF(152, 8, 720, 190));
    const auto overAll
        = SpotlightLayout::placeCard(laptop, { QRectF(0, 4, 1024, 692) }, {}, [](qreal) { return 190.0; });
    EXPECT_EQ(overAll.mode, Mode::centered);

    // Two targets with room between them for the widened card only: between them.
    const QList<QRectF> pair { QRectF(0, 40, 1024, 200), QRectF(0, 460, 1024, 200) };
    const auto between = SpotlightLayout::placeCard(laptop, pair, {}, [](qreal w) { return w > 460 ? 190.0 : 230.0; });
    EXPECT_EQ(between.mode, Mode::between);
    EXPECT_EQ(SpotlightLayout::cardRect(between, laptop, 190), QRectF(152, 255, 720, 190));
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
