/*
 * Lays out and paints the roster card: a dark band with the team's name, the players' table, the
 * staff table if there is staff, and a footer. The constructor fetches the texts and tables and
 * fixes the heights and positions from top to bottom; paint and textRuns only read them. The
 * measuring and the painting therefore have to use the same fonts and gaps, or the parts would
 * overlap or drift apart.
 */
#include "logic/roster/TeamRosterContent.h"

#include "l10n/AppLocalizations.h"
#include "logic/exports/StatsImageLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr QRgb kInk = 0xFF263238;
constexpr QRgb kGrey = 0xFF607D8B;
constexpr QRgb kLine = 0xFFCFD8DC;
constexpr QRgb kShade = 0xFFF5F6FA;
constexpr qreal kBandPad = 20;
constexpr qreal kBandRadius = 14;
constexpr qreal kCapsSize = 11;
constexpr qreal kNameSize = 28;
constexpr qreal kCountsSize = 13;
constexpr qreal kLineGap = 4;
constexpr qreal kSectionGap = 22;
constexpr qreal kLabelSize = 13;
constexpr qreal kLabelGap = 10;
constexpr qreal kNoPlayersSize = 12;
constexpr qreal kFooterGap = 20;
constexpr qreal kFooterHeight = 14;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

// Computes the layout with a running y, each part starting where the one above ends plus a gap.
// The font family is set first because the font measurements in the body depend on it.
TeamRosterContent::TeamRosterContent(const TeamProfile& team, const AppLocalizations& t, QString fontFamily)
    : fontFamily_(std::move(fontFamily))
    , caps_(t.teamRosterHeaderCaps())
    , title_(RosterTables::teamTitle(team, t))
    , counts_(RosterTables::counts(team, t))
    , playersLabel_(RosterTables::sectionLabel(t.teamSectionPlayers(), int(team.players.size()), t.localeName()))
    , staffLabel_(RosterTables::sectionLabel(t.teamSectionStaff(), int(team.staff.size()), t.localeName()))
    , noPlayers_(t.teamNoPlayersInRoster())
    , players_(RosterTables::players(team, t))
{
    if (!team.staff.isEmpty())
        staff_ = RosterTables::staff(team, t);

    // Must be set before tableHeight is called. One height serves all rows of both tables,
    // measured with the bold body font.
    rowHeight_ = QFontMetricsF(font(kBodySize, QFont::Bold)).height() + 2 * kCellPadY;
    // Mirrors the steps of the band in paint: padding, three lines with a gap between them,
    // padding. The fixed part is 20 + 4 + 4 + 20 = 48, and the rest is the height of the three
    // fonts. A line added in paint needs its height here.
    bandHeight_ = kBandPad + QFontMetricsF(font(kCapsSize, QFont::Medium)).height() + kLineGap
        + QFontMetricsF(font(kNameSize, QFont::Black)).height() + kLineGap
        + QFontMetricsF(font(kCountsSize, QFont::Normal)).height() + kBandPad;

    const qreal labelHeight = QFontMetricsF(font(kLabelSize, QFont::Bold)).height();
    qreal y = kMargin + bandHeight_ + kSectionGap;
    playersLabelTop_ = y;
    y += labelHeight + kLabelGap;
    // An empty roster takes the height of one line of text instead of a table with nothing but
    // headings.
    const qreal playersHeight = players_.rows.empty() ? QFontMetricsF(font(kNoPlayersSize, QFont::Normal)).height()
                                                      : tableHeight(players_);
    playersRect_ = QRectF(kMargin, y, kInnerWidth, playersHeight);
    y += playersHeight;
    // Without staff, its gap, label and table take no room and the footer moves up.
    if (staff_) {
        y += kSectionGap;
        staffLabelTop_ = y;
        y += labelHeight + kLabelGap;
        staffRect_ = QRectF(kMargin, y, kInnerWidth, tableHeight(*staff_));
        y += staffRect_.height();
    }
    y += kFooterGap;
    footerTop_ = y;
    height_ = y + kFooterHeight + kMargin;
}

QFont TeamRosterContent::font(qreal pixelSize, int weight) const
{
    QFont f(fontFamily_);
    // A pixel size in QFont is a whole number, so a fraction is cut off: 12.5 would give 12.
    f.setPixelSize(int(pixelSize));
    f.setWeight(QFont::Weight(weight));
    return f;
}

qreal TeamRosterContent::tableHeight(const RosterTables::Table& table) const
{
    // One row more than the data for the headings: 12 players take 13 row heights.
    return rowHeight_ * qreal(table.rows.size() + 1);
}

// Paints at the positions the constructor worked out, starting at the painter's origin. The save
// and restore around it give the caller's pen, font and hints back unchanged.
void TeamRosterContent::paint(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), size()), Qt::white);

    // The header band.
    const QRectF band(kMargin, kMargin, kInnerWidth, bandHeight_);
    QPainterPath rounded;
    rounded.addRoundedRect(band, kBandRadius, kBandRadius);
    painter.fillPath(rounded, QColor::fromRgba(kInk));
    const qreal textLeft = band.left() + kBandPad;
    const qreal textWidth = band.width() - 2 * kBandPad;
    qreal y = band.top() + kBandPad;
    QFont caps = font(kCapsSize, QFont::Medium);
    // Spacing widens the line but leaves the font's height alone, so the band height measured
    // without it still fits.
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    painter.setFont(caps);
    painter.setPen(withAlpha(Qt::white, 0.54));
    qreal h = QFontMetricsF(caps).height();
    painter.drawText(QRectF(textLeft, y, textWidth, h), Qt::AlignLeft | Qt::AlignVCenter, caps_);
    y += h + kLineGap;
    const QFont name = font(kNameSize, QFont::Black);
    painter.setFont(name);
    painter.setPen(Qt::white);
    h = QFontMetricsF(name).height();
    // The title alone in the band is shortened with an ellipsis when it is too wide, since a team
    // name can have any length.
    painter.drawText(QRectF(textLeft, y, textWidth, h), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(name).elidedText(title_, Qt::ElideRight, textWidth));
    y += h + kLineGap;
    const QFont counts = font(kCountsSize, QFont::Normal);
    painter.setFont(counts);
    painter.setPen(withAlpha(Qt::white, 0.70));
    h = QFontMetricsF(counts).height();
    painter.drawText(QRectF(textLeft, y, textWidth, h), Qt::AlignLeft | Qt::AlignVCenter, counts_);

    paintSectionLabel(painter, playersLabelTop_, playersLabel_);
    // The same test as in the constructor, which made the rectangle one line high for this case.
    if (players_.rows.empty()) {
        painter.setFont(font(kNoPlayersSize, QFont::Normal));
        painter.setPen(QColor::fromRgba(kGrey));
        painter.drawText(playersRect_, Qt::AlignLeft | Qt::AlignVCenter, noPlayers_);
    } else {
        paintTable(painter, players_, playersRect_);
    }
    if (staff_) {
        paintSectionLabel(painter, staffLabelTop_, staffLabel_);
        paintTable(painter, *staff_, staffRect_);
    }

    paintExportSignature(painter, QRectF(kMargin, footerTop_, kInnerWidth, kFooterHeight), fontFamily_);
    painter.restore();
}

qreal TeamRosterContent::paintSectionLabel(QPainter& painter, qreal top, const QString& text) const
{
    const QFont f = font(kLabelSize, QFont::Bold);
    const qreal h = QFontMetricsF(f).height();
    // The bar is 16 high and centred on the text line: with a line height of 20 it starts 2 below
    // the top. It is 4 wide and the text begins at 12, which leaves 8 between them.
    painter.fillRect(QRectF(kMargin, top + (h - 16) / 2, 4, 16), QColor::fromRgba(kInk));
    painter.setFont(f);
    painter.setPen(QColor::fromRgba(kInk));
    painter.drawText(QRectF(kMargin + 12, top, kInnerWidth - 12, h), Qt::AlignLeft | Qt::AlignVCenter, text);
    return h;
}

// Paints in layers: the heading row, the data rows with their shading, and the grid last, because
// a fill painted later would cover the lines. The rectangle must have the height that tableHeight
// gives for the same table, since the rows are placed by rowHeight_ and not fitted into it.
void TeamRosterContent::paintTable(QPainter& painter, const RosterTables::Table& table, const QRectF& rect) const
{
    // The false picks the card's column widths and not those of the PDF.
    const std::vector<qreal> widths = RosterTables::widths(table.columns, rect.width(), false);
    // Draws with whatever pen is set, so the caller chooses the colour beforehand. The text is
    // shortened with the font it is drawn in and to the width inside the padding, which keeps it
    // out of the next cell.
    auto cellText = [&](const QString& text, const QRectF& cell, const QFont& f, bool centred) {
        const QRectF inner = cell.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY);
        painter.setFont(f);
        painter.drawText(inner, (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
            QFontMetricsF(f).elidedText(text, Qt::ElideRight, inner.width()));
    };

    // Header row: white bold headings on the dark slate, left-aligned.
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), rowHeight_), QColor::fromRgba(kInk));
    painter.setPen(Qt::white);
    qreal x = rect.left();
    for (size_t c = 0; c < table.columns.size(); ++c) {
        cellText(table.columns[c].header, QRectF(x, rect.top(), widths[c], rowHeight_), font(kBodySize, QFont::Bold),
            false);
        x += widths[c];
    }

    for (size_t r = 0; r < table.rows.size(); ++r) {
        const qreal top = rect.top() + rowHeight_ * qreal(r + 1);
        // Shades every second data row, starting with the second one.
        if (r % 2 == 1)
            painter.fillRect(QRectF(rect.left(), top, rect.width(), rowHeight_), QColor::fromRgba(kShade));
        x = rect.left();
        for (size_t c = 0; c < table.columns.size(); ++c) {
            const RosterTables::Column& column = table.columns[c];
            // Each row must hold at least as many cells as the table has columns, because the
            // index is not checked.
            const RosterTables::Cell& cell = table.rows[r][c];
            // The pen is set anew for each cell, so a coloured one does not tint those after it.
            painter.setPen(cell.color.value_or(QColor::fromRgba(kInk)));
            cellText(cell.text, QRectF(x, top, widths[c], rowHeight_),
                font(column.cardSmall ? kSmallSize : kBodySize, cell.bold || column.bold ? QFont::Bold : QFont::Normal),
                column.centred);
            x += widths[c];
        }
    }

    // A thin line around every cell.
    painter.setPen(QPen(QColor::fromRgba(kLine), 1));
    painter.setBrush(Qt::NoBrush);
    const qreal bottom = rect.top() + rowHeight_ * qreal(table.rows.size() + 1);
    // One line above each row and one below the last: three data rows and the headings need five
    // lines, r from 0 to 4, the last of them at bottom.
    for (size_t r = 0; r <= table.rows.size() + 1; ++r) {
        const qreal yLine = rect.top() + rowHeight_ * qreal(r);
        painter.drawLine(QPointF(rect.left(), yLine), QPointF(rect.right(), yLine));
    }
    x = rect.left();
    painter.drawLine(QPointF(x, rect.top()), QPointF(x, bottom));
    // Follows the same widths as the cells, so the lines fall on the cell borders; the first line,
    // at the left edge, is drawn before the loop.
    for (qreal w : widths) {
        x += w;
        painter.drawLine(QPointF(x, rect.top()), QPointF(x, bottom));
    }
}

// Reports the title and one name per table row, each with its area on the card and its type size.
// The areas come from the same stored layout that paint uses, while the texts are given in full
// even where paint shortens them.
std::vector<ExportPicture::TextRun> TeamRosterContent::textRuns() const
{
    std::vector<TextRun> runs;
    runs.push_back({ title_, QRectF(kMargin + kBandPad, kMargin, kInnerWidth - 2 * kBandPad, bandHeight_), kNameSize });
    auto names = [&](const RosterTables::Table& table, const QRectF& rect) {
        for (size_t r = 0; r < table.rows.size(); ++r) {
            const QRectF row(rect.left(), rect.top() + rowHeight_ * qreal(r + 1), rect.width(), rowHeight_);
            // Joins the second and third cells of the row, so both tables need at least three
            // columns, and moving columns in RosterTables changes what is reported here.
            runs.push_back({ table.rows[r][1].text + u' ' + table.rows[r][2].text, row, kBodySize });
        }
    };
    names(players_, playersRect_);
    if (staff_)
        names(*staff_, staffRect_);
    return runs;
}
