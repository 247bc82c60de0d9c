#pragma once

#include "models/Match.h"
#include "models/MatchObjectives.h"

#include <QString>
#include <optional>
#include <vector>

class AppLocalizations;

// What the statistics exports read of a statistics table: a copy of its match (an
// open preview keeps showing what was chosen, whatever the live match does next),
// its set numbers and the options its opener gave.
struct StatsExportSource {
    Match match;
    std::vector<int> setNumbers;
    std::optional<QString> title;
    std::optional<int> captainNumber;
    std::optional<bool> myTeamIsHome;
    std::optional<int> matchCount;
    std::optional<int> setCount;
    std::optional<MatchObjectives> teamDefault;

    // The set numbers, in their order, in which some player has an action.
    std::vector<int> setsWithActions() const;
    // The opener's title, else "<our team> vs <opponent>".
    QString matchTitle() const;

    // "Match total" for the whole match (no set), else the numbered set label.
    static QString scopeLabel(std::optional<int> set, const AppLocalizations& texts);
    // The preview's base name of an image, before cleaning.
    QString imageFileName(std::optional<int> set, bool withExtras, const AppLocalizations& texts) const;
    // The preview's title of an image.
    QString imageTitle(std::optional<int> set, const AppLocalizations& texts) const;
    // The suggested name of the statistics PDF, cleaned, with its extension.
    QString pdfFileName(const AppLocalizations& texts) const;
};
