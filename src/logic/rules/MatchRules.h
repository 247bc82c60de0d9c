#pragma once

#include "core/MatchEnums.h"
#include "models/MatchScore.h"

#include <QtGlobal>
#include <map>
#include <optional>
#include <vector>

struct Lineup;
struct Match;

// The volleyball facts derived from a match's recorded touches and point events:
// who won each rally, the score of a set, the rotation and serving side, the points
// won and lost per rotation and the rallies each player spent on court.
//
// The rally outcome, the derived set score and the set rules themselves (the set
// targets, the deciding set, the sets an official match is played for, when a set
// is over) are in models/MatchScore.h, which this header brings along.
//
// Every function reads the match and nothing else; nothing is cached, so callers
// derive again after each change. Results are relative to the user's own team,
// never to home and away.
//
// Rally order: the rallies of a set are its point-deciding actions and its point
// events sorted by timestamp. Equal timestamps keep the order in which the entries
// were recorded; between a point event and an action with the same timestamp the
// action counts as the later one, as Match::undoLastEventOfSet does, so the last
// rally is always the one an undo takes back.
//
// Rotation: one definition serves the score bar, the rotation stored on each action
// and the statistics. The rotation in which a rally is played is the lineup's
// manualRotation plus the side-outs won before that rally; its key is that number
// taken into 0..5 (rotationKey). The manual correction thus counts everywhere, so a
// rally credited to key k was played with the six of Lineup::rotatedZones(k) on court.

struct RotationState {
    qint64 rotation = 0;  // manualRotation + side-outs, not reduced modulo 6 (may be negative)
    bool weServe = true;  // the user's team serves the next rally

    bool operator==(const RotationState&) const = default;
};

// Rallies lost (them) and won (us) while the team stood in one rotation.
struct RotationPoints {
    int them = 0;
    int us = 0;

    bool operator==(const RotationPoints&) const = default;
};

// Rotation key 0..5 to its rallies; only rotations in which a rally was played appear.
using PointsByRotation = std::map<int, RotationPoints>;
// Player id to the rallies that player spent among the six on court.
using RalliesOnCourt = std::map<qint64, int>;

// The rotation taken into 0..5 (-1 gives 5): the key of pointsByRotation and the
// value a recorded action keeps as its rotationIndex.
int rotationKey(qint64 rotation);

// One entry per rally of the set, in rally order: true when the user's team won it.
// Its length is the number of rallies played, which a substitution keeps as its `at`.
std::vector<bool> setPointWinners(const Match& match, int setNumber);

// The rotation and serving side after the last rally of the set, by the side-out
// rule starting from the lineup's firstServe; nothing when the set has no lineup.
// The live screen uses `rotation` for the lineup bar and an action's zone, and
// rotationKey(rotation) as the action's rotationIndex.
std::optional<RotationState> rotationOfSet(const Match& match, int setNumber);

// Each rally of the set credited to the key of the rotation it was played in, before
// the rotation its own side-out causes. Empty without a lineup or without a rally.
PointsByRotation pointsByRotation(const Match& match, int setNumber);

// pointsByRotation of every set that has a lineup, added key by key. A set number
// that appears in several lineups is counted once, like pointsByRotation reads it.
PointsByRotation matchPointsByRotation(const Match& match);

// Rallies each rotation player spent on court in the set: the starting six, each
// substitution applied from rally index `at` on (in order of `at`, equal values in
// recorded order; a substitution whose `out` is not on court is skipped). Liberos
// are not counted. A player holding two places at once counts once per rally. Empty
// without a lineup or without a rally.
RalliesOnCourt ralliesOnCourtInSet(const Match& match, int setNumber);
// The same for a set of `rallies` rallies (its point events and the actions that end
// a rally) played from `lineup`.
RalliesOnCourt ralliesOnCourt(const Lineup& lineup, size_t rallies);
