#pragma once

#include "models/Match.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class StatsTableScreen;

// The combined statistics of the matches selected in the archive: their players
// merged by shirt number inside a match that is never stored, shown by the
// ordinary statistics table in its aggregate mode.
//
// The combined match is made once, when the screen opens: targets edited in the
// panel live in it for as long as the screen is open, whatever redraws it.
class GlobalStatsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kHeaderColor = 0xFF1565C0;

    GlobalStatsScreen(std::vector<Match> matches, std::optional<int> captainNumber, QWidget* parent = nullptr);
    ~GlobalStatsScreen() override;

    const Match& combined() const { return *combined_; }
    StatsTableScreen* table() const { return table_; }

private:
    std::shared_ptr<Match> combined_;
    StatsTableScreen* table_ = nullptr;
};
