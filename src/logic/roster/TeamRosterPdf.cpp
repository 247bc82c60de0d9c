/*
 * Turns a team into a paged PDF and passes the finished bytes to the save dialog. The helpers in
 * the unnamed namespace build title block, section label and table items from ready texts and
 * RosterTables models. generate adds these to one PdfFlow from top to bottom, so the order of its
 * add calls is the reading order, and render produces the bytes at the end. exportAndShare wraps
 * generate and turns its empty result into an exception.
 */
#include "logic/roster/TeamRosterPdf.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/documents/PdfFlow.h"
#include "logic/exports/ExportService.h"
#include "logic/roster/RosterTables.h"

#include <stdexcept>

namespace {

// Serves both as the fill behind light text (title block, table header) and as the ink of section
// labels and cells, so a new value must stay dark enough for both.
const QColor kDark(0x26, 0x32, 0x38);
const QColor kGrey(0x60, 0x7D, 0x8B);
const QColor kGreyLight(0xB0, 0xBE, 0xC5);
const QColor kShade(0xF5, 0xF6, 0xFA);
const QColor kBorder(0xCF, 0xD8, 0xDC);

constexpr qreal kBodySize = 7.5;
constexpr qreal kSmallSize = 7;
// Equal to kSmallSize today but independent of it: this one sizes the header row, the other the
// cells of pdfSmall columns.
constexpr qreal kHeaderSize = 7;
constexpr qreal kSectionGap = 16;

pdf::TextStyle style(qreal size, bool bold, const QColor& color, Qt::Alignment alignment = Qt::AlignLeft)
{
    pdf::TextStyle s;
    s.size = size;
    s.bold = bold;
    s.color = color;
    s.alignment = alignment;
    return s;
}

PdfItemPtr titleBlock(const TeamProfile& team, const AppLocalizations& t)
{
    pdf::TextStyle caps = style(7, false, kGreyLight);
    caps.letterSpacing = 1.5;
    PdfBoxStyle block;
    block.fill = kDark;
    block.radius = 8;
    block.padding = QMarginsF(16, 14, 16, 14);
    return pdf::box(pdf::stack({ pdf::text(t.teamRosterHeaderCaps(), caps),
                                   pdf::text(RosterTables::teamTitle(team, t), style(20, true, Qt::white)),
                                   pdf::text(RosterTables::counts(team, t), style(9, false, kGreyLight)) },
                        4),
        block);
}

PdfItemPtr sectionLabel(const QString& text)
{
    return pdf::row({ { pdf::bar(QSizeF(3, 12), kDark), PdfWidth::fixed(3) },
                        { pdf::text(text, style(10, true, kDark)), PdfWidth::flex() } },
        6, Qt::AlignVCenter);
}

// Columns and cells are matched by index, so no row may hold more cells than the model has
// columns.
PdfTable table(const RosterTables::Table& model)
{
    PdfTable out;
    for (const RosterTables::Column& column : model.columns) {
        // A positive flex wins; pdfWidth is read only when flex is zero or less.
        out.columns.push_back(column.flex > 0 ? PdfWidth::flex(column.flex) : PdfWidth::fixed(column.pdfWidth));
        out.header.push_back(pdf::text(column.header, style(kHeaderSize, true, Qt::white)));
    }
    for (const auto& row : model.rows) {
        std::vector<PdfItemPtr> cells;
        for (size_t c = 0; c < row.size(); ++c) {
            const RosterTables::Column& column = model.columns[c];
            const RosterTables::Cell& cell = row[c];
            // Bold applies if either the cell or its column asks for it, while a cell's own colour
            // replaces the dark default.
            cells.push_back(pdf::text(cell.text,
                style(column.pdfSmall ? kSmallSize : kBodySize, cell.bold || column.bold, cell.color.value_or(kDark),
                    column.centred ? Qt::AlignHCenter : Qt::AlignLeft)));
        }
        out.rows.push_back(std::move(cells));
    }
    out.headerFill = kDark;
    out.stripe = kShade;
    out.lineColor = kBorder;
    out.lineWidth = 0.5;
    out.outerLines = true;
    out.cellPadding = QMarginsF(3, 3, 3, 3);
    return out;
}

} // namespace

QString TeamRosterPdf::fileName(const TeamProfile& team)
{
    // Only the team name goes through san, so the prefix and the extension stay exactly as written
    // here.
    return QStringLiteral("VolleyKELM_Rosa_") + ExportService::san(team.teamName) + QStringLiteral(".pdf");
}

std::optional<QByteArray> TeamRosterPdf::generate(const TeamProfile& team, const AppLocalizations& t, QString* error)
{
    PdfFlow::Page page;
    page.size = QSizeF(kPageWidth, kPageHeight);
    page.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    PdfFlow flow(page);
    flow.setFooter(PdfFlow::pageNumberFooter(QStringLiteral("Volley KELM  \u00B7  "), style(8, false, kGrey)), 14);

    const QString language = t.localeName();
    flow.add(titleBlock(team, t));
    flow.addSpace(kSectionGap);
    // A section's label never ends a page alone.
    flow.add(pdf::stack({ sectionLabel(RosterTables::sectionLabel(t.teamSectionPlayers(), int(team.players.size()),
                                                language)),
                 pdf::space(6) }),
        true);
    // An empty team still gets the players label, with a count of 0, and a line of text in place
    // of a table.
    if (team.players.isEmpty())
        flow.add(pdf::text(t.teamNoPlayersInRoster(), style(9, false, kGrey)));
    else
        flow.addTable(table(RosterTables::players(team, t)));
    // Unlike the players section, this one disappears whole, with its gap and label, when there is
    // no staff.
    if (!team.staff.isEmpty()) {
        flow.addSpace(kSectionGap);
        flow.add(pdf::stack({ sectionLabel(RosterTables::sectionLabel(t.teamSectionStaff(), int(team.staff.size()),
                                                    language)),
                     pdf::space(6) }),
            true);
        flow.addTable(table(RosterTables::staff(team, t)));
    }
    return flow.render(PdfDocument::Info { t.teamPdfDocTitle(), QStringLiteral("Volley KELM") }, error);
}

// Also throws when no FileDialogs instance exists. The document is built first, so a failed build
// throws before the user sees a save dialog.
FileSaveOutcome TeamRosterPdf::exportAndShare(const TeamProfile& team, QWidget* parent)
{
    const AppLocalizations& t = AppLocale::texts();
    QString error;
    const std::optional<QByteArray> bytes = generate(team, t, &error);
    if (!bytes)
        throw std::runtime_error(error.toStdString());
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        throw std::runtime_error("no file dialog is available");
    return dialogs->saveFile(parent, t.teamSavePdfDialog(), fileName(team), QStringLiteral("PDF (*.pdf)"), *bytes);
}
