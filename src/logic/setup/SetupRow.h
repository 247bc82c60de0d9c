#pragma once

#include <QString>

// One set row of the match set-up form, kept as the texts the user typed. Row i
// (from 0) stands for set i + 1.
struct SetupRow {
    QString home = QStringLiteral("0"); // the Home side's score
    QString away = QStringLiteral("0"); // the Away side's score
    QString note;

    // A score text read as a decimal integer; 0 when it is empty or not a number.
    static int valueOf(const QString& text);

    int homeValue() const { return valueOf(home); }
    int awayValue() const { return valueOf(away); }
    // A point for either side makes the row a played set.
    bool isPlayed() const { return homeValue() >= 1 || awayValue() >= 1; }

    bool operator==(const SetupRow&) const = default;
};
