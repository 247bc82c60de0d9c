/*
 * Turns the text of the player form into a player to store or into the messages to show, and a
 * stored player back into form text. submit stops at the first failure of name, number, body data
 * or shirt clash; only after those are both contact fields checked, together. The player is built
 * once every check has passed, so an outcome with a player carries no error. The limits in
 * messages and the weight and height fields get their text from decimalText, so they look alike.
 */
#include "logic/roster/PlayerFormCheck.h"

#include "core/Numbers.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/RecordIds.h"
#include "logic/roster/ContactRules.h"

#include <QLocale>
#include <cmath>

namespace {

// Blank text becomes nothing, so a blank e-mail, phone or note is stored as absent and not as an
// empty string.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Limits are written with at least one decimal place (30.0, 2.5).
QString limitText(double value)
{
    return PlayerFormCheck::decimalText(value);
}

} // namespace

QString PlayerFormCheck::decimalText(double value)
{
    // The shortest text that reads back as the same value, never in exponent form.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<QString> PlayerFormCheck::rangeError(const QString& text, const QString& label, const QString& unit,
    double min, double max, const AppLocalizations& t)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto value = numbers::parseDecimal(trimmed);
    if (!value)
        return t.teamErrNotANumber(label, trimmed);
    // Both limits are themselves allowed: with 30 to 200, "30" and "200" pass.
    if (*value < min || *value > max)
        return t.teamErrRange(label, limitText(min), limitText(max), unit);
    return std::nullopt;
}

PlayerFormOutcome PlayerFormCheck::submit(const PlayerFormInput& in, const std::optional<TeamPlayer>& edited,
    const QSet<int>& takenNumbers, const QSet<QString>& takenIds, const AppLocalizations& t)
{
    PlayerFormOutcome out;
    const QString firstName = in.firstName.trimmed();
    if (firstName.isEmpty()) {
        out.message = t.teamErrFirstNameRequired();
        return out;
    }
    const QString numberText = in.number.trimmed();
    if (numberText.isEmpty()) {
        out.message = t.teamErrNumberRequired();
        return out;
    }
    bool isInt = false;
    const int number = numberText.toInt(&isInt);
    // toInt clears isInt for text such as "7.5" or "7a" and for numbers too large for an int, so
    // these get the range message too.
    if (!isInt || number < 1 || number > 99) {
        out.message = t.teamErrNumberRange();
        return out;
    }
    if (auto e = rangeError(in.weight, t.teamColWeight(), QStringLiteral("kg"), 30, 200, t)) {
        out.message = e;
        return out;
    }
    if (auto e = rangeError(in.height, t.teamColHeight(), QStringLiteral("m"), 1, 2.5, t)) {
        out.message = e;
        return out;
    }
    if (auto e = rangeError(in.jump, t.teamFieldJump(), QStringLiteral("cm"), 0, 200, t)) {
        out.message = e;
        return out;
    }
    // Comes after the body data, so a clash is reported only once the measures are valid.
    if (takenNumbers.contains(number)) {
        out.message = t.teamErrNumberTaken(number);
        return out;
    }
    const auto email = trimmedOrNone(in.email);
    const auto phone = trimmedOrNone(in.phone);
    // Stays false on the earlier returns, where empty contact errors mean "not checked" and not
    // "no error".
    out.contactsChecked = true;
    const ContactErrors errors = ContactRules::check(email, phone, t);
    out.emailError = errors.email;
    out.phoneError = errors.phone;
    if (errors.any())
        return out;

    TeamPlayer player;
    // An edited player keeps its id, by which RosterEdits::savePlayer finds the entry to replace.
    player.id = edited ? edited->id : RecordIds::freshMillisId(takenIds);
    player.firstName = firstName;
    player.lastName = in.lastName.trimmed();
    player.number = number;
    player.roles = in.roles;
    player.size = in.size;
    player.weight = numbers::parseDecimal(in.weight);
    player.height = numbers::parseDecimal(in.height);
    player.jump = numbers::parseDecimal(in.jump);
    player.email = email;
    player.phone = phone;
    player.birthDate = in.birthDate;
    // The form has no certificate fields, so both values are carried over; without this, saving an
    // edit would drop the certificate.
    if (edited) {
        player.medCertB64 = edited->medCertB64;
        player.medCertExpiry = edited->medCertExpiry;
    }
    player.note = trimmedOrNone(in.note);
    out.player = player;
    return out;
}

PlayerFormInput PlayerFormCheck::inputOf(const TeamPlayer& p)
{
    PlayerFormInput in;
    in.firstName = p.firstName;
    in.lastName = p.lastName;
    in.number = QString::number(p.number);
    if (p.weight)
        in.weight = decimalText(*p.weight);
    if (p.height)
        in.height = decimalText(*p.height);
    // Cut toward zero and shown without a decimal point: 62.9 becomes "62".
    if (p.jump)
        in.jump = QString::number(static_cast<qint64>(std::trunc(*p.jump)));
    in.email = p.email.value_or(QString());
    in.phone = p.phone.value_or(QString());
    in.note = p.note.value_or(QString());
    in.roles = p.roles;
    in.size = p.size;
    in.birthDate = p.birthDate;
    return in;
}
