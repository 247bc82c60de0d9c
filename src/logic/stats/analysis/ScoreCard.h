#pragma once

#include <QRgb>
#include <QString>
#include <array>
#include <optional>
#include <vector>

struct Match;

// One cell of the score card.
struct ScoreCell {
    QString text;         // the score, or "-"
    bool bold = false;
    QRgb background = 0;  // 0: none

    bool operator==(const ScoreCell&) const = default;
};

// One team's row: its name, its score in each played set and its total.
struct ScoreRow {
    QString name;
    std::vector<ScoreCell> sets;
    ScoreCell total;
};

// Under each set column, from the user's team's point of view.
enum class SetArrow { none, won, lost };

struct ScoreCardFigures {
    std::vector<int> sets;         // the played sets, one column each
    std::array<ScoreRow, 2> rows;  // the stored order: ourTeamName, then opponentName
    std::vector<SetArrow> arrows;  // one per set column
    int teamRowHeight = 38;
};

// The set scores of a match as the stored document has them, with each set's
// winner marked for the user's team once its side is known.
class ScoreCard {
public:
    static constexpr QRgb kWinnerBackground = 0xFFF1F8E9;
    static constexpr QRgb kOtherBackground = 0xFFFFEBEE;
    static constexpr QRgb kTotalBackground = 0xFFECEFF1;

    // `myTeamIsHome`: the resolved side of the user's team, none while unknown (no
    // arrows then).
    static ScoreCardFigures figures(const Match& match, const std::vector<int>& playedSets,
                                    std::optional<bool> myTeamIsHome);
    // 38, 54 or 70 px for a longer name of up to 15, up to 30 or more characters.
    static int teamRowHeight(const QString& first, const QString& second);
};
