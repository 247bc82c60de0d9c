#pragma once

#include "core/MatchEnums.h"
#include "logic/court/TrajectoryResult.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <optional>

// Which line of help the trajectory sheet shows under its court.
enum class TrajectoryHint { lensStart, lensEnd, end, attackDirection, afterNet, afterBlock, draw, redo };

// Everything the open trajectory sheet knows, and the rules that change it: the
// drawing gestures (drag, two taps, or one lift per point with the magnifier), the
// serve type, the touch of the net or the block with its second flight, and what
// confirming or skipping hands back. No widgets: the sheet feeds it pointer
// positions in the court drawing's own pixels together with the drawing's size.
//
// Drawn points are fractions 0..1 of the drawing (see CourtPainter.h), clamped
// into it. The sheet always opens empty.
class TrajectorySheetState {
public:
    // A press that moves further than this is a drag, anything less a tap.
    static constexpr double kTapSlop = 10.0;

    // The magnifier: its size, how far from the finger it floats, how close to the
    // top edge the finger may come before the magnifier moves below it, and how
    // close to a side edge its centre may come.
    static constexpr double kLensSize = 84.0;
    static constexpr double kLensOffset = 76.0;
    static constexpr double kLensFlipDistance = 160.0;
    static constexpr double kLensSideMargin = 34.0;

    explicit TrajectorySheetState(Skill skill, std::optional<Evaluation> evaluation = std::nullopt);

    Skill skill() const { return skill_; }
    std::optional<Evaluation> evaluation() const { return evaluation_; }
    QColor arrowColor() const;

    std::optional<QPointF> start() const { return start_; }
    std::optional<QPointF> end() const { return end_; }
    std::optional<QPointF> secondStart() const { return secondStart_; }
    std::optional<QPointF> secondEnd() const { return secondEnd_; }
    std::optional<ServeType> serveType() const { return serveType_; }
    bool touchMarked() const { return touchMarked_; }
    bool touchIsNet() const { return touchIsNet_; }
    bool editingSecond() const { return editingSecond_; }
    bool awaitingEnd() const { return awaitingEnd_; }
    bool dragging() const { return dragging_; }
    bool lensMode() const { return lensMode_; }
    std::optional<QPointF> downPosition() const { return downPosition_; }
    std::optional<QPointF> lensFocus() const { return lensFocus_; }

    // Pointer events at pixel positions of the court drawing, whose size is given.
    void pointerDown(const QPointF& position);
    void pointerMove(const QPointF& position, const QSizeF& drawingSize);
    void pointerUp(const QPointF& position, const QSizeF& drawingSize);
    void pointerCancel();

    // Tapping a serve-type chip chooses its type, tapping the chosen one clears it.
    void tapServeType(ServeType type);
    // Tapping the net (true) or block (false) touch chip.
    void tapTouch(bool net);
    bool touchChipSelected(bool net) const { return touchMarked_ && touchIsNet_ == net; }
    void selectFirstSegment();
    void selectSecondSegment();
    // Removes both flights; the touch and the serve type stay.
    void clear();
    void setLensMode(bool on);

    TrajectoryHint hint() const;
    bool canConfirm() const { return start_ && end_; }
    TrajectoryResult confirmResult() const;
    TrajectoryResult skipResult() const;

    // A pixel point as fractions of the drawing, clamped to 0..1. Always finite:
    // an empty drawing or a non-finite position gives 0 on that axis, so nothing
    // unstorable can come out of a collapsed sheet.
    static QPointF normalise(const QPointF& position, const QSizeF& drawingSize);

    // The magnifier's centre in drawing pixels for a finger at `focus`. It floats
    // above the finger on screen, or below it near the top edge. In landscape the
    // screen's vertical runs along the drawing's x axis (the drawing is turned a
    // quarter turn clockwise), otherwise along its y axis.
    static QPointF lensCenter(const QPointF& focus, const QSizeF& drawingSize, bool landscape);

private:
    bool drawsSecond() const { return touchMarked_ && editingSecond_; }
    void setStartAt(const QPointF& pixel, const QSizeF& drawingSize);
    void setEndAt(const QPointF& pixel, const QSizeF& drawingSize);
    void tapAt(const QPointF& pixel, const QSizeF& drawingSize);
    void forgetPointer();

    Skill skill_;
    std::optional<Evaluation> evaluation_;
    std::optional<QPointF> start_;
    std::optional<QPointF> end_;
    std::optional<QPointF> secondStart_;
    std::optional<QPointF> secondEnd_;
    std::optional<ServeType> serveType_;
    bool touchMarked_ = false;
    bool touchIsNet_ = false;
    bool editingSecond_ = false;
    bool awaitingEnd_ = false;
    std::optional<QPointF> downPosition_;
    bool dragging_ = false;
    std::optional<QPointF> lensFocus_;
    bool lensMode_ = false;
};
