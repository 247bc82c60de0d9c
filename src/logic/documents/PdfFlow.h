#pragma once

#include "logic/documents/PdfDocument.h"

#include <QByteArray>
#include <QColor>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A piece of document content: told a width, it answers the height it needs and
// draws itself into a rectangle of that width. Pieces are immutable and shared.
class PdfItem {
public:
    virtual ~PdfItem() = default;
    virtual qreal height(const PdfDocument& doc, qreal width) const = 0;
    // The width the piece takes when nothing constrains it (one line of text, a
    // fixed bar); pieces that fill whatever they get answer 0.
    virtual qreal naturalWidth(const PdfDocument&) const { return 0; }
    virtual void draw(PdfDocument& doc, const QRectF& rect) const = 0;
};
using PdfItemPtr = std::shared_ptr<const PdfItem>;

// How wide a column of a table or a row is: a fixed width in points, a share of
// what the fixed columns leave (weights are relative to each other), or the
// natural width of its piece.
struct PdfWidth {
    enum class Kind { fixed, flexible, natural };
    Kind kind = Kind::flexible;
    qreal value = 1;
    static PdfWidth fixed(qreal points) { return { Kind::fixed, points }; }
    static PdfWidth flex(qreal weight = 1) { return { Kind::flexible, weight }; }
    static PdfWidth natural() { return { Kind::natural, 0 }; }
};

struct PdfBoxStyle {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    qreal borderWidth = 0;
    qreal radius = 0;
    QMarginsF padding;
};

// Builders of the usual pieces.
namespace pdf {

using TextStyle = PdfDocument::TextStyle;

// Text wrapped to the width (or on one line with `singleLine`).
PdfItemPtr text(const QString& text, const TextStyle& style);
// Empty space of a height (and, in a row with natural widths, a width).
PdfItemPtr space(qreal height, qreal width = 0);
// A filled rectangle of a fixed size, such as a section label's bar.
PdfItemPtr bar(const QSizeF& size, const QColor& color);
// The pieces one below the other, each taking the whole width.
PdfItemPtr stack(std::vector<PdfItemPtr> items, qreal gap = 0);

struct RowCell {
    PdfItemPtr item;
    PdfWidth width = PdfWidth::flex();
};
// The pieces side by side, `gap` points apart, as high as the highest; each piece
// is placed at the top, centred or at the bottom of the row (`vertical`).
PdfItemPtr row(std::vector<RowCell> cells, qreal gap = 0, Qt::Alignment vertical = Qt::AlignTop);
// Convenience: pieces of equal width.
PdfItemPtr equalRow(std::vector<PdfItemPtr> items, qreal gap);
// A box around a piece: padding, fill, frame and rounded corners. Its natural
// width is its content's plus the padding (chips in a row of natural widths).
PdfItemPtr box(PdfItemPtr content, const PdfBoxStyle& style);
// A piece drawn at its natural width inside whatever width it gets, placed at the
// left, centre or right (`horizontal`).
PdfItemPtr aligned(PdfItemPtr content, Qt::Alignment horizontal);
// A piece of any height and drawing, for what the builders above do not cover.
PdfItemPtr custom(std::function<qreal(const PdfDocument&, qreal width)> height,
    std::function<void(PdfDocument&, const QRectF&)> draw);

} // namespace pdf

// A table whose rows flow over pages: fixed and flexible columns, a header row
// repeated at the top of every page the table reaches, every second body row
// striped, and lines between the cells, and around the table when asked.
struct PdfTable {
    std::vector<PdfWidth> columns;  // fixed or flexible only
    std::vector<PdfItemPtr> header; // one per column; empty: no header row
    std::vector<std::vector<PdfItemPtr>> rows; // each one per column (missing cells stay empty)

    QColor headerFill = Qt::transparent;
    QColor stripe = Qt::transparent; // the 2nd, 4th ... body rows
    QColor lineColor = Qt::transparent;
    qreal lineWidth = 0;
    bool outerLines = false; // the lines also frame the table (each page's part of it)
    QMarginsF cellPadding { 4, 4, 4, 4 };
    Qt::Alignment cellVertical = Qt::AlignVCenter;
};

// Content laid out on pages of one size: pieces kept whole (moved to the next page
// when they do not fit what is left of the current one), space that vanishes at a
// page break, and tables split between their rows. A piece or row taller than a
// whole page is cut into page-high slices rather than lost. Laid out first, so the
// footer of every page knows the number of pages, then drawn.
class PdfFlow {
public:
    struct Page {
        QSizeF size = PdfDocument::a4();
        QMarginsF margins { 28, 28, 28, 40 }; // left, top, right, bottom
    };
    // The footer of page `page` (from 1) of `pages`, drawn in the bottom margin.
    using Footer = std::function<PdfItemPtr(int page, int pages)>;

    PdfFlow(); // A4 portrait, margins 28 pt left, top and right and 40 pt below
    explicit PdfFlow(Page page);

    // With `keepWithNext` the piece starts a new page rather than end one alone:
    // it goes where the start of what follows (a piece, or a table's header and
    // first row) fits too.
    void add(PdfItemPtr item, bool keepWithNext = false);
    void addSpace(qreal points);
    void addTable(PdfTable table);
    // The footer starts `gap` points below the content area.
    void setFooter(Footer footer, qreal gap = 6);

    // The finished document: its bytes, or nothing with the reason in `error`.
    std::optional<QByteArray> render(const PdfDocument::Info& info, QString* error = nullptr) const;

    // The number of pages the content takes (lays it out without drawing).
    int pageCount() const;

    // The common "Volley KELM  ·  p/n" footer, right-aligned in the style.
    static Footer pageNumberFooter(const QString& lead, const PdfDocument::TextStyle& style);

private:
    struct Entry {
        enum class Kind { item, space, table } kind = Kind::item;
        PdfItemPtr item;
        qreal space = 0;
        std::shared_ptr<const PdfTable> table;
        bool keepWithNext = false;
    };
    // The height the start of entry `index` needs on a page.
    qreal leadHeight(const PdfDocument& doc, size_t index, qreal width) const;
    struct Placement;
    std::vector<Placement> layout(const PdfDocument& measure, int* pages) const;

    Page page_;
    std::vector<Entry> entries_;
    Footer footer_;
    qreal footerGap_ = 6;
};
