#pragma once

#include "core/MatchEnums.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class AppLocalizations;

// What a key does on the live page, given where the typing stands.
enum class TypedKeyUse {
    none,        // nothing for the typing: the key goes on to the control with the focus
    keep,        // a touch is being recorded: kept and played after it (TypedAhead)
    digit,       // the number being typed grows
    endNumber,   // Enter ends the number
    eraseDigit,  // Backspace takes its last digit back
    dropNumber,  // Esc drops it
    touch,       // a skill's letter or a rating's symbol: ends the number, then picks or rates
};

// Recording from the keyboard, one short input per step: the shirt number, the
// skill's letter, the rating's symbol.
class ScoutingKeys {
public:
    // The keys that end or mend a number, as the typing hears them.
    static constexpr QChar kEnter = u'\r';
    static constexpr QChar kBackspace = u'\b';
    static constexpr QChar kEscape = QChar(0x1B);

    // Enter, Backspace and Esc count only for a number being typed (or, while a
    // touch is recorded, for digits kept meanwhile; Esc then stays with the sheet).
    static TypedKeyUse useOf(const AppLocalizations& texts, QChar key, bool recording, bool digitsWaiting,
                             bool keptKeys);
    // While the set-end question is on screen every typing key is kept for the set the
    // answer leaves the scout in. Enter, Backspace and Esc are kept only while they end
    // or mend a number (`numberOpen`: digits typed and not ended, kept ones included):
    // otherwise they are the question's, so the Enter that ends a number never answers
    // a question that opened under it, and an Enter on its own still does.
    static TypedKeyUse useDuringQuestion(const AppLocalizations& texts, QChar key, bool numberOpen);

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

// The digits of a shirt number as they are typed. A number is the whole run of
// digits typed before the skill is chosen (by its letter, by Enter or by a tap):
// neither its first digit nor a pause ends it, so with 8 on court "81" is number 81
// and never number 8 followed by a new number 1. Once ended it names the one shown
// player who wears exactly those digits, or nobody ("07" is not 7).
//
// After a number that named nobody, or two players, the skill and rating keys are
// dropped until the next number begins (or a player is picked), so the touch the
// scout goes on typing never lands on the player selected before. So are they after
// digits the scout took back (Esc, or Backspace down to none): the touch they began
// is not the selected player's either.
class ShirtNumberTyping {
public:
    enum class Outcome {
        chosen,  // `chosen()` names the number
        nobody,  // no shown player wears it: `rejected()` holds the digits as typed
        shared,  // two shown players wear it, neither of them selected: `rejected()` too
        none,    // no digits were waiting
    };

    // A digit (anything else is ignored): the number grows, and keys are heard again.
    void type(QChar digit);
    // Backspace: the last digit goes; false when no digit was waiting. Taking back the
    // last digit drops the keys that follow, as `drop()` does.
    bool erase();
    // Esc: the digits waiting are dropped, and the skill and rating keys after them.
    void drop();
    // The number ends. `numbers` are the shirt numbers the player strip shows, and
    // `selected` the selected player's: a number two shown players wear (only stored
    // or imported data allow that) names the selected one when they wear it, else
    // nobody can tell which of them is meant.
    Outcome finish(const std::vector<int>& numbers, std::optional<int> selected = std::nullopt);
    // The digits waiting are dropped and keys are heard again (a tap on a player).
    void clear();

    // The digits of the number being typed, not ended yet.
    const QString& digits() const { return digits_; }
    int chosen() const { return chosen_; }
    // The digits of the last number that named nobody or two players.
    const QString& rejected() const { return rejected_; }
    // True after a number that named nobody or two players, or after digits taken
    // back, until the next digit or `clear()`.
    bool dropsKeys() const { return dropping_; }

    // The shown number that the digits name exactly as typed, if any.
    static std::optional<int> numberOf(const QString& digits, const std::vector<int>& numbers);

private:
    QString digits_;
    QString rejected_;
    bool dropping_ = false;
    int chosen_ = 0;
};

// The keys typed while a touch is being recorded (its save, its trajectory sheet):
// kept in order and played once the screen takes keys again, so a fast typist
// loses nothing and nothing is recorded twice. Each key keeps the moment it was
// typed: a touch it records is timed by it, not by its replay, so it stays in its
// place against the match video.
class TypedAhead {
public:
    // `typedAtMicros`: when the key was typed, in microseconds since the epoch (Clock).
    void keep(QChar key, qint64 typedAtMicros);
    bool empty() const { return keys_.isEmpty(); }
    const QString& keys() const { return keys_; }
    void clear();

    // Plays the kept keys in order through `play`, with the moment each was typed,
    // while `busy()` is false. A key may start another recording: the keys after it
    // stay kept for the next replay.
    void replay(const std::function<bool()>& busy, const std::function<void(QChar, qint64)>& play);
    // The digits of the number still open once the kept keys are played after
    // `digitsBefore` (the digits waiting when the keeping began); empty when they end
    // or drop it.
    QString digitsAfter(const QString& digitsBefore) const;

private:
    QString keys_;
    std::vector<qint64> typedAt_;  // one per key of keys_
};
