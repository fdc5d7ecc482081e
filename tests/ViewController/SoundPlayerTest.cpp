/*
 * Plays the sound resources through the device player into memory and compares the outcome with
 * the decoded files. virtualDevice() ties the fixture's sink to a virtual backend, a player made
 * from these settings hands out sounds by name, and a sound reports its end to its finished
 * handler while events are processed, which is why the cases wait with processEventsUntil. Cases
 * that must catch a sound in mid-play run the device at speed 1.0, the others at 0. The last case
 * turns to the fake player, where the test itself ends the sound.
 */
#include "ViewController/Resources/Resources.h"
#include "ViewController/Sound/AudioDeviceSoundPlayer.h"
#include "platform/audio/MemorySink.h"
#include "platform/audio/WavFile.h"
#include "tests/ViewController/support/FakeSoundPlayer.h"
#include "tests/ViewController/support/UiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>

namespace {

using ombrel::testing::UiTest;
using platform::audio::AudioBackend;
using platform::audio::AudioDeviceSettings;
using platform::audio::MemorySink;

class SoundPlayerTest : public UiTest {
  protected:
    // The virtual device, as fast as it goes, into a memory sink.
    AudioDeviceSettings virtualDevice(double speed = 0) {
        AudioDeviceSettings settings;
        settings.backend = AudioBackend::Virtual;
        settings.virtualDevice.speed = speed;
        // Takes the sink held at this moment, so a case that wants a new one has to replace it
        // before calling this function.
        settings.virtualDevice.playoutSink = sink_;
        settings.virtualDevice.playoutDevices = {{"Speakers", "speakers"},
                                                 {"Headphones", "headphones"}};
        return settings;
    }

    platform::audio::WavAudio wav(const char* name) {
        // The bytes stay in this local while the span over them is read. The name must be that of
        // a readable sound, because the result is dereferenced.
        QByteArray data = ombrel::ui::soundDataNamed(name);
        return *platform::audio::readWavData(
            std::span(reinterpret_cast<const unsigned char*>(data.constData()),
                      static_cast<std::size_t>(data.size())),
            name, nullptr);
    }

    std::shared_ptr<MemorySink> sink_ = std::make_shared<MemorySink>();
};

TEST_F(SoundPlayerTest, EachSoundPlaysToTheDeviceAndReportsItsEnd) {
    for (const char* name : {"ombrel_Login", "ombrel_Logout_Quit", "ombrel_reaching_out",
                             "ombrel_incoming_call_tremon", "ombrel_notifications_invitations"}) {
        SCOPED_TRACE(name);
        // A new sink for each sound, set before the player is made, so that the recorded samples
        // begin with this sound's first frame.
        sink_ = std::make_shared<MemorySink>();
        ombrel::ui::AudioDeviceSoundPlayer player(virtualDevice());
        auto sound = player.soundNamed(name);
        ASSERT_NE(sound, nullptr);
        // Empty until the handler runs, which tells "not reported yet" apart from an end reported
        // as false.
        std::optional<bool> ended;
        sound->setFinishedHandler([&](bool finished) { ended = finished; });
        ASSERT_TRUE(sound->play());
        EXPECT_TRUE(sound->isPlaying());
        EXPECT_FALSE(sound->play()) << "once at a time";
        ASSERT_TRUE(processEventsUntil([&] { return ended.has_value(); }));
        EXPECT_TRUE(*ended);
        EXPECT_FALSE(sound->isPlaying());

        // Every frame of the file reached both channels of the speaker, in order.
        platform::audio::WavAudio audio = wav(name);
        std::vector<std::int16_t> played = sink_->samples();
        ASSERT_EQ(sink_->channels(), 2u);
        // The device may run on after the sound, so more frames than the file has are accepted.
        // Two samples make one stereo frame, hence the halving.
        ASSERT_GE(played.size() / 2, audio.frames());
        // Looks at one frame in 997 to keep long sounds quick. The channels alternate, so frame
        // 997 of the file is compared with samples 1994 and 1995 of the sink.
        for (std::size_t frame = 0; frame < audio.frames(); frame += 997) {
            EXPECT_EQ(played[2 * frame], audio.samples[frame]) << "frame " << frame;
            EXPECT_EQ(played[2 * frame + 1], audio.samples[frame]) << "frame " << frame;
        }
    }
}

TEST_F(SoundPlayerTest, StoppingEndsTheSoundAtOnceAndItPlaysAgain) {
    // At speed 1.0 the sound is still under way when it is stopped; as fast as possible, it could
    // be over first.
    ombrel::ui::AudioDeviceSoundPlayer player(virtualDevice(1.0));
    auto sound = player.soundNamed("ombrel_incoming_call_tremon");
    ASSERT_NE(sound, nullptr);
    std::vector<bool> ends;
    sound->setFinishedHandler([&](bool finished) { ends.push_back(finished); });
    ASSERT_TRUE(sound->play());
    // Waits until 480 frames have arrived, so the stop cuts off a sound that has really begun to
    // play.
    EXPECT_TRUE(sink_->waitForFrames(480, std::chrono::seconds(10)));
    EXPECT_TRUE(sound->stop());
    EXPECT_FALSE(sound->isPlaying());
    // A second stop finds nothing playing and says so by returning false.
    EXPECT_FALSE(sound->stop());
    ASSERT_TRUE(processEventsUntil([&] { return ends.size() == 1; }));
    // isPlaying() changes at once, but the handler's report is waited for. A stopped sound reports
    // false, one that ran to its end true.
    EXPECT_EQ(ends, std::vector<bool>{false});
    // Fewer frames than the file holds prove that the rest was not played out after the stop.
    EXPECT_LT(sink_->samples().size() / 2, wav("ombrel_incoming_call_tremon").frames());

    // The same sound object starts again and keeps its handler, so a second end is added to the
    // list.
    ASSERT_TRUE(sound->play());
    EXPECT_TRUE(sound->stop());
    ASSERT_TRUE(processEventsUntil([&] { return ends.size() == 2; }));
}

TEST_F(SoundPlayerTest, ReportsThePowerOfWhatItPlays) {
    ombrel::ui::AudioDeviceSoundPlayer player(virtualDevice(1.0));
    auto sound = player.soundNamed("ombrel_reaching_out");
    ASSERT_NE(sound, nullptr);
    // A sound that is not playing reports the silent value, both before it starts and after it is
    // stopped.
    EXPECT_EQ(sound->averagePowerForChannel(0), ombrel::ui::Sound::kSilentPower);
    ASSERT_TRUE(sound->play());
    // The sound's own samples over the last 0.1 s: well above silence, at most full scale.
    EXPECT_TRUE(processEventsUntil([&] { return sound->averagePowerForChannel(0) > -40.0f; }));
    EXPECT_LE(sound->averagePowerForChannel(0), 0.0f);
    sound->stop();
    EXPECT_EQ(sound->averagePowerForChannel(0), ombrel::ui::Sound::kSilentPower);
}

TEST_F(SoundPlayerTest, PlaysOnTheChosenDeviceOrElseOnTheDefaultOutput) {
    ombrel::ui::AudioDeviceSoundPlayer player(virtualDevice());
    auto sound = player.soundNamed("ombrel_Login");
    ASSERT_NE(sound, nullptr);
    bool ended = false;
    sound->setFinishedHandler([&](bool) { ended = true; });

    sound->setPlaybackDeviceIdentifier("headphones");
    ASSERT_TRUE(sound->play());
    ASSERT_TRUE(processEventsUntil([&] { return ended; }));
    // Checked before the unknown device is tried, because the message expected there would
    // otherwise already be in the log.
    EXPECT_FALSE(log().contains("No output device"));

    ended = false;
    // An identifier that no device has does not make play() fail: the sound still runs to its end,
    // and the log names the device that was not found.
    sound->setPlaybackDeviceIdentifier("unplugged");
    ASSERT_TRUE(sound->play());
    ASSERT_TRUE(processEventsUntil([&] { return ended; }));
    EXPECT_TRUE(log().contains("No output device unplugged"));
}

TEST_F(SoundPlayerTest, ASoundWithoutAResourceIsNone) {
    ombrel::ui::AudioDeviceSoundPlayer player(virtualDevice());
    EXPECT_EQ(player.soundNamed("ombrel_never_made"), nullptr);
    // The caller gets a null pointer, and the log tells which sound it was.
    EXPECT_TRUE(log().contains("The sound \"ombrel_never_made\" is missing"));
}

TEST_F(SoundPlayerTest, TheFakeEndsWhenTheTestSaysAndRemembersItsOutputs) {
    ombrel::testing::FakeSoundPlayer player;
    EXPECT_EQ(player.soundNamed("ombrel_no_such_sound"), nullptr);
    auto sound = player.soundNamed("ombrel_reaching_out");
    ASSERT_NE(sound, nullptr);
    std::vector<bool> ends;
    sound->setFinishedHandler([&](bool finished) { ends.push_back(finished); });
    sound->setPlaybackDeviceIdentifier("speakers");
    ASSERT_TRUE(sound->play());
    // The fake does not end by itself: finish() brings about the end reported as true, and the
    // stop after the second play the one reported as false.
    player.sound("ombrel_reaching_out")->finish();
    ASSERT_TRUE(sound->play());
    sound->stop();
    ASSERT_TRUE(processEventsUntil([&] { return ends.size() == 2; }));
    EXPECT_EQ(ends, (std::vector<bool>{true, false}));
    // One entry for each play: the identifier was set once and holds for both, so it appears
    // twice.
    EXPECT_EQ(player.sound("ombrel_reaching_out")->playedOn(),
              (std::vector<std::string>{"speakers", "speakers"}));
}

}  // namespace
