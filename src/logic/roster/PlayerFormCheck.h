#pragma once

#include "core/DateTime.h"
#include "models/TeamPlayer.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class AppLocalizations;

// What the player form holds when the user presses save.
struct PlayerFormInput {
    QString firstName;
    QString lastName;
    QString number;
    QString weight;
    QString height;
    QString jump;
    QString email;
    QString phone;
    QString note;
    QStringList roles; // in the order they were chosen
    std::optional<QString> size;
    std::optional<DateTime> birthDate;
};

// The outcome of one save attempt: either the player to store, or what to show.
// `message` is set by the first failing check of name, number and body data; the
// two contact errors are set together once those passed.
struct PlayerFormOutcome {
    std::optional<TeamPlayer> player;
    std::optional<QString> message;
    std::optional<QString> emailError;
    std::optional<QString> phoneError;
    bool contactsChecked = false; // the contact errors above are the new ones to show
};

// The checks of the player form, in the order the user hears about them.
class PlayerFormCheck {
public:
    // `edited` is the player being changed (none for a new one); `takenNumbers`
    // the shirt numbers of every other player; `takenIds` the ids in the team, so
    // a new player never gets one of them.
    static PlayerFormOutcome submit(const PlayerFormInput& input, const std::optional<TeamPlayer>& edited,
        const QSet<int>& takenNumbers, const QSet<QString>& takenIds, const AppLocalizations& texts);

    // The message for a decimal field outside [min, max] or not a number; nothing
    // for an empty field or a value in range.
    static std::optional<QString> rangeError(const QString& text, const QString& label, const QString& unit,
        double min, double max, const AppLocalizations& texts);

    // A stored decimal as the form shows it: the shortest exact text, always with
    // a decimal point (72 -> "72.0", 1.85 -> "1.85").
    static QString decimalText(double value);

    // The fields of a player as the form starts with them.
    static PlayerFormInput inputOf(const TeamPlayer& player);
};
