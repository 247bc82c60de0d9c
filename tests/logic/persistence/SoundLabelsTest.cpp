/*
 * Checks that sound keys turn into labels in the chosen language and that an unknown key is
 * returned as it is.
 */
#include "logic/persistence/SoundLabels.h"

#include "l10n/AppLocalizations.h"
#include "logic/persistence/SoundSettings.h"
#include "support/TestEnvironment.h"

namespace {

class SoundLabelsTest : public VkTest { };

TEST_F(SoundLabelsTest, EveryKnownSoundHasALabelAndOthersStayAsTheyAre)
{
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    EXPECT_EQ(SoundLabels::soundName(en, QStringLiteral("bell")), QStringLiteral("Bell"));
    EXPECT_EQ(SoundLabels::soundName(lookupAppLocalizations(QStringLiteral("it")), QStringLiteral("bell")),
        QStringLiteral("Campanella"));
    // Since an unknown key comes back unchanged, a result that differs from the key proves a label
    // exists.
    for (const QString& key : SoundSettings::startSounds() + SoundSettings::doneSounds())
        EXPECT_NE(SoundLabels::soundName(en, key), key);
    EXPECT_EQ(SoundLabels::soundName(en, QStringLiteral("gong")), QStringLiteral("gong"));
}

} // namespace
