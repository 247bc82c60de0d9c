/*
 * Builds a training sheet as a PDF and passes the bytes to the save dialog. Small helpers turn the
 * title block, phase labels and exercises into layout items, and generate adds them to a page flow
 * from top to bottom before rendering. The text helpers for the meta lines are shared with that
 * layout, while the file name is made separately for the dialog. Optional texts that are missing
 * or blank are left out, so they take up no room.
 */
#include "logic/training/TrainingSheetPdfService.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "l10n/TeamLabels.h"
#include "l10n/TrainingLabels.h"
#include "logic/documents/PdfFlow.h"
#include "logic/exports/ExportPicture.h"

#include <QStringList>
#include <algorithm>

namespace {

const QColor kDark(0x26, 0x32, 0x38);
const QColor kGrey(0x60, 0x7D, 0x8B);
const QColor kGreyLight(0xB0, 0xBE, 0xC5);
const QColor kBackgroundLight(0xF5, 0xF6, 0xFA);
const QColor kOrange(0xE6, 0x51, 0x00);

const QString kSeparator = QStringLiteral("  -  ");
constexpr qreal kTileGap = 6;
constexpr qreal kBlockGap = 12;
// The numbers never take more than this share of a tile's first line, so a long
// list of them wraps rather than squeezing the name away.
constexpr qreal kMetaShare = 0.55;
constexpr qreal kNameMetaGap = 10;

// Letter spacing and alignment keep their defaults here; callers that need them set them on the
// returned style.
pdf::TextStyle style(qreal size, bool bold, const QColor& color, bool italic = false)
{
    pdf::TextStyle s;
    s.size = size;
    s.bold = bold;
    s.italic = italic;
    s.color = color;
    return s;
}

PdfItemPtr titleBlock(const TrainingSheet& sheet, const std::optional<QString>& playerName, const AppLocalizations& t)
{
    pdf::TextStyle caps = style(7, false, kGreyLight);
    caps.letterSpacing = 1.5;
    // Trimming only decides whether the title counts as blank. A title with other characters
    // prints as typed, outer spaces included.
    const QString title = sheet.title.trimmed().isEmpty() ? t.trainPdfUntitled() : sheet.title;
    std::vector<PdfItemPtr> lines { pdf::text(t.trainPdfHeader(), caps), pdf::text(title, style(20, true, Qt::white)) };
    const QString meta = TrainingSheetPdfService::sheetMeta(t, sheet, playerName, kSeparator);
    if (!meta.isEmpty())
        lines.push_back(pdf::text(meta, style(9, false, kGreyLight)));
    PdfBoxStyle block;
    block.fill = kDark;
    block.radius = 8;
    block.padding = QMarginsF(16, 14, 16, 14);
    return pdf::box(pdf::stack(std::move(lines), 4), block);
}

PdfItemPtr phaseLabel(const QString& label, const AppLocalizations& t)
{
    // The bar keeps its fixed width of 3 and the label takes the rest of the row after a gap of 6,
    // so a long phase name has the remaining width to itself.
    return pdf::row({ { pdf::bar(QSizeF(3, 12), kOrange), PdfWidth::fixed(3) },
                        { pdf::text(LocaleCase::upper(t, label), style(10, true, kDark)), PdfWidth::flex() } },
        6, Qt::AlignVCenter);
}

// The name on the left taking what the numbers leave, the numbers on the right.
PdfItemPtr nameAndMeta(const QString& name, const QString& meta)
{
    const pdf::TextStyle nameStyle = style(11, true, kDark);
    pdf::TextStyle metaStyle = style(9, false, kGrey);
    metaStyle.alignment = Qt::AlignRight;
    if (meta.isEmpty())
        return pdf::text(name, nameStyle);
    // Measuring and drawing both use this function, so the height reserved fits the columns drawn.
    // At width 400, numbers 100 wide get 101, while numbers 300 wide are held to 220, which leaves
    // 400 - 220 - 10 = 170 for the name.
    auto metaWidth = [meta, metaStyle](const PdfDocument& doc, qreal width) {
        return std::min(doc.textWidth(meta, metaStyle) + 1, width * kMetaShare);
    };
    // The item is measured and drawn after this function has returned, so both lambdas capture by
    // value. Capturing by reference would leave them with dead locals.
    return pdf::custom(
        [=](const PdfDocument& doc, qreal width) {
            const qreal m = metaWidth(doc, width);
            // The taller column sets the height, since either the name or the numbers may wrap.
            // The 1.5 added here matches the shift used when the numbers are drawn; change both
            // together.
            return std::max(doc.textHeight(name, width - m - kNameMetaGap, nameStyle),
                // The numbers sit on the name's first line.
                doc.textHeight(meta, m, metaStyle) + 1.5);
        },
        [=](PdfDocument& doc, const QRectF& rect) {
            const qreal m = metaWidth(doc, rect.width());
            doc.drawText(name, QRectF(rect.left(), rect.top(), rect.width() - m - kNameMetaGap, rect.height()),
                nameStyle);
            doc.drawText(meta, QRectF(rect.right() - m, rect.top() + 1.5, m, rect.height()), metaStyle);
        });
}

PdfItemPtr exerciseTile(const SheetExercise& exercise, const AppLocalizations& t)
{
    // The name line is always present. Equipment and note follow only when they hold more than
    // spaces, so the tile's height depends on what the exercise has.
    std::vector<PdfItemPtr> lines { nameAndMeta(exercise.name, TrainingSheetPdfService::exerciseMeta(t, exercise)) };
    if (exercise.material && !exercise.material->trimmed().isEmpty())
        lines.push_back(pdf::text(t.trainMaterialLine(*exercise.material), style(8, false, kGrey)));
    if (exercise.note && !exercise.note->trimmed().isEmpty())
        lines.push_back(pdf::text(*exercise.note, style(8, false, kGrey, true)));
    PdfBoxStyle tile;
    tile.fill = kBackgroundLight;
    tile.radius = 6;
    tile.padding = QMarginsF(10, 8, 10, 8);
    return pdf::box(pdf::stack(std::move(lines), 3), tile);
}

} // namespace

QString TrainingSheetPdfService::fileName(const TrainingSheet& sheet, const AppLocalizations& t)
{
    // Only the title is cleaned; the prefix and the extension are joined on afterwards as they
    // are.
    return t.trainFileNamePrefix() + ExportFileName::clean(sheet.title, t.trainFileNameFallback())
        + QStringLiteral(".pdf");
}

QString TrainingSheetPdfService::exerciseMeta(const AppLocalizations& t, const SheetExercise& exercise)
{
    // The separator and the multiplication sign are passed in, so the document uses a plain hyphen
    // and x while the shared label code decides which numbers appear.
    return TrainingLabels::exerciseMeta(t, exercise, kSeparator, QStringLiteral("x"));
}

QString TrainingSheetPdfService::sheetMeta(const AppLocalizations& t, const TrainingSheet& sheet,
    const std::optional<QString>& playerName, const QString& separator)
{
    // The type is always the first part, and the join puts separators just between parts that
    // exist, so a sheet without date or minutes shows no stray separator. A player name given for
    // a session is ignored.
    QStringList parts { TrainingLabels::sheetTypeLabel(t, sheet.type) };
    if (sheet.type == SheetType::individual && playerName && !playerName->trimmed().isEmpty())
        parts << *playerName;
    if (sheet.date)
        parts << TeamLabels::teamDateText(*sheet.date, t.localeName());
    if (sheet.totalDurationMin)
        parts << TrainingLabels::totalMinutesText(t, *sheet.totalDurationMin);
    return parts.join(separator);
}

std::optional<QByteArray> TrainingSheetPdfService::generate(
    const TrainingSheet& sheet, const std::optional<QString>& playerName, const AppLocalizations& t, QString* error)
{
    PdfFlow::Page page;
    page.size = PdfDocument::a4();
    page.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    PdfFlow flow(page);
    flow.setFooter(PdfFlow::pageNumberFooter(QStringLiteral("Volley KELM  \u00B7  "), style(8, false, kGrey)), 14);

    flow.add(titleBlock(sheet, playerName, t));
    flow.addSpace(14);
    if (sheet.objective && !sheet.objective->trimmed().isEmpty()) {
        flow.add(pdf::text(t.trainObjectiveLine(*sheet.objective), style(11, false, kDark, true)));
        flow.addSpace(kBlockGap);
    }
    for (const SheetBlock& block : sheet.blocks) {
        // A phase of spaces counts as no phase. A block with neither label nor exercises is
        // skipped before its closing gap is added, so it leaves no hole; a labelled block without
        // exercises still prints its label.
        const bool labelled = block.phase && !block.phase->trimmed().isEmpty();
        if (!labelled && block.exercises.isEmpty())
            continue;
        // A label never ends a page alone: it goes with its first tile.
        if (labelled)
            flow.add(pdf::stack({ phaseLabel(TrainingLabels::trainingPhase(t, *block.phase), t), pdf::space(6) }),
                !block.exercises.isEmpty());
        for (const SheetExercise& exercise : block.exercises) {
            flow.add(exerciseTile(exercise, t));
            flow.addSpace(kTileGap);
        }
        // The last tile has already added its gap of 6, so adding 12 - 6 = 6 brings the distance
        // to the next block to 12. A label without tiles reaches the same 12 through the space of
        // 6 stacked under it.
        flow.addSpace(kBlockGap - kTileGap);
    }
    return flow.render(PdfDocument::Info { t.trainPdfDocTitle(), QStringLiteral("Volley KELM") }, error);
}

FileSaveOutcome TrainingSheetPdfService::exportAndShare(
    const TrainingSheet& sheet, const std::optional<QString>& playerName, QWidget* parent)
{
    const AppLocalizations& t = AppLocale::texts();
    QString error;
    // The result is passed on even when it is empty, together with the reason, so success and
    // failure both take the same way out through saveBuilt.
    const std::optional<QByteArray> bytes = generate(sheet, playerName, t, &error);
    return FileDialogs::saveBuilt(
        parent, t.trainPdfSaveDialog(), fileName(sheet, t), QStringLiteral("PDF (*.pdf)"), bytes, error);
}
