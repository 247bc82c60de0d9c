/*
 * Builds the roster's texts for certificates, roles and dates. Role words are translated by
 * DomainLabels and the sentences come from the catalog passed in. The date functions without a
 * language code pass on the one in effect; both date forms then go through dayText, which falls
 * back to a fixed day-first text when the locale data gives nothing.
 */
#include "l10n/TeamLabels.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DateSkeleton.h"
#include "l10n/DomainLabels.h"

#include <QStringList>

QString TeamLabels::medCertStatusLabel(const TeamPlayer& player, const AppLocalizations& t)
{
    const auto status = player.medCertStatus();
    if (!status)
        return QString();
    // The day count is read only after a status was found, and the dereference relies on the two
    // being present together.
    const int days = *player.medCertDaysLeft();
    switch (*status) {
    case MedCertStatus::valid:
        return t.teamMedCertValid();
    case MedCertStatus::expired:
        // The sign is turned for the sentence: -3 days left is passed as 3.
        return t.teamMedCertExpiredFor(-days);
    case MedCertStatus::critical:
        // The last day has its own sentence, so that it does not read as 0 days.
        if (days == 0)
            return t.teamMedCertExpiresToday();
        return t.teamMedCertExpiresIn(days);
    case MedCertStatus::expiring:
        return t.teamMedCertExpiresIn(days);
    }
    return QString();
}

QString TeamLabels::rolesLabelFor(const TeamPlayer& player, const AppLocalizations& t)
{
    if (player.roles.isEmpty())
        return QStringLiteral("\u2014");
    QStringList labels;
    for (const QString& role : player.roles)
        labels << DomainLabels::role(t, role);
    return labels.join(QStringLiteral(", "));
}

QString TeamLabels::staffRoleLabel(const AppLocalizations& t, const QString& role)
{
    return DomainLabels::staffRole(t, role);
}

QString TeamLabels::teamDateText(const DateTime& date)
{
    return teamDateText(date, AppLocale::effectiveCode());
}

namespace {

QString dayText(const DateTime& date, const QString& languageCode, const char* skeleton, const QString& fallback)
{
    return DateSkeleton::format(date.date(), languageCode, skeleton).value_or(fallback);
}

} // namespace

QString TeamLabels::teamDateText(const DateTime& date, const QString& languageCode)
{
    const QDate day = date.date();
    // The fallback is built before the format is tried. It pads day and month to two digits: 5
    // March 2024 gives "05/03/2024".
    return dayText(date, languageCode, "yMd",
        QStringLiteral("%1/%2/%3")
            .arg(day.day(), 2, 10, QLatin1Char('0'))
            .arg(day.month(), 2, 10, QLatin1Char('0'))
            .arg(day.year()));
}

QString TeamLabels::monthDayText(const DateTime& date)
{
    return monthDayText(date, AppLocale::effectiveCode());
}

QString TeamLabels::monthDayText(const DateTime& date, const QString& languageCode)
{
    const QDate day = date.date();
    return dayText(date, languageCode, "Md",
        QStringLiteral("%1/%2").arg(day.day(), 2, 10, QLatin1Char('0')).arg(day.month(), 2, 10, QLatin1Char('0')));
}
