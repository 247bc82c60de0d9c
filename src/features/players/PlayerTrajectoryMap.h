#pragma once

#include "core/MatchEnums.h"
#include "logic/stats/analysis/TrajectoryView.h"
#include "models/VolleyballAction.h"

#include <QFrame>
#include <QMap>
#include <optional>
#include <set>
#include <vector>

class AppLocalizations;
class PlayerShotMapView;
class QHBoxLayout;
class QPushButton;
class QWidget;

// The shot map card of a player's page: every shot the player drew during
// scouting, as arrows or as dots on the court. Skill chips narrow the map to one
// skill (only when the shots span two skills or more); the legend's entries hide
// or show single ratings. The legend counts what the skill filter matches, hidden
// ratings included, so hiding a rating never changes a count.
class PlayerTrajectoryMap : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxCourtWidth = 260; // an upright 9 : 16 court, 462 high at this width

    PlayerTrajectoryMap(std::vector<ActionPtr> shots, const AppLocalizations& texts, QWidget* parent = nullptr);

    std::optional<Skill> selectedSkill() const { return skill_; }
    const std::set<Evaluation>& hidden() const { return hidden_; }
    TrajectoryView view() const { return view_; }

    void selectSkill(std::optional<Skill> skill);
    void toggleRating(Evaluation rating);
    void setView(TrajectoryView view);

    // The skills that have shots, in the order serve, reception, attack, block.
    std::vector<Skill> skillsWithShots() const;
    // The shots the skill filter lets through, and of those the ones not hidden.
    std::vector<ActionPtr> matching() const;
    std::vector<ActionPtr> visible() const;
    // The ratings the legend shows, in rating order, and the count it shows for one.
    std::vector<Evaluation> legendRatings() const;
    int countOf(Evaluation rating) const;

    // The controls as the user sees them: a skill chip (none: the "all" chip)
    // and nullptr when it is not shown, a view segment, a legend entry.
    QPushButton* skillChip(std::optional<Skill> skill) const;
    QPushButton* viewSegment(TrajectoryView view) const;
    QPushButton* legendEntry(Evaluation rating) const;
    PlayerShotMapView* court() const { return court_; }

private:
    void refresh();
    void rebuildLegend(const std::array<int, kAllEvaluations.size()>& counts);
    // The shots the skill filter lets through, per rating (by evaluationIndex): one
    // pass over a season's shots, none of them copied. Given `shown`, the same pass
    // also collects the counted shots whose rating is not hidden, the ones the court
    // draws: a long season holds hundreds of thousands of shots, and each visit of
    // them is a wait for the memory.
    std::array<int, kAllEvaluations.size()> ratingCounts(std::vector<ActionPtr>* shown = nullptr) const;

    std::vector<ActionPtr> shots_;
    std::optional<Skill> skill_;
    std::set<Evaluation> hidden_;
    TrajectoryView view_ = TrajectoryView::dots;

    QMap<int, QPushButton*> skillChips_; // -1: all skills
    QPushButton* arrows_ = nullptr;
    QPushButton* dots_ = nullptr;
    PlayerShotMapView* court_ = nullptr;
    QWidget* legend_ = nullptr;
    QHBoxLayout* legendRow_ = nullptr;
    QMap<int, QPushButton*> legendEntries_;
};
