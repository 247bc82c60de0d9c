#pragma once

#include "core/MatchEnums.h"

#include <array>

// The six rating counts of one skill (or one zone), indexed like Evaluation, and
// the ratios every player view derives from them. Each ratio is 0 without actions.
using RatingTally = std::array<int, 6>;

namespace tally {

int total(const RatingTally& counts);
int of(const RatingTally& counts, Evaluation rating);
double efficiency(const RatingTally& counts);   // (perfect - error) / total
double efficacy(const RatingTally& counts);     // (perfect + plus) / total
double negativity(const RatingTally& counts);   // (slash + minus + error) / total
void add(RatingTally& counts, Evaluation rating);

} // namespace tally
