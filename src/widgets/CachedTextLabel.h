#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QTextLayout>
#include <array>
#include <memory>
#include <optional>

// A plain-text label that keeps the layouts of its text. QLabel lays its text out
// anew for each of its size hints (up to five layouts), for every height it is asked
// and for every paint; a list of many small labels pays for that on every start.
// This one lays the text out once for each width it meets (on one line, or wrapped at
// word boundaries) and answers from that. Sizes and pixels are QLabel's own: the same
// hints and heights, the same frame, style sheet and indent, the text drawn where
// QLabel draws it; a text its room cannot hold whole goes through QLabel's own paint.
// Its ink is the palette's, as a style sheet sets it: a style sheet that colours labels
// by state (:hover, :focus) needs QLabel itself.
class CachedTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit CachedTextLabel(const QString& text = QString(), QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    // The narrowest width that shows the whole text on one line, frame and margins
    // included: from the very layout the label paints, so a label this wide never
    // wraps (a text's advance in its font metrics can fall short of it by a pixel or
    // two, enough to break the last word onto a second line).
    int oneLineWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the layouts and sizes depend on besides the width.
    struct Shape {
        QString text;
        QFont font;
        bool wrap = false;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        QMargins contents;
        QSize minimum;
        QSize maximum;
        int frame = 0;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;
    // Drops what no longer holds.
    void follow() const;

    struct Lines {
        qreal lineWidth = -1;
        qreal width = 0;   // the longest line's natural width
        qreal height = 0;  // from the first line's top to the last one's bottom
        std::unique_ptr<QTextLayout> layout;
    };
    // The text broken into lines `lineWidth` wide (on one line when it does not wrap),
    // placed as QPainter::drawText places them.
    const Lines& laidOut(qreal lineWidth) const;
    // The size QLabel picks for itself, whatever a subclass makes of sizeHint.
    QSize ownHint() const;
    // QLabel's size for a width (-1: the size it picks for itself).
    QSize sizeForWidth(int width) const;
    // QFontMetrics::boundingRect(0, 0, width, 2000, flags, text), from the kept layouts.
    QRect textBounds(int width) const;
    // QLabel's room beside the text for a frame without an indent of its own: `full`
    // for the size hints, half of it where the text is drawn.
    int frameIndent(bool full) const;
    int visualAlignment() const;

    mutable Shape shape_;
    mutable std::optional<QSize> hint_;
    mutable std::optional<QSize> minimumHint_;
    mutable std::array<Lines, 4> lines_;
    mutable size_t next_ = 0;
};
