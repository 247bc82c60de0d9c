#pragma once

#include "l10n/AppLocalizations.h"

#include <QString>

// Why the set-up refused an operation, as a catalog text with its arguments. The
// logic decides which message applies; the screen shows it in its language.
enum class SetupMessageKey {
    needData, // a team name is empty or the roster is empty
    moreSets, // an official match with more than five sets
    afterEnd, // a set with points after the set that decided the match
    minScore, // a set below its target
    lead2, // a set won at its target with a lead under two
    leadBeyond, // a set won beyond its target with a lead other than two
    needNumberAndName, // adding a player without a name or a number
    numberTaken, // adding a player whose shirt number is in use
};

struct SetupMessage {
    SetupMessageKey key = SetupMessageKey::needData;
    int setNumber = 0; // minScore, lead2, leadBeyond
    int targetScore = 0; // minScore, leadBeyond
    int shirtNumber = 0; // numberTaken

    QString text(const AppLocalizations& t) const;

    bool operator==(const SetupMessage&) const = default;
};
