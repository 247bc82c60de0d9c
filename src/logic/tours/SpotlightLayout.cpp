#include "logic/tours/SpotlightLayout.h"

#include <algorithm>
#include <cmath>

std::optional<QRectF> SpotlightLayout::hole(const QRectF& box, const QSizeF& overlay, qreal padding)
{
    const QRectF grown = box.adjusted(-padding, -padding, padding, padding);
    const qreal left = std::max(grown.left(), 0.0);
    const qreal top = std::max(grown.top(), 0.0);
    const qreal right = std::min(grown.right(), overlay.width());
    const qreal bottom = std::min(grown.bottom(), overlay.height());
    if (right - left <= 0 || bottom - top <= 0)
        return std::nullopt;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool SpotlightLayout::differs(const QList<QRectF>& a, const QList<QRectF>& b)
{
    if (a.size() != b.size())
        return true;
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
    const QSizeF& overlay, const QList<QRectF>& holes, const QMarginsF& insets, qreal cardHeight)
{
    return placeCard(overlay, holes, insets, [cardHeight](qreal) { return cardHeight; });
}

SpotlightLayout::CardPlacement SpotlightLayout::placeCard(
    const QSizeF& overlay, const QList<QRectF>& holes, const QMarginsF& insets, const HeightAt& heightAt)
{
    const QRectF safe(QPointF(0, insets.top()), QPointF(overlay.width(), overlay.height() - insets.bottom()));
    const qreal safeHeight = safe.height() - 2 * kVerticalMargin;
    const qreal narrow = cardWidth(overlay);
    CardPlacement centered { CardMode::centered, safe, safeHeight, narrow };
    if (holes.isEmpty())
        return centered;

    // The largest gap between two neighbouring targets, from the top.
    qreal bestGap = 0;
    QRectF gapArea;
    if (holes.size() >= 2) {
        QList<QRectF> sorted = holes;
        std::stable_sort(
            sorted.begin(), sorted.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
        for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
            const qreal gap = sorted[i + 1].top() - sorted[i].bottom();
            if (gap > 0 && gap > bestGap) {
                bestGap = gap;
                gapArea = QRectF(QPointF(0, sorted[i].bottom() + kGapBetweenTargets),
                    QPointF(overlay.width(), sorted[i + 1].top() - kGapBetweenTargets));
            }
        }
    }
    const QRectF b = *bound(holes);
    const qreal roomAbove = b.top() - insets.top() - kRoomMargin;
    const qreal roomBelow = overlay.height() - b.bottom() - insets.bottom() - kRoomMargin;

    // Above, below or between the targets, where a card `needed` high fits whole.
    auto aroundTargets = [&](qreal needed, qreal width) -> std::optional<CardPlacement> {
        if (bestGap > 0 && bestGap >= std::max(kMinCardRoom, needed + 2 * kGapBetweenTargets))
            return CardPlacement { CardMode::between, gapArea, bestGap - 2 * kGapBetweenTargets, width };
        const qreal room = std::max(kMinCardRoom, needed);
        if (roomAbove < room && roomBelow < room)
            return std::nullopt;
        // Below when both fit and as well where only the room below does.
        if (roomBelow >= room && (roomBelow >= roomAbove || roomAbove < room)) {
            const qreal top = b.bottom() + kGapToTargets;
            return CardPlacement { CardMode::below, QRectF(QPointF(0, top), QPointF(overlay.width(), top + roomBelow)),
                roomBelow, width };
        }
        const qreal bottom = b.top() - kGapToTargets;
        return CardPlacement { CardMode::above,
            QRectF(QPointF(0, bottom - roomAbove), QPointF(overlay.width(), bottom)), roomAbove, width };
    };
    // A wider card is lower: it keeps to the room above or below the targets before
    // it goes beside them.
    const qreal wide = std::max(narrow, std::min(kCardMaxWideWidth, overlay.width() - 2 * kSideMargin));
    for (const qreal width : { narrow, wide }) {
        if (const auto whole = aroundTargets(std::min(heightAt(width), safeHeight), width))
            return *whole;
    }

    // Beside the targets, in the wider free column, where the whole card fits there.
    const qreal leftRoom = b.left() - kGapToTargets - kSideMargin;
    const qreal rightRoom = overlay.width() - b.right() - kGapToTargets - kSideMargin;
    const qreal sideRoom = std::max(leftRoom, rightRoom);
    std::optional<CardPlacement> beside;
    if (sideRoom >= kCardMinSideWidth) {
        const qreal width = std::min(kCardMaxWidth, sideRoom);
        const qreal left = rightRoom >= leftRoom ? b.right() + kGapToTargets + (sideRoom - width) / 2
                                                 : kSideMargin + (sideRoom - width) / 2;
        beside = CardPlacement { CardMode::beside, QRectF(left, b.top(), width, b.height()), safeHeight, width };
        if (heightAt(width) <= safeHeight)
            return *beside;
    }

    // No place holds the whole card clear of the targets. Between two of them where
    // the least room is, its text scrolling there.
    if (const auto least = aroundTargets(0, wide); least && least->mode == CardMode::between)
        return *least;
    // Above or below, on the side with more room: a card of known height reaches
    // over the edge of a large target by up to a third of its height rather than
    // scroll; without any room there it is centred over the targets instead.
    const qreal wanted = std::min(heightAt(wide), safeHeight);
    const bool below = roomBelow >= roomAbove;
    const qreal room = std::max(0.0, below ? roomBelow : roomAbove);
    const QRectF belowArea(QPointF(0, b.bottom() + kGapToTargets), QSizeF(overlay.width(), room));
    const QRectF aboveArea(QPointF(0, b.top() - kGapToTargets - room), QSizeF(overlay.width(), room));
    const CardMode side = below ? CardMode::below : CardMode::above;
    if (wanted > 0 && room > 0 && wanted - room <= b.height() / 3)
        return { side, below ? belowArea : aboveArea, wanted, wide };
    // Else a column beside them, or the least room above or below, its text scrolling.
    if (!beside && room >= kMinCardRoom)
        return { side, below ? belowArea : aboveArea, room, wide };
    if (beside)
        return *beside;
    return centered;
}

qreal SpotlightLayout::cardWidth(const QSizeF& overlay)
{
    return std::max(0.0, std::min(kCardMaxWidth, overlay.width() - 2 * kSideMargin));
}

QRectF SpotlightLayout::cardRect(
    const CardPlacement& placement, const QSizeF& overlay, qreal preferredHeight, const QMarginsF& insets)
{
    const qreal width = placement.width > 0 ? std::min(placement.width, overlay.width()) : cardWidth(overlay);
    const qreal left = placement.mode == CardMode::beside ? placement.area.left() : (overlay.width() - width) / 2;
    // Never closer than the margins to the safe area's edges, whatever the mode.
    const qreal safeTop = insets.top() + kVerticalMargin;
    const qreal safeBottom = overlay.height() - insets.bottom() - kVerticalMargin;
    const qreal height = std::max(0.0, std::min({ preferredHeight, placement.maxHeight, safeBottom - safeTop }));

    qreal top = 0;
    switch (placement.mode) {
    case CardMode::centered:
    case CardMode::between:
    case CardMode::beside:
        top = placement.area.top() + (placement.area.height() - height) / 2;
        break;
    case CardMode::below:
        top = placement.area.top();
        break;
    case CardMode::above:
        top = placement.area.bottom() - height;
        break;
    }
    top = std::clamp(top, safeTop, std::max(safeTop, safeBottom - height));
    return QRectF(left, top, width, height);
}
