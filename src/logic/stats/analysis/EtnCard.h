#pragma once

#include "logic/stats/TeamStats.h"
#include "models/Player.h"

#include <array>
#include <optional>
#include <vector>

// The user's team's errors in the ETN skills (kEtnSkills), per played set and in
// total; its TOT equals TeamStats::etn of the same players and set.
struct EtnCardFigures {
    enum Row { serve, reception, attack, total };

    std::vector<int> sets;                          // one column per played set
    std::array<std::vector<int>, 4> setCounts;      // per row, one count per set column
    std::array<int, 4> totals{};                    // the TOT column

    bool operator==(const EtnCardFigures&) const = default;
};

class EtnCard {
public:
    // The TOT column counts the set `onlySetId`, or every set without one.
    static EtnCardFigures figures(const std::vector<Player>& players, const std::vector<int>& playedSets,
                                  std::optional<int> onlySetId);
};
