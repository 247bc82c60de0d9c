#pragma once

#include "logic/stats/analysis/AnalysisCard.h"
#include "logic/stats/analysis/PanelComposition.h"
#include "logic/stats/analysis/TrajectoryView.h"
#include "models/MatchObjectives.h"
#include "models/Player.h"

#include <QSizeF>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AppLocalizations;
class QPainter;
struct Match;

// What the user chose inside the panel, kept across rebuilds of the panel.
struct AnalysisViewState {
    std::optional<int> rotationSet;  // none: the match total
    std::optional<int> mapsSet;      // none: the whole match
    TrajectoryView mapsView = TrajectoryView::dots;

    // The rotation card and the maps open on the panel's set (none on screen).
    static AnalysisViewState startingOn(std::optional<int> set) { return {set, set, TrajectoryView::dots}; }
};

// The analysis panel beside the statistics table, drawn on any painter: the
// statistics screen paints it in its side column and details sheet, the image and
// PDF exports paint it with `forImage` into their picture. Every figure is taken
// from the match and the players when the renderer is made; nothing is kept of them.
class AnalysisPanelRenderer {
public:
    struct Input {
        const Match& match;
        // The players of the table: the match roster, or the merged players of
        // combined statistics.
        const std::vector<Player>& players;
        std::vector<int> playedSets;   // the sets with a score or actions, in order
        bool resultFlag = false;       // some set has a score
        std::optional<bool> myTeamIsHome;  // the resolved side; none while unknown
        bool forImage = false;         // no edit controls, ETN before the scores
        std::optional<int> onlySetId;  // the panel describes this set (images only)
        std::optional<int> matchCount; // combined statistics: matches
        std::optional<int> setCount;   // combined statistics: sets
        std::optional<MatchObjectives> teamDefault;  // the default of the match's team
        bool readOnly = false;         // a followed team: targets cannot be edited
        AnalysisViewState view;
    };

    struct PlacedSection {
        PanelSection section;
        QRectF title;
        QRectF card;
    };

    // `texts`: the screen's language; `effectiveTexts`: the application's effective
    // language, which the rotation card's labels and note use.
    AnalysisPanelRenderer(const Input& input, const AppLocalizations& texts, const AppLocalizations& effectiveTexts,
                          QString fontFamily = QStringLiteral("Roboto"));
    ~AnalysisPanelRenderer();

    // Lays the panel out for the width and returns its height.
    qreal layout(qreal width);
    QSizeF size() const { return size_; }
    void paint(QPainter& painter) const;

    const std::vector<std::vector<PanelSection>>& groups() const { return groups_; }
    const std::vector<PlacedSection>& placed() const { return placed_; }
    bool hasSection(PanelSection section) const { return cards_.count(section) > 0; }
    AnalysisCard* card(PanelSection section) const;
    template <class Card> Card* cardAs(PanelSection section) const { return dynamic_cast<Card*>(card(section)); }
    std::optional<QRectF> cardRect(PanelSection section) const;

    // The control under a point of the panel, in panel coordinates.
    std::optional<AnalysisHit> hitAt(const QPointF& point) const;
    // The section whose grid scrolls sideways under the point.
    std::optional<PanelSection> scrollableAt(const QPointF& point) const;

    // The targets in effect: the match's own, the team's default or the built-in ones.
    const MatchObjectives& objectives() const { return objectives_; }
    bool isAggregate() const { return aggregate_; }
    bool forImage() const { return forImage_; }

private:
    std::vector<std::vector<PanelSection>> groups_;
    std::map<PanelSection, std::unique_ptr<AnalysisCard>> cards_;
    std::vector<PlacedSection> placed_;
    MatchObjectives objectives_;
    const AppLocalizations& texts_;
    QString fontFamily_;
    bool aggregate_ = false;
    bool forImage_ = false;
    QSizeF size_;
};
