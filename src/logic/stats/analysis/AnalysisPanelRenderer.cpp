/*
 * Turns a match and its players into cards and arranges them as titled sections that can be
 * painted and probed. The constructor asks PanelComposition which sections to show and builds a
 * card with ready figures for each; layout() then sizes the cards and records their title and card
 * rectangles in placed_. Painting, hit testing and the scroll lookup walk placed_, so layout()
 * must run first: until then nothing is painted and the lookups find nothing. The rectangles in
 * placed_ are in panel coordinates, while each card works from its own top-left corner.
 */
#include "logic/stats/analysis/AnalysisPanelRenderer.h"

#include "logic/stats/StatsEngine.h"
#include "logic/stats/analysis/AggregateCards.h"
#include "logic/stats/analysis/AnalysisPaint.h"
#include "logic/stats/analysis/AveragesCardRenderer.h"
#include "logic/stats/analysis/EtnCardRenderer.h"
#include "logic/stats/analysis/MatchObjectivesRules.h"
#include "logic/stats/analysis/MatchRotationCard.h"
#include "logic/stats/analysis/MatchTrajectoryMaps.h"
#include "logic/stats/analysis/ObjectivesCardRenderer.h"
#include "logic/stats/analysis/RotationCardRenderer.h"
#include "logic/stats/analysis/ScoreCardRenderer.h"
#include "logic/stats/analysis/ServeAttackCardRenderer.h"
#include "logic/stats/analysis/TrajectoryMapsRenderer.h"
#include "models/Match.h"

#include <QPainter>
#include <algorithm>

// `texts` is kept by reference for the titles, so it must outlive the panel. The family name is
// moved into fontFamily_, so the body has to read the member, not the moved-from parameter.
AnalysisPanelRenderer::AnalysisPanelRenderer(const Input& input, const AppLocalizations& texts,
                                             const AppLocalizations& effectiveTexts, QString fontFamily)
    : texts_(texts), fontFamily_(std::move(fontFamily)), aggregate_(AggregateCards::isAggregate(input.matchCount)),
      forImage_(input.forImage)
{
    const Match& match = input.match;
    // A single requested set replaces the whole list: playedSets {1, 2, 3} with onlySetId 2
    // becomes {2}, and the ETN and score figures are made from that.
    const std::vector<int> playedSets = input.onlySetId ? std::vector<int>{*input.onlySetId} : input.playedSets;

    PanelComposition::Mode mode;
    mode.aggregate = aggregate_;
    mode.resultFlag = input.resultFlag;
    mode.forImage = input.forImage;
    mode.onlySetId = input.onlySetId;
    mode.rotationHasData = MatchRotationCard::hasData(match);
    mode.mapsHaveData = MatchTrajectoryMaps::hasData(match);
    groups_ = PanelComposition::compose(mode);

    // Resolved outside the loop because objectives() returns it even when no targets section is
    // composed.
    objectives_ = MatchObjectivesRules::effective(match.objectives, input.teamDefault);
    for (const auto& group : groups_) {
        for (PanelSection section : group) {
            std::unique_ptr<AnalysisCard> card;
            // Every section that compose() can return needs a case here; without one a null card
            // would be stored, and layout() calls through the stored pointer unchecked.
            switch (section) {
            case PanelSection::etn:
                card = std::make_unique<EtnCardRenderer>(EtnCard::figures(input.players, playedSets, input.onlySetId),
                                                         texts, fontFamily_);
                break;
            case PanelSection::scores:
                card = std::make_unique<ScoreCardRenderer>(ScoreCard::figures(match, playedSets, input.myTeamIsHome),
                                                           fontFamily_);
                break;
            case PanelSection::targets: {
                const TeamStats stats = StatsEngine::calculateTeamStats(input.players, input.onlySetId);
                // Either condition alone turns editing off: a followed team stays read-only on
                // screen, and an image has no controls.
                const bool editable = !input.readOnly && !input.forImage;
                card = std::make_unique<ObjectivesCardRenderer>(MatchObjectivesRules::rows(stats, objectives_, texts),
                                                                editable, texts, fontFamily_);
                break;
            }
            case PanelSection::rotation:
                card = std::make_unique<RotationCardRenderer>(
                    MatchRotationCard::figures(match, input.view.rotationSet, effectiveTexts), texts, effectiveTexts,
                    fontFamily_);
                break;
            case PanelSection::averages:
                card = std::make_unique<AveragesCardRenderer>(
                    AggregateCards::averages(input.players, input.matchCount.value_or(0), input.setCount, texts),
                    fontFamily_);
                break;
            case PanelSection::serveAttack:
                card = std::make_unique<ServeAttackCardRenderer>(
                    std::array<ServeAttackBlock, 2>{AggregateCards::block(input.players, Skill::serve, texts),
                                                    AggregateCards::block(input.players, Skill::attack, texts)},
                    fontFamily_);
                break;
            case PanelSection::maps:
                card = std::make_unique<TrajectoryMapsRenderer>(
                    TrajectoryMapsRenderer::inputOf(match, input.view.mapsSet, input.view.mapsView, input.forImage),
                    texts, fontFamily_);
                break;
            }
            cards_[section] = std::move(card);
        }
    }
}

AnalysisPanelRenderer::~AnalysisPanelRenderer() = default;

// Returns null for a section that was not composed. The panel keeps ownership, so the pointer is
// good only as long as the panel lives.
AnalysisCard* AnalysisPanelRenderer::card(PanelSection section) const
{
    auto it = cards_.find(section);
    return it == cards_.end() ? nullptr : it->second.get();
}

// Gives the card's rectangle without its title, as of the last layout(); none before that or for
// an absent section.
std::optional<QRectF> AnalysisPanelRenderer::cardRect(PanelSection section) const
{
    for (const PlacedSection& placed : placed_) {
        if (placed.section == section)
            return placed.card;
    }
    return std::nullopt;
}

// Walks the groups from top to bottom with y as the running edge. It starts from an empty placed_,
// so it can be repeated for a new width, and it also lays out each card, which paint() and the
// lookups depend on.
qreal AnalysisPanelRenderer::layout(qreal width)
{
    using C = PanelComposition;
    placed_.clear();
    qreal y = 0;
    for (size_t g = 0; g < groups_.size(); ++g) {
        const std::vector<PanelSection>& group = groups_[g];
        if (g > 0)
            y += C::kBlockGap;
        if (C::sideBySide(group.size(), width)) {
            const qreal count = qreal(group.size());
            // The gaps lie only between cards, one fewer than there are cards: two cards lose one
            // gap from the width and halve the rest.
            const qreal sectionWidth = (width - C::kSideBySideGap * (count - 1)) / count;
            qreal tallest = 0;
            for (size_t i = 0; i < group.size(); ++i) {
                const qreal x = qreal(i) * (sectionWidth + C::kSideBySideGap);
                const qreal height = cards_.at(group[i])->layout(sectionWidth);
                const qreal cardTop = y + AnalysisPaint::kTitleHeight + C::kTitleGap;
                placed_.push_back({group[i], QRectF(x, y, sectionWidth, AnalysisPaint::kTitleHeight),
                                   QRectF(x, cardTop, sectionWidth, height)});
                // Cards in a row keep their own heights; the tallest one decides where the next
                // group starts.
                tallest = std::max(tallest, height);
            }
            y += AnalysisPaint::kTitleHeight + C::kTitleGap + tallest;
        } else {
            for (size_t i = 0; i < group.size(); ++i) {
                if (i > 0)
                    y += C::kStackedGap;
                const qreal height = cards_.at(group[i])->layout(width);
                const qreal cardTop = y + AnalysisPaint::kTitleHeight + C::kTitleGap;
                placed_.push_back({group[i], QRectF(0, y, width, AnalysisPaint::kTitleHeight),
                                   QRectF(0, cardTop, width, height)});
                // The next card starts from this card's bottom edge, so y ends at the panel's
                // height with no gap after the last card.
                y = cardTop + height;
            }
        }
    }
    size_ = QSizeF(width, y);
    return y;
}

void AnalysisPanelRenderer::paint(QPainter& painter) const
{
    for (const PlacedSection& placed : placed_) {
        AnalysisPaint::sectionTitle(painter, placed.title, PanelComposition::icon(placed.section),
                                    PanelComposition::accent(placed.section),
                                    PanelComposition::title(placed.section, texts_), fontFamily_);
        // Cards draw from (0, 0), so the origin is moved to the card's corner; restoring keeps the
        // shifts from adding up over the sections.
        painter.save();
        painter.translate(placed.card.topLeft());
        cards_.at(placed.section)->paint(painter);
        painter.restore();
    }
}

// Returns the first matching control, with its rectangle moved back to panel coordinates. For a
// card at (0, 100), the point (30, 120) becomes (30, 20); a control at (20, 10) sized 40 by 20
// contains it and is returned at (20, 110).
std::optional<AnalysisHit> AnalysisPanelRenderer::hitAt(const QPointF& point) const
{
    for (const PlacedSection& placed : placed_) {
        if (!placed.card.contains(point))
            continue;
        const QPointF local = point - placed.card.topLeft();
        for (const AnalysisHit& hit : cards_.at(placed.section)->hits()) {
            if (hit.rect.contains(local))
                return AnalysisHit{hit.rect.translated(placed.card.topLeft()), hit.action};
        }
    }
    return std::nullopt;
}

// A section counts only when its grid is wider than its visible area and the point lies in that
// area, so the title and the rest of the card do not react.
std::optional<PanelSection> AnalysisPanelRenderer::scrollableAt(const QPointF& point) const
{
    for (const PlacedSection& placed : placed_) {
        const AnalysisCard& card = *cards_.at(placed.section);
        if (card.overflow() > 0 && card.scrollRect().translated(placed.card.topLeft()).contains(point))
            return placed.section;
    }
    return std::nullopt;
}
