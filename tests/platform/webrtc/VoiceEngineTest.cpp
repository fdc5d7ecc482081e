/*
 * Checks the audio helpers, the parsers of session text, the voice engine's device and processing
 * controls, and the log sink that withholds session text. The helper tests work on hand-made
 * frames and sample blocks with known results. Tests that need an engine use a fixture that builds
 * a new virtual device and a factory over it for each test, then reach the controls through the
 * factory's voice engine. The log tests write through the engine's own logging macros or parsers
 * and inspect the captured lines.
 */
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/log/Log.h"
#include "platform/webrtc/AudioFrameOperations.h"
#include "platform/webrtc/AudioLevelMeter.h"
#include "platform/webrtc/PeerConnectionFactory.h"
#include "platform/webrtc/RemixResampler.h"
#include "platform/webrtc/StunServer.h"
#include "platform/webrtc/WebRtcLogSink.h"
#include "rtc_base/logging.h"
#include "tests/platform/audio/Goertzel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace ombrel::test {
namespace {

namespace audio = platform::audio;
namespace webrtc = platform::webrtc;

// Makes a 10 ms frame: rate / 100 gives 480 samples per channel at 48000 and 441 at 44100. Each
// call uses a new generator, so the tone starts afresh. At 1000 Hz a frame holds ten whole periods
// and successive frames join without a jump; at 440 Hz it holds 4.4, which suits single frames
// only.
webrtc::AudioFrame toneFrame(int rate, std::size_t channels, double hz) {
    webrtc::AudioFrame frame;
    frame.sample_rate_hz_ = rate;
    frame.num_channels_ = channels;
    frame.samples_per_channel_ = std::size_t(rate / 100);
    auto tone = audio::SignalGenerator::tone(hz, 0.5);
    tone.read(frame.data_.data(), frame.samples_per_channel_, channels, std::uint32_t(rate));
    return frame;
}

TEST(AudioFrameOperations, ChangeTheChannelCountInPlace) {
    webrtc::AudioFrame stereo;
    stereo.num_channels_ = 2;
    stereo.samples_per_channel_ = 2;
    stereo.data_[0] = 100;
    stereo.data_[1] = -300;
    stereo.data_[2] = 32767;
    stereo.data_[3] = 32767;
    // The pairs are averaged: (100 - 300) / 2 is -100. The second pair adds up to 65534, beyond 16
    // bits, so the sum needs a wider type to come out as 32767.
    ASSERT_EQ(webrtc::AudioFrameOperations::StereoToMono(&stereo), 0);
    EXPECT_EQ(stereo.num_channels_, 1u);
    EXPECT_EQ(stereo.data_[0], -100);
    EXPECT_EQ(stereo.data_[1], 32767);
    // The frame is mono by now, so a second downmix is refused.
    EXPECT_EQ(webrtc::AudioFrameOperations::StereoToMono(&stereo), -1);

    ASSERT_EQ(webrtc::AudioFrameOperations::MonoToStereo(&stereo), 0);
    EXPECT_EQ(stereo.num_channels_, 2u);
    // This also catches a wrong copy order. Spreading the samples from the front would overwrite
    // the 32767 in data_[1] before it was read and give -100 four times.
    EXPECT_EQ(std::vector<int>(stereo.data_.begin(), stereo.data_.begin() + 4),
              (std::vector<int>{-100, -100, 32767, 32767}));
    EXPECT_EQ(webrtc::AudioFrameOperations::MonoToStereo(&stereo), -1);
    EXPECT_EQ(webrtc::AudioFrameOperations::MonoToStereo(nullptr), -1);
}

TEST(RemixResampler, GivesTenMillisecondsAtTheAskedRateAndChannels) {
    struct Case {
        int fromRate;
        std::size_t fromChannels;
        int toRate;
        std::size_t toChannels;
    };
    // The cases cover a lower rate with fewer channels, a higher rate with more channels, no
    // change at all, and a lower rate alone.
    for (const Case& c : {Case{48000, 2, 44100, 1}, Case{16000, 1, 48000, 2},
                          Case{48000, 2, 48000, 2}, Case{48000, 1, 16000, 1}}) {
        webrtc::RemixResampler resampler;
        webrtc::AudioFrame out;
        // The resampler has a delay; judge the third frame.
        for (int i = 0; i < 3; ++i) {
            auto in = toneFrame(c.fromRate, c.fromChannels, 1000.0);
            in.timestamp_ = 960;
            // The output frame's rate and channel count are the request, and the sample count is
            // the resampler's answer. Both are set again for each round.
            out.sample_rate_hz_ = c.toRate;
            out.num_channels_ = c.toChannels;
            ASSERT_TRUE(resampler.RemixAndResample(in, &out));
        }
        EXPECT_EQ(out.samples_per_channel_, std::size_t(c.toRate / 100)) << c.toRate;
        EXPECT_EQ(out.num_channels_, c.toChannels);
        EXPECT_EQ(out.timestamp_, 960u);
        std::vector<std::int16_t> left;
        for (std::size_t i = 0; i < out.samples_per_channel_; ++i) {
            // Takes the first channel of the interleaved output, so one power check serves mono
            // and stereo.
            left.push_back(out.data_[i * out.num_channels_]);
        }
        // The bound asks only that the 1000 Hz tone clearly survives the conversion, not that its
        // level is exact.
        EXPECT_GT(goertzelPower(left, 1000.0, c.toRate), 0.03) << c.fromRate << "->" << c.toRate;
    }
    webrtc::RemixResampler resampler;
    webrtc::AudioFrame out;
    // Three output channels are refused, even though the rate stays the same.
    out.sample_rate_hz_ = 48000;
    out.num_channels_ = 3;
    EXPECT_FALSE(resampler.RemixAndResample(toneFrame(48000, 1, 440.0), &out));
}

TEST(AudioLevelMeter, ReportsThePeakOfTheLastTenBlocks) {
    webrtc::AudioLevelMeter meter;
    std::vector<std::int16_t> quiet(480, 100);
    std::vector<std::int16_t> loud(480, -32768);
    // One loud block and eight quiet ones make nine, so the level is still at its start value. The
    // tenth block brings the loud peak out.
    meter.ComputeLevel(loud);
    for (int i = 0; i < 8; ++i) {
        meter.ComputeLevel(quiet);
    }
    EXPECT_EQ(meter.LevelFullRange(), 0u);  // not renewed before the tenth block
    meter.ComputeLevel(quiet);
    // The magnitude of -32768 does not fit in a signed 16-bit sample, so the peak is reported as
    // 32767.
    EXPECT_EQ(meter.LevelFullRange(), 32767u);
    for (int i = 0; i < 10; ++i) {
        meter.ComputeLevel(quiet);
    }
    // Ten further quiet blocks fill a whole new period, in which the loud block no longer counts.
    EXPECT_EQ(meter.LevelFullRange(), 100u);
}

TEST(SessionDescription, ParsesOnlyWhatTheEngineCanRead) {
    std::string error;
    // An unknown type is refused, and the error has to name it so that the caller can tell what
    // was wrong.
    EXPECT_FALSE(webrtc::CreateSessionDescription("bogus", "v=0\r\n", &error));
    EXPECT_NE(error.find("bogus"), std::string::npos);
    EXPECT_FALSE(webrtc::CreateSessionDescription("offer", "not an sdp", &error));
    EXPECT_FALSE(webrtc::CreateIceCandidate("0", 0, "candidate:garbage", &error));
    auto candidate = webrtc::CreateIceCandidate(
        "0", 0, "candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host generation 0");
    ASSERT_TRUE(candidate);
    EXPECT_EQ(candidate->sdp_mid, "0");
    EXPECT_EQ(webrtc::StunUri("stun.example.org", 3478), "stun:stun.example.org:3478");
    EXPECT_EQ(webrtc::kDefaultStunPort, 19302);
}

class FactoryTest : public testing::Test {
  protected:
    void SetUp() override {
        // Keeps log lines out of the test output. The log tests install a capture of their own and
        // still see them.
        platform::log::setDefaultSinksEnabled(false);
        audio::VirtualAudioDeviceSettings settings;
        // Two named devices, so that tests can tell a chosen device from the default entry and
        // check the order.
        settings.playoutDevices = {{"Speaker A", "speaker-a"}, {"Speaker B", "speaker-b"}};
        device_ = std::make_shared<audio::VirtualAudioDevice>(settings);
        device_->init(nullptr);
        webrtc::NetworkSettings network;
        network.ignoreLoopback = false;
        network.allowedInterfaces = {"lo"};
        factory_ = webrtc::PeerConnectionFactory::Create(device_, network, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so voice() is not reached
        // with a null factory.
        ASSERT_TRUE(factory_);
    }

    webrtc::VoiceEngine& voice() { return *factory_->GetVoiceEngine(); }

    std::shared_ptr<audio::VirtualAudioDevice> device_;
    std::shared_ptr<webrtc::PeerConnectionFactory> factory_;
};

TEST_F(FactoryTest, HardwareListsTheDefaultFirstAndSelectsByIndex) {
    auto* hardware = voice().hardware();
    int count = 0;
    ASSERT_EQ(hardware->GetNumOfPlayoutDevices(count), 0);
    // Two devices plus the default entry at index 0. Real devices are thus shifted by one: index 2
    // is the second speaker.
    ASSERT_EQ(count, 3);
    struct Expected {
        const char* name;
        const char* id;
    };
    const Expected expected[] = {
        {"default (Speaker A)", ""}, {"Speaker A", "speaker-a"}, {"Speaker B", "speaker-b"}};
    for (int i = 0; i < count; ++i) {
        char name[128];
        char guid[128];
        ASSERT_EQ(hardware->GetPlayoutDeviceName(i, name, guid), 0);
        EXPECT_STREQ(name, expected[i].name);
        EXPECT_STREQ(guid, expected[i].id);
    }
    char name[128];
    char guid[128];
    EXPECT_EQ(hardware->GetPlayoutDeviceName(3, name, guid), -1);

    EXPECT_EQ(hardware->SetPlayoutDevice(2), 0);
    EXPECT_EQ(device_->selectedPlayoutDeviceId(), "speaker-b");
    // Choosing the default clears the selection instead of storing the first speaker's id, hence
    // the empty optional below.
    EXPECT_EQ(hardware->SetPlayoutDevice(0), 0);
    EXPECT_EQ(device_->selectedPlayoutDeviceId(), std::nullopt);
    // With three entries the last valid index is 2.
    EXPECT_EQ(hardware->SetPlayoutDevice(3), -1);
    // The fixture names no recording device, so this id comes from the virtual device's default
    // settings.
    EXPECT_EQ(hardware->SetRecordingDevice(1, webrtc::kStereoBoth), 0);
    EXPECT_EQ(device_->selectedRecordingDeviceId(), "virtual-microphone");
    int rate = 0;
    EXPECT_EQ(hardware->PlayoutSampleRate(rate), 0);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(voice().base()->audio_device_module(), device_);
}

TEST_F(FactoryTest, AudioProcessingSwitchesAreKeptAndReported) {
    auto* processing = voice().audio_processing();
    bool enabled = false;
    webrtc::EcModes ec = webrtc::kEcUnchanged;
    EXPECT_EQ(processing->SetEcStatus(true, webrtc::kEcConference), 0);
    // Switches echo cancellation off without naming a mode. The conference mode set before must
    // survive, as the report below shows.
    EXPECT_EQ(processing->SetEcStatus(false, webrtc::kEcUnchanged), 0);
    EXPECT_EQ(processing->GetEcStatus(enabled, ec), 0);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(ec, webrtc::kEcConference);
    // A value outside the enumeration must be refused, not stored.
    EXPECT_EQ(processing->SetEcStatus(true, static_cast<webrtc::EcModes>(9)), -1);

    webrtc::AgcModes agc = webrtc::kAgcUnchanged;
    EXPECT_EQ(processing->SetAgcStatus(true, webrtc::kAgcFixedDigital), 0);
    EXPECT_EQ(processing->GetAgcStatus(enabled, agc), 0);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(agc, webrtc::kAgcFixedDigital);
    EXPECT_EQ(processing->SetAgcConfig({1, 9, true}), 0);
    // The refused configuration must leave the earlier one in place, so the target level read back
    // is still 1.
    EXPECT_EQ(processing->SetAgcConfig({40, 9, true}), -1);
    webrtc::AgcConfig config;
    EXPECT_EQ(processing->GetAgcConfig(config), 0);
    EXPECT_EQ(config.targetLeveldBOv, 1);

    EXPECT_EQ(processing->SetTypingDetectionStatus(true), 0);
    EXPECT_EQ(processing->GetTypingDetectionStatus(enabled), 0);
    EXPECT_TRUE(enabled);
    webrtc::NsModes ns = webrtc::kNsUnchanged;
    // No mode has been chosen before, so "unchanged" has nothing to keep and the default is
    // reported.
    EXPECT_EQ(processing->SetNsStatus(true, webrtc::kNsUnchanged), 0);
    EXPECT_EQ(processing->GetNsStatus(enabled, ns), 0);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(ns, webrtc::kNsDefault);

    auto* apm = voice().base()->audio_processing_module();
    // Built at the rate the module itself reports, so the first call is accepted. Only the rate is
    // then altered, which shows that the rate alone causes the refusal.
    auto frame = toneFrame(apm->proc_sample_rate_hz(), 1, 440.0);
    EXPECT_EQ(apm->AnalyzeReverseStream(frame), 0);
    frame.sample_rate_hz_ = 12345;
    EXPECT_EQ(apm->AnalyzeReverseStream(frame), -1);
}

TEST_F(FactoryTest, RefusesWhatDoesNotParse) {
    webrtc::RTCConfiguration configuration;
    auto pc = factory_->CreatePeerConnection(configuration, {});
    ASSERT_TRUE(pc);
    // With no observer given, the return value is the only report of a refusal.
    EXPECT_FALSE(pc->SetRemoteDescription(nullptr, {"offer", "garbage"}));
    EXPECT_FALSE(pc->SetRemoteDescription(nullptr, {"bogus", "v=0"}));
    EXPECT_FALSE(pc->AddIceCandidate({"0", 0, "candidate:garbage"}));
    // None of the refused calls may leave a remote description behind.
    EXPECT_FALSE(pc->remote_description());

    // One server address with an unknown scheme is enough to make the creation fail, with an error
    // from the WebRTC domain.
    configuration.servers.push_back({{"bogus://nowhere"}, "", ""});
    platform::Error error;
    EXPECT_FALSE(factory_->CreatePeerConnection(configuration, {}, &error));
    EXPECT_EQ(error.domain, webrtc::kWebRtcErrorDomain);

    EXPECT_FALSE(webrtc::PeerConnectionFactory::Create(nullptr, {}, &error));
}

TEST_F(FactoryTest, EngineLogGoesToTheSystemLog) {
    platform::log::ScopedCapture capture;
    RTC_LOG(LS_WARNING) << "engine warning probe";
    RTC_LOG(LS_INFO) << "engine info probe";
    bool found = false;
    // The engine may log lines of its own meanwhile, so the probe is searched for and not expected
    // at a fixed place.
    for (const auto& line : capture.sink().lines()) {
        if (line.text.find("engine warning probe") != std::string::npos) {
            found = true;
            EXPECT_EQ(line.tag, "WebRTC");
            EXPECT_EQ(line.level, platform::log::Level::Warning);
        }
    }
    EXPECT_TRUE(found);
    // Info lies below the level that is passed on, so this probe must not arrive.
    EXPECT_FALSE(capture.sink().contains("engine info probe"));
}

TEST_F(FactoryTest, EngineLogNeverQuotesSessionText) {
    platform::log::ScopedCapture capture;
    // Each confidential value begins with SECRET, so a single search covers credentials,
    // fingerprint and address alike.
    const std::string offer =
        "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
        "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=ice-ufrag:SECRETUFRAG\r\n"
        "a=ice-pwd:SECRETPASSWORD0123456789\r\na=fingerprint:sha-256 SECRETFINGERPRINT\r\n";
    EXPECT_FALSE(webrtc::CreateSessionDescription("offer", offer));
    EXPECT_FALSE(webrtc::CreateIceCandidate("0", 0, "candidate:1 1 udp SECRETADDRESS"));
    // Sends a line with session text whatever the two parsers chose to log, so there is at least
    // one line to cut.
    RTC_LOG(LS_WARNING) << "Failed to parse: \"a=ice-pwd:SECRETPASSWORD0123456789\"";
    bool quoted = false;
    for (const auto& line : capture.sink().lines()) {
        EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
        quoted =
            quoted || line.text.find("Failed to parse: \"[session description text withheld]") !=
                          std::string::npos;
    }
    // Without this check the test would also pass if no line reached the capture.
    EXPECT_TRUE(quoted);
}

// Calls the sink's text function directly, so no engine is needed. Text is kept up to the first
// mark of session data, and everything from there to the end gives way to one notice.
TEST(WebRtcLogSinkText, KeepsPlainLinesAndCutsBeforeSessionText) {
    struct Case {
        std::string_view in;
        std::string_view out;
    } cases[] = {
        {"(port.cc:12): Port destroyed", "(port.cc:12): Port destroyed"},
        {"(x.cc:1): bad line a=ice-pwd:abc",
         "(x.cc:1): bad line [session description text withheld]"},
        {"(x.cc:2): Failed to parse: v=0 o=-",
         "(x.cc:2): Failed to parse: [session description text withheld]"},
        {"candidate:1 1 udp 127.0.0.1", "[session description text withheld]"},
        // The engine's own words before credentials and fingerprints.
        {"(p2p_transport_channel.cc:3): Set ICE ufrag: Ab12 pwd: Cd34Ef56 on transport audio",
         "(p2p_transport_channel.cc:3): Set ICE [session description text withheld]"},
        {"Received remote ICE parameters: ufrag=Ab12, renomination enabled",
         "Received remote ICE parameters: [session description text withheld]"},
        {"Local fingerprint does not match identity. Expected: AB:CD",
         "Local [session description text withheld]"},
        {"Conn[x]: bad STUN request username=Ab12:Cd34",
         "Conn[x]: bad STUN request [session description text withheld]"},
        {"FINGERPRINT_FAILURE from 127.0.0.1", "[session description text withheld]"},
    };
    // The cut takes harmless words too: "renomination enabled" goes along with the ufrag before
    // it. A line that starts with a mark is reduced to the notice alone, and "fingerprint" counts
    // in lower and upper case.
    for (const auto& c : cases) {
        EXPECT_EQ(webrtc::WebRtcLogSink::withoutSessionText(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace ombrel::test
