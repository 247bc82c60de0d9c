/*
 * Paints one section of the statistics table from figures computed beforehand. The constructor
 * places the columns from left to right and lays the section out, after which painting and hit
 * testing read the same placed columns, size and row arithmetic, so a cell is found exactly where
 * it was drawn. Painting goes from the body to the header, and inside the body from the title
 * block through the player rows to the team row and the divider. The name-only variant places no
 * columns and takes its own branch in each step, yet uses the same vertical positions.
 */
#include "logic/stats/StatsSectionRenderer.h"

#include "core/AppIcon.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/stats/StatsFormat.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// These values are laid out as alpha, red, green, blue; the leading FF makes them opaque.
constexpr QRgb kHeaderBackground = 0xFF37474F;
constexpr QRgb kRowBorder = 0xFFF5F5F5;
constexpr QRgb kTeamRowBackground = 0xFFECEFF1;
constexpr QRgb kPlayerBar = 0xFFCFD8DC;
constexpr QRgb kTeamBar = 0xFFB0BEC5;
constexpr QRgb kErrorCount = 0xFFE57373;
constexpr QRgb kPoints = 0xFFB71C1C;
constexpr QRgb kWholeMatchTitle = 0xFF263238;
constexpr QRgb kSetTitle = 0xFF546E7A;
constexpr QRgb kChipText = 0xFF607D8B;
constexpr QRgb kChipBackground = 0xFFECEFF1;
constexpr QRgb kNotesIcon = 0xFF78909C;
constexpr QRgb kNotesText = 0xFF607D8B;
constexpr QRgb kDividerLine = 0xFFE0E0E0;
constexpr QRgb kInk = 0xFF263238;
// The tint of a count that can be corrected: blue-grey at 2 % opacity.
const QColor kEditableTint = QColor(0x60, 0x7D, 0x8B, 5);

constexpr qreal kNameInset = 8;
// Used on both sides of the title line and of the notes line, so their left edges agree.
constexpr qreal kTitleInset = 16;
constexpr qreal kTitleTopInset = 12;
constexpr qreal kChipGap = 15;
constexpr qreal kBadgeSize = 12;
constexpr qreal kBadgeGap = 4;

QColor rgb(QRgb value)
{
    // fromRgba keeps the alpha byte, which the plain QColor constructor for a QRgb would ignore
    // and treat as opaque.
    return QColor::fromRgba(value);
}

// Draws at most two lines of text from the top left of `box`, the second one cut
// with an ellipsis when the text needs more.
void drawTwoLines(QPainter& p, const QRectF& box, const QString& text)
{
    const QFontMetricsF metrics(p.font());
    QTextLayout layout(text, p.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    // An invalid line means the text is used up, so an empty or short text ends the loop before
    // two lines exist.
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's start and length are read, because it decides
        // how many characters the line takes.
        line.setLineWidth(box.width());
        // The second line gets everything that is left of the text, not just what fits, so that
        // eliding it shows an ellipsis when a third line would have been needed.
        if (lines.size() == 1)
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, box.width());
        else
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    qreal y = box.top();
    for (const QString& line : lines) {
        p.drawText(QRectF(box.left(), y, box.width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop, line);
        y += metrics.lineSpacing();
    }
}

} // namespace

void paintCaptainMark(QPainter& painter, const QRectF& box, const QString& fontFamily)
{
    // The mark stays round in a box that is not square: it takes the shorter side and is centred
    // on the other.
    const qreal size = std::min(box.width(), box.height());
    const QRectF circle(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 36));
    // A soft shadow, half a unit larger all round than the circle and one unit lower; it must come
    // first so that the circle covers its middle.
    painter.drawEllipse(circle.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    // The border is what remains visible of the white circle once the smaller amber one lies on
    // it: for a box of 12 it is 1.08 wide.
    const qreal border = size * 0.09;
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);
    painter.setBrush(QColor(0xFF, 0xB3, 0x00));
    painter.drawEllipse(circle.adjusted(border, border, -border, -border));
    QFont font(fontFamily);
    // A box of 12 gives 7.92, hence 8 pixels. The lower bound of 1 is needed because a pixel size
    // must be greater than zero.
    font.setPixelSize(std::max(1, int(std::lround(size * 0.66))));
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(QColor(0x3E, 0x27, 0x23));
    painter.drawText(circle, Qt::AlignCenter, QStringLiteral("C"));
    painter.restore();
}

// Fills the column list with a running x, so each column starts where the one before it ends and
// data-only columns start at 0. The translations are kept by reference and must outlive the
// renderer.
StatsSectionRenderer::StatsSectionRenderer(StatsSectionFigures figures, const AppLocalizations& texts, Options options)
    : figures_(std::move(figures))
    , texts_(texts)
    , options_(std::move(options))
{
    qreal x = 0;
    if (hasNameColumn()) {
        columns_.push_back({ StatsTableColumns::nameColumn(), x });
        x += StatsTableColumns::kNameWidth;
    }
    if (options_.columns != Columns::nameOnly) {
        for (const StatsColumn& column : StatsTableColumns::dataColumns()) {
            columns_.push_back({ column, x });
            x += column.width;
        }
    }
    // Laying out here gives the section a valid size even if the caller never calls layout. The
    // name column starts at its wide width; the other column sets replace the width passed with
    // their fixed one.
    layout(options_.columns == Columns::nameOnly ? kFrozenWidthAtStart : x);
}

QSizeF StatsSectionRenderer::layout(qreal width)
{
    qreal w = width;
    if (options_.columns == Columns::full)
        w = StatsTableColumns::kFullWidth;
    else if (options_.columns == Columns::dataOnly)
        w = StatsTableColumns::kDataWidth;
    // The height depends only on the player count and the notes, never on the width or the column
    // set. A name column and a data section built from the same figures therefore have equal
    // heights and matching rows.
    size_ = QSizeF(w, heightFor(int(figures_.players.size()), figures_.hasNotes()));
    return size_;
}

qreal StatsSectionRenderer::titleBlockHeight() const
{
    return kTitleHeight + (figures_.hasNotes() ? kNotesHeight : 0);
}

qreal StatsSectionRenderer::heightFor(int playerCount, bool withNotes)
{
    // The second row height is the team row. Six players without notes give 34 + 46 + 216 + 36 +
    // 24 = 356; notes make it 378.
    return kHeaderHeight + kTitleHeight + (withNotes ? kNotesHeight : 0) + kRowHeight * playerCount + kRowHeight
        + kDividerHeight;
}

QFont StatsSectionRenderer::font(qreal pixelSize, int weight, bool italic) const
{
    QFont f(options_.fontFamily);
    // Pixel sizes are whole numbers in QFont, so a fractional size is rounded to the nearest one.
    f.setPixelSize(int(std::lround(pixelSize)));
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

QString StatsSectionRenderer::upper(const QString& text) const
{
    return LocaleCase::upper(texts_.localeName(), text);
}

QString StatsSectionRenderer::label() const
{
    // The name column ignores a custom title. Its scrolled forms, such as "S2" and "TOT", are
    // fixed texts that are not translated. The set number is read only after the whole-match case
    // is ruled out, since it is empty there.
    if (options_.columns == Columns::nameOnly) {
        if (figures_.isWholeMatch())
            return options_.nameAtStart ? upper(texts_.statsTotalWord()) : QStringLiteral("TOT");
        return options_.nameAtStart ? upper(texts_.statsSetN(*figures_.setNumber))
                                    : QStringLiteral("S") + QString::number(*figures_.setNumber);
    }
    if (options_.title)
        return *options_.title;
    return figures_.isWholeMatch() ? upper(texts_.statsTotalMatch()) : upper(texts_.statsSetN(*figures_.setNumber));
}

void StatsSectionRenderer::paint(QPainter& painter) const
{
    // The body leaves the header band alone, which lets a caller paint the two halves separately
    // and pin the header.
    paintBody(painter);
    paintHeader(painter);
}

void StatsSectionRenderer::paintHeader(QPainter& painter) const
{
    painter.save();
    painter.fillRect(QRectF(0, 0, size_.width(), kHeaderHeight), rgb(kHeaderBackground));
    if (options_.columns == Columns::nameOnly) {
        paintNameOnlyHeader(painter);
        painter.restore();
        return;
    }
    const QFont headerFont = font(10, 700);
    painter.setFont(headerFont);
    const QFontMetricsF metrics(headerFont);
    for (const PlacedColumn& placed : columns_) {
        const QRectF cell(placed.x, 0, placed.column.width, kHeaderHeight);
        if (placed.column.kind == StatsColumnKind::separator) {
            // A separator has no text; its header colour fills the cell instead of serving as ink.
            painter.fillRect(cell, rgb(placed.column.headerColor));
            continue;
        }
        painter.setPen(rgb(placed.column.headerColor));
        // Eliding to two units less than the cell keeps neighbouring headers from touching.
        const QString text = metrics.elidedText(
            StatsTableColumns::headerText(placed.column, texts_), Qt::ElideRight, cell.width() - 2);
        painter.drawText(cell, Qt::AlignCenter, text);
    }
    painter.restore();
}

void StatsSectionRenderer::paintNameOnlyHeader(QPainter& painter) const
{
    const qreal icon = 18;
    AppIcon::paint(painter, QRectF((size_.width() - icon) / 2, (kHeaderHeight - icon) / 2, icon, icon), AppIconKind::person, Qt::white);
}

void StatsSectionRenderer::paintBody(QPainter& painter) const
{
    painter.save();
    // The background is filled first, because the title block and most player cells paint only
    // their text and rely on white beneath them.
    painter.fillRect(QRectF(0, kHeaderHeight, size_.width(), size_.height() - kHeaderHeight), Qt::white);
    if (options_.columns == Columns::nameOnly)
        paintFrozenLabel(painter);
    else
        paintTitleBlock(painter);
    for (int i = 0; i < int(figures_.players.size()); ++i)
        paintPlayerRow(painter, i);
    paintTeamRow(painter);
    paintDivider(painter);
    painter.restore();
}

void StatsSectionRenderer::paintTitleBlock(QPainter& painter) const
{
    const qreal lineTop = kHeaderHeight + kTitleTopInset;
    const qreal lineHeight = kTitleHeight - kTitleTopInset;
    // With a header of 34, a title row of 46 and an inset of 12, the line runs from 46 to 80 and
    // its middle is at 63. The title and the score chip are both centred there.
    const qreal centerY = lineTop + lineHeight / 2;
    qreal x = kTitleInset;
    const qreal right = size_.width() - kTitleInset;

    // Without a name column the title is skipped and x stays at the inset, so the score chip moves
    // to the left edge.
    if (hasNameColumn()) {
        QFont titleFont = font(16, 700);
        titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
        painter.setFont(titleFont);
        painter.setPen(rgb(figures_.isWholeMatch() ? kWholeMatchTitle : kSetTitle));
        // The metrics are taken after the letter spacing is set; otherwise the title would measure
        // too narrow and the chip would sit too close to it.
        const QFontMetricsF metrics(titleFont);
        const QString title = metrics.elidedText(label(), Qt::ElideRight, right - x);
        const qreal width = metrics.horizontalAdvance(title);
        painter.drawText(QRectF(x, lineTop, width + 2, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
        x += width + kChipGap;
    }

    if (figures_.set) {
        const QFont chipFont = font(12, 700);
        const QFontMetricsF metrics(chipFont);
        const QString score = QString::number(figures_.set->ourScore) + QStringLiteral(" - ")
            + QString::number(figures_.set->opponentScore);
        // The chip grows with its score: 8 units of padding on the left and right, 2 above and
        // below the text.
        const QRectF chip(
            x, centerY - (metrics.height() + 4) / 2, metrics.horizontalAdvance(score) + 16, metrics.height() + 4);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(rgb(kChipBackground));
        painter.drawRoundedRect(chip, 5, 5);
        painter.setFont(chipFont);
        painter.setPen(rgb(kChipText));
        painter.drawText(chip, Qt::AlignCenter, score);
    }

    // hasNotes holds only when the set was found and its notes are not empty, so the set and its
    // notes can be read here without further checks.
    if (figures_.hasNotes()) {
        const QRectF line(kTitleInset, kHeaderHeight + kTitleHeight, size_.width() - 2 * kTitleInset, kNotesHeight);
        const qreal icon = 13;
        AppIcon::paint(painter, QRectF(line.left(), line.center().y() - icon / 2, icon, icon), AppIconKind::notes, rgb(kNotesIcon));
        const QFont notesFont = font(12, 400, true);
        painter.setFont(notesFont);
        painter.setPen(rgb(kNotesText));
        const QRectF textBox = line.adjusted(icon + 4, 0, 0, 0);
        const QString firstLine = figures_.set->notes->section(u'\n', 0, 0);
        // Only the first line of the notes is shown; a shorter first line means that a line break
        // and perhaps more text follow it.
        const bool more = firstLine.size() < figures_.set->notes->size();
        QString shown = QFontMetricsF(notesFont).elidedText(firstLine, Qt::ElideRight, textBox.width());
        // A first line that fits would hide that there is more, so it gets an ellipsis of its own:
        // "Won" followed by another line reads "Won…". It is elided again because the added
        // character may no longer fit.
        if (more && shown == firstLine)
            shown = QFontMetricsF(notesFont).elidedText(firstLine + QChar(0x2026), Qt::ElideRight, textBox.width());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

void StatsSectionRenderer::paintFrozenLabel(QPainter& painter) const
{
    const QFont labelFont = font(13, 900);
    painter.setFont(labelFont);
    painter.setPen(rgb(figures_.isWholeMatch() ? kWholeMatchTitle : kSetTitle));
    // The first line sits on the middle of the title line beside it, level with the score chip.
    const qreal firstLineTop
        = kTitleTopInset + std::max<qreal>(0, (kTitleHeight - kTitleTopInset - QFontMetricsF(labelFont).height()) / 2);
    const QRectF box(
        kNameInset, kHeaderHeight + firstLineTop, size_.width() - 2 * kNameInset, titleBlockHeight() - firstLineTop);
    painter.save();
    // drawTwoLines uses only the width of its box, so the clip is what stops a second line from
    // running into the first player row. The inner save and restore keep the clip away from the
    // rows painted next.
    painter.setClipRect(QRectF(0, kHeaderHeight, size_.width(), titleBlockHeight()));
    drawTwoLines(painter, box, label());
    painter.restore();
}

bool StatsSectionRenderer::isCaptain(const PlayerStatsLine& line) const
{
    // The match is by shirt number alone, and without a captain number no line gets the badge.
    return options_.captainNumber && *options_.captainNumber == line.number;
}

void StatsSectionRenderer::paintNameCell(QPainter& painter, const QRectF& cell, const PlayerStatsLine& line) const
{
    const QFont nameFont = font(12, 500);
    const QFontMetricsF metrics(nameFont);
    const bool badge = isCaptain(line);
    const QRectF inner = cell.adjusted(kNameInset, 0, -kNameInset, 0);
    // The badge's room is taken off before the name is elided. In a column 112 wide, 96 remain
    // between the insets and 80 of them for a captain's text.
    const qreal room = inner.width() - (badge ? kBadgeGap + kBadgeSize : 0);
    const QString text = metrics.elidedText(QString::number(line.number) + u' ' + line.name, Qt::ElideRight, room);
    painter.setFont(nameFont);
    painter.setPen(rgb(kInk));
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text);
    if (badge) {
        // The badge follows the text as drawn, after eliding, so it sits right behind a short name
        // and still ends within the inset for a long one.
        const qreal x = inner.left() + metrics.horizontalAdvance(text) + kBadgeGap;
        paintCaptainMark(
            painter, QRectF(x, cell.center().y() - kBadgeSize / 2, kBadgeSize, kBadgeSize), options_.fontFamily);
    }
}

void StatsSectionRenderer::paintFrozenNameCell(QPainter& painter, const QRectF& cell, const PlayerStatsLine& line) const
{
    if (options_.nameAtStart) {
        paintNameCell(painter, cell, line);
        return;
    }
    painter.save();
    // Number and initials are not elided, so the clip keeps wide ones inside the narrow column.
    painter.setClipRect(cell);
    painter.setFont(font(12, 500));
    painter.setPen(rgb(kInk));
    painter.drawText(cell, Qt::AlignCenter, QString::number(line.number) + u' ' + StatsFormat::initials(line.name));
    painter.restore();
}

void StatsSectionRenderer::paintCell(QPainter& painter, const QRectF& cell, const StatsColumn& column,
    const QString& text, double ratio, bool playerRow) const
{
    // Zero is recognised by the cell's text, "-", and not by the ratio. A ratio cell that reads
    // "-" thus skips the percentage style, while one that reads "0.0%" keeps it.
    const bool isZero = text == StatsFormat::countText(0);
    const bool isRatio = column.kind == StatsColumnKind::efficiency || column.kind == StatsColumnKind::efficacy;
    QRgb color = StatsFormat::kCountColor;
    bool bold = false;
    qreal pixelSize = 11;
    if (isRatio && !isZero) {
        // Percentage cell.
        pixelSize = 10;
        bold = true;
        color = StatsFormat::percentColor(ratio);
    } else if (column.kind == StatsColumnKind::points) {
        bold = true;
        color = kPoints;
    } else if (column.kind == StatsColumnKind::skillTotal) {
        bold = true;
    } else if (column.kind == StatsColumnKind::rating) {
        // Block counts are bold for every rating. Error counts turn red in player rows only; the
        // team row keeps the normal count colour.
        bold = column.skill == Skill::block;
        if (playerRow && column.rating == Evaluation::error)
            color = kErrorCount;
    }
    // This comes last so that the pale zero colour wins over the colours chosen above, such as the
    // red of the points; the weight stays as chosen.
    if (isZero)
        color = StatsFormat::kZeroColor;
    painter.setFont(font(pixelSize, bold ? 700 : 400));
    painter.setPen(rgb(color));
    painter.drawText(cell, Qt::AlignCenter, text);
}

void StatsSectionRenderer::paintPlayerRow(QPainter& painter, int index) const
{
    const PlayerStatsLine& line = figures_.players[size_t(index)];
    const QRectF row = playerRowRect(index);
    // Cells are one unit shorter than the row, so their backgrounds leave the border line at the
    // bottom visible.
    const QRectF cellBand(row.left(), row.top(), row.width(), kRowHeight - 1);
    painter.fillRect(QRectF(row.left(), row.bottom() - 1, row.width(), 1), rgb(kRowBorder));

    if (options_.columns == Columns::nameOnly) {
        paintFrozenNameCell(painter, cellBand, line);
        return;
    }
    const bool setSection = !figures_.isWholeMatch();
    for (const PlacedColumn& placed : columns_) {
        const StatsColumn& c = placed.column;
        const QRectF cell(placed.x, cellBand.top(), c.width, cellBand.height());
        switch (c.kind) {
        case StatsColumnKind::name:
            paintNameCell(painter, cell, line);
            break;
        case StatsColumnKind::separator:
            // The bar takes the full row height and covers the border line, which makes it run
            // unbroken from row to row.
            painter.fillRect(QRectF(placed.x, row.top(), c.width, kRowHeight), rgb(kPlayerBar));
            break;
        default: {
            // Only rating counts of a single set are tinted, not those of the whole match. The
            // tint goes under the text, so it is painted first.
            if (setSection && c.kind == StatsColumnKind::rating)
                painter.fillRect(cell, kEditableTint);
            // The ratio serves only to choose the ink; the text comes from the column rules. Other
            // kinds of column leave it at 0 and paintCell does not use it for them.
            double ratio = 0;
            if (c.kind == StatsColumnKind::efficiency)
                ratio = line.efficiencyOf(*c.skill);
            else if (c.kind == StatsColumnKind::efficacy)
                ratio = line.efficacyOf(*c.skill);
            paintCell(painter, cell, c, StatsTableColumns::playerCellText(c, line), ratio, true);
            break;
        }
        }
    }
}

void StatsSectionRenderer::paintTeamRow(QPainter& painter) const
{
    // The row follows the last player, or comes directly under the title block when the roster is
    // empty.
    const QRectF row(0, teamRowTop(), size_.width(), kRowHeight);
    painter.fillRect(row, rgb(kTeamRowBackground));
    if (options_.columns == Columns::nameOnly) {
        painter.setFont(font(12, 700));
        painter.setPen(rgb(kInk));
        painter.drawText(row, Qt::AlignCenter, QStringLiteral("TOT"));
        return;
    }
    const TeamStats& team = figures_.team;
    for (const PlacedColumn& placed : columns_) {
        const StatsColumn& c = placed.column;
        const QRectF cell(placed.x, row.top(), c.width, row.height());
        switch (c.kind) {
        case StatsColumnKind::name: {
            painter.setFont(font(12, 700));
            painter.setPen(rgb(kInk));
            const QRectF inner = cell.adjusted(kNameInset, 0, -kNameInset, 0);
            painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(painter.font())
                    .elidedText(upper(texts_.statsTotalWord()), Qt::ElideRight, inner.width()));
            break;
        }
        case StatsColumnKind::separator:
            painter.fillRect(cell, rgb(kTeamBar));
            break;
        default: {
            double ratio = 0;
            if (c.kind == StatsColumnKind::efficiency)
                ratio = team.efficiencyOf(*c.skill);
            else if (c.kind == StatsColumnKind::efficacy)
                ratio = team.efficacyOf(*c.skill);
            paintCell(painter, cell, c, StatsTableColumns::teamCellText(c, team), ratio, false);
            break;
        }
        }
    }
}

void StatsSectionRenderer::paintDivider(QPainter& painter) const
{
    const qreal top = teamRowTop() + kRowHeight;
    // The line lies halfway down the divider band, 12 units below the team row.
    painter.fillRect(QRectF(0, top + kDividerHeight / 2, size_.width(), 1), rgb(kDividerLine));
}

QRectF StatsSectionRenderer::playerRowRect(int playerIndex) const
{
    // Plain arithmetic without a range check: index 2 in a section without notes starts at 34 + 46
    // + 72 = 152.
    return QRectF(0, rowsTop() + kRowHeight * playerIndex, size_.width(), kRowHeight);
}

std::optional<int> StatsSectionRenderer::nameCellAt(const QPointF& point) const
{
    // With data columns only the name width is 0, so no point can hit a name.
    const qreal nameWidth
        = hasNameColumn() ? StatsTableColumns::kNameWidth : (options_.columns == Columns::nameOnly ? size_.width() : 0);
    if (point.x() < 0 || point.x() >= nameWidth || point.y() < rowsTop() || point.y() >= teamRowTop())
        return std::nullopt;
    // The bounds checked above keep the index within the roster. Without notes the rows start at
    // 80, so y = 160 gives 80 / 36 = 2.2 and thus index 2.
    return int((point.y() - rowsTop()) / kRowHeight);
}

std::optional<StatsSectionRenderer::CountCell> StatsSectionRenderer::countCellAt(const QPointF& point) const
{
    // The title block and the team row hold no player counts, so points there give no cell. With
    // an empty roster both limits coincide and every point is turned away.
    if (point.y() < rowsTop() || point.y() >= teamRowTop())
        return std::nullopt;
    const int index = int((point.y() - rowsTop()) / kRowHeight);
    for (const PlacedColumn& placed : columns_) {
        if (placed.column.kind != StatsColumnKind::rating)
            continue;
        // The left edge belongs to the column and the right edge to the next one, so a point on a
        // shared edge hits a single column.
        if (point.x() >= placed.x && point.x() < placed.x + placed.column.width)
            return CountCell { index, *placed.column.skill, *placed.column.rating };
    }
    return std::nullopt;
}

QRectF StatsSectionRenderer::countCellRect(const CountCell& cell) const
{
    // The reverse of countCellAt: the column is found by skill and rating, the row by index. The
    // result is an empty rectangle when no such column is placed, as in the name-only form.
    for (const PlacedColumn& placed : columns_) {
        const StatsColumn& c = placed.column;
        if (c.kind == StatsColumnKind::rating && c.skill == cell.skill && c.rating == cell.rating)
            return QRectF(placed.x, rowsTop() + kRowHeight * cell.playerIndex, c.width, kRowHeight);
    }
    return {};
}
