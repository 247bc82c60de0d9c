/*
 * Lays out and draws the trajectory maps: a bar with the set selector and the arrows/dots toggle,
 * the court cards, and a legend. The constructor turns the input into a list of court cards,
 * leaving out a skill without shots. layout() then places them and stores cardsTop_, cardRects_
 * and legendTop_, which paint() reads, so layout() has to run before paint() and hits(). In image
 * mode there is no toggle, and both views are shown at once instead of the chosen one.
 */
#include "logic/stats/analysis/TrajectoryMapsRenderer.h"

#include "l10n/AppLocalizations.h"
#include "logic/court/CourtPainter.h"
#include "logic/stats/analysis/AnalysisPaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace {

using P = AnalysisPaint;
using Maps = MatchTrajectoryMaps;

// Several of these sizes are used twice, once to measure in layout() and its helpers and once to
// paint, so the two sides must go on adding up the same parts.
constexpr qreal kBarGap = 8;
constexpr qreal kBarToCards = 10;
constexpr qreal kCardInset = 10;
constexpr qreal kTitleHeight = 20;
constexpr qreal kInnerGap = 8;
constexpr qreal kSummaryHeight = 18;
constexpr qreal kChipHeight = 40;
constexpr qreal kLegendGap = 12;
constexpr qreal kLegendMark = 15;
constexpr qreal kLegendRow = 20;
constexpr qreal kLegendEntryGap = 14;
constexpr qreal kToggleChipInset = 14;
constexpr QRgb kCourtCardGround = 0xFFF5F7F8;
constexpr QRgb kToggleGround = 0xFFECEFF1;

QString percentText(double percent) { return QString::number(Maps::roundedPercent(percent)) + u'%'; }

} // namespace

// Collects everything the renderer needs from the match. The set filter applies to the shots,
// while the list of sets is taken from the whole match, so the selector can still offer the other
// sets.
TrajectoryMapsRenderer::Input TrajectoryMapsRenderer::inputOf(const Match& match, std::optional<int> set,
                                                              TrajectoryView view, bool forImage)
{
    Input input;
    input.attacks = Maps::shotsOf(match, Skill::attack, set);
    input.serves = Maps::shotsOf(match, Skill::serve, set);
    input.sets = Maps::setsWithData(match);
    input.set = set;
    input.view = view;
    input.forImage = forImage;
    return input;
}

TrajectoryMapsRenderer::TrajectoryMapsRenderer(Input input, const AppLocalizations& texts, QString fontFamily)
    : input_(std::move(input)), texts_(texts), fontFamily_(std::move(fontFamily))
{
    const auto add = [this](Skill skill, TrajectoryView view) {
        const std::vector<MapShot>& shots = skill == Skill::attack ? input_.attacks : input_.serves;
        // A skill without shots gets no card, so cards_ may end up empty; layout() and paint()
        // then use a line of text instead.
        if (!shots.empty())
            cards_.push_back(CourtCardModel{skill, view, shots});
    };
    if (input_.forImage) {
        // Both arrow cards come before both dot cards. With attacks but no serves, an image shows
        // two cards: attack arrows, then attack dots.
        add(Skill::attack, TrajectoryView::arrows);
        add(Skill::serve, TrajectoryView::arrows);
        add(Skill::attack, TrajectoryView::dots);
        add(Skill::serve, TrajectoryView::dots);
    } else {
        add(Skill::attack, input_.view);
        add(Skill::serve, input_.view);
    }
}

std::vector<SelectorEntry> TrajectoryMapsRenderer::entries() const
{
    // The entry without a set number is the whole match; it is the one currentEntryLabel() finds
    // when input_.set is empty.
    std::vector<SelectorEntry> out{{texts_.statsTotalMatch(), std::nullopt}};
    for (int set : input_.sets)
        out.push_back({texts_.statsSetN(set), set});
    return out;
}

QString TrajectoryMapsRenderer::currentEntryLabel() const
{
    for (const SelectorEntry& entry : entries()) {
        if (entry.set == input_.set)
            return entry.label;
    }
    return {};
}

QString TrajectoryMapsRenderer::bandLabel(int band) const
{
    // Anything other than 0 or 1 is taken as the right band; the callers in this class pass 0 to 2
    // or the result of largestBand().
    switch (band) {
    case 0: return texts_.statsBandLeft();
    case 1: return texts_.statsBandCenter();
    default: return texts_.statsBandRight();
    }
}

std::pair<QString, QString> TrajectoryMapsRenderer::summaryOf(const CourtCardModel& card) const
{
    if (card.view == TrajectoryView::dots) {
        // The dots view sums up where the shots went, by the zone hit most; the arrows view below
        // sums up where they came from, by the largest band.
        const std::optional<DominantZone> zone = Maps::dominantZone(card.shots);
        if (!zone)
            return {};
        return {texts_.statsMostHitZone(),
                texts_.statsZonePct(QString::number(zone->zone), Maps::roundedPercent(zone->percent))};
    }
    // The same flag that chipsOf() passes for arrows, so the summary names a band and a share that
    // also appear in the chips.
    const std::optional<BandSplit> split = Maps::bandSplit(card.shots, true);
    if (!split)
        return {};
    const int band = Maps::largestBand(*split);
    const QString lead = card.skill == Skill::serve ? texts_.statsServeFrom() : texts_.statsAttackFrom();
    return {lead, bandLabel(band) + QStringLiteral(" · ") + percentText((*split)[size_t(band)])};
}

std::vector<std::pair<QString, QString>> TrajectoryMapsRenderer::chipsOf(const CourtCardModel& card) const
{
    const std::optional<BandSplit> split = Maps::bandSplit(card.shots, card.view == TrajectoryView::arrows);
    if (!split)
        return {};
    std::vector<std::pair<QString, QString>> out;
    // Three chips, left, centre and right. Each share is rounded on its own, and nothing adjusts
    // them to add up to 100.
    for (int band = 0; band < 3; ++band)
        out.emplace_back(percentText((*split)[size_t(band)]), bandLabel(band));
    return out;
}

QRectF TrajectoryMapsRenderer::selectorRect() const
{
    const qreal inner = size_.width() - 2 * P::kCardPadding;
    const qreal width = std::min(inner, P::selectorWidth(texts_.statsViewLabel(), currentEntryLabel(), fontFamily_));
    return QRectF(P::kCardPadding, P::kCardPadding, width, P::kSelectorHeight);
}

std::pair<QRectF, QRectF> TrajectoryMapsRenderer::toggleChips() const
{
    // An image has no toggle. The two empty rectangles must not be used for layout, which is why
    // barHeight(), hits() and paint() check forImage themselves.
    if (input_.forImage)
        return {};
    const QFont font = P::font(fontFamily_, 12, 700);
    const qreal arrows = P::textWidth(font, texts_.statsArrows()) + 2 * kToggleChipInset;
    const qreal dots = P::textWidth(font, texts_.statsDots()) + 2 * kToggleChipInset;
    // The 6 is the pill's rim, 3 on each side of the two chips; paintToggle() gets the same pill
    // back by growing the chips by 3.
    const qreal pill = arrows + dots + 6;
    const QRectF selector = selectorRect();
    qreal x = selector.right() + kBarGap;
    qreal y = selector.top();
    // With a selector of 150 and chips of 80 and 70, the pill is 156 wide and the bar needs 150 +
    // 8 + 156 = 314. With 320 px of room it stays on one line; with 300 it moves below the
    // selector.
    if (x + pill > size_.width() - P::kCardPadding) {  // the bar wraps
        x = P::kCardPadding;
        y = selector.bottom() + kBarGap;
    }
    const QRectF first(x + 3, y + 3, arrows, P::kSelectorHeight - 6);
    return {first, QRectF(first.right(), y + 3, dots, P::kSelectorHeight - 6)};
}

qreal TrajectoryMapsRenderer::barHeight() const
{
    const auto [arrows, dots] = toggleChips();
    // Adding 3 turns the chip's bottom into the pill's. On one line this equals the selector's
    // bottom; once wrapped, the bar is two selector heights plus the gap.
    const qreal bottom = input_.forImage ? selectorRect().bottom() : std::max(selectorRect().bottom(), dots.bottom() + 3);
    return bottom - P::kCardPadding;
}

bool TrajectoryMapsRenderer::cardsSideBySide() const
{
    // An image puts its cards in one row at any width; on screen the room inside the padding
    // decides.
    return input_.forImage || (size_.width() - 2 * P::kCardPadding) >= kSideBySideWidth;
}

qreal TrajectoryMapsRenderer::courtCardHeight(qreal width) const
{
    // Follows paintCourtCard() from top to bottom. Apart from the court itself the parts come to
    // 20 + 20 + 8 + 8 + 18 + 8 + 40 = 122. The court's width is capped, so beyond that a wider
    // card grows no taller.
    const qreal courtWidth = std::min(kMaxCourtWidth, width - 2 * kCardInset);
    return 2 * kCardInset + kTitleHeight + kInnerGap + courtWidth / kCourtAspect + kInnerGap + kSummaryHeight
        + kInnerGap + kChipHeight;
}

// Counts the rows by placing the entries just as paintLegend() does; if one changes its wrapping,
// the other must follow or the legend no longer fits its room.
qreal TrajectoryMapsRenderer::legendHeight(qreal width) const
{
    const QFont font = P::font(fontFamily_, 11, 400);
    int rows = 1;
    qreal x = 0;
    const QString labels[5] = {texts_.statsLegendPerfect(), texts_.statsLegendPlus(), texts_.statsLegendNeutral(),
                               texts_.statsLegendMinus(), texts_.statsLegendError()};
    for (const QString& label : labels) {
        const qreal entry = kLegendMark + 5 + P::textWidth(font, label);
        // The x > 0 test keeps an entry wider than the whole row on its own row instead of leaving
        // an empty one above it. Five entries of 70 in a width of 200 go 2, 2 and 1: the third
        // would end at 238. That makes 3 rows, 3 * 20 + 2 * 4 = 68 high.
        if (x > 0 && x + entry > width) {
            ++rows;
            x = 0;
        }
        x += entry + kLegendEntryGap;
    }
    return rows * kLegendRow + (rows - 1) * 4;
}

qreal TrajectoryMapsRenderer::layout(qreal width)
{
    // The width must be stored first, because barHeight() and cardsSideBySide() read it from
    // size_.
    size_ = QSizeF(width, 0);
    const qreal inner = width - 2 * P::kCardPadding;
    cardsTop_ = P::kCardPadding + barHeight() + kBarToCards;
    // Layout can run again at another width, so the old rectangles go first. Each branch with
    // cards then adds one per card, in the order of cards_, because paint() pairs them by index.
    cardRects_.clear();
    qreal bottom = cardsTop_;
    if (cards_.empty()) {
        bottom += QFontMetricsF(P::font(fontFamily_, 12, 400)).height();
    } else if (cardsSideBySide()) {
        const qreal count = qreal(cards_.size());
        // The gaps are taken off before dividing, so the cards are equally wide and fill the row
        // exactly. A single card takes the full width.
        const qreal cardWidth = (inner - kCardGap * (count - 1)) / count;
        const qreal height = courtCardHeight(cardWidth);
        for (size_t i = 0; i < cards_.size(); ++i)
            cardRects_.emplace_back(P::kCardPadding + qreal(i) * (cardWidth + kCardGap), cardsTop_, cardWidth, height);
        bottom += height;
    } else {
        const qreal height = courtCardHeight(inner);
        for (size_t i = 0; i < cards_.size(); ++i) {
            // The gap goes only between cards; the space after the last one is kLegendGap.
            if (i > 0)
                bottom += kCardGap;
            cardRects_.emplace_back(P::kCardPadding, bottom, inner, height);
            bottom += height;
        }
    }
    legendTop_ = bottom + kLegendGap;
    if (showsLegend())
        bottom = legendTop_ + legendHeight(inner);
    size_.setHeight(bottom + P::kCardPadding);
    return size_.height();
}

std::vector<AnalysisHit> TrajectoryMapsRenderer::hits() const
{
    std::vector<AnalysisHit> out{{selectorRect(), AnalysisAction::mapsSelector}};
    if (!input_.forImage) {
        // The same rectangles as paintToggle() draws, so a wrapped toggle is also clickable in its
        // new place. The pill's 3 px rim is not part of either.
        const auto [arrows, dots] = toggleChips();
        out.push_back({arrows, AnalysisAction::mapsArrows});
        out.push_back({dots, AnalysisAction::mapsDots});
    }
    return out;
}

void TrajectoryMapsRenderer::paintToggle(QPainter& p) const
{
    const auto [arrows, dots] = toggleChips();
    const QRectF pill = arrows.united(dots).adjusted(-3, -3, 3, 3);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(P::color(kToggleGround));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    // The dark thumb slides from one chip to the other while the view changes.
    const qreal at = togglePosition();
    // Position and width are both interpolated, because the chips differ in width with their
    // texts. With chips of 80 and 70, halfway the thumb is 75 wide and has moved by 40.
    const QRectF current(arrows.left() + (dots.left() - arrows.left()) * at, arrows.top(),
                         arrows.width() + (dots.width() - arrows.width()) * at, arrows.height());
    p.setBrush(P::color(P::kInk));
    p.drawRoundedRect(current, current.height() / 2, current.height() / 2);
    const QFont font = P::font(fontFamily_, 12, 700);
    // The label colours do not fade but swap at the halfway point, where the dots count as chosen.
    const bool arrowsOn = at < 0.5;
    P::lineText(p, arrows, font, arrowsOn ? QColor(Qt::white) : P::color(P::kGrey), texts_.statsArrows(),
                Qt::AlignCenter);
    P::lineText(p, dots, font, arrowsOn ? P::color(P::kGrey) : QColor(Qt::white), texts_.statsDots(),
                Qt::AlignCenter);
    p.restore();
}

qreal TrajectoryMapsRenderer::togglePosition() const
{
    // An explicitly set position wins over the view and is clamped, so the thumb cannot leave the
    // pill. It affects the toggle alone; the cards follow input_.view.
    if (togglePosition_)
        return std::clamp<qreal>(*togglePosition_, 0, 1);
    return input_.view == TrajectoryView::arrows ? 0.0 : 1.0;
}

void TrajectoryMapsRenderer::paintCourtShots(QPainter& p, const QSizeF& size, const CourtCardModel& card,
                                             const QString& fontFamily)
{
    // Draws at the painter's origin, so the caller must first move the painter to the court's
    // corner, as paintCourtCard() does. The number of shots sets the arrow scale and the dot
    // radius for the whole court.
    paintCourt(p, size);
    const int count = int(card.shots.size());
    if (card.view == TrajectoryView::arrows) {
        std::vector<TrajectoryShot> shots;
        shots.reserve(card.shots.size());
        for (const MapShot& shot : card.shots)
            shots.push_back(TrajectoryShot{shot.main, shot.second, Maps::ratingColor(shot.rating)});
        paintTrajectories(p, size, shots, Maps::arrowScale(count));
        return;
    }
    const qreal radius = Maps::dotRadius(count);
    QFont font(fontFamily);
    // Follows the dot's radius, so a radius of 8 gives round(7.6) = 8 px. It is at least 1 because
    // Qt does not accept a pixel size of zero or less.
    font.setPixelSize(std::max(1, int(std::lround(0.95 * radius))));
    font.setWeight(QFont::ExtraBold);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font);
    for (const MapShot& shot : card.shots) {
        // A dot marks only the end point of the main trajectory; the second one is not drawn in
        // this view.
        const QPointF centre = CourtGeometry::toPixels(size, shot.main.ex, shot.main.ey);
        p.setPen(Qt::NoPen);
        p.setBrush(Maps::ratingColor(shot.rating));
        p.drawEllipse(centre, radius, radius);
        // A translucent white ring on the dot's edge keeps overlapping dots of the same colour
        // apart. The symbol is drawn after it and stays on top.
        QColor ring = Qt::white;
        ring.setAlphaF(0.6f);
        p.setPen(QPen(ring, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, radius, radius);
        p.setPen(Maps::symbolColor(shot.rating));
        p.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
                   evaluationSymbol(shot.rating));
    }
    p.restore();
}

void TrajectoryMapsRenderer::paintCourtCard(QPainter& p, const QRectF& rect, const CourtCardModel& card) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(P::color(kCourtCardGround));
    p.drawRoundedRect(rect, 10, 10);
    p.restore();

    const QRectF inner = rect.adjusted(kCardInset, kCardInset, -kCardInset, -kCardInset);
    // Title line: icon, "Attacks · 12", and in an image the view's tag.
    const QRectF title(inner.left(), inner.top(), inner.width(), kTitleHeight);
    const qreal iconSize = 16;
    AppIcon::paint(p, QRectF(title.left(), title.center().y() - iconSize / 2, iconSize, iconSize),
                      card.skill == Skill::serve ? AppIconKind::arrowUpward : AppIconKind::volleyball,
                      P::color(P::kTitleInk));
    const QString name = (card.skill == Skill::serve ? texts_.statsServes() : texts_.statsAttacks())
        + QStringLiteral(" · ") + QString::number(card.shots.size());
    // Stays 0 on screen, where the toggle already tells the view; the code below takes 0 to mean
    // that there is no tag.
    qreal tagWidth = 0;
    const QFont tagFont = P::font(fontFamily_, 10, 700);
    const QString tag = card.view == TrajectoryView::arrows ? texts_.statsArrows() : texts_.statsDots();
    if (input_.forImage)
        tagWidth = P::textWidth(tagFont, tag) + 12;
    const QFont titleFont = P::font(fontFamily_, 12, 700);
    const qreal textLeft = title.left() + iconSize + 6;
    // Room for the tag is set aside before the name gets any. In 300 px with a tag of 60, the name
    // may take 300 - 22 - 66 = 212; a name of 90 puts the tag right behind it, at 22 + 90 + 6 =
    // 118.
    const qreal textSpace = std::max<qreal>(0, title.right() - textLeft - (tagWidth > 0 ? tagWidth + 6 : 0));
    const qreal nameWidth = std::min(textSpace, P::textWidth(titleFont, name) + 1);
    P::lineText(p, QRectF(textLeft, title.top(), nameWidth, title.height()), titleFont, P::color(P::kInk), name,
                Qt::AlignLeft | Qt::AlignVCenter);
    if (tagWidth > 0) {
        const QRectF tagRect(textLeft + nameWidth + 6, title.center().y() - 9, tagWidth, 18);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(P::color(0xFFE0E6EA));
        p.drawRoundedRect(tagRect, 9, 9);
        p.restore();
        P::lineText(p, tagRect, tagFont, P::color(P::kTitleInk), tag, Qt::AlignCenter);
    }

    // The court, centred.
    const qreal courtWidth = std::min(kMaxCourtWidth, inner.width());
    const QSizeF courtSize(courtWidth, courtWidth / kCourtAspect);
    const QPointF courtTopLeft(inner.center().x() - courtWidth / 2, title.bottom() + kInnerGap);
    p.save();
    p.translate(courtTopLeft);
    paintCourtShots(p, courtSize, card, fontFamily_);
    p.restore();

    // The summary: a lead text, then its figure in bold.
    const qreal summaryTop = courtTopLeft.y() + courtSize.height() + kInnerGap;
    // Both texts are empty when there is nothing to sum up; the line's height stays reserved, so
    // the chips keep their place.
    const auto [lead, figure] = summaryOf(card);
    const QFont leadFont = P::font(fontFamily_, 11, 400);
    const QFont figureFont = P::font(fontFamily_, 11, 800);
    // The lead gets at most 60 % of the line, so a long translation cannot push out the figure: of
    // 200 px at least 80 remain for it. The two are then centred as one block.
    const qreal leadWidth = std::min(inner.width() * 0.6, P::textWidth(leadFont, lead) + 1);
    const qreal figureWidth = std::min(inner.width() - leadWidth, P::textWidth(figureFont, figure) + 1);
    const qreal summaryLeft = inner.center().x() - (leadWidth + figureWidth) / 2;
    P::lineText(p, QRectF(summaryLeft, summaryTop, leadWidth, kSummaryHeight), leadFont, P::color(P::kGrey), lead,
                Qt::AlignLeft | Qt::AlignVCenter);
    P::lineText(p, QRectF(summaryLeft + leadWidth, summaryTop, figureWidth, kSummaryHeight), figureFont,
                P::color(P::kInk), figure, Qt::AlignLeft | Qt::AlignVCenter);

    // Band chips.
    const std::vector<std::pair<QString, QString>> chips = chipsOf(card);
    const qreal chipTop = summaryTop + kSummaryHeight + kInnerGap;
    // Always a third of the row, in keeping with the three bands. Without a split there are no
    // chips and their space stays blank.
    const qreal chipWidth = (inner.width() - 2 * kChipGap) / 3;
    for (size_t i = 0; i < chips.size(); ++i) {
        const QRectF chip(inner.left() + qreal(i) * (chipWidth + kChipGap), chipTop, chipWidth, kChipHeight);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(P::color(P::kCardBorder), 1));
        p.setBrush(Qt::white);
        // A pen 1 px wide is centred on its path, so moving the path in by half a pixel keeps the
        // whole border inside the chip.
        p.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.restore();
        P::lineText(p, QRectF(chip.left() + 2, chip.top() + 3, chip.width() - 4, 19), P::font(fontFamily_, 13, 800),
                    P::color(P::kInk), chips[i].first, Qt::AlignCenter);
        P::lineText(p, QRectF(chip.left() + 2, chip.top() + 21, chip.width() - 4, 15), P::font(fontFamily_, 10, 400),
                    P::color(P::kGrey), chips[i].second, Qt::AlignCenter);
    }
}

void TrajectoryMapsRenderer::paintLegend(QPainter& p, const QRectF& rect) const
{
    const QFont labelFont = P::font(fontFamily_, 11, 400);
    // Paired by index with Maps::legendRatings(), so the order here must match it; the texts must
    // also stay the same as in legendHeight().
    const QString labels[5] = {texts_.statsLegendPerfect(), texts_.statsLegendPlus(), texts_.statsLegendNeutral(),
                               texts_.statsLegendMinus(), texts_.statsLegendError()};
    QFont symbolFont(fontFamily_);
    symbolFont.setPixelSize(8);
    symbolFont.setWeight(QFont::Black);
    qreal x = rect.left();
    qreal y = rect.top();
    for (size_t i = 0; i < 5; ++i) {
        const Evaluation rating = Maps::legendRatings()[i];
        const qreal entry = kLegendMark + 5 + P::textWidth(labelFont, labels[i]);
        // The same wrapping rule as in legendHeight(), counted from the left edge of rect instead
        // of from 0. paint() passes the inner width that layout() measured with, so the rows come
        // out the same.
        if (x > rect.left() && x + entry > rect.right()) {
            x = rect.left();
            y += kLegendRow + 4;
        }
        const QRectF mark(x, y + (kLegendRow - kLegendMark) / 2, kLegendMark, kLegendMark);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Maps::ratingColor(rating));
        p.drawEllipse(mark);
        p.setFont(symbolFont);
        p.setPen(Maps::symbolColor(rating));
        p.drawText(mark, Qt::AlignCenter, evaluationSymbol(rating));
        p.restore();
        P::lineText(p, QRectF(mark.right() + 5, y, entry - kLegendMark - 5 + 1, kLegendRow), labelFont,
                    P::color(P::kTitleInk), labels[i], Qt::AlignLeft | Qt::AlignVCenter);
        x += entry + kLegendEntryGap;
    }
}

void TrajectoryMapsRenderer::paint(QPainter& p) const
{
    P::cardFrame(p, QRectF(QPointF(0, 0), size_));
    P::selector(p, selectorRect(), texts_.statsViewLabel(), currentEntryLabel(), fontFamily_);
    // Skipped in an image, where toggleChips() gives empty rectangles and the growth by 3 would
    // still leave a small pill at the origin.
    if (!input_.forImage)
        paintToggle(p);
    const qreal inner = size_.width() - 2 * P::kCardPadding;
    if (cards_.empty()) {
        P::lineText(p, QRectF(P::kCardPadding, cardsTop_, inner, QFontMetricsF(P::font(fontFamily_, 12, 400)).height()),
                    P::font(fontFamily_, 12, 400), P::color(P::kGrey), texts_.statsNoTrajectory(),
                    Qt::AlignLeft | Qt::AlignVCenter);
        // No cards means no ratings to explain, so the legend is left out as well.
        return;
    }
    for (size_t i = 0; i < cards_.size(); ++i)
        paintCourtCard(p, cardRects_[i], cards_[i]);
    paintLegend(p, QRectF(P::kCardPadding, legendTop_, inner, size_.height() - legendTop_));
}
