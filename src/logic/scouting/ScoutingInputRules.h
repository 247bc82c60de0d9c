#pragma once

#include "core/MatchEnums.h"

#include <vector>

struct Match;

// What the scouting screen offers at each moment of the tap sequence, and the
// sizes of its rating buttons and matrix cells. Plain decisions over the screen's
// state, kept apart from the widgets so that every combination can be checked.
class ScoutingInputRules {
public:
    // The lower part of the screen.
    enum class LowerArea {
        matrix,      // matrix input with a player chosen: the skill-by-rating grid
        emptyState,  // waiting for a player (and, without the matrix, a skill)
        ratings,     // player and skill chosen: the rating buttons
    };
    // The hint of the empty state. It asks only for what is missing: after a touch the
    // player stays selected, so the scout is asked for the skill alone and does not
    // tap the player again (which would clear her).
    enum class EmptyHint { pickPlayerAndSkill, pickPlayerForMatrix, pickSkill };

    static LowerArea lowerArea(bool matrixInput, bool hasPlayer, bool hasSkill);
    static EmptyHint emptyHint(bool matrixInput, bool hasPlayer);

    // The "undo last" controls appear only once the match has an action; point
    // events alone do not show them.
    static bool offersUndo(const Match& match);

    // Serves and attacks of a match that tracks trajectories get the ball's path.
    static bool needsTrajectory(const Match& match, Skill skill);
    // The trajectory-first switch exists only for such a match and without the matrix
    // (the matrix has no skill step to draw after).
    static bool offersTrajectoryFirst(const Match& match, bool matrixInput);
    // Trajectory-first: the sheet opens as soon as the skill is chosen.
    static bool drawsOnSkillChoice(const Match& match, bool trajectoryFirst, bool matrixInput, bool hasPlayer,
                                   Skill skill);

    // The rating row is twelve shares wide; every button takes two, and the room
    // that fewer than six buttons leave is split before the first and after the last.
    static constexpr int kRowShares = 12;
    static constexpr int kButtonShares = 2;
    static int ratingRowSideShares(int ratingCount);
    // (w - 32) / 6 - 8 for the window width w (at most 1,100), clamped to 48..170.
    static int ratingButtonHeight(int windowWidth);
    // A short window lowers the buttons and the matrix cells down to these, so the
    // whole tap sequence stays in view without scrolling.
    static constexpr int kMinRatingButtonHeight = 48;
    static constexpr int kMinMatrixCellHeight = 36;

    struct MatrixCellSize {
        int height = 0;
        int symbolPixels = 0;
        bool operator==(const MatrixCellSize&) const = default;
    };
    static MatrixCellSize matrixCellSize(int windowWidth);
    static constexpr int kMatrixLabelWidth = 74;
    static constexpr int kMaxBodyWidth = 1100;

    // The skills of the chips and of the matrix rows, in order.
    static std::vector<Skill> skills();
};
