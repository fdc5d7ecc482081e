#include "platform/audio/AcousticEcho.h"
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/log/Log.h"
#include "platform/webrtc/CapturedAudio.h"
#include "platform/webrtc/PeerConnectionFactory.h"
#include "platform/webrtc/RemixResampler.h"
#include "tests/support/Sanitizers.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace ombrel::test {
namespace {

namespace audio = platform::audio;
namespace webrtc = platform::webrtc;

// The far end, bursts of voice-band noise, is played to the speaker; the room brings it back into
// the microphone. Playout feeds the echo canceller's reverse stream as the audio manager does; the
// processed capture is watched through a recording processor.
class EchoRig final : public audio::AudioTransport, public webrtc::VoEMediaProcess {
  public:
    explicit EchoRig(webrtc::VoiceEngine* engine) : engine_(engine) {}

    std::int32_t recordedDataIsAvailable(const std::int16_t* samples, std::size_t frames,
                                         std::size_t, std::size_t channels, std::uint32_t rate,
                                         std::uint32_t delay, std::int32_t drift,
                                         std::uint32_t level, bool key,
                                         std::uint32_t& newLevel) override {
        record(raw_, samples, frames * channels);
        webrtc::sendCapturedAudio(*engine_->base()->transmit_mixer(), samples, frames, channels,
                                  rate, delay, drift, level, key);
        newLevel = 0;
        return 0;
    }

    std::int32_t needMorePlayData(std::size_t frames, std::size_t, std::size_t channels,
                                  std::uint32_t rate, std::int16_t* samples, std::size_t& out,
                                  std::int64_t* elapsed, std::int64_t* ntp) override {
        farEnd_.read(samples, frames, channels, rate);
        lowPass(samples, frames, channels);
        out = frames;
        *elapsed = -1;
        *ntp = -1;
        played_.samples_per_channel_ = frames;
        played_.num_channels_ = channels;
        played_.sample_rate_hz_ = int(rate);
        std::copy_n(samples, frames * channels, played_.data_.begin());
        auto* processing = engine_->base()->audio_processing_module();
        webrtc::AudioFrame reverse;
        reverse.num_channels_ = 1;
        reverse.sample_rate_hz_ = processing->proc_sample_rate_hz();
        resampler_.RemixAndResample(played_, &reverse);
        processing->AnalyzeReverseStream(reverse);
        return 0;
    }

    void Process(int, webrtc::ProcessingTypes, std::int16_t audio10ms[], std::size_t length, int,
                 bool isStereo) override {
        record(processed_, audio10ms, length * (isStereo ? 2 : 1));
    }

    // Energy of the raw and the processed capture over the last `blocks` blocks.
    std::pair<double, double> lastEnergies(std::size_t blocks) {
        std::lock_guard lock(mutex_);
        auto tail = [&](const std::vector<double>& v) {
            double sum = 0;
            for (std::size_t i = v.size() - blocks; i < v.size(); ++i) {
                sum += v[i];
            }
            return sum;
        };
        return {tail(raw_), tail(processed_)};
    }
    std::size_t blocks() {
        std::lock_guard lock(mutex_);
        return std::min(raw_.size(), processed_.size());
    }

  private:
    // Voice-like: the energy below 4 kHz (a moving average of 12 samples at 48 kHz),
    // where the canceller's adaptive filter works.
    void lowPass(std::int16_t* samples, std::size_t frames, std::size_t channels) {
        for (std::size_t i = 0; i < frames; ++i) {
            history_[next_] = samples[i * channels];
            next_ = (next_ + 1) % history_.size();
            int sum = 0;
            for (int h : history_) {
                sum += h;
            }
            // Bursts like syllables: 300 ms on, 200 ms off.
            bool on = (sampleCount_++ / 48) % 500 < 300;
            std::fill_n(samples + i * channels, channels,
                        static_cast<std::int16_t>(on ? 3 * sum / int(history_.size()) : 0));
        }
    }

    void record(std::vector<double>& into, const std::int16_t* samples, std::size_t count) {
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i) {
            sum += double(samples[i]) * samples[i];
        }
        std::lock_guard lock(mutex_);
        into.push_back(sum);
    }

    webrtc::VoiceEngine* engine_;
    audio::SignalGenerator farEnd_ = audio::SignalGenerator::noise(0.3, 7);
    std::array<int, 12> history_{};
    std::size_t next_ = 0;
    std::size_t sampleCount_ = 0;
    webrtc::AudioFrame played_;
    webrtc::RemixResampler resampler_;
    std::mutex mutex_;
    std::vector<double> raw_;
    std::vector<double> processed_;
};

struct EchoCase {
    bool echoCanceller;
    double speed;  // the room keeps capture and render in step at any speed
    std::size_t blocks;
    double minAttenuationDb;
    double maxAttenuationDb;
};

void PrintTo(const EchoCase& c, std::ostream* out) {
    *out << "canceller " << (c.echoCanceller ? "on" : "off");
}

class EchoCancellerTest : public testing::TestWithParam<EchoCase> {};

TEST_P(EchoCancellerTest, AttenuatesTheEchoOfThePlayoutInTheCapture) {
#if defined(OMBREL_THREAD_SANITIZER) || defined(OMBREL_ADDRESS_SANITIZER)
    if (GetParam().echoCanceller) {
        // How far the canceller converges depends on the two threads keeping time;
        // under a sanitizer on a loaded machine they do not (and under the thread
        // sanitizer the canceller runs a hundred times slower). The path itself is
        // run by the case without the canceller and by the peer tests.
        GTEST_SKIP() << "the echo canceller's attenuation is measured in the default build only";
    }
#endif
    platform::log::ScopedCapture quiet;
    platform::log::setDefaultSinksEnabled(false);
    auto room = std::make_shared<audio::AcousticEcho>(30, 0.5, nullptr);
    audio::VirtualAudioDeviceSettings settings;
    settings.captureSource = room;
    settings.playoutSink = room;
    settings.speed = GetParam().speed;
    auto device = std::make_shared<audio::VirtualAudioDevice>(settings);
    ASSERT_TRUE(device->init(nullptr));
    auto factory = webrtc::PeerConnectionFactory::Create(device, {}, nullptr);
    ASSERT_TRUE(factory);
    webrtc::VoiceEngine* engine = factory->GetVoiceEngine();
    ASSERT_EQ(
        engine->audio_processing()->SetEcStatus(GetParam().echoCanceller, webrtc::kEcConference),
        0);
    ASSERT_EQ(engine->audio_processing()->SetNsStatus(false), 0);
    auto rig = std::make_shared<EchoRig>(engine);
    ASSERT_EQ(engine->external_media()->RegisterExternalMediaProcessing(
                  -1, webrtc::kRecordingAllChannelsMixed, rig),
              0);
    device->registerAudioCallback(rig);
    // The canceller converges badly when the capture runs long before the first
    // reverse frame: the speaker starts first, as it does when a call's far end comes in.
    ASSERT_TRUE(device->initPlayout() && device->startPlayout());
    for (int i = 0; i < 1000 && device->playedBlocks() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(device->initRecording() && device->startRecording());

    // The last two seconds are judged.
    const std::size_t kBlocks = GetParam().blocks;
    // A generous bound: sanitizers and a loaded machine slow the threads down.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (rig->blocks() < kBlocks && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    device->stopRecording();
    device->stopPlayout();
    ASSERT_GE(rig->blocks(), kBlocks);
    auto [raw, processed] = rig->lastEnergies(200);
    double attenuationDb = 10.0 * std::log10(raw / std::max(processed, 1.0));
    EXPECT_GE(attenuationDb, GetParam().minAttenuationDb) << attenuationDb;
    EXPECT_LE(attenuationDb, GetParam().maxAttenuationDb) << attenuationDb;
}

INSTANTIATE_TEST_SUITE_P(Canceller, EchoCancellerTest,
                         testing::Values(EchoCase{true, 4.0, 1000, 20.0, 1000.0},
                                         EchoCase{false, 4.0, 300, -1.0, 1.0}),
                         [](const testing::TestParamInfo<EchoCase>& info) {
                             return info.param.echoCanceller ? "On" : "Off";
                         });

}  // namespace
}  // namespace ombrel::test
