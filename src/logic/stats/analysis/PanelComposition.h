#pragma once

#include "core/AppIcon.h"

#include <QRgb>
#include <QString>
#include <optional>
#include <vector>

class AppLocalizations;

// The sections of the analysis panel.
enum class PanelSection { etn, scores, targets, rotation, averages, serveAttack, maps };

// Which sections the panel shows, in which groups, for each way it is opened.
class PanelComposition {
public:
    static constexpr qreal kBlockGap = 24;        // between groups
    static constexpr qreal kStackedGap = 24;      // between stacked sections
    static constexpr qreal kSideBySideGap = 16;   // between sections side by side
    static constexpr qreal kTitleGap = 8;         // between a title and its card
    static constexpr qreal kPairWidth = 600;      // two sections side by side from here
    static constexpr qreal kTripleWidth = 900;    // three or more from here

    struct Mode {
        bool aggregate = false;
        bool resultFlag = false;
        bool forImage = false;
        std::optional<int> onlySetId;
        bool rotationHasData = false;  // of the match as a whole
        bool mapsHaveData = false;
    };

    // The groups in order; each group is laid out by sideBySide, the maps always
    // alone at full width.
    static std::vector<std::vector<PanelSection>> compose(const Mode& mode);
    static bool sideBySide(size_t sectionCount, qreal width);

    static QString title(PanelSection section, const AppLocalizations& texts);
    static QRgb accent(PanelSection section);
    static AppIconKind icon(PanelSection section);
};
