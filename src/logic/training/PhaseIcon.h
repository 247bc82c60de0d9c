#pragma once

#include "core/AppIcon.h"

#include <QString>

// The icon of a block's phase word, wherever a phase is picked or shown: the seven
// stored phase words (and "Stretching", an older word for stretching) each have
// their own; any other text is a block name of the user's own and shows a tag.
// The comparison is exact, as the words are stored.
class PhaseIcon {
public:
    static AppIconKind of(const QString& phase);
};
