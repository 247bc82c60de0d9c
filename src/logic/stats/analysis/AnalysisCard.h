#pragma once

#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

// What a tap on a card's control asks for.
enum class AnalysisAction { editObjectives, rotationSelector, mapsSelector, mapsArrows, mapsDots };

// One entry of a set selector: the whole match (no set) or one set.
struct SelectorEntry {
    QString label;
    std::optional<int> set;

    bool operator==(const SelectorEntry&) const = default;
};

struct AnalysisHit {
    QRectF rect;  // in the coordinates of the card (or of the panel, once placed)
    AnalysisAction action = AnalysisAction::editObjectives;
};

// One card of the analysis panel drawn on any painter: the screen paints it in the
// panel widget, the image and PDF exports paint it into a picture. A card is laid
// out for a width and paints itself at the painter's origin, frame included.
class AnalysisCard {
public:
    virtual ~AnalysisCard() = default;

    // Lays the card out for the width and returns its height.
    virtual qreal layout(qreal width) = 0;
    virtual void paint(QPainter& painter) const = 0;
    // The controls that react to a tap, in card coordinates.
    virtual std::vector<AnalysisHit> hits() const { return {}; }

    // A grid wider than the card scrolls sideways: how far its content reaches past
    // the visible part (0 when it fits), where the scrolling part lies, and the
    // current offset (clamped to 0..overflow).
    virtual qreal overflow() const { return 0; }
    virtual QRectF scrollRect() const { return {}; }
    virtual void setScrollOffset(qreal offset) { (void)offset; }
    virtual qreal scrollOffset() const { return 0; }

    QSizeF size() const { return size_; }

protected:
    QSizeF size_;
};
