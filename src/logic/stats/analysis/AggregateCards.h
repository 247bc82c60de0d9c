#pragma once

#include "core/AppIcon.h"
#include "core/MatchEnums.h"
#include "models/Player.h"

#include <QRgb>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class AppLocalizations;

// One tile of the averages card.
struct AverageTile {
    QString value;
    QString label;
    AppIconKind icon = AppIconKind::eventNote;
    QRgb color = 0;

    bool operator==(const AverageTile&) const = default;
};

// One block of the serve-and-attack card.
struct ServeAttackBlock {
    Skill skill = Skill::serve;
    QString title;
    QString totalText;   // "12 total"
    QString firstLabel;  // "Ace %" or "Kill %", the same in every language
    QString firstValue;  // perfect share, or "–"
    QString errorLabel;
    QString errorValue;  // error share, or "–"
    AppIconKind icon = AppIconKind::volleyball;
    QRgb color = 0;
};

// The cards of combined statistics: averages per match and per set, and the
// ace, kill and error shares.
class AggregateCards {
public:
    static constexpr QRgb kCountColor = 0xFF1565C0;
    static constexpr QRgb kPointsColor = 0xFF00796B;
    static constexpr QRgb kErrorsColor = 0xFFEF6C00;

    // Combined statistics: a match count was given and it is 1 or more.
    static bool isAggregate(std::optional<int> matchCount);

    // One decimal, or "–" (an en dash) when the divisor is 0.
    static QString quotientText(int numerator, int divisor);
    // count / total x 100 with one decimal and "%", or "–" without actions.
    static QString shareText(int count, int total);

    // Six tiles in reading order: matches, sets, points and errors per match,
    // points and errors per set. Points and errors are the engine's totals over
    // the players and all sets (block errors included).
    static std::array<AverageTile, 6> averages(const std::vector<Player>& players, int matchCount,
                                               std::optional<int> setCount, const AppLocalizations& texts);
    static ServeAttackBlock block(const std::vector<Player>& players, Skill skill, const AppLocalizations& texts);
};
