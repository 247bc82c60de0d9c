#pragma once

#include "logic/rules/MatchRules.h"

#include <QRgb>
#include <QString>
#include <optional>
#include <vector>

class AppLocalizations;
struct Match;

// One row of the points-by-rotation card.
struct RotationRow {
    int rotation = 0;        // key 0..5
    QString label;           // "P1".."P6" (the setter's zone) or "Rotation n"
    int them = 0;            // rallies lost
    int us = 0;              // rallies won
    double themFraction = 0; // of the half's bar width, 0..1
    double usFraction = 0;
    QString balanceText;     // "+3", "0", "-2"
    QRgb balanceColor = 0;

    bool operator==(const RotationRow&) const = default;
};

struct RotationCardFigures {
    std::optional<int> set;        // the view shown: a set, or none for the match total
    std::vector<int> sets;         // the selector's sets, ascending
    std::vector<RotationRow> rows; // empty: "no points in this set"
    bool setterNote = false;       // the note speaks of setter positions

    bool isEmpty() const { return rows.empty(); }
};

// How many rallies the user's team won and lost in each of its rotations, for the
// match or one set, with a row label per rotation: the setter's position when one
// set with a named setter is shown, the rotation's number otherwise.
class MatchRotationCard {
public:
    static constexpr QRgb kPositive = 0xFF388E3C;
    static constexpr QRgb kEven = 0xFF78909C;
    static constexpr QRgb kNegative = 0xFFE53935;

    // Some lineup of the match belongs to a set with rallies.
    static bool hasData(const Match& match);
    // The set numbers of the lineups whose set has rallies, ascending.
    static std::vector<int> sets(const Match& match);
    // The match total without a set, else the set's rallies.
    static PointsByRotation rotation(const Match& match, std::optional<int> set);
    // "P" and the setter's zone in that rotation (own serve, no middles), when one
    // set is shown whose lineup names a setter who is on court; else "Rotation n".
    // The setter's zone 1..6 behind a "P" label, or nothing for the generic label.
    static std::optional<int> setterZone(const Match& match, std::optional<int> set, int rotation);
    static QString labelFor(const Match& match, std::optional<int> set, int rotation, const AppLocalizations& texts);
    static QString balanceText(int balance);
    static QRgb balanceColor(int balance);

    // Everything the card shows. `labelTexts` gives the row labels and the note
    // (the effective language).
    static RotationCardFigures figures(const Match& match, std::optional<int> set, const AppLocalizations& labelTexts);
};
