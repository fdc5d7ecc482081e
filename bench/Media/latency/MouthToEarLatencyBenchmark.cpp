// Mouth-to-ear latency on loopback: a click that A's virtual microphone hands to the
// engine, through A's capture path, the codec, the network, B's jitter buffer, the
// spatial mixer and B's virtual speaker. Both devices run in real time. The counters
// are milliseconds: the median of several clicks, and the fastest and slowest.
#include "Media/api/MediaAPI.h"
#include "platform/audio/CaptureSource.h"
#include "platform/audio/PlayoutSink.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/log/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace audio = platform::audio;

constexpr std::size_t kClicks = 9;
// Apart far enough that the jitter buffer forgets one click before the next.
constexpr auto kClickEvery = 600ms;

// A microphone that is silent but for a short 2 kHz burst (a click the codec keeps)
// every `kClickEvery`; it notes when it handed each burst over.
class ClickSource final : public audio::CaptureSource {
  public:
    void read(std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
              std::uint32_t sampleRate) override {
        std::fill(samples, samples + samplesPerChannel * channels, std::int16_t{0});
        if (!armed_.load()) {
            return;
        }
        const auto now = Clock::now();
        if (now < nextClick_) {
            return;
        }
        nextClick_ = now + kClickEvery;
        const std::size_t burst = sampleRate / 200;  // 5 ms
        for (std::size_t i = 0; i < std::min(burst, samplesPerChannel); ++i) {
            auto value = static_cast<std::int16_t>(
                16000.0 * std::sin(2.0 * std::numbers::pi * 2000.0 * double(i) / sampleRate));
            for (std::size_t c = 0; c < channels; ++c) {
                samples[i * channels + c] = value;
            }
        }
        std::lock_guard lock(mutex_);
        sent_.push_back(now);
    }

    void arm() { armed_ = true; }
    std::vector<Clock::time_point> sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }

  private:
    std::atomic<bool> armed_{false};
    Clock::time_point nextClick_{};
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> sent_;
};

// A speaker that notes when a block holding the start of a click reached it: the
// first loud sample after a stretch of quiet.
class ClickDetector final : public audio::PlayoutSink {
  public:
    void write(const std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
               std::uint32_t sampleRate) override {
        const auto now = Clock::now();
        for (std::size_t i = 0; i < samplesPerChannel; ++i) {
            int loudest = 0;
            for (std::size_t c = 0; c < channels; ++c) {
                loudest = std::max(loudest, std::abs(int(samples[i * channels + c])));
            }
            if (loudest > 1500) {
                if (quietFrames_ > sampleRate / 5) {
                    std::lock_guard lock(mutex_);
                    heard_.push_back(now + std::chrono::microseconds(i * 1000000 / sampleRate));
                    changed_.notify_all();
                }
                quietFrames_ = 0;
            } else {
                ++quietFrames_;
            }
        }
    }

    bool waitFor(std::size_t clicks, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return heard_.size() >= clicks; });
    }
    std::vector<Clock::time_point> heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }

  private:
    std::size_t quietFrames_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Clock::time_point> heard_;
};

std::shared_ptr<MediaAPI> mediaOver(const std::string& user,
                                    std::shared_ptr<audio::VirtualAudioDevice> device) {
    auto settings = std::make_shared<AudioSettings>(std::make_shared<StunSettings>("", 0));
    settings->setNoiseSuppressionEnabled(false);
    MediaEngineSettings engine;
    engine.deviceModule = std::move(device);
    engine.network.ignoreLoopback = false;
    engine.network.allowedInterfaces = {"lo"};
    return MediaAPI::create(user, settings, std::move(engine));
}

void mouthToEar(benchmark::State& state) {
    platform::log::setDefaultSinksEnabled(false);
    auto click = std::make_shared<ClickSource>();
    auto detector = std::make_shared<ClickDetector>();
    audio::VirtualAudioDeviceSettings aSettings;
    aSettings.captureSource = click;
    audio::VirtualAudioDeviceSettings bSettings;
    bSettings.playoutSink = detector;
    auto aDevice = std::make_shared<audio::VirtualAudioDevice>(aSettings);
    auto bDevice = std::make_shared<audio::VirtualAudioDevice>(bSettings);
    aDevice->init(nullptr);
    bDevice->init(nullptr);
    auto a = mediaOver("a", aDevice);
    auto b = mediaOver("b", bDevice);

    for (auto _ : state) {
        auto offer = a->createOfferForPeer("b", false);
        auto answer = offer ? b->createAnswerForPeer("a", offer->description.ssrc(),
                                                     offer->description, offer->candidates)
                            : std::nullopt;
        if (!answer) {
            state.SkipWithError("the call was not set up");
            break;
        }
        a->addPeerFromAnswer("b", answer->description.ssrc(), answer->description,
                             answer->candidates);
        b->changePeerPosition("a", 0.0, 0.2);  // straight ahead, near
        std::this_thread::sleep_for(1s);       // connected, jitter buffer filled
        click->arm();
        if (!detector->waitFor(kClicks, kClickEvery * (kClicks + 10))) {
            state.SkipWithError("clicks were lost");
            break;
        }
        auto sent = click->sent();
        auto heard = detector->heard();
        std::vector<double> latencies;
        for (std::size_t i = 0; i < kClicks && i < sent.size(); ++i) {
            latencies.push_back(
                std::chrono::duration<double, std::milli>(heard[i] - sent[i]).count());
        }
        std::sort(latencies.begin(), latencies.end());
        state.SetIterationTime(latencies[latencies.size() / 2] / 1000.0);
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        state.counters["min_ms"] = latencies.front();
        state.counters["max_ms"] = latencies.back();
    }
    a->stop();
    b->stop();
}

BENCHMARK(mouthToEar)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
