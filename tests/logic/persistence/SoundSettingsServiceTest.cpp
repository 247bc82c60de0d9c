/*
 * Checks how sound settings are read from preferences, saved, and converted to and from the JSON
 * block used in backups. The two readers differ in strictness: loading preferences replaces a
 * value of the wrong type with its default, while fromJson throws for a switch or volume of the
 * wrong type. Both clamp the volume to 0.0 to 1.0 and put the default in place of a sound that
 * does not fit its slot.
 */
#include "logic/persistence/SoundSettingsService.h"

#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

namespace {

class SoundSettingsServiceTest : public VkTest { };

TEST_F(SoundSettingsServiceTest, DefaultsWhenNothingIsStored)
{
    const SoundSettings s = SoundSettingsService::load();
    EXPECT_EQ(s, SoundSettings {});
    EXPECT_TRUE(s.enabled);
    EXPECT_DOUBLE_EQ(s.volume, 0.8);
    EXPECT_TRUE(s.vibration);
    EXPECT_EQ(s.startSound, QStringLiteral("bell"));
    EXPECT_EQ(s.doneSound, QStringLiteral("fanfare"));
}

TEST_F(SoundSettingsServiceTest, LoadClampsAndReplacesUnknownValues)
{
    // Each case writes raw values and names the settings load must give. A volume of 1.5 becomes
    // 1.0 and -0.2 becomes 0.0, and an integer 0 is accepted as 0.0. "fanfare" is a done sound, so
    // as a start sound it falls back to the default.
    struct Case {
        std::function<void(PreferenceStore&)> stored;
        SoundSettings expected;
    } cases[] = {
        { [](PreferenceStore& p) { p.setDouble("sound_volume_v1", 1.5); },
            SoundSettings {}.copyWith({ .volume = 1.0 }) },
        { [](PreferenceStore& p) { p.setDouble("sound_volume_v1", -0.2); },
            SoundSettings {}.copyWith({ .volume = 0.0 }) },
        { [](PreferenceStore& p) { p.setInt("sound_volume_v1", 0); }, SoundSettings {}.copyWith({ .volume = 0.0 }) },
        { [](PreferenceStore& p) { p.setString("sound_volume_v1", "loud"); }, SoundSettings {} },
        { [](PreferenceStore& p) { p.setString("sound_start_v1", "fanfare"); }, SoundSettings {} },
        { [](PreferenceStore& p) { p.setString("sound_done_v1", "bell"); }, SoundSettings {} },
        { [](PreferenceStore& p) { p.setBool("sound_start_v1", true); }, SoundSettings {} },
        { [](PreferenceStore& p) { p.setString("sound_start_v1", "whistle"); },
            SoundSettings {}.copyWith({ .startSound = QStringLiteral("whistle") }) },
        { [](PreferenceStore& p) {
             p.setBool("sound_enabled_v1", false);
             // The wrong type affects only its own field: vibration keeps its default while the
             // stored enabled value still counts.
             p.setString("sound_vibration_v1", "no");
         },
            SoundSettings {}.copyWith({ .enabled = false }) },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Removes the keys of the previous case, which would otherwise change the settings
        // expected here.
        prefs().clear();
        cases[i].stored(prefs());
        EXPECT_EQ(SoundSettingsService::load(), cases[i].expected) << "case " << i;
    }
}

TEST_F(SoundSettingsServiceTest, SaveWritesEveryKeyAndReportsFailure)
{
    // Each field differs from its default, so a key that save left out would show up as a mismatch
    // on reload.
    const SoundSettings s { false, 0.25, false, QStringLiteral("beep"), QStringLiteral("confetti") };
    EXPECT_EQ(SoundSettingsService::save(s), WriteResult::saved);
    EXPECT_EQ(SoundSettingsService::load(), s);
    EXPECT_EQ(prefs().getDouble("sound_volume_v1"), 0.25);
    prefs().setFailWrites(true);
    EXPECT_EQ(SoundSettingsService::save(SoundSettings {}), WriteResult::failed);
}

TEST_F(SoundSettingsServiceTest, BackupBlockRules)
{
    const auto read = [](const char* text) { return SoundSettings::fromJson(*json::parse(QByteArray(text))); };
    EXPECT_EQ(read("{}"), SoundSettings {});
    // A null counts as an absent field, not as a wrong type, so it does not throw.
    EXPECT_EQ(read(R"({"enabled":null,"volume":null,"vibration":null})"), SoundSettings {});
    EXPECT_DOUBLE_EQ(read(R"({"volume":-2})").volume, 0.0);
    EXPECT_DOUBLE_EQ(read(R"({"volume":1})").volume, 1.0);
    // A sound is treated more mildly than the other fields: an unsuitable name or even a number
    // gives the default instead of an exception.
    EXPECT_EQ(read(R"({"startSound":"arpeggio","doneSound":7})").startSound, QStringLiteral("bell"));
    EXPECT_THROW(read(R"({"enabled":"yes"})"), JsonFormatError);
    EXPECT_THROW(read(R"({"volume":"0.5"})"), JsonFormatError);
    EXPECT_THROW(read(R"({"vibration":1})"), JsonFormatError);

    const SoundSettings s { true, 0.5, false, QStringLiteral("whistle"), QStringLiteral("arpeggio") };
    EXPECT_EQ(json::dump(s.toJson()),
        R"({"enabled":true,"volume":0.5,"vibration":false,"startSound":"whistle","doneSound":"arpeggio"})");
    EXPECT_EQ(SoundSettings::fromJson(s.toJson()), s);
    // copyWith clamps too, so settings built in code keep the same volume range as loaded ones.
    EXPECT_DOUBLE_EQ(s.copyWith({ .volume = 3.0 }).volume, 1.0);
}

} // namespace
