#pragma once

#include "core/MatchEnums.h"

#include <QString>
#include <optional>
#include <vector>

class AppLocalizations;

// Recording from the keyboard, one short input per step: the shirt number, the
// skill's letter, the rating's symbol.
class ScoutingKeys {
public:
    // The letter that picks a skill: the skill's code in the current language (a
    // Latin letter in every language, so it can be typed without an input method).
    static QString skillKey(const AppLocalizations& texts, Skill skill);
    // The skill whose letter was typed, in either case.
    static std::optional<Skill> skillOfKey(const AppLocalizations& texts, const QString& typed);
    // The rating whose symbol was typed, when the skill offers it.
    static std::optional<Evaluation> ratingOfKey(Skill skill, const QString& typed);
    // The symbol of any rating.
    static bool isRatingKey(const QString& typed);
};

// The digits of a shirt number as they are typed. A number is chosen as soon as no
// other shown number starts with the digits typed so far ("1" waits while 11 or 13
// is on court, "2" does not); otherwise the next key or a pause ends it.
//
// Digits that name no shown number make a number that names nobody. The digits
// typed right after them belong to that same number until the next key or a pause
// ends it, so "91" with nobody wearing 9 is number 91, never number 1.
class ShirtNumberTyping {
public:
    enum class Outcome {
        waiting,  // more digits may follow
        chosen,   // `chosen()` names the number; the digits start afresh
        nobody,   // no shown number: `rejected()` holds the digits typed
        none,     // `finish()` with nothing left to decide
    };

    // `numbers` are the shirt numbers the player strip shows.
    Outcome type(QChar digit, const std::vector<int>& numbers);
    // The typing ends (another key, a pause): `chosen` when the digits name a shown
    // number, `nobody` when they name none, `none` when nothing was waiting (a
    // number that named nobody was reported as it was typed).
    Outcome finish(const std::vector<int>& numbers);
    void clear();

    // The digits of the number being typed while it may still grow.
    const QString& digits() const { return digits_; }
    int chosen() const { return chosen_; }
    // The digits of the last number that named nobody.
    const QString& rejected() const { return rejected_; }

private:
    QString digits_;
    QString rejected_;
    bool rejecting_ = false;  // the number that names nobody may still grow
    int chosen_ = 0;
};
