/*
 * Checks the sound settings page by what it stores and by what it plays. A recording output takes
 * the place of the real one, so sounds and vibrations arrive as a list of events that each step
 * reads and empties. Tests click a control, compare the stored settings and then the events, in
 * that order of cause and effect. An unread event would show up in the next comparison, so steps
 * expected to be silent are checked too.
 */
#include "features/settings/SoundSettingsScreen.h"

#include "features/settings/SettingsScreen.h"
#include "features/settings/SettingsSwitch.h"
#include "features/settings/SettingsTile.h"
#include "logic/persistence/SoundSettingsService.h"
#include "platform/PreferenceStore.h"
#include "SettingsTestWindow.h"

#include <QAbstractButton>
#include <QSlider>
#include <QToolButton>

namespace {

using Event = RecordingSoundOutput::Event;

class SoundSettingsScreenTest : public SettingsTestWindow {
protected:
    SoundSettingsScreen* openPage()
    {
        // SoundCues takes ownership of the recorder, so a plain pointer is kept to read it; it is
        // valid only while that output stays installed. The recorder goes in before the window is
        // built, so that it catches every cue from the start.
        auto output = std::make_unique<RecordingSoundOutput>();
        output_ = output.get();
        SoundCues::setOutput(std::move(output));
        buildApp(QStringLiteral("en"));
        auto* hub = qobject_cast<SettingsScreen*>(openArea(QStringLiteral("settings")));
        if (!hub)
            return nullptr;
        hub->tile(SettingsScreen::sounds)->click();
        uitest::processEvents();
        return qobject_cast<SoundSettingsScreen*>(app_->navigator()->top());
    }

    // Returns the events since the last call and leaves the list empty. The clear() is needed
    // because a moved-from vector has no guaranteed contents.
    std::vector<Event> played()
    {
        std::vector<Event> events = std::move(output_->events);
        output_->events.clear();
        return events;
    }

    RecordingSoundOutput* output_ = nullptr;
};

TEST_F(SoundSettingsScreenTest, EachControlStoresAtOnceAndPlaysItsCueWithTheNewSettings)
{
    SoundSettingsScreen* page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->volumeText(), QStringLiteral("80%"));
    EXPECT_TRUE(page->soundRow(QStringLiteral("bell"))->isChecked());

    page->soundRow(QStringLiteral("whistle"))->click();
    EXPECT_EQ(SoundSettingsService::load().startSound, QStringLiteral("whistle"));
    // The stored settings and the ones SoundCues holds are separate copies, so both have to follow
    // the click.
    EXPECT_EQ(SoundCues::settings().startSound, QStringLiteral("whistle"));
    // With vibration on, the start cue is a vibration followed by the sound. Once vibration is
    // switched off below, the same kind of click leaves only the alert.
    EXPECT_EQ(played(), (std::vector<Event>{Event::heavyImpact, Event::alert}));
    EXPECT_TRUE(page->soundRow(QStringLiteral("whistle"))->isChecked());
    EXPECT_FALSE(page->soundRow(QStringLiteral("bell"))->isChecked());

    page->vibrationSwitch()->click();
    EXPECT_FALSE(SoundSettingsService::load().vibration);
    EXPECT_TRUE(played().empty());
    page->soundRow(QStringLiteral("confetti"))->click();
    EXPECT_EQ(SoundSettingsService::load().doneSound, QStringLiteral("confetti"));
    EXPECT_EQ(played(), (std::vector<Event>{Event::alert}));

    // Sounds off: choosing plays nothing; on again: the start cue.
    page->soundsSwitch()->click();
    EXPECT_FALSE(SoundSettingsService::load().enabled);
    EXPECT_TRUE(played().empty());
    page->soundRow(QStringLiteral("beep"))->click();
    EXPECT_TRUE(played().empty());
    page->soundsSwitch()->click();
    EXPECT_TRUE(SoundSettingsService::load().enabled);
    EXPECT_EQ(played(), (std::vector<Event>{Event::alert}));
}

TEST_F(SoundSettingsScreenTest, AVolumeDragIsShownWhileDraggingAndStoredAtItsEnd)
{
    SoundSettingsScreen* page = openPage();
    ASSERT_NE(page, nullptr);
    QSlider* slider = page->volumeSlider();
    // With the slider held down, setSliderPosition acts as a drag. One step is a tenth of the
    // volume: position 2 reads "20%".
    slider->setSliderDown(true);
    slider->setSliderPosition(3);
    slider->setSliderPosition(2);
    EXPECT_EQ(page->volumeText(), QStringLiteral("20%"));
    // Still the volume from before the drag: only the release below stores the new one and plays a
    // cue, once for the whole drag.
    EXPECT_DOUBLE_EQ(SoundSettingsService::load().volume, 0.8);
    EXPECT_TRUE(played().empty());
    slider->setSliderDown(false);
    EXPECT_DOUBLE_EQ(SoundSettingsService::load().volume, 0.2);
    EXPECT_DOUBLE_EQ(SoundCues::settings().volume, 0.2);
    EXPECT_EQ(played(), (std::vector<Event>{Event::mediumImpact, Event::alert}));
    EXPECT_EQ(page->volumeText(), QStringLiteral("20%"));
    EXPECT_EQ(SoundSettingsScreen::percent(1.0), QStringLiteral("100%"));
    EXPECT_EQ(SoundSettingsScreen::percent(0.0), QStringLiteral("0%"));
}

TEST_F(SoundSettingsScreenTest, WithSoundsOffTheTestsOnlyVibrateAndTheListenButtonsStillSound)
{
    // Written before the page opens, so that the page starts with its sounds switch off.
    prefs().setBool(QStringLiteral("sound_enabled_v1"), false);
    SoundSettingsScreen* page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->soundsSwitch()->isChecked());
    // A cue and the one vibration its test button must give while sounds are off.
    struct Case {
        SoundCue cue;
        Event haptic;
    };
    for (const Case& c : {Case{SoundCue::tickSoft, Event::selectionClick}, Case{SoundCue::tickStrong, Event::mediumImpact},
                          Case{SoundCue::rest, Event::heavyImpact}}) {
        page->testButton(c.cue)->click();
        EXPECT_EQ(played(), std::vector<Event>{c.haptic});
    }
    // The listen button gives just the sound, without a vibration, even with sounds off.
    page->listenButton(QStringLiteral("fanfare"))->click();
    EXPECT_EQ(played(), std::vector<Event>{Event::alert});
    // Listening chooses nothing.
    EXPECT_EQ(SoundSettingsService::load().doneSound, QStringLiteral("fanfare"));
    // "fanfare" was already the stored choice, so only listening to a different sound can prove
    // that the choice stays as it was.
    page->listenButton(QStringLiteral("arpeggio"))->click();
    EXPECT_EQ(SoundSettingsService::load().doneSound, QStringLiteral("fanfare"));
}

} // namespace
