/*
 * Runs the real audio manager over a virtual device and measures what comes out. Known tones go in
 * through ToneEngine channels, the manager ties channels to peers and places them around the
 * listener, and the mixed stereo ends in a memory sink or in a buffer the test passes itself.
 * Levels, lags and tone powers are then compared with the ear model or with a reference run. Some
 * tests skip the device threads and call the manager's playout and recording callbacks directly,
 * to control the format and the block size.
 */
#include "Media/engine/AudioManager.h"
#include "Media/spatial/EarTables.h"
#include "Media/spatial/SpectralBinauralContext.h"
#include "platform/audio/MemorySink.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/log/Log.h"
#include "tests/Media/engine/ToneEngine.h"
#include "tests/platform/audio/Goertzel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace ombrel::test {
namespace {

using namespace std::chrono_literals;
namespace audio = platform::audio;

constexpr double kPi = std::numbers::pi;
// Tones at bin centres of the 1024-point transform at 48 kHz. At bin 10 a whole head's
// delay is less than half a period, so the lag between the ears is unambiguous.
constexpr double kBin10Hz = 10.0 * 48000.0 / 1024.0;
// Bin 10 is 468.75 Hz and bin 21 is 984.375 Hz. A tone on a bin centre can be compared with the
// ear model's value for that bin without interpolating.
constexpr double kBin21Hz = 21.0 * 48000.0 / 1024.0;

// The real audio manager over the virtual device, its engine a set of tones: what
// the speaker played is kept for the test.
class MixerRig {
  public:
    // The order matters: the device is initialised before the engine and the manager receive it,
    // and the engine exists before it is attached. The sink has a member initialiser, so it is
    // ready when the settings take it here.
    explicit MixerRig(std::uint32_t rate = 48000, std::size_t playoutChannels = 2) {
        audio::VirtualAudioDeviceSettings settings;
        settings.speed = 0.0;  // as fast as the threads go
        settings.sampleRate = rate;
        settings.playoutChannels = playoutChannels;
        settings.playoutSink = sink;
        device = std::make_shared<audio::VirtualAudioDevice>(settings);
        device->init(nullptr);
        engine = std::make_unique<ToneEngine>(device);
        manager = AudioManager::create(1, device);
        manager->attachVoiceEngine(engine.get());
    }
    // The manager was given a raw pointer to the engine, so it is shut down while the engine is
    // still alive. Members are then destroyed in reverse order, which releases the rig's manager
    // before its engine.
    ~MixerRig() { manager->shutdown(); }

    // Plays `blocks` blocks and returns them, the device stopped again.
    std::vector<std::int16_t> play(std::size_t blocks) {
        // A block is 10 ms: 20 blocks at 48000 Hz are 9600 frames, or 19200 interleaved samples in
        // stereo.
        const std::size_t frames = blocks * device->playoutSampleRate() / 100;
        EXPECT_TRUE(device->initPlayout());
        EXPECT_TRUE(device->startPlayout());
        EXPECT_TRUE(sink->waitForFrames(frames, 30s));
        device->stopPlayout();
        auto all = sink->samples();
        // The device may have played past the requested frames before it stopped, so the surplus
        // is cut. The minimum keeps a short recording short instead of padding it with zeros that
        // would look like silence.
        all.resize(std::min(all.size(), frames * device->playoutChannels()));
        return all;
    }

    std::shared_ptr<audio::MemorySink> sink = std::make_shared<audio::MemorySink>();
    std::shared_ptr<audio::VirtualAudioDevice> device;
    std::unique_ptr<ToneEngine> engine;
    std::shared_ptr<AudioManager> manager;
};

// Squares are summed as doubles, so long recordings do not overflow. The input must not be empty,
// since 0/0 gives NaN.
double rms(const std::vector<std::int16_t>& x) {
    double sum = 0;
    for (auto s : x) {
        sum += double(s) * double(s);
    }
    return std::sqrt(sum / double(x.size()));
}

// Turns the default log sinks off for the length of a test and on again afterwards, so the setting
// does not leak into other tests.
class MixerOnVirtualDevice : public testing::Test {
  protected:
    void SetUp() override { platform::log::setDefaultSinksEnabled(false); }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }
};

TEST_F(MixerOnVirtualDevice, SilenceBeforeAnyPeerAndTheClockStillRuns) {
    MixerRig rig;
    rig.engine->setTone(3, 1000.0, 0.5);  // a channel nobody was given
    auto played = rig.play(20);
    for (auto s : played) {
        ASSERT_EQ(s, 0);
    }
    platform::webrtc::AudioFrame frame;
    // The device is stopped by now, so this block is mixed by the test's own call. Its timestamp
    // must be a multiple of 480 and at least 9600, which shows that the silent blocks advanced the
    // clock too.
    rig.manager->mixer().mix();
    ASSERT_EQ(rig.manager->mixer().getMixedAudio(48000, 2, frame), 0);
    EXPECT_EQ(frame.samples_per_channel_, 480u);
    EXPECT_EQ(frame.timestamp_ % 480u, 0u);
    EXPECT_GE(frame.timestamp_, 20u * 480u);
}

TEST_F(MixerOnVirtualDevice, APeerOnTheRightIsLouderAndEarlierThereByTheEarModel) {
    MixerRig rig;
    rig.engine->setTone(5, kBin10Hz, 0.25);
    rig.manager->assignPeer("right", 5);
    ASSERT_TRUE(rig.manager->setPosition("right", kPi / 2.0, 0.4));
    auto ears = splitStereo(rig.play(120), 4800);

    // A second context, loaded with the same ear data, supplies the expected values. Entry 10 of
    // its level and delay arrays belongs to the tone's frequency, as 48000/1024 times 10 is 468.75
    // Hz.
    msm::SpectralBinauralContext context(480, 1024, 512, msm::AtmosphericAbsorption::kISO, 48000.0,
                                         20.0, 1.0, 50.0);
    msm::loadEarData(context);
    double levelDifference = 20.0 * std::log10(rms(ears.right) / rms(ears.left));
    EXPECT_NEAR(levelDifference, context.level[10], 0.05);
    // The left ear hears it later: positive lag of left behind right.
    double lag = lagOf(ears.right, ears.left, 50);
    // One sample lasts about 20.8 microseconds, so the tolerance of 2 demands a lag accurate to
    // roughly a tenth of a sample.
    EXPECT_NEAR(lag / 48000.0 * 1e6, context.delay[10] * 1e6, 2.0);  // microseconds
}

TEST_F(MixerOnVirtualDevice, WhisperGainMovesAPeerAwayAndMuteLowersItByMoreThan55dB) {
    // A new rig for each gain keeps filter and position state of one run out of the next. The gain
    // multiplies distance, not loudness: by the distance law tested below, position 0.4 gives 1.2,
    // 2.4 and 1200 for the three gains.
    auto levelAtGain = [](float gain) {
        MixerRig rig;
        rig.engine->setTone(1, kBin21Hz, 0.5);
        rig.manager->assignPeer("peer", 1);
        rig.manager->setPositionAndGain("peer", 0.0, 0.4, gain);
        auto ears = splitStereo(rig.play(60), 2400);
        return rms(ears.left) + rms(ears.right);
    };
    double normal = levelAtGain(1.0f);
    double whispering = levelAtGain(2.0f);  // the others during a whisper: twice as far
    double muted = levelAtGain(1000.0f);
    // Without a clearly audible reference, the ratios below could pass on near silence.
    ASSERT_GT(normal, 100.0);
    EXPECT_GT(20.0 * std::log10(normal / whispering), 3.0);
    // The floor of 1e-9 keeps the division finite if the muted peer rounds to all zeros.
    EXPECT_GT(20.0 * std::log10(normal / std::max(muted, 1e-9)), 55.0);
}

TEST_F(MixerOnVirtualDevice, EightPeersMixIntoStereoAndANinthIsNotHeard) {
    MixerRig rig;
    const double tones[9] = {300, 500, 700, 900, 1100, 1300, 1500, 1700, 2500};
    for (int i = 0; i < 9; ++i) {
        rig.engine->setTone(i, tones[i], 0.1);
        std::string peer = "peer" + std::to_string(i);
        rig.manager->assignPeer(peer, i);
        // The peers are spread in steps of 22.5 degrees from far left, -90, to far right, +90 for
        // the ninth, with slightly growing distances.
        rig.manager->setPosition(peer, -kPi / 2.0 + i * kPi / 8.0, 0.3 + 0.05 * i);
    }
    // Source ids start at 1, so the eighth peer holds 8. The ninth finds no free source and gets
    // -1.
    EXPECT_EQ(rig.manager->mixer().sourceIdOf("peer7"), 8);
    EXPECT_EQ(rig.manager->mixer().sourceIdOf("peer8"), -1);
    auto played = rig.play(60);
    auto ears = splitStereo(played, 2400);
    for (int i = 0; i < 8; ++i) {
        // Both ears are added because a peer at the side is weaker in the far ear.
        double power = goertzelPower(ears.left, tones[i], 48000.0) +
                       goertzelPower(ears.right, tones[i], 48000.0);
        EXPECT_GT(power, 1e-5) << tones[i] << " Hz";
    }
    EXPECT_LT(
        goertzelPower(ears.left, tones[8], 48000.0) + goertzelPower(ears.right, tones[8], 48000.0),
        1e-8);

    // A released source goes to the next peer whose stream arrives.
    rig.manager->releasePeer("peer2");
    rig.manager->assignPeer("peer8", 8);
    // "peer2" was the third to be assigned and so held source 3, which is the id that becomes
    // free.
    EXPECT_EQ(rig.manager->mixer().sourceIdOf("peer8"), 3);
}

TEST_F(MixerOnVirtualDevice, APeerAssignedTwiceKeepsOneSourceAndReleasingFreesIt) {
    MixerRig rig;
    rig.manager->assignPeer("a", 1);
    // Assigning a known peer again must not use up a second source. If it did, "b" would receive 3
    // instead of 2.
    rig.manager->assignPeer("a", 2);
    EXPECT_EQ(rig.manager->mixer().sourceIdOf("a"), 1);
    rig.manager->assignPeer("b", 3);
    EXPECT_EQ(rig.manager->mixer().sourceIdOf("b"), 2);
    rig.manager->releasePeer("a");
    EXPECT_EQ(rig.manager->mixer().sourceIdOf("a"), -1);
    rig.manager->assignPeer("c", 4);
    // The lowest free id is handed out: 1 was just released, so "c" gets it although higher ids
    // were never used.
    EXPECT_EQ(rig.manager->mixer().sourceIdOf("c"), 1);
}

TEST_F(MixerOnVirtualDevice, AFailedPullIsSilenceNotTheVoiceBefore) {
    MixerRig rig;
    rig.engine->setTone(1, 600.0, 0.5);  // channel 2 has nothing to give
    rig.manager->assignPeer("loud", 1);
    rig.manager->assignPeer("broken", 2);
    rig.manager->setPosition("loud", -kPi / 2.0, 0.4);
    rig.manager->setPosition("broken", kPi / 2.0, 0.4);
    // Called on the spot, this renders the loud peer alone in a rig of its own as the reference.
    // The right ear is compared below because the broken peer stands there and the loud one is on
    // the far side, so a repeated old block would stand out.
    auto solo = [&] {
        MixerRig alone;
        alone.engine->setTone(1, 600.0, 0.5);
        alone.manager->assignPeer("loud", 1);
        alone.manager->setPosition("loud", -kPi / 2.0, 0.4);
        return splitStereo(alone.play(40), 2400);
    }();
    auto both = splitStereo(rig.play(40), 2400);
    // The broken source adds nothing: the output is the loud one's alone.
    EXPECT_NEAR(rms(both.right), rms(solo.right), 0.02 * rms(solo.right) + 1.0);
}

TEST_F(MixerOnVirtualDevice, DevicesAt44100AndMonoGetTheirOwnBlock) {
    struct Case {
        std::uint32_t rate;
        std::size_t channels;
    };
    for (Case c : {Case{44100, 2}, Case{48000, 1}}) {
        // The rig stays at 48000 Hz stereo in both cases. The format under test is the one passed
        // to the callback, so the manager has to convert.
        MixerRig rig(48000, 2);
        rig.engine->setTone(1, 1000.0, 0.5);
        rig.manager->assignPeer("p", 1);
        rig.manager->setPosition("p", 0.0, 0.4);
        for (int i = 0; i < 5; ++i) {
            rig.manager->mixer().mix();
        }
        // Sixteen extra samples holding 7 act as a guard behind the block. At 44100 Hz stereo the
        // block is 441 frames, or 882 samples, and the reported count is in frames.
        std::vector<std::int16_t> buffer(c.rate / 100 * c.channels + 16, 7);
        std::size_t written = 0;
        std::int64_t elapsed = 0, ntp = 0;
        rig.manager->needMorePlayData(c.rate / 100, 2, c.channels, c.rate, buffer.data(), written,
                                      &elapsed, &ntp);
        EXPECT_EQ(written, c.rate / 100) << c.rate << "/" << c.channels;
        EXPECT_EQ(buffer.back(), 7) << "wrote past the block";
        EXPECT_EQ(elapsed, -1);
    }
}

TEST_F(MixerOnVirtualDevice, ThePlayoutCopyNeverWritesMoreThanAsked) {
    MixerRig rig;
    rig.manager->assignPeer("p", 1);
    rig.engine->setTone(1, 1000.0, 0.5);
    std::vector<std::int16_t> buffer(2 * 480, 7);
    std::size_t written = 0;
    rig.manager->needMorePlayData(100, 2, 2, 48000, buffer.data(), written, nullptr, nullptr);
    EXPECT_EQ(written, 100u);
    // 100 stereo frames fill samples 0 to 199, so index 200 is the first that must stay untouched.
    EXPECT_EQ(buffer[200], 7);
    // A channel count the mixer cannot make: nothing written, said so.
    rig.manager->needMorePlayData(480, 2, 6, 48000, buffer.data(), written, nullptr, nullptr);
    EXPECT_EQ(written, 0u);
}

TEST_F(MixerOnVirtualDevice, CaptureReachesTheTransmitPathAtTheScaledLevel) {
    MixerRig rig;
    std::vector<std::int16_t> block(480, 100);
    // Starting at 99 lets the zero expected below prove that the call wrote the value.
    std::uint32_t newLevel = 99;
    // The virtual device's microphone goes up to 255: levels pass unchanged.
    rig.engine->setCaptureLevel(128);
    EXPECT_EQ(rig.manager->recordedDataIsAvailable(block.data(), 480, 2, 1, 48000, 0, 0, 128, false,
                                                   newLevel),
              0);
    EXPECT_EQ(rig.engine->lastMicLevel(), 128);
    EXPECT_EQ(newLevel, 0u);  // the gain control asked for no change
    rig.engine->setCaptureLevel(200);
    // The engine now wants 200 while the device reports 128, so the new level comes back both as
    // the return value and through the reference. When the two agreed above, both were 0.
    EXPECT_EQ(rig.manager->recordedDataIsAvailable(block.data(), 480, 2, 1, 48000, 0, 0, 128, false,
                                                   newLevel),
              200);
    EXPECT_EQ(newLevel, 200u);

    // And from the device's own recording thread.
    auto before = rig.engine->capturedBlocks();
    ASSERT_TRUE(rig.device->initRecording());
    ASSERT_TRUE(rig.device->startRecording());
    for (int i = 0; i < 2000 && rig.engine->capturedBlocks() < before + 10; ++i) {
        std::this_thread::sleep_for(1ms);
    }
    rig.device->stopRecording();
    EXPECT_GE(rig.engine->capturedBlocks(), before + 10);
}

TEST_F(MixerOnVirtualDevice, MicrophoneLevelScale) {
    struct Case {
        std::uint32_t current, maximum, scaled, maximumAfter;
    };
    // Levels are scaled to 0..255 and rounded: 32768 * 255 / 65535 is 127.502, giving 128. A
    // current level above the maximum raises the maximum, so 300 of 255 becomes 255 of 300. A
    // maximum of 0 gives 0 and stays 0.
    for (Case c : {Case{100, 255, 100, 255}, Case{255, 255, 255, 255},
                   Case{32768, 65535, 128, 65535}, Case{300, 255, 255, 300}, Case{5, 0, 0, 0}}) {
        std::uint32_t maximum = c.maximum;
        EXPECT_EQ(AudioManager::scaledMicLevel(c.current, maximum), c.scaled) << c.current;
        EXPECT_EQ(maximum, c.maximumAfter) << c.current;
    }
}

TEST_F(MixerOnVirtualDevice, TheEchoCancellerIsFedThePlayout) {
    MixerRig rig;
    rig.engine->setTone(1, 1000.0, 0.5);
    rig.manager->assignPeer("p", 1);
    rig.manager->setPosition("p", 0.0, 0.4);
    rig.play(30);
    // At least one reverse block per played block must have been accepted, and the peak shows that
    // they carried the tone rather than silence.
    EXPECT_GE(rig.engine->reverseBlocks(), 30u);
    EXPECT_GT(rig.engine->reversePeak(), 1000.0);
}

TEST_F(MixerOnVirtualDevice, BeforeAttachPlayoutLeavesTheBufferAlone) {
    auto device = std::make_shared<audio::VirtualAudioDevice>();
    auto manager = AudioManager::create(1, device);
    std::vector<std::int16_t> buffer(960, 7);
    // The odd starting values 42, 5 and 7 must all survive. With no engine attached the call
    // returns 0 and writes none of its outputs, unlike the unsupported channel count tested above,
    // which sets the written count to 0.
    std::size_t written = 42;
    std::int64_t elapsed = 5;
    EXPECT_EQ(
        manager->needMorePlayData(480, 2, 2, 48000, buffer.data(), written, &elapsed, nullptr), 0);
    EXPECT_EQ(written, 42u);
    EXPECT_EQ(elapsed, 5);
    EXPECT_EQ(buffer[0], 7);
    manager->shutdown();
}

TEST(MixerSource, DistanceLaw) {
    struct Case {
        double position;
        float gain;
        double distance;
    };
    // Up to 0.75 the cases follow three times the position, but never less than 0.75: 0.2 would
    // give 0.6 and becomes 0.75. From 0.76 on a different curve applies, with 1.0 giving 14. The
    // gain multiplies the result last, so 0.4 with gain 1000 gives 1.2 * 1000 = 1200.
    for (Case c : {Case{100.0, 1.0f, 100.0}, Case{100.0, 2.0f, 200.0}, Case{0.2, 1.0f, 0.75},
                   Case{0.25, 1.0f, 0.75}, Case{0.4, 1.0f, 1.2}, Case{0.5, 1.0f, 1.5},
                   Case{0.75, 1.0f, 2.25}, Case{0.76, 1.0f, 2.167808}, Case{1.0, 1.0f, 14.0},
                   Case{2.0, 1.0f, 15.0}, Case{0.4, 2.0f, 2.4}, Case{1.0, 2.0f, 28.0},
                   Case{0.4, 1000.0f, 1200.0}}) {
        Source source(1, 1);
        source.setPosition(0.3, c.position);
        source.setGain(c.gain);
        EXPECT_NEAR(source.distance(), c.distance, 1e-6) << c.position << " x " << c.gain;
    }
    // The second constructor argument selects the law: with 2, position 2.0 is simply tripled to
    // 6, where a source built with 1 gives 15.
    Source mobile(1, 2);
    mobile.setPosition(0.0, 2.0);
    EXPECT_DOUBLE_EQ(mobile.distance(), 6.0);
    Source fresh(4, 1);
    EXPECT_DOUBLE_EQ(fresh.azimuth(), kPi / 2.0);
    EXPECT_DOUBLE_EQ(fresh.distance(), 100.0);
}

}  // namespace
}  // namespace ombrel::test
