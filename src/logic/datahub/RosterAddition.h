#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Adds a player met in the recorded matches to the active team's roster (a new team
// with no name when there is none). Rosters number players 1 to 99, each number
// once, so a number outside that range or already on the roster is refused.
class RosterAddition {
public:
    struct Request {
        QString firstName;
        QString lastName;
        int number = 0;
        QStringList roles; // in the order chosen
        std::optional<double> weight; // kg
        std::optional<double> height; // m
    };

    enum class Outcome {
        added,
        refused, // demo mode, or the active team is a followed copy
        failed,
        numberOutOfRange,
        numberTaken,
    };

    static bool numberFits(int number) { return number >= 1 && number <= 99; }

    // "Anna Maria Rossi" -> ("Anna", "Maria Rossi"): the name trimmed, split at each
    // single blank, the first piece and the others joined again.
    static std::pair<QString, QString> splitName(const QString& name);

    // A typed measure: "72,5" and "72.5" are 72.5; empty or other text is nothing.
    // A value outside the form's stepper range is kept as typed.
    static std::optional<double> parseMeasure(const QString& text);

    static Outcome add(const Request& request);
};
