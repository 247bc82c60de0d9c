/*
 * Lays out a season report as PDF bytes and offers them for saving. The small builders at the top
 * return parts (label, header band, stat box, chip, tables), and generate adds them to a PdfFlow
 * from top to bottom, then renders. Both exports take one date for the document and its file name,
 * call generate, and end in offer, which passes on either the bytes or the error text. The direct
 * export does all this on the caller's thread; the background one hands only the building to a
 * worker.
 */
#include "logic/season/SeasonReportPdfService.h"

#include "l10n/AppLocalizations.h"
#include "core/Clock.h"
#include "core/Numbers.h"
#include "l10n/AppLocale.h"
#include "logic/documents/PdfFlow.h"
#include "logic/exports/ExportService.h"
#include "logic/players/StoredMatchWalk.h"

#include <cmath>

namespace {

// Green, red, orange and blue stand for present, absent, injured and ill both in the attendance
// boxes and in the player table, so a change here keeps the two alike.
const QColor kDark(0x26, 0x32, 0x38);
const QColor kGrey(0x60, 0x7D, 0x8B);
const QColor kGreyLight(0xB0, 0xBE, 0xC5);
const QColor kBorder(0xEC, 0xEF, 0xF1);
const QColor kBackgroundLight(0xF5, 0xF6, 0xFA);
const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xC6, 0x28, 0x28);
const QColor kOrange(0xE6, 0x51, 0x00);
const QColor kBlue(0x15, 0x65, 0xC0);

using Style = PdfDocument::TextStyle;

Style style(qreal size, const QColor& color, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft)
{
    Style s;
    s.size = size;
    s.color = color;
    s.bold = bold;
    s.alignment = alignment;
    return s;
}

// Takes a share, not a percentage: 0.875 with one decimal is formatted from 87.5 and then given
// its sign.
QString percent(double ratio, int decimals)
{
    return numbers::formatFixed(ratio * 100, decimals) + QLatin1Char('%');
}

// A colour at a share of its strength over white paper.
QColor tint(const QColor& color, qreal strength)
{
    // Each channel moves from 255 towards the colour by the given strength: 0 gives white and 1
    // the colour itself. For kGreen (46, 125, 50) at 0.14 the red is 255 - 209 * 0.14 = 225.74, so
    // 226, and the whole is (226, 237, 226). The result is opaque, and the strength must stay
    // within 0 to 1 to keep the channels in range.
    const auto mix = [strength](int c) { return int(std::lround(255 - (255 - c) * strength)); };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}

PdfItemPtr sectionLabel(const QString& title)
{
    Style s = style(9, kDark, true);
    s.letterSpacing = 0.8;
    return pdf::row({ { pdf::bar(QSizeF(3, 14), kDark), PdfWidth::fixed(3) }, { pdf::text(title, s), PdfWidth::flex() } },
        7, Qt::AlignVCenter);
}

// Reads the profile without checking it, so the caller must have made sure there is one, as
// generate does. The right-hand block keeps its natural width and the team name gets what is left.
PdfItemPtr header(const SeasonReport& report, const AppLocalizations& t, const QDate& today)
{
    Style caption = style(7, kGreyLight);
    caption.letterSpacing = 1.5;
    const PdfItemPtr left = pdf::stack({ pdf::text(t.archReportTitle(), caption), pdf::space(5),
        pdf::text(report.profile()->displayName(), style(20, Qt::white, true)) });
    const PdfItemPtr right = pdf::stack({ pdf::text(t.archPdfSeason(report.seasonLabel(today)),
                                              style(11, Qt::white, true, Qt::AlignRight)),
        pdf::space(3),
        pdf::text(t.archPdfGenerated(today.toString(t.archDatePattern())), style(8, kGreyLight, false, Qt::AlignRight)) });
    PdfBoxStyle box;
    box.fill = kDark;
    box.radius = 10;
    box.padding = QMarginsF(18, 16, 18, 16);
    return pdf::box(
        pdf::row({ { left, PdfWidth::flex() }, { right, PdfWidth::natural() } }, 16, Qt::AlignVCenter), box);
}

PdfItemPtr statBox(const QString& value, const QString& label, bool dark)
{
    PdfBoxStyle box;
    box.radius = 8;
    box.padding = QMarginsF(6, 10, 6, 10);
    box.fill = dark ? kDark : kBackgroundLight;
    // Only the light variant has an outline; the dark fill stands out from the paper by itself.
    if (!dark) {
        box.border = kBorder;
        box.borderWidth = 1;
    }
    return pdf::box(pdf::stack({ pdf::text(value, style(18, dark ? Qt::white : kDark, true, Qt::AlignHCenter)),
                                   pdf::text(label, style(8, dark ? kGreyLight : kGrey, false, Qt::AlignHCenter)) },
                        2),
        box);
}

// An official result is a solid chip with white text. A friendly one has the same colour as
// outline and text over a pale tint, so the two stay apart when both appear for one result type.
PdfItemPtr chip(const SeasonResultType& type, int count, bool friendly, const AppLocalizations& t)
{
    const QColor colour = QColor::fromRgb(type.color);
    PdfBoxStyle box;
    box.radius = 6;
    box.padding = QMarginsF(12, 6, 12, 6);
    box.fill = friendly ? tint(colour, 0.14) : colour;
    if (friendly) {
        box.border = colour;
        box.borderWidth = 1;
    }
    return pdf::box(pdf::stack({ pdf::text(type.label(), style(13, friendly ? colour : Qt::white, true, Qt::AlignHCenter)),
                                   pdf::text(t.archReportTimes(count),
                                       style(8, friendly ? kGrey : kGreyLight, false, Qt::AlignHCenter)) },
                        1),
        box);
}

// The chips of every result met, official before friendly, in rows that wrap at
// the content width. Nothing at all when no decided match exists.
PdfItemPtr resultsSummary(const SeasonReport& report, const AppLocalizations& t, qreal width)
{
    // Chips go type by type in the order of resultTypes, each type's official count directly
    // before its friendly one. A count of zero gives no chip.
    std::vector<PdfItemPtr> chips;
    for (const SeasonResultType& type : report.resultTypes()) {
        for (const bool friendly : { false, true }) {
            const int count = report.countOfType(type, friendly);
            if (count > 0)
                chips.push_back(chip(type, count, friendly, t));
        }
    }
    // The null tells generate to leave out the label and the spacing too. Past this point there is
    // at least one chip, so the last row added below is never empty.
    if (chips.empty())
        return nullptr;
    // Used only to measure text; nothing is drawn into it.
    const PdfDocument measure({});
    constexpr qreal kGap = 8;
    std::vector<PdfItemPtr> rows;
    std::vector<pdf::RowCell> line;
    qreal used = 0;
    for (const PdfItemPtr& item : chips) {
        const qreal w = item->naturalWidth(measure);
        // With a width of 200 and three chips of 90, the second fits (90 + 8 + 90 = 188) and the
        // third would need 286, so it starts a new row. The test for an empty line lets a chip
        // wider than the page have a row of its own instead of pushing an empty row before it.
        if (!line.empty() && used + kGap + w > width) {
            rows.push_back(pdf::row(std::move(line), kGap));
            // A vector that was moved from has no promised content, so it is emptied explicitly
            // before it is filled again.
            line.clear();
            used = 0;
        }
        // Must come before the push: the gap is counted only when the line already holds a chip.
        used += (line.empty() ? 0 : kGap) + w;
        line.push_back({ item, PdfWidth::natural() });
    }
    // The loop stores a row only when the next chip overflows it, so the last one is still waiting
    // here.
    rows.push_back(pdf::row(std::move(line), kGap));
    return pdf::stack({ sectionLabel(t.archReportSummaryTitle()), pdf::space(8), pdf::stack(std::move(rows), kGap) });
}

// The look shared by the match and player tables. The caller fills in columns, header and rows,
// with as many cells in each row as there are columns.
PdfTable tableFrame()
{
    PdfTable table;
    table.headerFill = kDark;
    table.stripe = kBackgroundLight;
    table.lineColor = kBorder;
    table.lineWidth = 0.5;
    table.cellPadding = QMarginsF(4, 5, 4, 5);
    return table;
}

PdfItemPtr headerCell(const QString& text) { return pdf::text(text, style(8, Qt::white, false, Qt::AlignHCenter)); }

// Rows keep the order of report.matches() and are numbered from 1 in that order; nothing is sorted
// here. Opponent, sets and result are all asked of the report from the user's side.
PdfTable matchTable(const SeasonReport& report, const AppLocalizations& t)
{
    PdfTable table = tableFrame();
    table.columns = { PdfWidth::fixed(24), PdfWidth::flex(3), PdfWidth::flex(2.5), PdfWidth::fixed(42) };
    table.header = { headerCell(QStringLiteral("#")), headerCell(t.archPdfColOpponent()), headerCell(t.archPdfColSets()),
        headerCell(t.archPdfColResult()) };
    const QString datePattern = t.archDatePatternShort();
    int number = 0;
    for (const MatchSummary& match : report.matches()) {
        // The small line under the opponent's name: the date, followed by the friendly mark where
        // it applies.
        std::vector<pdf::RowCell> below { { pdf::text(match.date.date().toString(datePattern), style(8, kGrey)),
            PdfWidth::natural() } };
        if (match.isFriendly)
            below.push_back({ pdf::text(QStringLiteral("· ") + t.archPdfFriendlyShort(), style(8, kGreyLight, true)),
                PdfWidth::natural() });
        const PdfItemPtr opponent = pdf::stack(
            { pdf::text(report.opponentForUser(match), style(10, kDark, true)), pdf::row(std::move(below), 4) }, 1);
        PdfBoxStyle badge;
        badge.radius = 4;
        badge.padding = QMarginsF(2, 3, 2, 3);
        // A friendly's badge is grey whatever its result, so only its label tells the outcome;
        // official matches take the colour of the result.
        badge.fill = match.isFriendly ? kGreyLight : QColor::fromRgb(report.resultColor(match));
        table.rows.push_back({ pdf::text(QString::number(++number), style(9, kGrey, false, Qt::AlignHCenter)), opponent,
            pdf::text(report.setsLabelForUser(match), style(8, kGrey)),
            pdf::box(pdf::text(report.resultForUser(match).label(), style(10, Qt::white, true, Qt::AlignHCenter)),
                badge) });
    }
    return table;
}

PdfItemPtr noMatchesBox(const AppLocalizations& t)
{
    PdfBoxStyle box;
    box.fill = kBackgroundLight;
    box.radius = 6;
    box.padding = QMarginsF(12, 14, 12, 14);
    return pdf::box(pdf::text(t.archPdfNoMatches(), style(10, kGrey, false, Qt::AlignHCenter)), box);
}

PdfItemPtr attendanceBoxes(const SeasonAttendance& attendance, const AppLocalizations& t)
{
    const SeasonAttendanceCounts& c = attendance.counts;
    // Paired by index with the colours below. The loop runs over this array, so a new entry needs
    // a colour at the same position or the read goes past the end of the colours.
    const std::pair<QString, QString> values[] = {
        { QString::number(attendance.sessions), t.archPdfSessions() },
        { percent(c.rate(), 1), t.archPdfAttendanceRate() },
        { QString::number(c.present), t.archPdfPresent() },
        { QString::number(c.absent), t.archPdfAbsences() },
        { QString::number(c.injured), t.archPdfInjuries() },
        { QString::number(c.ill), t.archPdfIllnesses() },
    };
    const QColor colours[] = { kDark, kGreen, kGreen, kRed, kOrange, kBlue };
    std::vector<PdfItemPtr> boxes;
    for (size_t i = 0; i < std::size(values); ++i) {
        PdfBoxStyle box;
        box.border = kBorder;
        box.borderWidth = 1;
        box.radius = 6;
        box.padding = QMarginsF(3, 8, 3, 8);
        boxes.push_back(pdf::box(pdf::stack({ pdf::text(values[i].first, style(12, colours[i], true, Qt::AlignHCenter)),
                                                pdf::text(values[i].second, style(7, kGrey, false, Qt::AlignHCenter)) },
                                     1),
            box));
    }
    return pdf::equalRow(std::move(boxes), 6);
}

PdfTable playerTable(const SeasonReport& report, const std::vector<SeasonPlayerAttendance>& rows,
    const AppLocalizations& t)
{
    PdfTable table = tableFrame();
    table.columns = { PdfWidth::fixed(28), PdfWidth::flex(3), PdfWidth::fixed(30), PdfWidth::fixed(30),
        PdfWidth::fixed(30), PdfWidth::fixed(30), PdfWidth::fixed(40) };
    table.header = { headerCell(t.archColNumber()), headerCell(t.archReportColPlayer()),
        headerCell(t.archReportColPresent()), headerCell(t.archReportColAbsent()), headerCell(t.archReportColInjured()),
        headerCell(t.archReportColSick()), headerCell(QStringLiteral("%")) };
    for (const SeasonPlayerAttendance& row : rows) {
        const TeamPlayer& player = row.player;
        // Trimming drops the joining space when the first or the last name is empty.
        QString name = (player.firstName + QLatin1Char(' ') + player.lastName).trimmed();
        if (report.profile()->isCaptain(player.id))
            name += QStringLiteral("  (C)");
        const SeasonAttendanceCounts& c = row.counts;
        const auto count = [](int value, const QColor& colour) {
            return pdf::text(QString::number(value), style(9, colour, false, Qt::AlignHCenter));
        };
        // The cells follow the column order set above. The same rate gives both the printed
        // percentage and its colour.
        table.rows.push_back({ pdf::text(QStringLiteral("#") + QString::number(player.number),
                                   style(9, kDark, false, Qt::AlignHCenter)),
            pdf::text(name, style(9, kDark)), count(c.present, kGreen), count(c.absent, kRed), count(c.injured, kOrange),
            count(c.ill, kBlue), pdf::text(percent(c.rate(), 1), style(9, QColor::fromRgb(SeasonReport::attendanceColor(c.rate())), true, Qt::AlignHCenter)) });
    }
    return table;
}

FileSaveOutcome offer(QWidget* parent, const AppLocalizations& t, const QString& name,
    const std::optional<QByteArray>& bytes, const QString& error)
{
    return FileDialogs::saveBuilt(parent, t.archPdfSaveDialog(), name, QStringLiteral("PDF (*.pdf)"), bytes, error);
}

} // namespace

// Touches no widget and gets the texts and the date from its caller, which lets exportInBackground
// run it on a worker. A report without matches still gives a document, with a notice in place of
// the table.
std::optional<QByteArray> SeasonReportPdfService::generate(const SeasonReport& report, const AppLocalizations& t,
    const QDate& today, QString* error)
{
    PdfFlow flow;
    const PdfFlow::Page page {};
    // The chips are wrapped before the flow places them, so the content width is worked out here
    // from a default page. It has to agree with the page the flow lays out.
    const qreal width = page.size.width() - page.margins.left() - page.margins.right();

    if (report.profile()) {
        flow.add(header(report, t, today));
        flow.addSpace(16);
    }
    if (!report.matches().empty()) {
        // Wins are shown against decided matches, so 7 wins in 10 decided matches read "7/10".
        flow.add(pdf::equalRow({ statBox(QString::number(report.wins()) + QLatin1Char('/')
                                         + QString::number(report.decidedMatches()),
                                     t.archReportWins(), true),
                                   statBox(percent(report.winRate(), 1), t.archPdfWinPct(), false),
                                   statBox(QString::number(report.losses()), t.archReportLosses(), false) },
            8));
        flow.addSpace(14);
        // Null when no result was counted; the block then leaves no gap behind.
        if (PdfItemPtr summary = resultsSummary(report, t, width)) {
            flow.add(std::move(summary));
            flow.addSpace(14);
        }
    }
    // Each section's label stays with the start of what it labels.
    if (report.matches().empty()) {
        flow.add(pdf::stack({ sectionLabel(t.archReportMatchesTitle()), pdf::space(8), noMatchesBox(t) }));
    } else {
        // The label is added apart from the table, which can run over several pages, so the flag
        // has to hold them together. The empty case above needs no flag, as label and notice are
        // one item.
        flow.add(pdf::stack({ sectionLabel(t.archReportMatchesTitle()), pdf::space(8) }), true);
        flow.addTable(matchTable(report, t));
    }
    if (report.hasAttendance()) {
        flow.addSpace(16);
        flow.add(pdf::stack(
            { sectionLabel(t.archPdfAttendanceTitle()), pdf::space(8), attendanceBoxes(report.attendance(), t) }), true);
        const std::vector<SeasonPlayerAttendance> rows = report.playerAttendance();
        if (!rows.empty()) {
            flow.addSpace(10);
            flow.addTable(playerTable(report, rows, t));
        }
    }
    flow.setFooter(PdfFlow::pageNumberFooter(QStringLiteral("Volley KELM  ·  "), style(8, kGrey)), 6);
    return flow.render({ t.archReportDocTitle(), QStringLiteral("Volley KELM") }, error);
}

// The date picks the season label, so pass the one given to generate; otherwise name and header
// could show different seasons.
QString SeasonReportPdfService::fileName(const SeasonReport& report, const QDate& today)
{
    const QString team = report.profile() ? report.profile()->displayName() : QString();
    return QStringLiteral("VolleyKELM_Report_") + ExportService::san(team) + QLatin1Char('_') + report.seasonLabel(today)
        + QStringLiteral(".pdf");
}

FileSaveOutcome SeasonReportPdfService::exportAndShare(QWidget* parent, const SeasonReport& report)
{
    const AppLocalizations& texts = AppLocale::texts();
    // Read once, so the document and its name agree even if midnight passes during the build.
    const QDate today = Clock::now().date();
    QString error;
    const std::optional<QByteArray> bytes = generate(report, texts, today, &error);
    return offer(parent, texts, fileName(report, today), bytes, error);
}

void SeasonReportPdfService::exportInBackground(QObject* context, QWidget* parent, SeasonReport report,
    std::function<void(FileSaveOutcome)> done)
{
    // Carries the worker's result back as one value: the bytes, or the reason there are none.
    struct Built {
        std::optional<QByteArray> bytes;
        QString error;
    };
    // The catalogs live as long as the process: the worker reads the one in effect now.
    const AppLocalizations& texts = AppLocale::texts();
    const QDate today = Clock::now().date();
    // Has to be made before the report is moved into the worker's lambda below.
    const QString name = fileName(report, today);
    StoredMatchWalk::answer<Built>(
        context,
        [report = std::move(report), &texts, today](const std::atomic_bool&) {
            Built built;
            // An exception becomes an ordinary failed result, so `done` still receives the reason.
            try {
                built.bytes = generate(report, texts, today, &built.error);
            } catch (const std::exception& e) {
                built.bytes.reset();
                built.error = QString::fromUtf8(e.what());
            }
            return built;
        },
        [parent, &texts, name, done = std::move(done)](Built built) {
            // The raw `parent` pointer relies on this not running once the context is destroyed.
            // `done` is called unchecked and must not be empty.
            done(offer(parent, texts, name, built.bytes, built.error));
        });
}
