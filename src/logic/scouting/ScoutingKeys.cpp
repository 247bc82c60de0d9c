/*
 * Turns single typed keys into the steps of recording a touch. useOf() only classifies a key from
 * the state it is given; the state itself lives in ShirtNumberTyping, which holds the open number
 * and whether later keys are dropped, and in TypedAhead, which holds keys typed during a
 * recording. digitsAfter() works out what replaying the kept keys would leave of the number, so
 * its treatment of each key has to agree with how the live typing treats it.
 */
#include "logic/scouting/ScoutingKeys.h"

#include "logic/scouting/ScoutingInputRules.h"
#include "logic/stats/StatsTableColumns.h"

#include <algorithm>
#include <utility>

QString ScoutingKeys::skillKey(const AppLocalizations& texts, Skill skill)
{
    return StatsTableColumns::skillCode(skill, texts).left(1).toUpper();
}

std::optional<Skill> ScoutingKeys::skillOfKey(const AppLocalizations& texts, const QString& typed)
{
    if (typed.size() != 1 || !typed.at(0).isLetter())
        return std::nullopt;
    // If two skill codes began with the same letter, the first in skills() order would win.
    for (Skill skill : ScoutingInputRules::skills())
        if (skillKey(texts, skill).compare(typed, Qt::CaseInsensitive) == 0)
            return skill;
    return std::nullopt;
}

std::optional<Evaluation> ScoutingKeys::ratingOfKey(Skill skill, const QString& typed)
{
    for (Evaluation e : evaluationsOfferedFor(skill))
        if (evaluationSymbol(e) == typed)
            return e;
    return std::nullopt;
}

bool ScoutingKeys::isRatingKey(const QString& typed)
{
    // Reception's ratings stand for all of them: they include the symbols of the other skills and
    // add the !.
    for (Evaluation e : evaluationsOfferedFor(Skill::reception))
        if (evaluationSymbol(e) == typed)
            return true;
    return false;
}

TypedKeyUse ScoutingKeys::useOf(const AppLocalizations& texts, QChar key, bool recording, bool digitsWaiting,
                                bool keptKeys)
{
    const bool editsNumber = key == kEnter || key == kBackspace || key == kEscape;
    const QString typed(key);
    if (!key.isDigit() && !editsNumber && !skillOfKey(texts, typed) && !isRatingKey(typed))
        return TypedKeyUse::none;
    if (recording) {
        // Esc is not kept during a recording, and Enter and Backspace only when there are kept
        // keys for them to act on.
        if (editsNumber && (key == kEscape || !keptKeys))
            return TypedKeyUse::none;
        return TypedKeyUse::keep;
    }
    if (key.isDigit())
        return TypedKeyUse::digit;
    if (editsNumber) {
        if (!digitsWaiting)
            return TypedKeyUse::none;
        return key == kEnter ? TypedKeyUse::endNumber
                             : key == kBackspace ? TypedKeyUse::eraseDigit : TypedKeyUse::dropNumber;
    }
    return TypedKeyUse::touch;
}

TypedKeyUse ScoutingKeys::useDuringQuestion(const AppLocalizations& texts, QChar key, bool numberOpen)
{
    if (key == kEnter || key == kBackspace || key == kEscape)
        return numberOpen ? TypedKeyUse::keep : TypedKeyUse::none;
    // The editing keys have returned above, so the last two arguments make no difference here;
    // passing true for recording turns each remaining typing key into keep.
    return useOf(texts, key, true, false, false);
}

std::optional<int> ShirtNumberTyping::numberOf(const QString& digits, const std::vector<int>& numbers)
{
    const auto found = std::find_if(numbers.begin(), numbers.end(),
                                    [&digits](int n) { return QString::number(n) == digits; });
    return found == numbers.end() ? std::nullopt : std::optional<int>(*found);
}

void ShirtNumberTyping::type(QChar digit)
{
    if (!digit.isDigit())
        return;
    digits_ += digit;
    dropping_ = false;
}

bool ShirtNumberTyping::erase()
{
    if (digits_.isEmpty())
        return false;
    digits_.chop(1);
    if (digits_.isEmpty())
        dropping_ = true;
    return true;
}

void ShirtNumberTyping::drop()
{
    digits_.clear();
    dropping_ = true;
}

ShirtNumberTyping::Outcome ShirtNumberTyping::finish(const std::vector<int>& numbers, std::optional<int> selected)
{
    // Emptied before any return, so each outcome ends the number and the next digit starts a new
    // one.
    const QString typed = std::exchange(digits_, QString());
    if (typed.isEmpty())
        return Outcome::none;
    if (const std::optional<int> number = numberOf(typed, numbers)) {
        const auto wearers = std::count(numbers.begin(), numbers.end(), *number);
        // With two players wearing 7, wearers is 2 and the number is chosen only if selected is 7;
        // an empty selected equals no number.
        if (wearers == 1 || selected == *number) {
            chosen_ = *number;
            dropping_ = false;
            return Outcome::chosen;
        }
        rejected_ = typed;
        dropping_ = true;
        return Outcome::shared;
    }
    rejected_ = typed;
    dropping_ = true;
    return Outcome::nobody;
}

void ShirtNumberTyping::clear()
{
    digits_.clear();
    dropping_ = false;
}

QString TypedAhead::digitsAfter(const QString& digitsBefore) const
{
    QString digits = digitsBefore;
    // With "1" waiting and the keys 2, Backspace, 5 kept, the digits go "12", "1", "15".
    for (QChar key : keys_) {
        if (key.isDigit())
            digits += key;
        else if (key == ScoutingKeys::kBackspace)
            digits.chop(1);
        else
            digits.clear();  // Enter, Esc, a skill's letter or a rating's symbol end it
    }
    return digits;
}

void TypedAhead::keep(QChar key, qint64 typedAtMicros)
{
    keys_ += key;
    typedAt_.push_back(typedAtMicros);
}

void TypedAhead::clear()
{
    keys_.clear();
    typedAt_.clear();
}

void TypedAhead::replay(const std::function<bool()>& busy, const std::function<void(QChar, qint64)>& play)
{
    // Both lists are taken out before playing, so a key that play() causes to be kept lands in an
    // empty buffer and does not disturb this loop.
    const QString typed = std::exchange(keys_, QString());
    const std::vector<qint64> times = std::exchange(typedAt_, {});
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (busy()) {
            // Kept again ahead of any key typed while the played ones ran.
            keys_ = typed.mid(i) + keys_;
            // The times go back in the same order as the keys, because the two are paired by
            // index.
            typedAt_.insert(typedAt_.begin(), times.begin() + i, times.end());
            return;
        }
        play(typed.at(i), times[size_t(i)]);
    }
}
