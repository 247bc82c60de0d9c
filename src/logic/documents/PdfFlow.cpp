/*
 * Lays items, spaces and tables out over pages and draws the result on a PdfDocument. Small item
 * classes measure themselves for a given width and draw into a rectangle, and containers pass both
 * calls on to their children. PdfFlow collects entries, and layout turns them into placements,
 * each a page number with a stored drawing call, without drawing anything itself. render then
 * replays the placements page by page and adds the footer, which needs the page total that layout
 * found. Heights are measured again while drawing, so an item must give the same height for the
 * same width both times.
 */
#include "logic/documents/PdfFlow.h"

#include <algorithm>
#include <numeric>

namespace {

// Rounding of sums of points must not push a piece that fits exactly onto the next page.
constexpr qreal kSlack = 0.01;

// The width passed to height decides where the text wraps, and draw wraps to the width of its
// rectangle. Both must get the same width, or the text needs more or less room than was set aside.
class TextItem : public PdfItem {
public:
    TextItem(QString text, PdfDocument::TextStyle style)
        : text_(std::move(text))
        , style_(std::move(style))
    {
    }
    qreal height(const PdfDocument& doc, qreal width) const override { return doc.textHeight(text_, width, style_); }
    qreal naturalWidth(const PdfDocument& doc) const override { return doc.textWidth(text_, style_); }
    void draw(PdfDocument& doc, const QRectF& rect) const override { doc.drawText(text_, rect, style_); }

private:
    QString text_;
    PdfDocument::TextStyle style_;
};

// Serves both as empty room and as a coloured bar: with the default transparent colour it takes up
// space and draws nothing.
class SpaceItem : public PdfItem {
public:
    explicit SpaceItem(QSizeF size, QColor color = Qt::transparent)
        : size_(size)
        , color_(color)
    {
    }
    qreal height(const PdfDocument&, qreal) const override { return size_.height(); }
    qreal naturalWidth(const PdfDocument&) const override { return size_.width(); }
    // The rectangle gives only the position. The bar keeps its own size, so one 40 points wide in
    // a 500 point column stays 40 wide.
    void draw(PdfDocument& doc, const QRectF& rect) const override
    {
        if (color_.alpha() > 0)
            doc.fillRect(QRectF(rect.topLeft(), size_), color_);
    }

private:
    QSizeF size_;
    QColor color_;
};

// Gives each child the full width, one below the other. Children are used without a null check;
// pdf::stack removes null ones beforehand.
class StackItem : public PdfItem {
public:
    StackItem(std::vector<PdfItemPtr> items, qreal gap)
        : items_(std::move(items))
        , gap_(gap)
    {
    }
    qreal height(const PdfDocument& doc, qreal width) const override
    {
        qreal total = 0;
        for (const PdfItemPtr& item : items_)
            total += item->height(doc, width);
        // The gap lies between items only: heights 10, 20 and 30 with a gap of 5 give 70. The
        // signed cast keeps an empty stack at 0, where an unsigned size minus 1 would wrap to a
        // huge number.
        return total + gap_ * std::max<qsizetype>(0, qsizetype(items_.size()) - 1);
    }
    qreal naturalWidth(const PdfDocument& doc) const override
    {
        qreal widest = 0;
        for (const PdfItemPtr& item : items_)
            widest = std::max(widest, item->naturalWidth(doc));
        return widest;
    }
    void draw(PdfDocument& doc, const QRectF& rect) const override
    {
        qreal y = rect.top();
        for (const PdfItemPtr& item : items_) {
            const qreal h = item->height(doc, rect.width());
            item->draw(doc, QRectF(rect.left(), y, rect.width(), h));
            y += h + gap_;
        }
    }

private:
    std::vector<PdfItemPtr> items_;
    qreal gap_;
};

// The widths of columns sharing `width` with `gap` between them.
std::vector<qreal> resolveWidths(const std::vector<PdfWidth>& columns, const std::vector<qreal>& naturals, qreal width,
    qreal gap)
{
    // Fixed and natural columns take their widths first, and flexible ones split the rest by
    // weight. For a width of 420, a gap of 10 and columns fixed 100, flexible 1 and flexible 2,
    // used is 120, left is 300 and the flexible columns get 100 and 200.
    std::vector<qreal> widths(columns.size(), 0);
    qreal used = gap * std::max<qsizetype>(0, qsizetype(columns.size()) - 1);
    qreal weights = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        switch (columns[i].kind) {
        case PdfWidth::Kind::fixed:
            widths[i] = columns[i].value;
            used += widths[i];
            break;
        case PdfWidth::Kind::natural:
            // A caller may pass fewer naturals than columns, as tableWidths does; a missing one
            // counts as 0.
            widths[i] = i < naturals.size() ? naturals[i] : 0;
            used += widths[i];
            break;
        case PdfWidth::Kind::flexible:
            weights += std::max<qreal>(0, columns[i].value);
            break;
        }
    }
    // If the other columns already use up the width, flexible ones get 0 instead of a negative
    // width. They also stay 0 when no weight is positive, which avoids dividing by zero.
    const qreal left = std::max<qreal>(0, width - used);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].kind == PdfWidth::Kind::flexible && weights > 0)
            widths[i] = left * std::max<qreal>(0, columns[i].value) / weights;
    return widths;
}

// The offset never goes below 0, so content taller than the room starts at the top instead of
// above it. A height of 10 in a room of 30 gives 10 when centred and 20 at the bottom.
qreal verticalOffset(Qt::Alignment alignment, qreal room, qreal height)
{
    if (alignment & Qt::AlignVCenter)
        return std::max<qreal>(0, (room - height) / 2);
    if (alignment & Qt::AlignBottom)
        return std::max<qreal>(0, room - height);
    return 0;
}

// height and draw both take their column widths from widthsFor, so each cell is drawn at the width
// it was measured with.
class RowItem : public PdfItem {
public:
    RowItem(std::vector<pdf::RowCell> cells, qreal gap, Qt::Alignment vertical)
        : cells_(std::move(cells))
        , gap_(gap)
        , vertical_(vertical)
    {
    }
    qreal height(const PdfDocument& doc, qreal width) const override
    {
        const std::vector<qreal> widths = widthsFor(doc, width);
        qreal tallest = 0;
        for (size_t i = 0; i < cells_.size(); ++i)
            if (cells_[i].item)
                tallest = std::max(tallest, cells_[i].item->height(doc, widths[i]));
        return tallest;
    }
    qreal naturalWidth(const PdfDocument& doc) const override
    {
        qreal total = gap_ * std::max<qsizetype>(0, qsizetype(cells_.size()) - 1);
        // There is no width to share out here, so a flexible cell counts with the natural width of
        // its content. A fixed cell counts its own value even when it is empty.
        for (const pdf::RowCell& cell : cells_)
            total += cell.width.kind == PdfWidth::Kind::fixed ? cell.width.value
                : cell.item                                  ? cell.item->naturalWidth(doc)
                                                             : 0;
        return total;
    }
    void draw(PdfDocument& doc, const QRectF& rect) const override
    {
        const std::vector<qreal> widths = widthsFor(doc, rect.width());
        qreal x = rect.left();
        for (size_t i = 0; i < cells_.size(); ++i) {
            if (cells_[i].item) {
                const qreal h = cells_[i].item->height(doc, widths[i]);
                cells_[i].item->draw(
                    doc, QRectF(x, rect.top() + verticalOffset(vertical_, rect.height(), h), widths[i], h));
            }
            // An empty cell still moves x on, so its column stays free and the cells after it keep
            // their places.
            x += widths[i] + gap_;
        }
    }

private:
    std::vector<qreal> widthsFor(const PdfDocument& doc, qreal width) const
    {
        std::vector<PdfWidth> columns;
        std::vector<qreal> naturals;
        for (const pdf::RowCell& cell : cells_) {
            columns.push_back(cell.width);
            // Only natural cells are measured, since resolveWidths does not read this value for
            // the other kinds. The 0 pushed for those keeps both lists at the same index.
            naturals.push_back(
                cell.width.kind == PdfWidth::Kind::natural && cell.item ? cell.item->naturalWidth(doc) : 0);
        }
        return resolveWidths(columns, naturals, width, gap_);
    }

    std::vector<pdf::RowCell> cells_;
    qreal gap_;
    Qt::Alignment vertical_;
};

// Without content the height is just the top and bottom padding. The border width is not part of
// any measurement.
class BoxItem : public PdfItem {
public:
    BoxItem(PdfItemPtr content, PdfBoxStyle style)
        : content_(std::move(content))
        , style_(std::move(style))
    {
    }
    qreal height(const PdfDocument& doc, qreal width) const override
    {
        const QMarginsF& p = style_.padding;
        return p.top() + p.bottom() + (content_ ? content_->height(doc, innerWidth(width)) : 0);
    }
    qreal naturalWidth(const PdfDocument& doc) const override
    {
        return style_.padding.left() + style_.padding.right() + (content_ ? content_->naturalWidth(doc) : 0);
    }
    void draw(PdfDocument& doc, const QRectF& rect) const override
    {
        // The box goes first, because the content is drawn over its fill.
        doc.drawBox(rect, style_.radius, style_.fill, style_.border, style_.borderWidth);
        if (content_) {
            const QRectF inner = rect.marginsRemoved(style_.padding);
            content_->draw(doc, QRectF(inner.topLeft(), QSizeF(innerWidth(rect.width()),
                                                            content_->height(doc, innerWidth(rect.width())))));
        }
    }

private:
    // Used for measuring and for drawing alike, so the content wraps the same way both times.
    // Padding wider than the box leaves 0.
    qreal innerWidth(qreal width) const
    {
        return std::max<qreal>(0, width - style_.padding.left() - style_.padding.right());
    }
    PdfItemPtr content_;
    PdfBoxStyle style_;
};

// Narrows the content to its natural width, if that is smaller than the room, and shifts it
// sideways. Content 80 wide in a room of 200 moves by 60 when centred and by 120 when aligned
// right.
class AlignedItem : public PdfItem {
public:
    AlignedItem(PdfItemPtr content, Qt::Alignment horizontal)
        : content_(std::move(content))
        , horizontal_(horizontal)
    {
    }
    qreal height(const PdfDocument& doc, qreal width) const override
    {
        // Measured at the narrowed width, because draw hands the content that width and not the
        // full one.
        return content_->height(doc, std::min(width, content_->naturalWidth(doc)));
    }
    qreal naturalWidth(const PdfDocument& doc) const override { return content_->naturalWidth(doc); }
    void draw(PdfDocument& doc, const QRectF& rect) const override
    {
        const qreal w = std::min(rect.width(), content_->naturalWidth(doc));
        qreal x = rect.left();
        if (horizontal_ & Qt::AlignHCenter)
            x += (rect.width() - w) / 2;
        else if (horizontal_ & Qt::AlignRight)
            x += rect.width() - w;
        content_->draw(doc, QRectF(x, rect.top(), w, content_->height(doc, w)));
    }

private:
    PdfItemPtr content_;
    Qt::Alignment horizontal_;
};

// Either function may be empty, which gives a height of 0 or draws nothing. Both can run several
// times: heights are measured in layout and by containers again when drawing, and an item cut
// across pages is drawn once for each slice. The natural width is the one PdfItem supplies.
class CustomItem : public PdfItem {
public:
    CustomItem(std::function<qreal(const PdfDocument&, qreal)> height,
        std::function<void(PdfDocument&, const QRectF&)> draw)
        : height_(std::move(height))
        , draw_(std::move(draw))
    {
    }
    qreal height(const PdfDocument& doc, qreal width) const override { return height_ ? height_(doc, width) : 0; }
    void draw(PdfDocument& doc, const QRectF& rect) const override
    {
        if (draw_)
            draw_(doc, rect);
    }

private:
    std::function<qreal(const PdfDocument&, qreal)> height_;
    std::function<void(PdfDocument&, const QRectF&)> draw_;
};

} // namespace

namespace pdf {

PdfItemPtr text(const QString& text, const TextStyle& style) { return std::make_shared<TextItem>(text, style); }

// The height comes first here, while QSizeF takes the width first.
PdfItemPtr space(qreal height, qreal width) { return std::make_shared<SpaceItem>(QSizeF(width, height)); }

PdfItemPtr bar(const QSizeF& size, const QColor& color) { return std::make_shared<SpaceItem>(size, color); }

PdfItemPtr stack(std::vector<PdfItemPtr> items, qreal gap)
{
    // Removing null items lets callers pass optional parts, and a missing part then leaves no
    // double gap.
    std::erase(items, nullptr);
    return std::make_shared<StackItem>(std::move(items), gap);
}

// Unlike stack, this keeps cells without an item, so they hold their column open.
PdfItemPtr row(std::vector<RowCell> cells, qreal gap, Qt::Alignment vertical)
{
    return std::make_shared<RowItem>(std::move(cells), gap, vertical);
}

// Every cell gets the same flexible width, and a null item still takes its share. Rows with the
// same number of items therefore line up below each other.
PdfItemPtr equalRow(std::vector<PdfItemPtr> items, qreal gap)
{
    std::vector<RowCell> cells;
    for (PdfItemPtr& item : items)
        cells.push_back({ std::move(item), PdfWidth::flex() });
    return row(std::move(cells), gap, Qt::AlignTop);
}

PdfItemPtr box(PdfItemPtr content, const PdfBoxStyle& style) { return std::make_shared<BoxItem>(std::move(content), style); }

PdfItemPtr aligned(PdfItemPtr content, Qt::Alignment horizontal)
{
    return std::make_shared<AlignedItem>(std::move(content), horizontal);
}

PdfItemPtr custom(std::function<qreal(const PdfDocument&, qreal)> height,
    std::function<void(PdfDocument&, const QRectF&)> draw)
{
    return std::make_shared<CustomItem>(std::move(height), std::move(draw));
}

} // namespace pdf

// One thing to draw on one page, laid out already.
struct PdfFlow::Placement {
    int page = 0; // from 0
    // Runs after layout has returned, so it must own or copy what it draws and not refer to
    // layout's local variables.
    std::function<void(PdfDocument&)> draw;
};

PdfFlow::PdfFlow()
    : PdfFlow(Page {})
{
}

PdfFlow::PdfFlow(Page page)
    : page_(page)
{
}

// A null item is skipped, so an optional part can be added without a check by the caller.
void PdfFlow::add(PdfItemPtr item, bool keepWithNext)
{
    if (item)
        entries_.push_back({ Entry::Kind::item, std::move(item), 0, nullptr, keepWithNext });
}

void PdfFlow::addSpace(qreal points)
{
    if (points > 0)
        entries_.push_back({ Entry::Kind::space, nullptr, points, nullptr, false });
}

void PdfFlow::addTable(PdfTable table)
{
    // Held by a shared pointer so that the stored drawing calls of the rows can share one table
    // instead of copying it.
    entries_.push_back({ Entry::Kind::table, nullptr, 0, std::make_shared<const PdfTable>(std::move(table)), false });
}

// The gap is counted from the lower edge of the content area down to the top of the footer. The
// footer lies in the bottom margin and takes no height from the layout.
void PdfFlow::setFooter(Footer footer, qreal gap)
{
    footer_ = std::move(footer);
    footerGap_ = gap;
}

// The returned function holds its own copies of the lead and the style, as it is called later by
// render. A lead of "Page " gives "Page 2/5" on the second of five pages. The alignment in the
// style is replaced by right.
PdfFlow::Footer PdfFlow::pageNumberFooter(const QString& lead, const PdfDocument::TextStyle& style)
{
    PdfDocument::TextStyle right = style;
    right.alignment = Qt::AlignRight;
    return [lead, right](int page, int pages) {
        return pdf::text(lead + QString::number(page) + QLatin1Char('/') + QString::number(pages), right);
    };
}

namespace {

// A table's columns are fixed or flexible; a natural one counts as flexible.
std::vector<qreal> tableWidths(const PdfTable& table, qreal width)
{
    std::vector<PdfWidth> columns = table.columns;
    for (PdfWidth& column : columns)
        if (column.kind == PdfWidth::Kind::natural)
            column = PdfWidth::flex();
    // Columns touch, with a gap of 0; the distance between texts comes from the cell padding.
    return resolveWidths(columns, {}, width, 0);
}

// The rows of one table as laid out: column edges and the way to draw one row.
struct TableGeometry {
    // Only a reference, so the table must outlive the geometry. The drawing calls in layout
    // capture the table's shared pointer next to the geometry for this reason.
    const PdfTable& table;
    std::vector<qreal> widths;

    // Cells beyond the last column are ignored, and missing or null ones add nothing. A row
    // without any content is as high as its padding.
    qreal rowHeight(const PdfDocument& doc, const std::vector<PdfItemPtr>& cells) const
    {
        const QMarginsF& pad = table.cellPadding;
        qreal tallest = 0;
        for (size_t i = 0; i < widths.size() && i < cells.size(); ++i)
            if (cells[i])
                tallest = std::max(tallest, cells[i]->height(doc, std::max<qreal>(0, widths[i] - pad.left() - pad.right())));
        return tallest + pad.top() + pad.bottom();
    }

    // Draws the fill first, then the cells and lines over it. The inner width is computed as in
    // rowHeight and the two must stay alike, or texts would wrap to another height than the row
    // was given.
    void drawRow(PdfDocument& doc, const std::vector<PdfItemPtr>& cells, const QRectF& rect, const QColor& fill,
        bool lineAbove) const
    {
        const QMarginsF& pad = table.cellPadding;
        if (fill.alpha() > 0)
            doc.fillRect(rect, fill);
        qreal x = rect.left();
        for (size_t i = 0; i < widths.size(); ++i) {
            if (i < cells.size() && cells[i]) {
                const qreal inner = std::max<qreal>(0, widths[i] - pad.left() - pad.right());
                const qreal h = cells[i]->height(doc, inner);
                const qreal room = rect.height() - pad.top() - pad.bottom();
                cells[i]->draw(doc,
                    QRectF(x + pad.left(), rect.top() + pad.top() + verticalOffset(table.cellVertical, room, h), inner, h));
            }
            x += widths[i];
            // Lines stand between columns only; the right edge belongs to the outer frame.
            if (i + 1 < widths.size())
                doc.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()), table.lineColor, table.lineWidth);
        }
        if (lineAbove || table.outerLines)
            doc.drawLine(rect.topLeft(), rect.topRight(), table.lineColor, table.lineWidth);
        // Each row closes the frame below itself: the next row's line lies on it, and
        // the last row of a page ends the frame there.
        if (table.outerLines) {
            doc.drawLine(rect.topLeft(), rect.bottomLeft(), table.lineColor, table.lineWidth);
            doc.drawLine(rect.topRight(), rect.bottomRight(), table.lineColor, table.lineWidth);
            doc.drawLine(rect.bottomLeft(), rect.bottomRight(), table.lineColor, table.lineWidth);
        }
    }
};

} // namespace

// The height that must follow an item kept with its successor: any spaces, then the whole next
// item, or the header and first row of a table. A space of 10 before a table with a header of 20
// and a first row of 30 gives 60.
qreal PdfFlow::leadHeight(const PdfDocument& doc, size_t index, qreal width) const
{
    qreal spaces = 0;
    for (; index < entries_.size(); ++index) {
        const Entry& entry = entries_[index];
        switch (entry.kind) {
        case Entry::Kind::space:
            spaces += entry.space;
            break;
        case Entry::Kind::item:
            return spaces + entry.item->height(doc, width);
        case Entry::Kind::table: {
            const PdfTable& table = *entry.table;
            const TableGeometry geometry { table, tableWidths(table, width) };
            return spaces + (table.header.empty() ? 0 : geometry.rowHeight(doc, table.header))
                + (table.rows.empty() ? 0 : geometry.rowHeight(doc, table.rows.front()));
        }
        }
    }
    // Only spaces or nothing follow, so there is nothing to keep together with.
    return 0;
}

std::vector<PdfFlow::Placement> PdfFlow::layout(const PdfDocument& doc, int* pages) const
{
    std::vector<Placement> placements;
    const QMarginsF& m = page_.margins;
    const qreal left = m.left();
    const qreal width = std::max<qreal>(1, page_.size.width() - m.left() - m.right());
    const qreal top = m.top();
    // Margins larger than the page still leave about a point of height. Without it the slicing
    // loop below would find no room on any page and go on opening new ones.
    const qreal bottom = std::max(top + 1, page_.size.height() - m.bottom());

    int page = 0;
    qreal y = top;
    // Tells an untouched page from a used one: a break from an untouched page would only leave it
    // blank, and spaces at its top are dropped.
    bool pageHasContent = false;
    // Runs after each page break inside a table (its header row).
    std::function<void()> onNewPage;

    // The state is reset before onNewPage runs, because that call places the table header at the
    // top of the new page and moves y below it.
    const auto newPage = [&] {
        ++page;
        y = top;
        pageHasContent = false;
        if (onNewPage)
            onNewPage();
    };
    // Places something of height `h` drawn by `draw` into a rectangle of the content
    // width; what does not fit on an empty page is cut into slices.
    const auto place = [&](qreal h, std::function<void(PdfDocument&, const QRectF&)> draw, bool mayBreak = true) {
        // Something too tall for any page also starts on a fresh page here, unless mayBreak is
        // false; then it is cut from the current position.
        if (mayBreak && y + h > bottom + kSlack && pageHasContent)
            newPage();
        if (y + h <= bottom + kSlack) {
            const QRectF rect(left, y, width, h);
            placements.push_back({ page, [draw, rect](PdfDocument& d) { draw(d, rect); } });
            y += h;
            pageHasContent = true;
            return;
        }
        qreal shown = 0;
        while (shown < h - kSlack) {
            const qreal room = bottom - y;
            // Less than a point at the foot is not worth a slice. The room is then worked out
            // again, since a repeated header may have moved y.
            if (room < 1) {
                newPage();
                continue;
            }
            const qreal slice = std::min(room, h - shown);
            const QRectF clip(left, y, width, slice);
            // The whole is moved up by what earlier pages showed, and the clip lets only the
            // current part through. With content from 50 to 790 and a height of 1000, the first
            // slice shows 740; on the next page the whole starts at -690, so its part from 740 on
            // appears at 50.
            const QRectF whole(left, y - shown, width, h);
            placements.push_back({ page, [draw, clip, whole](PdfDocument& d) {
                                      d.pushClip(clip);
                                      draw(d, whole);
                                      d.popClip();
                                  } });
            shown += slice;
            y += slice;
            pageHasContent = true;
            // Breaks only if something is left, so the next entry can follow directly below the
            // last slice.
            if (shown < h - kSlack)
                newPage();
        }
    };

    for (size_t index = 0; index < entries_.size(); ++index) {
        const Entry& entry = entries_[index];
        switch (entry.kind) {
        case Entry::Kind::space:
            // A space does not carry over a page break: it is dropped at the top of a page, and
            // the rest of one that reaches the foot is lost.
            if (pageHasContent) {
                y += entry.space;
                if (y >= bottom - kSlack)
                    newPage();
            }
            break;
        case Entry::Kind::item: {
            const PdfItemPtr item = entry.item;
            const qreal h = item->height(doc, width);
            if (entry.keepWithNext && pageHasContent) {
                // Moves on early if the item would fit but what follows would not. With content
                // from 50 to 790, a heading of 20 at 760 followed by 40 needs 60 and goes to the
                // next page. If both together exceed a whole page, breaking would not help.
                const qreal together = h + leadHeight(doc, index + 1, width);
                if (y + together > bottom + kSlack && together <= bottom - top)
                    newPage();
            }
            place(h, [item](PdfDocument& d, const QRectF& r) { item->draw(d, r); });
            break;
        }
        case Entry::Kind::table: {
            const std::shared_ptr<const PdfTable> table = entry.table;
            auto geometry = std::make_shared<TableGeometry>(TableGeometry { *table, tableWidths(*table, width) });
            const bool hasHeader = !table->header.empty();
            const qreal headerHeight = hasHeader ? geometry->rowHeight(doc, table->header) : 0;
            bool firstOnPage = true;
            const auto placeHeader = [&, table, geometry] {
                if (!hasHeader)
                    return;
                place(headerHeight, [table, geometry](PdfDocument& d, const QRectF& r) {
                    geometry->drawRow(d, table->header, r, table->headerFill, false);
                });
            };
            // A header never stands alone at the foot of a page: it goes with the first row.
            const qreal firstRow = table->rows.empty() ? 0 : geometry->rowHeight(doc, table->rows.front());
            if (pageHasContent && y + headerHeight + firstRow > bottom + kSlack
                && headerHeight + firstRow <= bottom - top)
                newPage();
            // onNewPage is not set yet, so neither the break above nor one inside this first
            // header places a second header.
            placeHeader();
            // The header opens every page the table continues on; a header that
            // itself needs a break does not start another one.
            bool placingHeader = false;
            onNewPage = [&] {
                if (placingHeader)
                    return;
                placingHeader = true;
                placeHeader();
                placingHeader = false;
                // Set after the header, as it is about rows: the next row is the first below the
                // header or the page top, and moving it to yet another page would gain nothing.
                firstOnPage = true;
            };
            for (size_t i = 0; i < table->rows.size(); ++i) {
                const qreal h = geometry->rowHeight(doc, table->rows[i]);
                // A row that fits a page below the header moves whole; a taller one
                // is cut from where it starts.
                if (y + h > bottom + kSlack && !firstOnPage && h <= bottom - top - headerHeight + kSlack)
                    newPage();
                // Stripes count over the whole table, so the pattern carries on across pages
                // instead of starting anew.
                const QColor fill = i % 2 == 1 ? table->stripe : QColor(Qt::transparent);
                // Must come after the possible break, which sets firstOnPage again. Without a
                // header, the first row on a page gets no line above it unless the table has outer
                // lines.
                const bool lineAbove = hasHeader || !firstOnPage;
                // The break was decided above, hence the false for mayBreak. Otherwise place would
                // see the header as content and move a row too tall for the page away from it,
                // leaving the header alone.
                place(
                    h,
                    [table, geometry, i, fill, lineAbove](PdfDocument& d, const QRectF& r) {
                        geometry->drawRow(d, table->rows[i], r, fill, lineAbove);
                    },
                    false);
                firstOnPage = false;
            }
            // The function refers to variables of this block, so it must be gone before the block
            // ends; a later break would otherwise call it with dead references.
            onNewPage = nullptr;
            break;
        }
        }
    }
    if (pages)
        *pages = page + 1;
    return placements;
}

// Runs the full layout on a document that is never drawn on, so each call costs as much as laying
// out for render.
int PdfFlow::pageCount() const
{
    PdfDocument measure({});
    int pages = 0;
    layout(measure, &pages);
    return pages;
}

std::optional<QByteArray> PdfFlow::render(const PdfDocument::Info& info, QString* error) const
{
    PdfDocument doc(info);
    int pages = 0;
    // Layout comes before the first page begins, because every footer is given the total number of
    // pages.
    const std::vector<Placement> placements = layout(doc, &pages);
    const QMarginsF& m = page_.margins;
    const qreal width = page_.size.width() - m.left() - m.right();
    const qreal footerTop = page_.size.height() - m.bottom() + footerGap_;
    size_t next = 0;
    for (int page = 0; page < pages; ++page) {
        if (!doc.beginPage(page_.size)) {
            if (error)
                *error = QStringLiteral("a page could not be started");
            return std::nullopt;
        }
        // One pass is enough: layout adds placements in order and its page number only grows, so
        // those of a page stand together.
        for (; next < placements.size() && placements[next].page == page; ++next)
            placements[next].draw(doc);
        if (footer_) {
            // The function gets the page counted from 1 and may return null to leave a page
            // without a footer.
            if (const PdfItemPtr footer = footer_(page + 1, pages)) {
                const qreal h = footer->height(doc, width);
                footer->draw(doc, QRectF(m.left(), footerTop, width, h));
            }
        }
    }
    return doc.finish(error);
}
