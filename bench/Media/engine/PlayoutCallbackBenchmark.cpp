// One playout callback of the audio manager: 10 ms at 48 kHz stereo, mixed from
// eight peers (or two, as in the demonstration) through the spectral spatializer.
// The counter "core" is the share of one core the callback takes in real time (its
// time over 10 ms; 0.02 is 2 %).
#include "Media/engine/AudioManager.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/log/Log.h"
#include "tests/Media/engine/ToneEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace audio = platform::audio;

// `peers` peers around the listener, in as many of the mixer's eight places; with
// `speaking` each channel carries a tone, otherwise every pull comes back empty and
// the sources get silence.
void playoutCallback(benchmark::State& state, bool speaking, int peers = 8) {
    platform::log::setDefaultSinksEnabled(false);
    auto device = std::make_shared<audio::VirtualAudioDevice>();
    device->init(nullptr);
    ombrel::test::ToneEngine engine(device);
    auto manager = ombrel::AudioManager::create(1, device);
    manager->attachVoiceEngine(&engine);
    for (int i = 0; i < peers; ++i) {
        if (speaking) {
            engine.setTone(i, 200.0 + 150.0 * i, 0.1);
        }
        std::string peer = "peer" + std::to_string(i);
        manager->assignPeer(peer, i);
        manager->setPosition(peer, -std::numbers::pi / 2.0 + i * std::numbers::pi / 7.0, 0.5);
    }
    std::vector<std::int16_t> buffer(2 * 480);
    std::size_t written = 0;
    std::int64_t elapsed = 0;
    std::int64_t ntp = 0;
    for (auto _ : state) {
        manager->needMorePlayData(480, 2, 2, 48000, buffer.data(), written, &elapsed, &ntp);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["core"] =
        benchmark::Counter(double(state.iterations()) * 0.010,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    manager->shutdown();
}

void BM_PlayoutEightActivePeers(benchmark::State& state) {
    playoutCallback(state, true);
}
void BM_PlayoutEightIdlePeers(benchmark::State& state) {
    playoutCallback(state, false);
}

// The demonstration's call: two voices, six places free.
void BM_PlayoutTwoActivePeers(benchmark::State& state) {
    playoutCallback(state, true, 2);
}

BENCHMARK(BM_PlayoutEightActivePeers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayoutEightIdlePeers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayoutTwoActivePeers)->Unit(benchmark::kMicrosecond);

}  // namespace
