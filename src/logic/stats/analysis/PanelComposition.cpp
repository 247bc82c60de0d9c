/*
 * Decides which sections the statistics panel shows, how they are grouped and how each one is
 * titled, coloured and marked. compose() picks one of three arrangements, for combined statistics,
 * a single set or a whole match, and adds the maps as a last group of their own when they have
 * data. sideBySide() then tells from a group's size and the width whether its sections fit next to
 * each other.
 */
#include "logic/stats/analysis/PanelComposition.h"

#include "l10n/AppLocalizations.h"

std::vector<std::vector<PanelSection>> PanelComposition::compose(const Mode& mode)
{
    using S = PanelSection;
    std::vector<std::vector<PanelSection>> groups;
    // Tested first, so combined statistics win over a chosen set, and the rotation and result
    // flags have no effect on them.
    if (mode.aggregate) {
        groups.push_back({S::averages, S::targets, S::serveAttack});
        groups.push_back({S::etn});
    } else if (mode.onlySetId) {
        std::vector<PanelSection> group;
        if (mode.rotationHasData)
            group.push_back(S::rotation);
        group.push_back(S::etn);
        group.push_back(S::targets);
        groups.push_back(group);
    } else {
        std::vector<PanelSection> first;
        if (mode.resultFlag)
            first.push_back(S::scores);
        // With scores present, an image gets ETN before the scores and the screen gets it after
        // them. Without scores both positions are the same, and ETN stands alone.
        first.insert(mode.forImage ? first.begin() : first.end(), S::etn);
        groups.push_back(first);
        std::vector<PanelSection> second;
        if (mode.rotationHasData)
            second.push_back(S::rotation);
        // Added without a condition, so this group is never empty even when there is no rotation
        // data.
        second.push_back(S::targets);
        groups.push_back(second);
    }
    if (mode.mapsHaveData)
        groups.push_back({S::maps});
    return groups;
}

bool PanelComposition::sideBySide(size_t sectionCount, qreal width)
{
    if (sectionCount < 2)
        return false;
    // Two sections need the pair width; three or more are all measured against the triple width. A
    // single section has already returned false.
    return width >= (sectionCount == 2 ? kPairWidth : kTripleWidth);
}

QString PanelComposition::title(PanelSection section, const AppLocalizations& texts)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a section is added. accent() and icon() need a new case as well, or they return
    // their fallback after the switch.
    switch (section) {
    case PanelSection::etn: return texts.statsPanelEtn();
    case PanelSection::scores: return texts.statsPanelScores();
    case PanelSection::targets: return texts.statsPanelTargets();
    case PanelSection::rotation: return texts.statsPanelRotation();
    case PanelSection::averages: return texts.statsPanelAverages();
    case PanelSection::serveAttack: return texts.statsPanelServeAttack();
    case PanelSection::maps: return texts.statsPanelMaps();
    }
    return {};
}

QRgb PanelComposition::accent(PanelSection section)
{
    switch (section) {
    case PanelSection::etn: return 0xFFF57C00;
    case PanelSection::scores: return 0xFF455A64;
    case PanelSection::targets: return 0xFF009688;
    case PanelSection::rotation: return 0xFFE8862B;
    case PanelSection::averages: return 0xFF1565C0;
    case PanelSection::serveAttack: return 0xFF7E57C2;
    case PanelSection::maps: return 0xFF7E57C2;
    }
    return 0xFF455A64;
}

AppIconKind PanelComposition::icon(PanelSection section)
{
    switch (section) {
    case PanelSection::etn: return AppIconKind::warning;
    case PanelSection::scores: return AppIconKind::scoreboard;
    case PanelSection::targets: return AppIconKind::target;
    case PanelSection::rotation: return AppIconKind::rotateRight;
    case PanelSection::averages: return AppIconKind::calculator;
    case PanelSection::serveAttack: return AppIconKind::percent;
    case PanelSection::maps: return AppIconKind::timeline;
    }
    return AppIconKind::warning;
}
