/*
 * Builds drop-down entries from the stored phase words: the word itself stays the entry's value,
 * while a localized label and a tinted icon are added for display, in the order that phaseWords
 * gives.
 */
#include "features/training/PhaseEntries.h"

#include "core/AppIcon.h"
#include "l10n/TrainingLabels.h"
#include "logic/training/PhaseIcon.h"
#include "models/TrainingFields.h"
#include "widgets/AppColors.h"

QList<AppDropdownEntry> PhaseEntries::standard(const AppLocalizations& texts)
{
    QList<AppDropdownEntry> entries;
    // The drop-down tints every icon to the state of its entry.
    const QColor ink = AppColors::color(AppColors::seed);
    for (const QString& word : TrainingFields::phaseWords())
        entries.append({ word, TrainingLabels::trainingPhase(texts, word), AppIcon::icon(PhaseIcon::of(word), ink, 18),
            false });
    return entries;
}
