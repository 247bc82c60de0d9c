/*
 * Turns the entries of the staff form into a member to store or into the messages to show, and a
 * stored member back into form entries. submit works in stages: a missing first name or role ends
 * the attempt before the contacts are looked at, a contact error ends it next, and a member is
 * built only when both stages pass. Nothing is stored here; the outcome goes back to the caller.
 */
#include "logic/roster/StaffFormCheck.h"

#include "l10n/AppLocalizations.h"
#include "logic/persistence/RecordIds.h"
#include "logic/roster/ContactRules.h"

namespace {

// A contact of spaces only becomes "none", so the contact rules and the stored member see a
// missing value and not an empty text.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

QString StaffFormCheck::roleOf(const QString& choice, const QString& customRole)
{
    return choice == kCustomRole ? customRole.trimmed() : choice;
}

bool StaffFormCheck::nameAndRoleGiven(const QString& firstName, const QString& choice, const QString& customRole)
{
    return !firstName.trimmed().isEmpty() && !roleOf(choice, customRole).isEmpty();
}

StaffFormOutcome StaffFormCheck::submit(const StaffFormInput& in, const std::optional<StaffMember>& edited,
    const QSet<QString>& takenIds, const AppLocalizations& t)
{
    StaffFormOutcome out;
    const QString firstName = in.firstName.trimmed();
    const QString role = roleOf(in.role, in.customRole);
    if (!nameAndRoleGiven(in.firstName, in.role, in.customRole)) {
        out.message = t.teamErrNameRoleRequired();
        return out;
    }
    const auto email = trimmedOrNone(in.email);
    const auto phone = trimmedOrNone(in.phone);
    const ContactErrors errors = ContactRules::check(email, phone, t);
    // Set even when both errors are empty, since that result has to clear errors shown by an
    // earlier attempt.
    out.contactsChecked = true;
    out.emailError = errors.email;
    out.phoneError = errors.phone;
    if (errors.any())
        return out;

    StaffMember member;
    member.id = edited ? edited->id : RecordIds::freshMicrosId(takenIds);
    member.firstName = firstName;
    member.lastName = in.lastName.trimmed();
    // A typed role that is one of the known words is that word, and sorts with it.
    member.role = role;
    member.email = email;
    member.phone = phone;
    member.birthDate = in.birthDate;
    member.size = in.size;
    out.member = member;
    return out;
}

StaffFormInput StaffFormCheck::inputOf(const StaffMember& member)
{
    StaffFormInput in;
    in.firstName = member.firstName;
    in.lastName = member.lastName;
    if (StaffMember::roleWords().contains(member.role)) {
        in.role = member.role;
    } else {
        // The reverse of roleOf: the choice is the marker and the word itself goes into the free
        // field.
        in.role = kCustomRole;
        in.customRole = member.role;
    }
    in.email = member.email.value_or(QString());
    in.phone = member.phone.value_or(QString());
    in.birthDate = member.birthDate;
    in.size = member.size;
    return in;
}
