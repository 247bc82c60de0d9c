/*
 * Collects the players whose medical certificate needs attention and writes one warning line for
 * each. build() makes one pass over the players per status, from the most urgent down, so the
 * lines come out already grouped. Content is returned only when it has at least one line.
 */
#include "logic/roster/CertificateBanner.h"

#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"

#include <algorithm>

std::optional<CertificateBanner::Content> CertificateBanner::build(const QList<TeamPlayer>& players,
    const AppLocalizations& t, const QString& languageCode)
{
    const MedCertStatus order[] = { MedCertStatus::expired, MedCertStatus::critical, MedCertStatus::expiring };
    Content content;
    for (const MedCertStatus status : order) {
        QList<TeamPlayer> group;
        for (const TeamPlayer& p : players) {
            if (p.medCertStatus() == status)
                group << p;
        }
        // Dereferencing the date relies on these three statuses being given only to players with
        // an expiry date. Players with the same date keep their roster order.
        std::stable_sort(group.begin(), group.end(),
            [](const TeamPlayer& a, const TeamPlayer& b) { return *a.medCertExpiry < *b.medCertExpiry; });
        for (const TeamPlayer& p : group) {
            const QString date = TeamLabels::teamDateText(*p.medCertExpiry, languageCode);
            const int days = *p.medCertDaysLeft();
            QString text;
            // Expired is tested first, so the day count matters only for the other two: 3 days
            // left names the date and the count, 0 uses the "today" text.
            if (status == MedCertStatus::expired)
                text = t.teamCertAlertExpiredOn(date);
            else if (days != 0)
                text = t.teamCertAlertExpiresOn(date, days);
            else
                text = t.teamCertAlertToday();
            content.lines << Line { p, status, text };
        }
        // One critical line among several expiring ones is enough to turn the banner red; expiring
        // lines alone leave it unset.
        if (!group.isEmpty() && status != MedCertStatus::expiring)
            content.red = true;
    }
    if (content.lines.isEmpty())
        return std::nullopt;
    return content;
}

QColor CertificateBanner::statusColor(MedCertStatus status)
{
    switch (status) {
    case MedCertStatus::valid:
        return QColor::fromRgb(0xFF2E7D32);
    case MedCertStatus::expiring:
        return QColor::fromRgb(0xFFF9A825);
    case MedCertStatus::critical:
    case MedCertStatus::expired:
        return QColor::fromRgb(0xFFC62828);
    }
    return QColor::fromRgb(0xFFC62828);
}
