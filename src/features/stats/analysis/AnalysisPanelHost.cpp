/*
 * Supplies a statistics screen with analysis panels through a factory, holds the state they share
 * and applies edited targets to the match. The first createPanel() call fills in the options and
 * the team's default; later panels reuse both. Panels are tracked by weak pointers, and a change
 * in one, or in the targets, rebuilds the others from the shared state. An edit runs from
 * editObjectives() through the dialog to applyObjectives().
 */
#include "features/stats/analysis/AnalysisPanelHost.h"

#include "features/stats/StatsTableScreen.h"
#include "features/stats/analysis/ObjectivesEditorDialog.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/MatchObjectivesService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/stats/analysis/AggregateCards.h"
#include "logic/stats/analysis/MatchObjectivesRules.h"
#include "models/Match.h"
#include "widgets/AppFeedback.h"

#include <algorithm>

AnalysisPanelHost* AnalysisPanelHost::install(StatsTableScreen* screen, std::shared_ptr<Match> match)
{
    Q_ASSERT(screen && match && &screen->match() == match.get());
    auto* host = new AnalysisPanelHost(screen, std::move(match));
    screen->setAnalysisPanelFactory(
        [host](const StatsPanelContext& context, QWidget* parent) { return host->createPanel(context, parent); });
    return host;
}

AnalysisPanelHost::AnalysisPanelHost(StatsTableScreen* screen, std::shared_ptr<Match> match)
    : QObject(screen), screen_(screen), match_(std::move(match)), state_(std::make_shared<AnalysisPanelState>())
{
    // Panels read the read-only mode only while rebuilding, so a change of the mode has to rebuild
    // them.
    connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, this, &AnalysisPanelHost::rebuildPanels);
}

bool AnalysisPanelHost::isAggregate() const
{
    // Answers false until the first panel has supplied the options.
    return options_ && AggregateCards::isAggregate(options_->matchCount);
}

QWidget* AnalysisPanelHost::createPanel(const StatsPanelContext& context, QWidget* parent)
{
    if (!options_) {
        // The screen's options live as long as the screen. The team's default is read
        // once, when the first panel is made; combined statistics have no team and
        // keep the built-in targets.
        options_ = &context.options;
        if (!isAggregate() && match_->teamId && !match_->teamId->isEmpty())
            state_->teamDefault = MatchObjectivesService::loadTeamDefault(*match_->teamId);
    }
    auto* panel = new AnalysisPanel(context, state_, parent);
    connect(panel, &AnalysisPanel::editObjectivesRequested, this, &AnalysisPanelHost::editObjectives);
    connect(panel, &AnalysisPanel::viewChanged, this, [this, panel] {
        for (const QPointer<AnalysisPanel>& other : panels_) {
            // The sender rebuilt itself before it emitted viewChanged(), so only the others still
            // have to catch up.
            if (other && other != panel)
                other->rebuild();
        }
    });
    // Entries of destroyed panels are dropped only here; in between, readers of panels_ have to
    // check for null.
    panels_.erase(std::remove_if(panels_.begin(), panels_.end(), [](const auto& p) { return p.isNull(); }),
                  panels_.end());
    panels_.emplace_back(panel);
    return panel;
}

std::vector<AnalysisPanel*> AnalysisPanelHost::panels() const
{
    std::vector<AnalysisPanel*> out;
    for (const QPointer<AnalysisPanel>& panel : panels_) {
        if (panel)
            out.push_back(panel);
    }
    return out;
}

void AnalysisPanelHost::rebuildPanels()
{
    for (AnalysisPanel* panel : panels())
        panel->rebuild();
}

void AnalysisPanelHost::editObjectives()
{
    // Allows one editor at a time. editor_ becomes null when the closed dialog is deleted, which
    // makes opening possible again.
    if (editor_ || ReadOnlyMode::active())
        return;
    const bool aggregate = isAggregate();
    const MatchObjectives current = MatchObjectivesRules::effective(match_->objectives, state_->teamDefault);
    const bool offerDefault = !aggregate && match_->teamId && !match_->teamId->isEmpty();
    editor_ = new ObjectivesEditorDialog(current, offerDefault, AppLocale::textsOf(screen_), screen_);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog belongs to the screen: when the screen closes first, the dialog goes
    // with it and nothing is saved.
    connect(editor_, &QDialog::accepted, this, [this] {
        // applyObjectives reports what was not stored itself.
        if (editor_)
            static_cast<void>(applyObjectives(editor_->values(), editor_->saveAsTeamDefault()));
    });
    // open() does not block, so the values are applied later by the accepted handler.
    editor_->open();
}

ObjectivesEdit::Outcome AnalysisPanelHost::applyObjectives(const MatchObjectives& values, bool saveAsTeamDefault)
{
    ObjectivesEdit edit;
    edit.values = values;
    edit.saveAsTeamDefault = saveAsTeamDefault;
    edit.aggregate = isAggregate();
    const ObjectivesEdit::Outcome outcome = edit.commit(*match_);
    // The shared default changes only once it has been stored, and before rebuildPanels(), which
    // reads it.
    if (outcome.defaultSave == WriteResult::saved)
        state_->teamDefault = values;
    if (outcome.applied) {
        rebuildPanels();
        Q_EMIT objectivesChanged();
    }
    // Checked apart from applied, so a change that took effect but could not be stored is still
    // reported.
    if (outcome.anyNotSaved())
        AppFeedback::problem(screen_, AppLocale::textsOf(screen_).statsSaveFailed());
    return outcome;
}
