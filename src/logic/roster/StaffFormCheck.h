#pragma once

#include "core/DateTime.h"
#include "models/StaffMember.h"

#include <QSet>
#include <QString>
#include <optional>

class AppLocalizations;

// What the staff form holds when the user presses save.
struct StaffFormInput {
    QString firstName;
    QString lastName;
    QString role = QStringLiteral("Presidente"); // a stored role word, or kCustomRole
    QString customRole;
    QString email;
    QString phone;
    std::optional<DateTime> birthDate;
    std::optional<QString> size;
};

// One save attempt: the member to store, or what to show. The form message comes
// from the name and role check; the two contact errors are set together after it.
struct StaffFormOutcome {
    std::optional<StaffMember> member;
    std::optional<QString> message;
    std::optional<QString> emailError;
    std::optional<QString> phoneError;
    bool contactsChecked = false; // the contact errors above are the new ones to show
};

// The checks of the staff form and the fields it starts from.
class StaffFormCheck {
public:
    // The role choice that means "the custom-role field holds the role".
    static inline const QString kCustomRole = QStringLiteral("__custom__");

    // `edited` is the member being changed (none for a new one); `takenIds` the
    // staff ids of the team, so a new member never gets one of them.
    static StaffFormOutcome submit(const StaffFormInput& input, const std::optional<StaffMember>& edited,
        const QSet<QString>& takenIds, const AppLocalizations& texts);

    // Whether the first name and the role (the chosen word, or the typed one for the
    // custom choice) are both there, the check behind the form's message.
    static bool nameAndRoleGiven(const QString& firstName, const QString& choice, const QString& customRole);

    // A stored role that is none of the fourteen words opens as a custom role.
    static StaffFormInput inputOf(const StaffMember& member);

private:
    static QString roleOf(const QString& choice, const QString& customRole);
};
