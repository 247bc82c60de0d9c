#pragma once

#include "core/MatchEnums.h"
#include "logic/court/TrajectoryResult.h"
#include "logic/court/TrajectorySheetState.h"
#include "widgets/BottomSheet.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The bottom sheet in which the scout draws the flight of a serve or an attack:
// start and landing point by a drag or two taps (or one lift per point with the
// magnifier), optionally a touch of the net or the block with the flight after it,
// and for a serve the serve type.
//
// It covers the parent's window: a dimmed backdrop (a tap on it, Esc, Alt+Left or
// the mouse's back button dismiss the sheet) and the sheet docked at the bottom,
// at most 820 pixels wide. It opens empty and delivers exactly one result through
// `resultReady`: the drawing on confirm, only the serve type on skip, the empty
// result on any dismissal (also when it is destroyed unanswered).
//
// The magnifier choice is the one thing it remembers between sheets
// (`trajectory_lens_mode_v1`).
class TrajectorySheet : public BottomSheet {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 820;
    static inline const QString kLensPreference = QStringLiteral("trajectory_lens_mode_v1");

    // `label` is what the title names (the callers pass the player's shirt number).
    TrajectorySheet(const QString& label, Skill skill, std::optional<Evaluation> evaluation = std::nullopt,
                    QWidget* parent = nullptr);
    ~TrajectorySheet() override;

    // Opens a sheet over `parent`'s window without blocking and hands its result
    // to `onResult`, unless `context` is gone by then. The sheet deletes itself
    // once closed; the returned pointer is for callers that want to watch it.
    static TrajectorySheet* showSheet(QWidget* parent, const QString& label, Skill skill,
                                      std::optional<Evaluation> evaluation, QObject* context,
                                      std::function<void(const TrajectoryResult&)> onResult);

    const TrajectorySheetState& state() const { return state_; }
    // The result once the sheet was answered or dismissed.
    std::optional<TrajectoryResult> result() const { return result_; }

Q_SIGNALS:
    void resultReady(const TrajectoryResult& result);

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class CourtArea;
    class LensView;
    class HintLabel;

    void build(const QString& label);
    void refresh();
    void setLensMode(bool on);
    void finishWith(const TrajectoryResult& result, bool accepted);

    TrajectorySheetState state_;
    std::optional<TrajectoryResult> result_;

    QLabel* title_ = nullptr;
    QPushButton* lensChip_ = nullptr;
    QPushButton* skipButton_ = nullptr;
    std::vector<std::pair<ServeType, QPushButton*>> serveTypeChips_;
    QPushButton* blockChip_ = nullptr;
    QPushButton* netChip_ = nullptr;
    QPushButton* firstSegmentChip_ = nullptr;
    QPushButton* secondSegmentChip_ = nullptr;
    CourtArea* court_ = nullptr;
    HintLabel* hint_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
};
