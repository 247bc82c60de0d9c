/*
 * Turns a stored sound key into its translated label through a fixed table.
 */
#include "logic/persistence/SoundLabels.h"

#include "l10n/AppLocalizations.h"

QString SoundLabels::soundName(const AppLocalizations& t, const QString& key)
{
    using Getter = QString (AppLocalizations::*)() const;
    // Holds member function pointers rather than texts, so the table is built once and still
    // answers from whichever catalog is passed in.
    static const std::pair<const char*, Getter> labels[] = {
        { "beep", &AppLocalizations::trainSoundBeep },
        { "whistle", &AppLocalizations::trainSoundWhistle },
        { "bell", &AppLocalizations::trainSoundBell },
        { "arpeggio", &AppLocalizations::trainSoundArpeggio },
        { "confetti", &AppLocalizations::trainSoundConfetti },
        { "fanfare", &AppLocalizations::trainSoundFanfare },
    };
    for (const auto& [stored, getter] : labels) {
        if (key == QLatin1String(stored))
            return (t.*getter)();
    }
    return key;
}
