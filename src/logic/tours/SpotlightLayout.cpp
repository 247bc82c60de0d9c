/*
 * Computes the geometry of a tour overlay: the holes around the targets, the bands to blur around
 * them and the place of the text card. The functions keep no state and pass plain rectangles on.
 * The union from bound feeds blurBands and placeCard, and cardRect turns the placement chosen by
 * placeCard into the final rectangle.
 */
#include "logic/tours/SpotlightLayout.h"

#include <algorithm>
#include <cmath>

std::optional<QRectF> SpotlightLayout::hole(const QRectF& box, const QSizeF& overlay, qreal padding)
{
    // Padding comes first, then clipping: a box from -10 to 30 with padding 5 becomes -15 to 35
    // and is cut to 0 to 35.
    const QRectF grown = box.adjusted(-padding, -padding, padding, padding);
    const qreal left = std::max(grown.left(), 0.0);
    const qreal top = std::max(grown.top(), 0.0);
    const qreal right = std::min(grown.right(), overlay.width());
    const qreal bottom = std::min(grown.bottom(), overlay.height());
    // A target outside the overlay, or one that only touches its edge, has no hole.
    if (right - left <= 0 || bottom - top <= 0)
        return std::nullopt;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool SpotlightLayout::differs(const QList<QRectF>& a, const QList<QRectF>& b)
{
    if (a.size() != b.size())
        return true;
    // Rectangles are compared by position in the list, so the same ones in another order can count
    // as different. A move of exactly the tolerance does not.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::abs(a[i].left() - b[i].left()) > kMoveTolerance || std::abs(a[i].top() - b[i].top()) > kMoveTolerance
            || std::abs(a[i].right() - b[i].right()) > kMoveTolerance
            || std::abs(a[i].bottom() - b[i].bottom()) > kMoveTolerance)
            return true;
    }
    return false;
}

std::optional<QRectF> SpotlightLayout::bound(const QList<QRectF>& holes)
{
    if (holes.isEmpty())
        return std::nullopt;
    QRectF united = holes.first();
    for (const QRectF& r : holes)
        united = united.united(r);
    return united;
}

QList<QRectF> SpotlightLayout::blurBands(const QSizeF& overlay, const std::optional<QRectF>& bound)
{
    const QRectF all(QPointF(0, 0), overlay);
    if (!bound)
        return { all };
    const QRectF clear = bound->adjusted(-kBlurMargin, -kBlurMargin, kBlurMargin, kBlurMargin).intersected(all);
    // The top and bottom bands take the full width and the side bands only the height between
    // them, so no area is blurred twice. With an overlay of 400 by 800 and a clear area from (50,
    // 200) to (350, 300), they are 400 by 200, 400 by 500 and twice 50 by 100. A bound outside the
    // overlay gives an empty clear area at the origin, and the bottom band then covers everything.
    const QRectF bands[] = {
        QRectF(QPointF(0, 0), QPointF(overlay.width(), clear.top())),
        QRectF(QPointF(0, clear.bottom()), QPointF(overlay.width(), overlay.height())),
        QRectF(QPointF(0, clear.top()), QPointF(clear.left(), clear.bottom())),
        QRectF(QPointF(clear.right(), clear.top()), QPointF(overlay.width(), clear.bottom())),
    };
    QList<QRectF> result;
    for (const QRectF& band : bands) {
        if (band.width() > 0 && band.height() > 0)
            result.append(band);
    }
    return result;
}

SpotlightLayout::CardPlacement SpotlightLayout::placeCard(
    const QSizeF& overlay, const QList<QRectF>& holes, const QMarginsF& insets)
{
    const QRectF safe(QPointF(0, insets.top()), QPointF(overlay.width(), overlay.height() - insets.bottom()));
    const CardPlacement centered { CardMode::centered, safe, safe.height() - 2 * kVerticalMargin };
    if (holes.isEmpty())
        return centered;

    // The largest gap between two neighbouring targets, from the top; of equal gaps
    // the first.
    if (holes.size() >= 2) {
        QList<QRectF> sorted = holes;
        std::stable_sort(
            sorted.begin(), sorted.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
        qreal bestGap = 0;
        QRectF gapArea;
        for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
            const qreal gap = sorted[i + 1].top() - sorted[i].bottom();
            // Neighbours that overlap vertically, such as targets side by side, give a negative
            // gap and are passed over.
            if (gap > 0 && gap > bestGap) {
                bestGap = gap;
                gapArea = QRectF(QPointF(0, sorted[i].bottom() + kGapBetweenTargets),
                    QPointF(overlay.width(), sorted[i + 1].top() - kGapBetweenTargets));
            }
        }
        // The whole gap is tested against the minimum, but the card gets less: for a gap from 200
        // to 500 the limit is 300 minus the margin at both ends.
        if (bestGap >= kMinCardRoom)
            return { CardMode::between, gapArea, bestGap - 2 * kGapBetweenTargets };
    }

    // There is at least one hole here, so bound has a value.
    const QRectF b = *bound(holes);
    const qreal roomAbove = b.top() - insets.top() - kRoomMargin;
    const qreal roomBelow = overlay.height() - b.bottom() - insets.bottom() - kRoomMargin;
    if (roomAbove < kMinCardRoom && roomBelow < kMinCardRoom)
        return centered;
    // Equal room on both sides puts the card below.
    if (roomBelow >= roomAbove) {
        const qreal top = b.bottom() + kGapToTargets;
        return { CardMode::below, QRectF(QPointF(0, top), QSizeF(overlay.width(), roomBelow)), roomBelow };
    }
    const qreal bottom = b.top() - kGapToTargets;
    // The area is measured upwards from its bottom edge, the edge cardRect aligns the card to.
    return { CardMode::above, QRectF(QPointF(0, bottom - roomAbove), QSizeF(overlay.width(), roomAbove)), roomAbove };
}

qreal SpotlightLayout::cardWidth(const QSizeF& overlay)
{
    // An overlay narrower than its two side margins gives width 0, not a negative one.
    return std::max(0.0, std::min(kCardMaxWidth, overlay.width() - 2 * kSideMargin));
}

QRectF SpotlightLayout::cardRect(
    const CardPlacement& placement, const QSizeF& overlay, qreal preferredHeight, const QMarginsF& insets)
{
    const qreal width = cardWidth(overlay);
    const qreal left = (overlay.width() - width) / 2;
    // Never closer than the margins to the safe area's edges, whatever the mode; a
    // card above or below its targets gives up height there rather than move over them.
    const qreal safeTop = insets.top() + kVerticalMargin;
    const qreal safeBottom = overlay.height() - insets.bottom() - kVerticalMargin;
    qreal height = std::max(0.0, std::min({ preferredHeight, placement.maxHeight, safeBottom - safeTop }));

    qreal top = 0;
    switch (placement.mode) {
    case CardMode::centered:
    case CardMode::between:
        // In an area from 100 to 500, a card 200 high starts at 200.
        top = placement.area.top() + (placement.area.height() - height) / 2;
        break;
    case CardMode::below:
        top = std::max(placement.area.top(), safeTop);
        // The top edge stays by the targets, so the height shrinks to end within the lower margin.
        height = std::max(0.0, std::min(height, safeBottom - top));
        break;
    case CardMode::above:
        // Here the bottom edge is the fixed one, and the height shrinks to what fits under the
        // upper margin.
        height = std::max(0.0, std::min(height, placement.area.bottom() - safeTop));
        top = placement.area.bottom() - height;
        break;
    }
    // The upper limit is raised to safeTop because std::clamp is undefined when its limits are
    // reversed; without enough room the card starts at safeTop.
    top = std::clamp(top, safeTop, std::max(safeTop, safeBottom - height));
    return QRectF(left, top, width, height);
}
