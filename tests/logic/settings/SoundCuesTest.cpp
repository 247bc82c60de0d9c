/*
 * Checks which haptics, system sounds and sound files a cue leads to under the current settings. A
 * recording output replaces the real one and keeps what it was asked to do, and a log sink
 * collects messages. Each test stores settings through SoundCues::update, plays cues and then
 * reads the recording. The last test instead inspects the bytes of the bundled sound files.
 */
#include "logic/settings/SoundCues.h"

#include "logic/persistence/SoundSettingsService.h"
#include "platform/ConsoleLog.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QtEndian>

#include <cmath>

namespace {

using Event = RecordingSoundOutput::Event;
using Played = RecordingSoundOutput::Played;

class SoundCuesTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        auto output = std::make_unique<RecordingSoundOutput>();
        // The raw pointer is taken before the move because SoundCues owns the output afterwards.
        // The fixture just looks into it and must not delete it.
        output_ = output.get();
        SoundCues::setOutput(std::move(output));
        ConsoleLog::setSink([this](const QString& line) { log_ << line; });
    }

    void TearDown() override
    {
        // The sink captures this fixture, so it is removed before the fixture goes away; a later
        // log line would otherwise write to a destroyed list.
        ConsoleLog::setSink({});
        VkTest::TearDown();
    }

    // Starts from fresh default settings, so each call also resets any start or end sound that a
    // test chose earlier.
    void use(bool enabled, bool vibration, double volume = 0.8)
    {
        SoundSettings s;
        s.enabled = enabled;
        s.vibration = vibration;
        s.volume = volume;
        ASSERT_EQ(SoundCues::update(s), WriteResult::saved);
    }

    RecordingSoundOutput* output_ = nullptr;
    QStringList log_;
};

TEST_F(SoundCuesTest, SwitchesDecideBetweenHapticsAndSoundAndWithoutAPlayerTheSystemSoundStandsIn)
{
    struct Case {
        bool enabled;
        bool vibration;
        SoundCue cue;
        std::vector<Event> events;
    };
    // No player is available here, so sounds show up as click or alert. With both switches on, the
    // haptic comes before the sound, and with both off nothing happens.
    const QList<Case> cases {
        { false, true, SoundCue::tickStrong, { Event::mediumImpact } },
        { false, true, SoundCue::done, { Event::heavyImpact } },
        { false, true, SoundCue::tickSoft, { Event::selectionClick } },
        { true, false, SoundCue::tickSoft, { Event::click } },
        { true, false, SoundCue::rest, { Event::alert } },
        { true, true, SoundCue::start, { Event::heavyImpact, Event::alert } },
        { false, false, SoundCue::start, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cue));
        use(c.enabled, c.vibration);
        // The recording grows with each call, so it is emptied to leave just the events of this
        // case.
        output_->events.clear();
        SoundCues::play(c.cue);
        EXPECT_EQ(output_->events, c.events);
    }
}

TEST_F(SoundCuesTest, EachCuePlaysItsFileAtTheSetVolumeTimesItsShare)
{
    output_->players = true;
    use(true, false, 0.8);
    // Reads the current settings back so that the two sound names change while the switches and
    // the volume stay as set.
    SoundSettings s = SoundCues::settings();
    s.startSound = QStringLiteral("whistle");
    s.doneSound = QStringLiteral("confetti");
    ASSERT_EQ(SoundCues::update(s), WriteResult::saved);
    SoundCues::prepare(); // reads what was stored and gets the players ready
    EXPECT_EQ(SoundCues::settings().startSound, QStringLiteral("whistle"));

    // The volume is 0.8 times the share of the cue: 0.4 for the soft tick gives 0.32, 0.85 for the
    // strong tick and rest gives 0.68, and 1 for start and done leaves 0.8.
    const QList<std::pair<SoundCue, Played>> cases {
        { SoundCue::tickSoft, { "assets/sounds/tick_soft.wav", 0.32 } },
        { SoundCue::tickStrong, { "assets/sounds/tick_strong.wav", 0.68 } },
        { SoundCue::rest, { "assets/sounds/rest.wav", 0.68 } },
        { SoundCue::start, { "assets/sounds/start_whistle.wav", 0.8 } },
        { SoundCue::done, { "assets/sounds/done_confetti.wav", 0.8 } },
    };
    for (const auto& [cue, expected] : cases) {
        SCOPED_TRACE(expected.asset.toStdString());
        output_->played.clear();
        output_->events.clear();
        SoundCues::play(cue);
        ASSERT_EQ(output_->played.size(), 1u);
        EXPECT_EQ(output_->played[0].asset, expected.asset);
        // The product of two doubles need not equal the decimal literal exactly, hence the small
        // tolerance.
        EXPECT_NEAR(output_->played[0].volume, expected.volume, 1e-9);
        EXPECT_EQ(output_->events, std::vector<Event> { Event::file }); // no system sound besides
    }

    // A change of sound is heard at once, before it is stored.
    s.startSound = QStringLiteral("beep");
    ASSERT_EQ(SoundCues::update(s), WriteResult::saved);
    EXPECT_EQ(SoundCues::assetFor(SoundCue::start), QStringLiteral("assets/sounds/start_beep.wav"));
    output_->played.clear();
    SoundCues::play(SoundCue::start);
    // There is no prepare call after the change: update readies the chosen sound itself, since a
    // file that is not ready would fall back to the system sound on its first play.
    ASSERT_EQ(output_->played.size(), 1u);
    EXPECT_EQ(output_->played[0].asset, QStringLiteral("assets/sounds/start_beep.wav"));

    // A preview plays at the set volume even with the sounds switched off.
    use(false, false, 0.8);
    output_->played.clear();
    SoundCues::preview(SoundCues::doneAsset(QStringLiteral("fanfare")));
    EXPECT_EQ(output_->played, (std::vector<Played> { { "assets/sounds/done_fanfare.wav", 0.8 } }));
    // Volumes stay within 0..1.
    use(true, false, 1.0);
    output_->played.clear();
    SoundCues::play(SoundCue::done);
    EXPECT_DOUBLE_EQ(output_->played.at(0).volume, 1.0);
}

TEST_F(SoundCuesTest, TheFirstCueOfAFileFallsBackAndPreparesItForTheNext)
{
    output_->players = true;
    use(true, false);
    output_->loaded.clear(); // the chosen start and end sounds are ready already
    SoundCues::play(SoundCue::rest);
    // The rest sound is not loaded yet, so the first play gives the system alert and loads the
    // file; the second play then uses it.
    EXPECT_EQ(output_->events, std::vector<Event> { Event::alert });
    EXPECT_EQ(output_->loaded, QStringList { "assets/sounds/rest.wav" });
    SoundCues::play(SoundCue::rest);
    // One entry after two plays shows that the first one did not reach the file.
    EXPECT_EQ(output_->played.size(), 1u);
    EXPECT_EQ(output_->loaded.size(), 1); // kept, not made again
}

TEST_F(SoundCuesTest, OnlyTheApplicationsOwnSoundNamesReachAPath)
{
    output_->players = true;
    SoundSettings s;
    s.startSound = QStringLiteral("../../../../etc/passwd");
    s.doneSound = QStringLiteral("x.wav?");
    s.volume = 7;
    // Update corrects the values before storing them: unknown names become bell and fanfare, and a
    // volume of 7 is cut to 1.0. Reading the store again below gives the corrected name too.
    ASSERT_EQ(SoundCues::update(s), WriteResult::saved);
    EXPECT_EQ(SoundCues::settings().startSound, QStringLiteral("bell"));
    EXPECT_EQ(SoundCues::settings().doneSound, QStringLiteral("fanfare"));
    EXPECT_EQ(SoundCues::settings().volume, 1.0);
    EXPECT_EQ(SoundSettingsService::load().startSound, QStringLiteral("bell"));
    for (SoundCue cue : { SoundCue::tickSoft, SoundCue::tickStrong, SoundCue::start, SoundCue::rest, SoundCue::done })
        EXPECT_TRUE(SoundCues::assets().contains(SoundCues::assetFor(cue)));

    output_->loaded.clear();
    SoundCues::preview(QStringLiteral("assets/sounds/../../secret.wav"));
    SoundCues::preview(SoundCues::startAsset(QStringLiteral("nope")));
    // Neither preview names a listed asset, so nothing is loaded or played, and each leaves one
    // log line.
    EXPECT_TRUE(output_->loaded.isEmpty());
    EXPECT_TRUE(output_->events.empty());
    EXPECT_EQ(log_.size(), 2);
}

TEST_F(SoundCuesTest, APlayerThatFailsIsLoggedAndTheCueIsLostQuietly)
{
    output_->players = true;
    use(true, false);
    // The player must be ready beforehand; otherwise the cue would take the fallback and not reach
    // the failing step.
    SoundCues::prepare();
    // The output is made to fail at one step at a time. Whichever step it is, the cue ends without
    // a recorded play and with one log line that carries the output's message.
    for (const QString& step : { QStringLiteral("volume"), QStringLiteral("seek"), QStringLiteral("play") }) {
        SCOPED_TRACE(step.toStdString());
        output_->failing = step;
        output_->played.clear();
        log_.clear();
        SoundCues::play(SoundCue::tickStrong);
        EXPECT_TRUE(output_->played.empty());
        ASSERT_EQ(log_.size(), 1);
        EXPECT_EQ(log_[0], QStringLiteral("Suoni: riproduzione fallita (") + step + QStringLiteral(" refused)"));
    }
}

// The nine files the cues play, as the program carries them.
TEST_F(SoundCuesTest, TheSoundFilesAreShortMono16BitPcmAt44100)
{
    ASSERT_EQ(SoundCues::assets().size(), 9);
    for (const QString& asset : SoundCues::assets()) {
        SCOPED_TRACE(asset.toStdString());
        QFile file(QStringLiteral(":/") + asset);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The checks below read fixed positions in a 44-byte header, so a shorter file has to stop
        // the test here.
        ASSERT_GE(bytes.size(), 44);
        auto u16 = [&bytes](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
        auto u32 = [&bytes](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
        EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
        // The RIFF size field leaves out the first 8 bytes, the tag and the field itself.
        EXPECT_EQ(u32(4), quint32(bytes.size() - 8));
        EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
        EXPECT_EQ(u16(20), 1); // PCM
        EXPECT_EQ(u16(22), 1); // mono
        EXPECT_EQ(u32(24), 44100u);
        EXPECT_EQ(u16(34), 16);
        // The data chunk must follow the format chunk directly. With another chunk in between, the
        // samples would not start at byte 44, where the loops below read them.
        ASSERT_EQ(bytes.mid(36, 4), QByteArray("data"));
        const quint32 dataSize = u32(40);
        ASSERT_EQ(dataSize, quint32(bytes.size() - 44));
        // Two bytes make one mono sample, so 88,200 bytes would last exactly one second.
        const double seconds = dataSize / 2.0 / 44100.0;
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 2.0);
        // Loud enough to be heard, never clipped, and silent at both ends (no click).
        int peak = 0;
        for (quint32 i = 0; i < dataSize / 2; ++i)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(bytes.constData() + 44 + 2 * i))));
        EXPECT_GT(peak, 8000);
        EXPECT_LT(peak, 32000);
        // Widening to int before abs matters: the lowest 16-bit value, -32768, has no positive
        // counterpart in 16 bits.
        const auto sample = [&bytes](quint32 i) { return std::abs(int(qFromLittleEndian<qint16>(bytes.constData() + 44 + 2 * i))); };
        EXPECT_LT(sample(0), 200);
        EXPECT_LT(sample(dataSize / 2 - 1), 200);
    }
}

} // namespace
