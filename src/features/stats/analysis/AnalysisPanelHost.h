#pragma once

#include "features/stats/analysis/AnalysisPanel.h"
#include "logic/stats/analysis/ObjectivesEdit.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "features/stats/analysis/ObjectivesEditorDialog.h"
class StatsTableScreen;
struct StatsTableOptions;
struct Match;

// Gives a statistics screen its analysis panel and carries out what the panel
// asks for: it holds the state the panels share (choices, the team's default
// targets, read once when installed) and edits the match's targets.
//
// Usage, by whoever opens the statistics of a match:
//     auto* screen = new StatsTableScreen(match, options, parent);
//     AnalysisPanelHost::install(screen, match);
// The host lives as long as the screen. `match` must be the object the screen shows.
class AnalysisPanelHost : public QObject {
    Q_OBJECT
public:
    static AnalysisPanelHost* install(StatsTableScreen* screen, std::shared_ptr<Match> match);

    const AnalysisPanelState& state() const { return *state_; }
    // The panels alive now (side column, details sheet).
    std::vector<AnalysisPanel*> panels() const;
    // The targets editor while it is open.
    ObjectivesEditorDialog* editor() const { return editor_; }

public Q_SLOTS:
    // Opens the targets editor with the targets in effect; a confirm applies them.
    void editObjectives();
    // The confirm step: the match takes the values (in memory even when a store
    // refuses), the match and, when asked, the team's default are stored, every
    // panel rebuilds, and a save that was refused or failed is said.
    ObjectivesEdit::Outcome applyObjectives(const MatchObjectives& values, bool saveAsTeamDefault);

Q_SIGNALS:
    // The match's targets changed.
    void objectivesChanged();

private:
    AnalysisPanelHost(StatsTableScreen* screen, std::shared_ptr<Match> match);
    QWidget* createPanel(const StatsPanelContext& context, QWidget* parent);
    void rebuildPanels();
    bool isAggregate() const;

    StatsTableScreen* screen_;
    std::shared_ptr<Match> match_;
    const StatsTableOptions* options_ = nullptr;
    std::shared_ptr<AnalysisPanelState> state_;
    std::vector<QPointer<AnalysisPanel>> panels_;
    QPointer<ObjectivesEditorDialog> editor_;
};
