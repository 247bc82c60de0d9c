/*
 * Lays out flows of blocks, tables and spaces, renders them to PDF and checks where the words
 * land. The fixture supplies a table with recognisable words in its cells and writes a flow to a
 * file; pdftools then gives back word boxes, page text and rendered pages, which are compared with
 * positions worked out by hand. The arithmetic rests on an A4 page of 595.28 by 841.89 pt with
 * margins of 28 pt at the left, right and top and 40 pt at the bottom. That leaves 539.28 by
 * 773.89 pt for content.
 */
#include "logic/documents/PdfFlow.h"

#include "support/PdfTools.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QRegularExpression>

namespace {

// These colours go into the table and are later compared exactly with rendered pixels, so both
// sides must use the same constants.
const QColor kDark(0x26, 0x32, 0x38);
const QColor kStripe(0xF5, 0xF6, 0xFA);
const QColor kLine(0xEC, 0xEF, 0xF1);

class PdfFlowTest : public VkTest {
protected:
    // Returns an empty path when rendering fails. The check inside is an EXPECT because
    // googletest's fatal assertions cannot be used in a function that returns a value. Flows
    // written under the default name share one file, so a test that needs two results at once
    // passes its own name.
    QString write(const PdfFlow& flow, const QString& name = QStringLiteral("flow.pdf"))
    {
        QString error;
        const auto bytes = flow.render({ QStringLiteral("Flow"), QStringLiteral("Volley KELM") }, &error);
        EXPECT_TRUE(bytes) << error.toStdString();
        return bytes ? pdftools::store(dir, *bytes, name) : QString();
    }

    static PdfTable table(int rows)
    {
        PdfTable t;
        // The fixed columns take 24 + 42 = 66 pt first; the rest is split 3 : 2.5 between the two
        // flexible ones.
        t.columns = { PdfWidth::fixed(24), PdfWidth::flex(3), PdfWidth::flex(2.5), PdfWidth::fixed(42) };
        PdfDocument::TextStyle head;
        head.size = 8;
        head.color = Qt::white;
        t.header = { pdf::text(QStringLiteral("N"), head), pdf::text(QStringLiteral("COLB"), head),
            pdf::text(QStringLiteral("COLC"), head), pdf::text(QStringLiteral("COLD"), head) };
        PdfDocument::TextStyle cell;
        cell.size = 9;
        // Rows count from 1, so the first column shows the row's number and the second a word such
        // as row17 that occurs once in the document. Lookups by whole word depend on that.
        for (int i = 1; i <= rows; ++i)
            t.rows.push_back({ pdf::text(QString::number(i), cell), pdf::text(QStringLiteral("row%1").arg(i), cell),
                pdf::text(QStringLiteral("sets"), cell), pdf::text(QStringLiteral("3-1"), cell) });
        t.headerFill = kDark;
        t.stripe = kStripe;
        t.lineColor = kLine;
        t.lineWidth = 0.5;
        return t;
    }

    QTemporaryDir dir;
};

// Which pages hold a word, in order.
std::vector<int> pagesOf(const std::vector<pdftools::Word>& words, const QString& text)
{
    // A word found twice on one page adds that page twice, so the size of the result counts
    // occurrences and comparing with a list of pages also catches repeats.
    std::vector<int> pages;
    for (const pdftools::Word& word : words)
        if (word.text == text)
            pages.push_back(word.page);
    return pages;
}

TEST_F(PdfFlowTest, ALongTableRepeatsItsHeaderOnEveryPageAndLosesNoRow)
{
    PdfFlow flow;
    PdfDocument::TextStyle big;
    big.size = 20;
    flow.add(pdf::text(QStringLiteral("Heading"), big));
    flow.addSpace(14);
    flow.addTable(table(120));
    PdfDocument::TextStyle footer;
    footer.size = 8;
    flow.setFooter(PdfFlow::pageNumberFooter(QStringLiteral("Volley KELM  ·  "), footer));

    const QString path = write(flow);
    const auto info = pdftools::info(path);
    ASSERT_TRUE(info);
    ASSERT_GE(info->pages, 3);
    // The count the flow reports must match the file, since page numbers such as 1/4 are only
    // right if the total is.
    EXPECT_EQ(info->pages, flow.pageCount());
    EXPECT_NEAR(info->pageSizes[0].width(), 595.28, 0.05);
    EXPECT_NEAR(info->pageSizes[0].height(), 841.89, 0.05);

    const std::vector<pdftools::Word> words = pdftools::words(path);
    // The list 1, 2, 3 and so on up to the last page: equality below means one header on a page,
    // neither missing nor doubled.
    std::vector<int> expectedPages;
    for (int p = 1; p <= info->pages; ++p)
        expectedPages.push_back(p);
    EXPECT_EQ(pagesOf(words, QStringLiteral("COLB")), expectedPages);

    // Every row once, in order, never below the content area nor over the header.
    int lastPage = 1;
    // Starting from page 1 and top 0 lets the first row pass. After that a row must be on a later
    // page or lie lower than the row before it.
    qreal lastTop = 0;
    for (int i = 1; i <= 120; ++i) {
        const QString name = QStringLiteral("row%1").arg(i);
        int found = 0;
        for (const pdftools::Word& word : words) {
            if (word.text != name)
                continue;
            ++found;
            EXPECT_TRUE(word.page > lastPage || word.box.top() > lastTop) << name.toStdString();
            // 841.89 - 40 puts the lower edge of the content at 801.89 pt.
            EXPECT_LE(word.box.bottom(), 841.89 - 40) << name.toStdString();
            lastPage = word.page;
            lastTop = word.box.top();
        }
        EXPECT_EQ(found, 1) << name.toStdString();
    }

    for (int p = 1; p <= info->pages; ++p) {
        const QString text = pdftools::pageText(path, p);
        // Whitespace is matched loosely because text extraction need not keep the double spaces of
        // the footer. On page 2 of 4 the pattern ends in 2/4.
        const QRegularExpression footerLine(
            QStringLiteral("Volley KELM\\s+·\\s+%1/%2").arg(p).arg(info->pages));
        EXPECT_TRUE(footerLine.match(text).hasMatch()) << p << ": " << text.toStdString();
    }
    // The footer sits 6 pt below the content area, at the right margin.
    for (const pdftools::Word& word : words) {
        if (word.text == QStringLiteral("1/%1").arg(info->pages)) {
            // The footer's top is expected at 807.89 pt, with 1 pt of tolerance; its right edge at
            // 567.28 pt.
            EXPECT_GE(word.box.top(), 841.89 - 40 + 6 - 1);
            EXPECT_NEAR(word.box.right(), 595.28 - 28, 1.5);
        }
    }
}

TEST_F(PdfFlowTest, FixedAndFlexibleColumnsShareTheWidthAndRowsAreStriped)
{
    PdfFlow flow;
    flow.addTable(table(3));
    const QString path = write(flow);
    const std::vector<pdftools::Word> words = pdftools::words(path);
    // Gives the left edge of the first match, or -1 for a word that is not there, which no
    // expected position comes near. Written as -1.0 so that both returns have the same type, as
    // the lambda's deduced result requires.
    const auto leftOf = [&](const QString& text) {
        for (const pdftools::Word& word : words)
            if (word.text == text)
                return word.box.left();
        return -1.0;
    };
    const qreal width = 595.2756 - 56;
    // About 473.28 pt remain for the flexible columns. The third column therefore starts at 28 +
    // 24 + 473.28 * 3 / 5.5, about 310.15, and its text 4 pt further in, at 314.15; that 4 pt
    // inset is in the other expectations too.
    const qreal flexible = width - 24 - 42;
    EXPECT_NEAR(leftOf(QStringLiteral("N")), 28 + 4, 1);
    EXPECT_NEAR(leftOf(QStringLiteral("COLB")), 28 + 24 + 4, 1);
    EXPECT_NEAR(leftOf(QStringLiteral("COLC")), 28 + 24 + flexible * 3 / 5.5 + 4, 1);
    EXPECT_NEAR(leftOf(QStringLiteral("COLD")), 28 + width - 42 + 4, 1);

    // At 72 dpi a pixel is a point: the header is dark, the second body row
    // striped, the first and third are not.
    const QString png = pdftools::pagePng(path, 1, dir.filePath(QStringLiteral("page")), 72);
    ASSERT_FALSE(png.isEmpty());
    const QImage page(png);
    // Holds the vertical centres of the text, with the header at index 0 and the body rows at 1 to
    // 3.
    qreal rowTop[4] {};
    for (const pdftools::Word& word : words) {
        if (word.text == QStringLiteral("COLB"))
            rowTop[0] = word.box.center().y();
        // The limit of 60 pt keeps the match to the first column, which ends at 52 pt.
        for (int i = 1; i <= 3; ++i)
            if (word.text == QString::number(i) && word.box.left() < 60)
                rowTop[i] = word.box.center().y();
    }
    // Comes to 288. The second column runs from 52 to about 310 pt, so the probe hits the row's
    // fill and not a glyph or the next column.
    const int x = int(28 + 24 + flexible * 0.5); // inside the second column, right of its text
    const auto colourAt = [&](qreal y) { return page.pixelColor(x, int(y)); };
    EXPECT_EQ(colourAt(rowTop[0]), kDark);
    EXPECT_EQ(colourAt(rowTop[1]), QColor(Qt::white));
    EXPECT_EQ(colourAt(rowTop[2]), kStripe);
    EXPECT_EQ(colourAt(rowTop[3]), QColor(Qt::white));
}

TEST_F(PdfFlowTest, ABlockMovesWholeToTheNextPageAndSpaceVanishesAtTheBreak)
{
    PdfFlow flow;
    PdfDocument::TextStyle style;
    style.size = 12;
    // 700 + 20 pt leave 53.89 of the 773.89 pt of content height, while the block needs more than
    // 100 for its inner space alone. It must move as a whole, though its first line would still
    // have fitted.
    flow.add(pdf::space(700));
    flow.addSpace(20);
    flow.add(pdf::stack({ pdf::text(QStringLiteral("Block-first"), style), pdf::space(100),
        pdf::text(QStringLiteral("Block-last"), style) }));
    const QString path = write(flow);
    const std::vector<pdftools::Word> words = pdftools::words(path);
    EXPECT_EQ(flow.pageCount(), 2);
    for (const pdftools::Word& word : words) {
        if (word.text == QStringLiteral("Block-first")) {
            EXPECT_EQ(word.page, 2);
            EXPECT_NEAR(word.box.top(), 28, 4); // at the top margin: the space did not carry over
        }
        if (word.text == QStringLiteral("Block-last"))
            EXPECT_EQ(word.page, 2);
    }
    // One occurrence only: the block is not started on page 1 and then drawn again on page 2.
    EXPECT_EQ(pagesOf(words, QStringLiteral("Block-first")).size(), 1u);

    // A label kept with its table does not stay behind when only it would fit.
    PdfFlow labelled;
    // Leaves 33.89 pt, enough for the 12 pt label by itself but not for the label, the 8 pt space
    // and the start of the table.
    labelled.add(pdf::space(740));
    // The last argument ties the label to what follows it, and the tie has to hold across the
    // space added in between.
    labelled.add(pdf::text(QStringLiteral("Label"), style), true);
    labelled.addSpace(8);
    labelled.addTable(table(3));
    const std::vector<pdftools::Word> placed = pdftools::words(write(labelled, QStringLiteral("labelled.pdf")));
    EXPECT_EQ(pagesOf(placed, QStringLiteral("Label")), std::vector<int>({ 2 }));
    EXPECT_EQ(pagesOf(placed, QStringLiteral("COLB")), std::vector<int>({ 2 }));
}

TEST_F(PdfFlowTest, ContentTallerThanAPageIsCutIntoSlicesAndTheFlowEnds)
{
    PdfDocument::TextStyle style;
    style.size = 10;
    // 3000 words need several pages at either width used below, so no page break could make the
    // text fit whole.
    const QString tall = QStringLiteral("Zeile ").repeated(3000);
    // As a block, and as one table row with a repeated header.
    PdfFlow block;
    block.add(pdf::text(tall, style));
    block.add(pdf::text(QStringLiteral("After-block"), style));
    PdfFlow rows;
    PdfTable t = table(2);
    // Goes between row1 and row2, so there is a normal row on either side of the cut one. It has
    // two cells for four columns, with the long text in the second.
    t.rows.insert(t.rows.begin() + 1, { pdf::text(QStringLiteral("x"), style), pdf::text(tall, style) });
    rows.addTable(t);

    for (PdfFlow* flow : { &block, &rows }) {
        // Asked before rendering and compared with the file afterwards. The bounds show that the
        // text really was cut, and that the slices advance by a reasonable amount instead of
        // spreading over a great many pages.
        const int pages = flow->pageCount();
        EXPECT_GE(pages, 3);
        EXPECT_LE(pages, 20);
        const QString path = write(*flow);
        const auto info = pdftools::info(path);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->pages, pages);
    }
    // Both flows were written as flow.pdf, so the file now holds the table, which came second in
    // the loop. Swapping the loop's order would break the checks below.
    const std::vector<pdftools::Word> words = pdftools::words(dir.filePath(QStringLiteral("flow.pdf")));
    // The row after the tall one follows it, and every page has its header.
    EXPECT_EQ(pagesOf(words, QStringLiteral("COLB")).size(), size_t(rows.pageCount()));
    ASSERT_EQ(pagesOf(words, QStringLiteral("row2")).size(), 1u);
    EXPECT_EQ(pagesOf(words, QStringLiteral("row2")).front(), rows.pageCount());
}

TEST_F(PdfFlowTest, ChipsTakeTheirNaturalWidthAndBoxesTheirPadding)
{
    // Serves only as a measuring device and never gets a page.
    PdfDocument measure({});
    PdfDocument::TextStyle style;
    style.size = 13;
    style.bold = true;
    const PdfItemPtr label = pdf::text(QStringLiteral("3-1"), style);
    const qreal labelWidth = label->naturalWidth(measure);
    ASSERT_GT(labelWidth, 10);
    PdfBoxStyle chip;
    chip.padding = QMarginsF(10, 6, 10, 6);
    const PdfItemPtr box = pdf::box(label, chip);
    // Padding of 10 pt on both sides adds 20 to the width. For the height, a box 200 wide leaves
    // its content 180, and 6 pt above and below add 12.
    EXPECT_NEAR(box->naturalWidth(measure), labelWidth + 20, 0.01);
    EXPECT_NEAR(box->height(measure, 200), label->height(measure, 180) + 12, 0.01);

    // The middle cell is a spacer with no height and a width of 8, so the natural width is two
    // boxes plus 8.
    const PdfItemPtr chips = pdf::row({ { box, PdfWidth::natural() }, { pdf::space(0, 8), PdfWidth::natural() },
                                          { box, PdfWidth::natural() } });
    EXPECT_NEAR(chips->naturalWidth(measure), 2 * (labelWidth + 20) + 8, 0.01);
    // A flexible cell takes what the fixed and natural ones leave.
    const PdfItemPtr mixed = pdf::row({ { pdf::bar(QSizeF(3, 14), kDark), PdfWidth::fixed(3) },
        { pdf::text(QStringLiteral("Title"), style), PdfWidth::flex() } }, 7);
    // The 14 pt bar sets a lower limit for the row, since the tallest cell decides its height.
    EXPECT_GE(mixed->height(measure, 300), 14);
}

} // namespace
