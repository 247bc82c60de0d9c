#pragma once

#include "features/tutorial/GuideStep.h"

#include <QColor>
#include <QList>
#include <QString>

class AppLocalizations;

// The pages of the seven illustrated guides of the tutorial (account and cloud,
// online teams, chat, notifications, trajectories, video, trash): what a guided
// tour on the demo team cannot show. Each guide has four pages whose examples are
// tap-through demonstrations; nothing is read or stored.
class GuideChapters {
public:
    // The sample values every language shows.
    static constexpr const char* kTeamName = "Falcons U19";
    static constexpr const char* kVideoLink = "https://youtu.be/M7lc1UVf-VE";

    // The guide's four pages in these texts and colour; none for any other key
    // (letter case counts).
    static QList<GuideStep> steps(const QString& guide, const AppLocalizations& t, const QColor& colour);
};
