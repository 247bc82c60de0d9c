#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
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
    static constexpr qreal kSideMargin = 16;
    static constexpr qreal kVerticalMargin = 8;

    enum class CardMode { centered, between, below, above };

    struct CardPlacement {
        CardMode mode = CardMode::centered;
        // The band the card is centred in (between), starts at (below) or ends at
        // (above); the whole safe area when centred.
        QRectF area;
        qreal maxHeight = 0;
    };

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

    // Where the card goes: between the two targets with the largest gap where that
    // gap is at least kMinCardRoom; else below or above all of them, on the side
    // with more room (below on a tie), where that side has at least kMinCardRoom;
    // else centred over them. Its height is capped by the room there, a longer text
    // scrolling inside the card, so it never reaches over the targets while any
    // side has room for it.
    static CardPlacement placeCard(const QSizeF& overlay, const QList<QRectF>& holes, const QMarginsF& insets = {});
    // The card's rectangle for a card that would like `preferredHeight`.
    static QRectF cardRect(
        const CardPlacement& placement, const QSizeF& overlay, qreal preferredHeight, const QMarginsF& insets = {});
    static qreal cardWidth(const QSizeF& overlay);
};
