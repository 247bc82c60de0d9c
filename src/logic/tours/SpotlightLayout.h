#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

// Where the pieces of a spotlight step go on the overlay: the holes around the
// targets, the blurred bands around them and the card with the explanation. Pure
// geometry in the overlay's logical pixels.
class SpotlightLayout {
public:
    static constexpr qreal kMoveTolerance = 0.5; // smaller moves do not redraw
    static constexpr qreal kBlurMargin = 12; // unblurred room around the targets
    static constexpr qreal kMinCardRoom = 170; // a card needs this much room above, below or between the targets
    static constexpr qreal kRoomMargin = 24; // kept free at the edge when measuring the room
    static constexpr qreal kGapToTargets = 18; // between the card and the targets above or below it
    static constexpr qreal kGapBetweenTargets = 8; // between the card and each of two targets around it
    static constexpr qreal kCardMaxWidth = 460;
    static constexpr qreal kCardMaxWideWidth = 720; // a card widened to fit above or below the targets
    static constexpr qreal kCardMinSideWidth = 300; // a card beside the targets is at least this wide
    static constexpr qreal kSideMargin = 16;
    static constexpr qreal kVerticalMargin = 8;

    enum class CardMode { centered, between, below, above, beside };

    struct CardPlacement {
        CardMode mode = CardMode::centered;
        // The band the card is centred in (between), starts at (below) or ends at
        // (above); the whole safe area when centred; beside the targets, the column
        // the card stands in, as high as the targets' bound.
        QRectF area;
        qreal maxHeight = 0;
        qreal width = 0; // the card's width; none given: cardWidth
    };
    // The height the whole card needs at a width.
    using HeightAt = std::function<qreal(qreal width)>;

    // A target's box in overlay coordinates grown by the padding and clamped into the
    // overlay; none when nothing of it is left.
    static std::optional<QRectF> hole(const QRectF& box, const QSizeF& overlay, qreal padding);
    // Whether two measurements differ: another count, or an edge that moved by more
    // than kMoveTolerance.
    static bool differs(const QList<QRectF>& a, const QList<QRectF>& b);
    // The smallest rectangle around all holes; none without holes.
    static std::optional<QRectF> bound(const QList<QRectF>& holes);
    // The blurred parts of the overlay: everything without a bound, else the four
    // bands around the bound grown by kBlurMargin (empty bands left out).
    static QList<QRectF> blurBands(const QSizeF& overlay, const std::optional<QRectF>& bound);

    // Where the card goes, for a card whose whole text needs `heightAt(width)`:
    // between, below or above the targets where the whole card fits there, first at
    // cardWidth, then widened up to kCardMaxWideWidth; else beside them where a
    // column of kCardMinSideWidth is free and the whole card fits in it; else
    // between them where kMinCardRoom is, its text scrolling; else above or below
    // on the side with more room, reaching over up to a third of the targets'
    // height for the whole card where any room is; else beside them, or above or below where
    // kMinCardRoom is, its text scrolling; else centred over them.
    static CardPlacement placeCard(
        const QSizeF& overlay, const QList<QRectF>& holes, const QMarginsF& insets, const HeightAt& heightAt);
    // The same for a card of one height at any width; without a height only
    // kMinCardRoom is asked for.
    static CardPlacement placeCard(
        const QSizeF& overlay, const QList<QRectF>& holes, const QMarginsF& insets = {}, qreal cardHeight = 0);
    // The card's rectangle for a card that would like `preferredHeight`.
    static QRectF cardRect(
        const CardPlacement& placement, const QSizeF& overlay, qreal preferredHeight, const QMarginsF& insets = {});
    static qreal cardWidth(const QSizeF& overlay);
};
