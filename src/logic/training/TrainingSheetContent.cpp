/*
 * Lays out a training sheet as one tall picture and paints it. The constructor does all the
 * measuring: it walks down the page with a running y, stores a rectangle for each text, pill and
 * row, and ends with the total height. paint then only draws into those rectangles, and textRuns
 * hands out some of them with their text and size. Measuring and drawing have to use the same font
 * sizes, weights and widths, or text will no longer fit its rectangle.
 */
#include "logic/training/TrainingSheetContent.h"

#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "l10n/TrainingLabels.h"
#include "logic/exports/StatsImageLayout.h"
#include "logic/training/TrainingSheetPdfService.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <algorithm>

namespace {

// Colours are written as 0xAARRGGBB and turned into QColor with fromRgba, which keeps the alpha
// byte.
constexpr QRgb kDark = 0xFF263238;
constexpr QRgb kInk = 0xFF37474F;
constexpr QRgb kGrey = 0xFF607D8B;
constexpr QRgb kBodyInk = 0xFF455A64;
constexpr QRgb kRowFill = 0xFFF5F6FA;
constexpr QRgb kOrange = 0xFFE65100;
// White pills: the rows they sit on are already the pale grey of the screen's pills.
constexpr QRgb kPill = 0xFFFFFFFF;
constexpr QRgb kPrimary = 0xFF1565C0;
constexpr QRgb kSecondary = 0xFF90CAF9;

// Lengths and font sizes share one unit, the painter's logical pixel. Sizes used with font()
// should stay whole numbers, since it cuts off fractions.
constexpr qreal kBlockPad = 18;
constexpr qreal kBlockRadius = 14;
constexpr qreal kCapsSize = 10;
constexpr qreal kTitleSize = 24;
constexpr qreal kMetaSize = 12;
constexpr qreal kLineGap = 4;
constexpr qreal kSectionGap = 16;
constexpr qreal kObjectiveSize = 13;
constexpr qreal kLabelSize = 12;
constexpr qreal kLabelBar = 4;
constexpr qreal kLabelBarHeight = 14;
constexpr qreal kLabelGap = 8;
constexpr qreal kRowPad = 12;
constexpr qreal kRowRadius = 10;
constexpr qreal kRowGap = 8;
constexpr qreal kNameSize = 14;
constexpr qreal kSmallSize = 12;
constexpr qreal kChipSize = 11;
constexpr qreal kChipSide = 8;
constexpr qreal kChipDot = 8;
constexpr qreal kChipDotGap = 6;
constexpr qreal kChipVertical = 4;
constexpr qreal kChipSpacing = 6;
// Largest part of a row's inner width that the meta text may take; the name gets what is left,
// less kNameMetaGap.
constexpr qreal kMetaShare = 0.55;
constexpr qreal kNameMetaGap = 10;
constexpr qreal kSignatureGap = 18;
constexpr qreal kSignatureHeight = 14;

// White at the given opacity, for the secondary lines on the dark title block.
QColor faint(qreal alpha)
{
    QColor white(Qt::white);
    white.setAlphaF(alpha);
    return white;
}

// Height the text needs when wrapped at the given width. The 1e6 is just a height that text won't
// reach, so only the width limits the layout.
qreal wrappedHeight(const QFont& font, qreal width, const QString& text)
{
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

// Counterpart of wrappedHeight: same word wrap, anchored to the top, so text drawn into a
// rectangle measured with the same font and width breaks into the same lines.
void drawWrapped(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color, const QString& text,
    Qt::Alignment alignment = Qt::AlignLeft)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, int(alignment | Qt::AlignTop) | Qt::TextWordWrap, text);
}

// Makes a missing text and one of only spaces look the same, namely empty. Callers use it as a
// test and then show the original, untrimmed text.
QString present(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

} // namespace

// Two sets of texts come in: t serves the headings, labels and chips, while metaTexts is used only
// for the exercises' meta line. The body measures through font(), which reads fontFamily_, because
// the parameter has been moved from.
TrainingSheetContent::TrainingSheetContent(const TrainingSheet& sheet, const std::optional<QString>& playerName,
    const AppLocalizations& t, const AppLocalizations& metaTexts, QString fontFamily)
    : fontFamily_(std::move(fontFamily))
    , caps_(t.trainPdfHeader())
    , title_(sheet.title.trimmed().isEmpty() ? t.trainUntitled() : sheet.title)
    , sheetMeta_(TrainingSheetPdfService::sheetMeta(t, sheet, playerName, QStringLiteral("  \u00B7  ")))
    , objective_(present(sheet.objective).isEmpty() ? QString() : t.trainObjectiveLine(*sheet.objective))
{
    const qreal textWidth = kInnerWidth - 2 * kBlockPad;
    qreal y = kMargin;
    const qreal capsHeight = QFontMetricsF(font(kCapsSize, QFont::Medium)).height();
    capsRect_ = QRectF(kMargin + kBlockPad, y + kBlockPad, textWidth, capsHeight);
    const qreal titleHeight = wrappedHeight(font(kTitleSize, QFont::Black), textWidth, title_);
    titleRect_ = QRectF(capsRect_.left(), capsRect_.bottom() + kLineGap, textWidth, titleHeight);
    qreal blockBottom = titleRect_.bottom();
    // An empty meta line takes no space: the dark block then ends below the title instead.
    if (!sheetMeta_.isEmpty()) {
        sheetMetaRect_ = QRectF(capsRect_.left(), titleRect_.bottom() + kLineGap, textWidth,
            wrappedHeight(font(kMetaSize, QFont::Normal), textWidth, sheetMeta_));
        blockBottom = sheetMetaRect_.bottom();
    }
    // The block's height is known only after its texts are measured, so its rectangle is built
    // last, with kBlockPad below the lowest text.
    titleBlock_ = QRectF(kMargin, y, kInnerWidth, blockBottom + kBlockPad - y);
    y = titleBlock_.bottom() + kSectionGap;

    if (!objective_.isEmpty()) {
        objectiveRect_ = QRectF(
            kMargin, y, kInnerWidth, wrappedHeight(font(kObjectiveSize, QFont::Normal, true), kInnerWidth, objective_));
        y = objectiveRect_.bottom() + kSectionGap;
    }

    for (const SheetBlock& sheetBlock : sheet.blocks) {
        Block block;
        // The label is the phase in upper case, following the language's own case rules. A blank
        // phase leaves it empty, which later means no label and no space for one.
        if (!present(sheetBlock.phase).isEmpty())
            block.label = LocaleCase::upper(t, TrainingLabels::trainingPhase(t, *sheetBlock.phase));
        // Skipped before y moves, so a block with nothing to show leaves no gap. A block with a
        // phase but no exercises still shows its label.
        if (block.label.isEmpty() && sheetBlock.exercises.isEmpty())
            continue;
        if (!block.label.isEmpty()) {
            // At least as tall as the orange bar, so the bar stays inside the rectangle when the
            // font is smaller.
            const qreal labelHeight
                = std::max(kLabelBarHeight, QFontMetricsF(font(kLabelSize, QFont::Bold)).height());
            block.labelRect = QRectF(kMargin, y, kInnerWidth, labelHeight);
            y = block.labelRect.bottom() + kLabelGap;
        }
        for (const SheetExercise& exercise : sheetBlock.exercises) {
            Row row;
            row.name = exercise.name;
            row.meta = metaOf(metaTexts, exercise);
            if (!present(exercise.material).isEmpty())
                row.material = QStringLiteral("\U0001F392 ") + *exercise.material;
            row.description = present(exercise.description).isEmpty() ? QString() : *exercise.description;
            row.note = present(exercise.note).isEmpty() ? QString() : *exercise.note;
            const QList<MuscleSelection::Chip> chips
                = MuscleSelection { exercise.musclesPrimary, exercise.musclesSecondary }.chips(t);
            // The chips' rectangles stay empty here; layoutRow fills them in.
            for (const MuscleSelection::Chip& chip : chips)
                row.chips << Chip { chip, {} };
            // layoutRow writes the rectangles into row, so it has to run before the row is copied
            // into the block.
            y = layoutRow(row, y) + kRowGap;
            block.rows << row;
        }
        blocks_ << block;
        y += kRowGap;
    }
    // The last block has already added one kRowGap after its content, which is taken off again.
    // After a last row, y is 16 below it, so the signature starts 16 + 18 - 8 = 26 below. Without
    // blocks, the section gap of 16 gives the same 26.
    signature_ = QRectF(kMargin, y + kSignatureGap - kRowGap, kInnerWidth, kSignatureHeight);
    height_ = signature_.bottom() + kMargin;
}

// Places one exercise from top downwards: name and meta side by side, then material, description,
// chips and note. Fills the rectangles in row and returns the row's bottom edge without the gap to
// the next one.
qreal TrainingSheetContent::layoutRow(Row& row, qreal top) const
{
    const qreal left = kMargin + kRowPad;
    const qreal width = kInnerWidth - 2 * kRowPad;
    qreal y = top + kRowPad;
    const QFont nameFont = font(kNameSize, QFont::Bold);
    const QFont smallFont = font(kSmallSize, QFont::Normal);
    qreal metaWidth = 0;
    // One pixel more than the text's advance keeps rounding from wrapping a text that just fits.
    // With an inner width of 300, a meta of 120 takes 121 and leaves 300 - 121 - 10 = 169 for the
    // name; a long one stops at 165 and wraps.
    if (!row.meta.isEmpty())
        metaWidth = std::min(QFontMetricsF(smallFont).horizontalAdvance(row.meta) + 1, width * kMetaShare);
    const qreal nameWidth = row.meta.isEmpty() ? width : width - metaWidth - kNameMetaGap;
    row.nameRect = QRectF(left, y, nameWidth, wrappedHeight(nameFont, nameWidth, row.name));
    if (!row.meta.isEmpty()) {
        // The numbers sit on the name's first line, level with its text.
        const qreal lift = (QFontMetricsF(nameFont).ascent() - QFontMetricsF(smallFont).ascent());
        row.metaRect = QRectF(left + width - metaWidth, y + lift, metaWidth, wrappedHeight(smallFont, metaWidth, row.meta));
    }
    // Either column may wrap to more lines, so what follows starts below the taller one.
    y = std::max(row.nameRect.bottom(), row.metaRect.isNull() ? 0.0 : row.metaRect.bottom());
    // Puts a full-width text under the current y and moves y to its bottom. An empty text returns
    // a null rectangle and leaves y alone, so absent parts add no gap. The calls must keep the
    // order in which the parts appear.
    auto place = [&](const QString& text, const QFont& f) {
        if (text.isEmpty())
            return QRectF();
        const QRectF rect(left, y + kLineGap, width, wrappedHeight(f, width, text));
        y = rect.bottom();
        return rect;
    };
    row.materialRect = place(row.material, smallFont);
    row.descriptionRect = place(row.description, smallFont);
    if (!row.chips.isEmpty()) {
        const QFont chipFont = font(kChipSize, QFont::Normal);
        const QFontMetricsF metrics(chipFont);
        const qreal chipHeight = std::max(metrics.height(), kChipDot) + 2 * kChipVertical;
        qreal x = left;
        qreal lineTop = y + kLineGap + 2;
        // Chips flow from left to right. A chip is 8 + 8 + 6 + label + 8 wide, so a label of 50
        // gives 80, limited to the row's inner width.
        for (Chip& chip : row.chips) {
            const qreal chipWidth
                = std::min(width, kChipSide + kChipDot + kChipDotGap + metrics.horizontalAdvance(chip.chip.label) + kChipSide);
            // The x > left test keeps the first chip of a line where it is, so a chip as wide as
            // the row doesn't leave an empty line above it.
            if (x > left && x + chipWidth > left + width) {
                x = left;
                lineTop += chipHeight + kChipSpacing;
            }
            chip.rect = QRectF(x, lineTop, chipWidth, chipHeight);
            x += chipWidth + kChipSpacing;
        }
        y = row.chips.last().rect.bottom();
    }
    row.noteRect = place(row.note, font(kSmallSize, QFont::Normal, true));
    // Built last, because the background has to enclose everything placed above, plus the padding.
    row.rect = QRectF(kMargin, top, kInnerWidth, y + kRowPad - top);
    return row.rect.bottom();
}

QString TrainingSheetContent::metaOf(const AppLocalizations& t, const SheetExercise& exercise)
{
    return TrainingLabels::exerciseMeta(t, exercise, QStringLiteral("  \u00B7  "), QStringLiteral("\u00D7"));
}

QString TrainingSheetContent::fileName(const TrainingSheet& sheet, const AppLocalizations& t)
{
    return t.trainFileNamePrefix() + sheet.title;
}

QFont TrainingSheetContent::font(qreal pixelSize, int weight, bool italic) const
{
    QFont f(fontFamily_);
    f.setPixelSize(int(pixelSize));
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

// Draws from back to front, backgrounds before the text on them. Save and restore give the caller
// its painter back with its own pen, brush, font and hints.
void TrainingSheetContent::paint(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), size()), Qt::white);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kDark));
    painter.drawRoundedRect(titleBlock_, kBlockRadius, kBlockRadius);
    QFont capsFont = font(kCapsSize, QFont::Medium);
    capsFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    painter.setFont(capsFont);
    painter.setPen(faint(0.55));
    painter.drawText(capsRect_, Qt::AlignLeft | Qt::AlignVCenter, caps_);
    drawWrapped(painter, titleRect_, font(kTitleSize, QFont::Black), Qt::white, title_);
    if (!sheetMeta_.isEmpty())
        drawWrapped(painter, sheetMetaRect_, font(kMetaSize, QFont::Normal), faint(0.7), sheetMeta_);
    if (!objective_.isEmpty())
        drawWrapped(painter, objectiveRect_, font(kObjectiveSize, QFont::Normal, true), QColor::fromRgba(kInk), objective_);

    for (const Block& block : blocks_) {
        if (!block.label.isEmpty()) {
            // The bar is centred on the label's height, so it stays level with the text when the
            // font is taller than the bar.
            painter.fillRect(QRectF(block.labelRect.left(), block.labelRect.center().y() - kLabelBarHeight / 2, kLabelBar,
                                 kLabelBarHeight),
                QColor::fromRgba(kOrange));
            QFont labelFont = font(kLabelSize, QFont::Bold);
            labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
            painter.setFont(labelFont);
            painter.setPen(QColor::fromRgba(kInk));
            painter.drawText(block.labelRect.adjusted(kLabelBar + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                block.label);
        }
        for (const Row& row : block.rows) {
            // Drawing text sets a pen, so it is switched off again before each filled shape;
            // otherwise the shape would get an outline in the last text colour.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(kRowFill));
            painter.drawRoundedRect(row.rect, kRowRadius, kRowRadius);
            drawWrapped(painter, row.nameRect, font(kNameSize, QFont::Bold), QColor::fromRgba(kDark), row.name);
            if (!row.meta.isEmpty())
                drawWrapped(painter, row.metaRect, font(kSmallSize, QFont::Normal), QColor::fromRgba(kGrey), row.meta,
                    Qt::AlignRight);
            if (!row.material.isEmpty())
                drawWrapped(painter, row.materialRect, font(kSmallSize, QFont::Normal), QColor::fromRgba(kGrey),
                    row.material);
            if (!row.description.isEmpty())
                drawWrapped(painter, row.descriptionRect, font(kSmallSize, QFont::Normal), QColor::fromRgba(kBodyInk),
                    row.description);
            for (const Chip& chip : row.chips) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor::fromRgba(kPill));
                // A radius of half the height makes the ends full half circles.
                painter.drawRoundedRect(chip.rect, chip.rect.height() / 2, chip.rect.height() / 2);
                // The dot's colour alone tells a primary muscle from a secondary one; pill and
                // label look the same for both.
                painter.setBrush(QColor::fromRgba(
                    chip.chip.role == MuscleSelection::Role::primary ? kPrimary : kSecondary));
                painter.drawEllipse(QRectF(chip.rect.left() + kChipSide, chip.rect.center().y() - kChipDot / 2, kChipDot,
                    kChipDot));
                painter.setFont(font(kChipSize, QFont::Normal));
                painter.setPen(QColor::fromRgba(kInk));
                // Skips the same side, dot and gap widths that layoutRow counted into the chip's
                // width.
                painter.drawText(chip.rect.adjusted(kChipSide + kChipDot + kChipDotGap, 0, 0, 0),
                    Qt::AlignLeft | Qt::AlignVCenter, chip.chip.label);
            }
            if (!row.note.isEmpty())
                drawWrapped(painter, row.noteRect, font(kSmallSize, QFont::Normal, true), QColor::fromRgba(kGrey),
                    row.note);
        }
    }
    paintExportSignature(painter, signature_, fontFamily_);
    painter.restore();
}

// Lists the title, the block labels that are present and the exercise names, from top to bottom,
// each with the rectangle and font size it was laid out with. Meta, material, description, chips
// and notes are not included.
std::vector<ExportPicture::TextRun> TrainingSheetContent::textRuns() const
{
    std::vector<TextRun> runs { { title_, titleRect_, kTitleSize } };
    for (const Block& block : blocks_) {
        if (!block.label.isEmpty())
            runs.push_back({ block.label, block.labelRect, kLabelSize });
        for (const Row& row : block.rows)
            runs.push_back({ row.name, row.nameRect, kNameSize });
    }
    return runs;
}
