#pragma once

#include "core/DateTime.h"
#include "models/TeamPlayer.h"

#include <QString>

class AppLocalizations;

// The texts the roster shows for team records, in the language of the given catalog.
class TeamLabels {
public:
    // "" without an expiry; "Valid"; "Expires in N days"; "Expires today"; "Expired N days ago".
    static QString medCertStatusLabel(const TeamPlayer& player, const AppLocalizations& texts);
    // The role labels in stored order joined by ", "; an em dash without roles.
    static QString rolesLabelFor(const TeamPlayer& player, const AppLocalizations& texts);
    // The label of a stored staff role word; any other text as typed.
    static QString staffRoleLabel(const AppLocalizations& texts, const QString& role);
    // The short numeric date of the language in effect ("yMd"), or dd/MM/yyyy when
    // the locale data cannot format it.
    static QString teamDateText(const DateTime& date);
    static QString teamDateText(const DateTime& date, const QString& languageCode);
    // The numeric month and day of the language in effect ("Md": 3/14, 14.3., 3/14 in
    // Japanese order), or dd/MM when the locale data cannot format it.
    static QString monthDayText(const DateTime& date);
    static QString monthDayText(const DateTime& date, const QString& languageCode);
};
