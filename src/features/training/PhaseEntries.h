#pragma once

#include "widgets/AppDropdown.h"

#include <QList>

class AppLocalizations;

// The seven phase words as entries of a drop-down, each with its label and its
// phase icon, in the stored order; the sheet editor's phase and the catalog form's
// category offer them between their own first and last entries.
class PhaseEntries {
public:
    static QList<AppDropdownEntry> standard(const AppLocalizations& texts);
};
