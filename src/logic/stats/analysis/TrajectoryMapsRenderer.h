#pragma once

#include "logic/stats/analysis/AnalysisCard.h"
#include "logic/stats/analysis/MatchTrajectoryMaps.h"

#include <QString>
#include <optional>
#include <vector>

class AppLocalizations;
class QPainter;
struct Match;

// One court of the maps: a skill's shots in one view.
struct CourtCardModel {
    Skill skill = Skill::attack;
    TrajectoryView view = TrajectoryView::dots;
    std::vector<MapShot> shots;
};

// The match maps: the set selector (and, on screen, the arrows/dots toggle), one
// court per skill with its summaries and band chips, and the legend. On screen the
// attack and serve courts show the chosen view, side by side from 520 wide; in an
// image one row holds attacks and serves as arrows, then as dots.
class TrajectoryMapsRenderer : public AnalysisCard {
public:
    static constexpr qreal kSideBySideWidth = 520;
    static constexpr qreal kCardGap = 12;
    static constexpr qreal kMaxCourtWidth = 240;
    static constexpr qreal kCourtAspect = 0.5625;  // width : height = 9 : 16
    static constexpr qreal kChipGap = 6;

    struct Input {
        std::vector<MapShot> attacks;  // of the chosen set, in time order
        std::vector<MapShot> serves;
        std::vector<int> sets;         // the selector's sets
        std::optional<int> set;        // the chosen set, none for the whole match
        TrajectoryView view = TrajectoryView::dots;
        bool forImage = false;
    };
    static Input inputOf(const Match& match, std::optional<int> set, TrajectoryView view, bool forImage);

    TrajectoryMapsRenderer(Input input, const AppLocalizations& texts, QString fontFamily = QStringLiteral("Roboto"));

    qreal layout(qreal width) override;
    void paint(QPainter& painter) const override;
    std::vector<AnalysisHit> hits() const override;

    // The courts shown, in order.
    const std::vector<CourtCardModel>& cards() const { return cards_; }
    std::vector<SelectorEntry> entries() const;
    QString currentEntryLabel() const;
    bool showsLegend() const { return !cards_.empty(); }
    // Where each court card lies, in card coordinates, in the order of cards().
    const std::vector<QRectF>& cardRects() const { return cardRects_; }
    bool cardsSideBySide() const;

    // The summary line of a court ("Attacks from: " and "Left · 50%", or "Most-hit
    // zone: " and "Zone 4 · 67%"), empty without shots.
    std::pair<QString, QString> summaryOf(const CourtCardModel& card) const;
    // The three chips' percentages (already rounded) and labels.
    std::vector<std::pair<QString, QString>> chipsOf(const CourtCardModel& card) const;

    // Where the toggle's dark thumb stands, 0 on arrows and 1 on dots; by default on
    // the current view. The panel moves it while the view changes.
    qreal togglePosition() const;
    void setTogglePosition(std::optional<qreal> position) { togglePosition_ = position; }

    // The court of one card with its shots at the painter's origin.
    static void paintCourtShots(QPainter& painter, const QSizeF& size, const CourtCardModel& card,
                                const QString& fontFamily = QStringLiteral("Roboto"));

private:
    QRectF selectorRect() const;
    std::pair<QRectF, QRectF> toggleChips() const;
    qreal barHeight() const;
    qreal courtCardHeight(qreal width) const;
    void paintCourtCard(QPainter& painter, const QRectF& rect, const CourtCardModel& card) const;
    void paintToggle(QPainter& painter) const;
    qreal legendHeight(qreal width) const;
    void paintLegend(QPainter& painter, const QRectF& rect) const;
    QString bandLabel(int band) const;

    Input input_;
    const AppLocalizations& texts_;
    QString fontFamily_;
    std::vector<CourtCardModel> cards_;
    std::vector<QRectF> cardRects_;
    qreal cardsTop_ = 0;
    qreal legendTop_ = 0;
    std::optional<qreal> togglePosition_;
};
