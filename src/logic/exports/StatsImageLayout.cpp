/*
 * Measures and paints one picture of the statistics. The constructor does all the measuring: it
 * wraps the title, builds the table and, when asked, the panel, then stacks the parts from top to
 * bottom and stores their offsets and the total size. Painting and the text runs read those stored
 * offsets, so searchable text lands where the picture shows it. The table and the panel draw from
 * their own origin, and the painter is moved to their corner first.
 */
#include "logic/exports/StatsImageLayout.h"

#include "core/AppIcon.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "models/MatchScore.h"
#include "logic/stats/analysis/MatchRotationCard.h"
#include "logic/stats/analysis/MatchTrajectoryMaps.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace {

constexpr QRgb kTitleInk = 0xFF263238;
constexpr QRgb kScopeInk = 0xFF607D8B;
constexpr QRgb kSignatureInk = 0xFF90A4AE;
constexpr qreal kTitleGap = 2;
constexpr qreal kHeaderGap = 16;
constexpr qreal kPanelGap = 28;
constexpr qreal kFooterGap = 12;
constexpr qreal kSignatureSize = 10;
constexpr qreal kSignatureIcon = 11;
constexpr qreal kSignatureIconGap = 5;
constexpr qreal kSignatureHeight = 14;
constexpr int kTitleMaxLines = 2;

// The product's signature: its name and the full form of the acronym, the same in
// every language.
const QString kSignature = QStringLiteral("Volley K.E.L.M. · Kelmwerk");

// The title broken into at most two lines of the width, the second cut with an
// ellipsis when the text goes on.
QStringList wrapTitle(const QString& text, const QFont& font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line has no extent until its width is set, so its start and length may only be read
        // after this call.
        line.setLineWidth(width);
        // The last allowed line takes all the text that remains, not just its own part. Text that
        // fits the width comes back unchanged; longer text ends in an ellipsis.
        if (lines.size() == kTitleMaxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // A line broken at a space keeps that space, which trimming removes.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

StatsImageLayout::StatsImageLayout(const StatsExportSource& source, Scope scope, const AppLocalizations& texts,
    const AppLocalizations& effectiveTexts, QString fontFamily)
    : scope_(scope)
    , fontFamily_(std::move(fontFamily))
{
    const Match& match = source.match;
    // font() reads fontFamily_, so the family has to be set in the initializer list before this
    // call.
    titleLines_ = wrapTitle(source.matchTitle(), font(kTitleSize, QFont::Black), kInnerWidth);
    scopeLine_ = LocaleCase::upper(texts, StatsExportSource::scopeLabel(scope.set, texts));

    // The title option is filled for the whole match only; for a set it stays unset.
    StatsSectionRenderer::Options tableOptions;
    tableOptions.captainNumber = source.captainNumber;
    tableOptions.fontFamily = fontFamily_;
    if (!scope.set)
        tableOptions.title = LocaleCase::upper(texts, texts.statsTotalMatch());
    const std::vector<MatchSet> shownSets = MatchScore::of(match).shownSets();
    table_ = std::make_unique<StatsSectionRenderer>(
        StatsEngine::section(match.players, scope.set, shownSets), texts, tableOptions);
    // The layout has to run before size() is read further down, since the offsets of the panel and
    // the footer build on the table's height.
    table_->layout(kInnerWidth);

    // Without extras panel_ stays null, and every later use of it has to allow for that.
    if (scope.withExtras) {
        AnalysisPanelRenderer::Input input { match, match.players };
        input.playedSets = StatsEngine::playedSets(match.players, source.setNumbers, shownSets);
        input.resultFlag = StatsEngine::resultFlag(shownSets);
        input.myTeamIsHome = source.myTeamIsHome;
        input.forImage = true;
        input.onlySetId = scope.set;
        input.matchCount = source.matchCount;
        input.setCount = source.setCount;
        input.teamDefault = source.teamDefault;
        input.readOnly = true;
        input.view = AnalysisViewState::startingOn(scope.set);
        panel_ = std::make_unique<AnalysisPanelRenderer>(input, texts, effectiveTexts, fontFamily_);
        // Both panel widths, 1120 and 560, are below the inner width of 1277 - 2 * 24 = 1229. The
        // minimum keeps the panel within the margins should these constants change.
        panel_->layout(std::min(panelWidthFor(match, scope.set), kInnerWidth));
    }

    // These fonts must match the ones used in paint(), or the texts would no longer fit the rows
    // reserved here. The letter spacing added there changes only the width, not the height.
    const QFontMetricsF titleMetrics(font(kTitleSize, QFont::Black));
    const QFontMetricsF scopeMetrics(font(kScopeSize, QFont::Bold));
    // With two title lines of 23 pixels, for example, y becomes 24 + 46 = 70 and the scope line
    // starts at 72.
    qreal y = kMargin + titleMetrics.height() * qreal(titleLines_.size());
    scopeTop_ = y + kTitleGap;
    y = scopeTop_ + scopeMetrics.height() + kHeaderGap;
    tableTop_ = y;
    y += table_->size().height();
    if (panel_) {
        // The gap is added together with the panel, so a picture without one has just the footer
        // gap below its table.
        panelTop_ = y + kPanelGap;
        y = panelTop_ + panel_->size().height();
    }
    footerTop_ = y + kFooterGap;
    size_ = QSizeF(kWidth, footerTop_ + kSignatureHeight + kMargin);
}

StatsImageLayout::~StatsImageLayout() = default;

qreal StatsImageLayout::panelWidthFor(const Match& match, std::optional<int> set)
{
    // Rotation data widens the panel for a set only: a whole match with rotation data but no
    // trajectories gets 560.
    if (MatchTrajectoryMaps::hasData(match) || (set && MatchRotationCard::hasData(match)))
        return kWidePanel;
    return kNarrowPanel;
}

std::optional<QRectF> StatsImageLayout::panelRect() const
{
    if (!panel_)
        return std::nullopt;
    return QRectF(QPointF(kMargin, panelTop_), panel_->size());
}

QFont StatsImageLayout::font(qreal pixelSize, int weight) const
{
    QFont f(fontFamily_);
    // Pixel sizes are whole numbers in QFont, so a fraction would be cut off here.
    f.setPixelSize(int(pixelSize));
    f.setWeight(QFont::Weight(weight));
    return f;
}

void StatsImageLayout::paint(QPainter& painter) const
{
    painter.save();
    // The whole area is filled first, margins included, so no pixel depends on what the target
    // held before.
    painter.fillRect(QRectF(QPointF(0, 0), size_), Qt::white);

    const QFont titleFont = font(kTitleSize, QFont::Black);
    const qreal lineHeight = QFontMetricsF(titleFont).height();
    painter.setFont(titleFont);
    painter.setPen(QColor::fromRgba(kTitleInk));
    qreal y = kMargin;
    for (const QString& line : titleLines_) {
        painter.drawText(QRectF(kMargin, y, kInnerWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    QFont scopeFont = font(kScopeSize, QFont::Bold);
    scopeFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    painter.setFont(scopeFont);
    painter.setPen(QColor::fromRgba(kScopeInk));
    painter.drawText(QRectF(kMargin, scopeTop_, kInnerWidth, QFontMetricsF(scopeFont).height()),
        Qt::AlignLeft | Qt::AlignVCenter, scopeLine_);

    // The shift is undone after the table; otherwise the panel's own shift would add to it and the
    // panel would land too low.
    painter.save();
    painter.translate(kMargin, tableTop_);
    table_->paint(painter);
    painter.restore();

    if (panel_) {
        painter.save();
        painter.translate(kMargin, panelTop_);
        panel_->paint(painter);
        painter.restore();
    }

    paintExportSignature(painter, QRectF(kMargin, footerTop_, kInnerWidth, kSignatureHeight), fontFamily_);
    painter.restore();
}

std::vector<ExportPicture::TextRun> StatsImageLayout::textRuns() const
{
    // The boxes are in the same logical pixels as paint(), with the origin at the picture's
    // corner; the title steps down by the same line height as there.
    std::vector<TextRun> runs;
    const qreal lineHeight = QFontMetricsF(font(kTitleSize, QFont::Black)).height();
    qreal y = kMargin;
    for (const QString& line : titleLines_) {
        runs.push_back({ line, QRectF(kMargin, y, kInnerWidth, lineHeight), kTitleSize });
        y += lineHeight;
    }
    runs.push_back({ scopeLine_, QRectF(kMargin, scopeTop_, kInnerWidth, kScopeSize * 1.4), kScopeSize });
    const std::vector<PlayerStatsLine>& players = table_->figures().players;
    for (size_t i = 0; i < players.size(); ++i) {
        // The row comes relative to the table, so it is moved by the table's offset in the
        // picture.
        const QRectF row = table_->playerRowRect(int(i)).translated(kMargin, tableTop_);
        runs.push_back({ players[i].name, QRectF(row.left() + 8, row.top(), 200, row.height()), 12 });
    }
    return runs;
}

void paintExportSignature(QPainter& painter, const QRectF& row, const QString& fontFamily)
{
    QFont f(fontFamily);
    f.setPixelSize(int(kSignatureSize));
    // Icon, gap and text are centred as one group. With a text 130 wide the group is 11 + 5 + 130
    // = 146, so in a row starting at 24 and 1229 wide it begins at 24 + 541.5 = 565.5.
    const qreal textWidth = QFontMetricsF(f).horizontalAdvance(kSignature);
    const qreal total = kSignatureIcon + kSignatureIconGap + textWidth;
    const qreal left = row.left() + (row.width() - total) / 2;
    const QColor ink = QColor::fromRgba(kSignatureInk);
    AppIcon::paint(painter,
        QRectF(left, row.center().y() - kSignatureIcon / 2, kSignatureIcon, kSignatureIcon), AppIconKind::volleyball,
        ink);
    painter.save();
    painter.setFont(f);
    painter.setPen(ink);
    // The extra pixel leaves room for rounding at the right edge of the text.
    painter.drawText(QRectF(left + kSignatureIcon + kSignatureIconGap, row.top(), textWidth + 1, row.height()),
        Qt::AlignLeft | Qt::AlignVCenter, kSignature);
    painter.restore();
}
