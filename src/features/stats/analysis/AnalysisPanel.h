#pragma once

#include "logic/stats/analysis/AnalysisPanelRenderer.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QVariantAnimation;
struct StatsPanelContext;
struct StatsTableFigures;
struct StatsTableOptions;

// What the panels of one statistics screen share and keep across rebuilds: the
// choices made inside them and the default targets of the match's team.
struct AnalysisPanelState {
    AnalysisViewState view;
    std::optional<MatchObjectives> teamDefault;
};

// The analysis panel of the statistics screen, in its side column or its details
// sheet: a thin widget over AnalysisPanelRenderer. Taps on the set selectors open
// their choices, the view toggle switches the maps, the targets' controls ask for
// the editor; a grid wider than its card scrolls sideways with the wheel or a drag.
class AnalysisPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 12;
    static constexpr int kToggleAnimationMs = 150;

    AnalysisPanel(const StatsPanelContext& context, std::shared_ptr<AnalysisPanelState> state,
                  QWidget* parent = nullptr);
    ~AnalysisPanel() override;

    // Builds the renderer again from the match, the figures and the shared state.
    void rebuild();
    const AnalysisPanelRenderer& renderer() const { return *renderer_; }
    bool inDetailsSheet() const { return inDetailsSheet_; }

    // What a tap on a control does; the selectors open their menu.
    void trigger(AnalysisAction action);
    void chooseRotationSet(std::optional<int> set);
    void chooseMapsSet(std::optional<int> set);
    void chooseMapsView(TrajectoryView view);
    // The selector menu on screen, if one is open.
    QMenu* openMenu() const { return menu_; }
    // The panel point (widget coordinates) of the middle of a control, for tests.
    std::optional<QPoint> controlCenter(AnalysisAction action) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void editObjectivesRequested();
    // A choice inside the panel changed the shared state.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ensureLayout(int width) const;
    QPointF toPanel(const QPointF& point) const;
    void openSelector(AnalysisAction action);
    void scrollGrid(PanelSection section, qreal delta);
    void paintScrollIndicators(QPainter& painter) const;

    const Match* match_;
    const StatsTableFigures* figures_;
    const StatsTableOptions* options_;
    std::optional<bool> resolvedSide_;
    bool inDetailsSheet_ = false;
    std::shared_ptr<AnalysisPanelState> state_;
    std::unique_ptr<AnalysisPanelRenderer> renderer_;
    mutable int laidOutWidth_ = -1;

    std::optional<AnalysisHit> pressedHit_;
    std::optional<PanelSection> dragSection_;
    QPointF dragLast_;
    bool dragged_ = false;
    QPointer<QMenu> menu_;
    QVariantAnimation* toggleAnimation_ = nullptr;
};
