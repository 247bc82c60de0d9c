#pragma once

#include "core/RecordEnums.h"
#include "models/TeamPlayer.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class AppLocalizations;

// The roster's warning about medical certificates that need attention: the
// expired ones, then the critical ones, then those expiring, each group by expiry
// date. Valid certificates and players without one are never listed.
class CertificateBanner {
public:
    struct Line {
        TeamPlayer player;
        MedCertStatus status = MedCertStatus::valid;
        QString text; // "expired on …", "expires on … (in N days)", "expires today"
    };
    struct Content {
        bool red = false; // an expired or critical certificate is listed
        QList<Line> lines;
    };

    // Nothing when no player needs attention. Dates in the language's short form.
    static std::optional<Content> build(const QList<TeamPlayer>& players, const AppLocalizations& texts,
        const QString& languageCode);

    // Valid green, expiring amber, critical and expired red.
    static QColor statusColor(MedCertStatus status);
};
