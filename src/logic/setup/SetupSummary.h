#pragma once

#include "logic/setup/SetupRow.h"

#include <QString>
#include <vector>

// One score of the summary table.
struct SetupSummaryCell {
    QString text; // as typed; exactly "0" reads "-"
    bool highlighted = false; // this side won more points in the row, and at least one

    bool operator==(const SetupSummaryCell&) const = default;
};

// The summary table under the set rows: the played rows (every row while none is
// played) with both sides' scores and totals.
struct SetupSummary {
    std::vector<int> shownRows; // row indices, in order
    std::vector<SetupSummaryCell> home; // one per shown row
    std::vector<SetupSummaryCell> away;
    int homeTotal = 0; // over every row, shown or not
    int awayTotal = 0;

    static SetupSummary of(const std::vector<SetupRow>& rows);
};
